// Builds the data folder (tiles, relief map, documents) or the compiled-in pictures.
#pragma once
#include <string>
#include <vector>

struct BuildOptions {
    std::string out;                 // the data folder, ends without "/"
    std::string inputs;              // folder holding data/hills.csv, data/places.csv and docs/
    std::string resFolder;           // when set: write start.tif and stamp.bmp there instead
    std::string report;              // when set: a list of summits and places not on land
    std::string legend;              // when set: draw the legend of the map's symbols there instead
    std::vector<std::string> only;   // 100 km squares to build; empty: all
    int jobs = 2;
    bool force = false;
    bool ifMissing = false;          // do nothing when the folder holds a complete build
};

// Parses the command line; false (with a message in error) for a wrong one. help is set for
// --help.
bool ParseArguments(int argc, char** argv, BuildOptions& options, bool& help, std::string& error);
const char* UsageText();

// Returns the process exit status.
int BuildDataFolder(const BuildOptions& options);
int BuildResPictures(const BuildOptions& options);
// Draws the legend of the map's symbols into options.legend (a PNG picture).
int BuildLegend(const BuildOptions& options);
