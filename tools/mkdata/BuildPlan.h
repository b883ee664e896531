// What a build has to make: decided from the options, the hash of the inputs and what the data
// folder already holds. The decision is a pure function of those, so that every case can be
// tried without drawing anything; ReadFolderState is the one part that looks at the disk.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "Builder.h"
#include "InputStamp.h"

// The stamp's file name inside a data folder.
extern const char* const kBuildStampName;

// What the data folder holds, as far as the plan is concerned.
struct FolderState {
    bool stampRead = false;                // a stamp with an inputs hash was there
    InputStamp stamp;                      // as read (empty when not read)
    bool reliefPresent = false;            // ReliefMap/ReliefMap.tif
    bool documentsPresent = false;         // About.pdf, Help Text.pdf and index.html
    std::set<std::string> completeSquares; // chosen squares with all their 100 tiles
    bool levelsPresent = false;            // a folder for every level under Levels/
};

struct BuildPlan {
    std::vector<std::string> squares; // to render, in the grid's table order
    bool relief = false;              // draw the relief map
    bool documents = false;           // write the documents
    bool levels = false;              // draw the levels (render/LevelTiles.h) again
    std::vector<std::string> levelSquares; // the squares they show, in the grid's table order
    bool upToDate = false;            // nothing to make and no report asked for
    InputStamp stamp;                 // what the stamp holds before anything is made
    InputStamp pending;               // what it may claim while the build runs
};

// The 100 km squares a build covers, in table order: those of only, or every named square.
std::vector<std::string> ChosenSquares(const std::vector<std::string>& only);

// Reads the stamp and looks for the relief map, the documents and the tiles of the chosen squares.
FolderState ReadFolderState(const std::string& out, const std::vector<std::string>& chosen);

// For --if-missing: the folder holds a complete build of the chosen squares, from any inputs.
// Only the stamp is trusted for the squares and the levels; the documents are looked for as well, since a
// folder built before the home page existed lacks it.
bool HoldsCompleteBuild(const FolderState& folder, const std::vector<std::string>& chosen);

// What to make. Inputs that differ from the stamp's make everything again; --force does too.
// The levels are drawn again when they lack a chosen square, and then show every square built
// with these inputs besides the chosen ones.
BuildPlan PlanBuild(const BuildOptions& options, const std::string& inputsHash, const FolderState& folder,
                    const std::vector<std::string>& chosen);
