/*
 * Decides what a build of the data folder must make. ChosenSquares picks squares from the grid's
 * letter table, and ReadFolderState looks at the disk once. HoldsCompleteBuild and PlanBuild then
 * decide from that FolderState and the inputs hash alone. PlanBuild keeps the folder's stamp only
 * when its hash equals the current one, so other inputs start from an empty stamp and everything
 * is made again. It also derives the pending stamp, which claims nothing the build is about to
 * rewrite.
 */
#include "BuildPlan.h"

#include <algorithm>
#include <filesystem>

#include "SquareTiles.h"
#include "grid/NationalGrid.h"
#include "render/LevelTiles.h"

namespace fs = std::filesystem;

const char* const kBuildStampName = ".brackwold-mkdata-stamp";

// Walks the table in its own order and skips blank entries (empty or starting with a space). An
// empty only gives every named square. Otherwise the result follows table order rather than only's
// order, a name listed twice appears once, and names not in the table are dropped.
std::vector<std::string> ChosenSquares(const std::vector<std::string>& only)
{
    std::vector<std::string> chosen;
    for (int cell = 0; cell < kSquareCells; ++cell) {
        const std::string letters = g_SquareLetters[cell];
        if (letters.empty() || letters[0] == ' ')
            continue;
        if (only.empty() || std::find(only.begin(), only.end(), letters) != only.end())
            chosen.push_back(letters);
    }
    return chosen;
}

FolderState ReadFolderState(const std::string& out, const std::vector<std::string>& chosen)
{
    FolderState state;
    state.stampRead = ReadInputStamp(out + "/" + kBuildStampName, state.stamp);
    // Without a readable stamp the state carries an empty stamp, so PlanBuild and
    // HoldsCompleteBuild treat every part as unmade.
    if (!state.stampRead)
        state.stamp = InputStamp();
    // Passing ec makes any filesystem error count as absent instead of throwing.
    std::error_code ec;
    state.reliefPresent = fs::exists(out + "/ReliefMap/ReliefMap.tif", ec);
    state.documentsPresent = true;
    for (const char* document : {"About.pdf", "Help Text.pdf", "index.html"})
        state.documentsPresent = state.documentsPresent && fs::exists(out + "/Documentation/" + document, ec);
    state.levelsPresent = true;
    for (int scale : kLevelScales)
        state.levelsPresent = state.levelsPresent && fs::is_directory(LevelFolder(out, scale), ec);
    for (const std::string& letters : chosen) {
        bool complete = true;
        // A square counts as complete only with all 100 tiles (e and n each 0 to 9); the search
        // stops at the first missing tile.
        for (int e = 0; e < 10 && complete; ++e) {
            for (int n = 0; n < 10 && complete; ++n)
                complete = fs::exists(out + "/10kSquaresOutput/" + TileName(letters, e, n), ec);
        }
        if (complete)
            state.completeSquares.insert(letters);
    }
    return state;
}

bool HoldsCompleteBuild(const FolderState& folder, const std::vector<std::string>& chosen)
{
    // The squares and levels are taken from the stamp alone, but the documents must also be on
    // disk. An empty chosen list passes the all_of check.
    if (!folder.stampRead || !folder.stamp.relief || !folder.stamp.documents || !folder.documentsPresent)
        return false;
    return std::all_of(chosen.begin(), chosen.end(), [&](const std::string& letters) {
        return folder.stamp.squares.count(letters) != 0 && folder.stamp.levels.count(letters) != 0;
    });
}

BuildPlan PlanBuild(const BuildOptions& options, const std::string& inputsHash, const FolderState& folder,
                    const std::vector<std::string>& chosen)
{
    BuildPlan plan;
    if (folder.stampRead && folder.stamp.hash == inputsHash)
        plan.stamp = folder.stamp;
    // The hash is set even when the old stamp was dropped, so the new stamp records the current
    // inputs.
    plan.stamp.hash = inputsHash;
    const bool force = options.force;
    // A stamp that claims the relief map is not enough: a deleted ReliefMap.tif still sets relief.
    plan.relief = force || !plan.stamp.relief || !folder.reliefPresent;
    plan.documents = force || !plan.stamp.documents || !folder.documentsPresent;
    for (const std::string& letters : chosen) {
        if (force || plan.stamp.squares.count(letters) == 0 || folder.completeSquares.count(letters) == 0)
            plan.squares.push_back(letters);
    }
    const bool levelsCover = std::all_of(chosen.begin(), chosen.end(), [&](const std::string& letters) {
        return plan.stamp.levels.count(letters) != 0;
    });
    plan.levels = force || !folder.levelsPresent || !levelsCover;
    // The levels show the union of the chosen squares and those the stamp already records, put
    // back in table order by ChosenSquares. If that union were empty, ChosenSquares would return
    // every named square.
    if (plan.levels) {
        std::set<std::string> shown(chosen.begin(), chosen.end());
        shown.insert(plan.stamp.squares.begin(), plan.stamp.squares.end());
        shown.insert(plan.stamp.levels.begin(), plan.stamp.levels.end());
        plan.levelSquares = ChosenSquares(std::vector<std::string>(shown.begin(), shown.end()));
    }
    // Asking for a report alone is enough to make the run not up to date.
    plan.upToDate =
        plan.squares.empty() && !plan.relief && !plan.documents && !plan.levels && options.report.empty();

    // Until the build completes, the stamp must not claim anything it is about to rewrite.
    plan.pending = plan.stamp;
    // If the build stops partway, the stamp left on disk claims only what this run does not touch.
    // Squares being rendered are removed, relief and documents are cleared when redone, and every
    // level entry is cleared when the levels are redrawn.
    for (const std::string& letters : plan.squares)
        plan.pending.squares.erase(letters);
    plan.pending.relief = plan.pending.relief && !plan.relief;
    plan.pending.documents = plan.pending.documents && !plan.documents;
    if (plan.levels)
        plan.pending.levels.clear();
    return plan;
}
