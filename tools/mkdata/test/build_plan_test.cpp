// The build's plan: what a run makes again from the options, the inputs' hash and what the
// data folder holds; and how the folder is read for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "BuildPlan.h"
#include "SquareTiles.h"
#include "TempDir.h"
#include "render/LevelTiles.h"

namespace {

// These are the squares a run is asked for; NG, which CompleteFolder stamps, lies outside them, so
// the tests can check what an unchosen square keeps.
const std::vector<std::string> kChosen = {"NN", "SV"};

// A folder holding a complete build of NN and SV from the inputs "h1".
FolderState CompleteFolder()
{
    FolderState f;
    f.stampRead = true;
    f.stamp.hash = "h1";
    // NG stays in the stamp although it is not chosen now, while completeSquares holds NN and SV,
    // the chosen squares whose tiles are all present.
    f.stamp.squares = {"NG", "NN", "SV"};
    f.stamp.relief = f.stamp.documents = true;
    f.stamp.levels = {"NG", "NN", "SV"};
    f.reliefPresent = f.documentsPresent = f.levelsPresent = true;
    f.completeSquares = {"NN", "SV"};
    return f;
}

} // namespace

// The folder is rebuilt from CompleteFolder for every case, so each change is tested alone.
TEST(BuildPlan, MakesWhatTheFolderLacksAndNothingElse)
{
    using Squares = std::vector<std::string>;
    using Stamped = std::set<std::string>;
    // Each case changes the complete folder or the options once and states what PlanBuild must
    // remake, whether the run is up to date, and which squares the pending stamp still claims.
    struct Case {
        const char* what;
        void (*change)(FolderState&, BuildOptions&);
        Squares squares;
        bool relief, documents, upToDate;
        Stamped pendingSquares; // what the stamp may claim while the build runs
    };
    // Asking for a report needs a run although nothing is rebuilt; --force rebuilds everything
    // chosen yet still claims NG; a missing stamp or a changed hash claims nothing; a lost square,
    // relief map or document is remade alone.
    const Case cases[] = {
        {"a complete folder", [](FolderState&, BuildOptions&) {}, {}, false, false, true, {"NG", "NN", "SV"}},
        {"a complete folder, a report asked for", [](FolderState&, BuildOptions& o) { o.report = "wet.txt"; }, {},
         false, false, false, {"NG", "NN", "SV"}},
        {"an empty folder", [](FolderState& f, BuildOptions&) { f = FolderState(); }, {"NN", "SV"}, true, true,
         false, {}},
        {"tiles and files without a stamp",
         [](FolderState& f, BuildOptions&) {
             f.stampRead = false;
             f.stamp = InputStamp();
         },
         {"NN", "SV"}, true, true, false, {}},
        {"other inputs", [](FolderState& f, BuildOptions&) { f.stamp.hash = "h0"; }, {"NN", "SV"}, true, true, false,
         {}},
        {"--force", [](FolderState&, BuildOptions& o) { o.force = true; }, {"NN", "SV"}, true, true, false, {"NG"}},
        {"a tile of NN deleted", [](FolderState& f, BuildOptions&) { f.completeSquares.erase("NN"); }, {"NN"}, false,
         false, false, {"NG", "SV"}},
        {"SV never built", [](FolderState& f, BuildOptions&) { f.stamp.squares.erase("SV"); }, {"SV"}, false, false,
         false, {"NG", "NN"}},
        {"the relief map deleted", [](FolderState& f, BuildOptions&) { f.reliefPresent = false; }, {}, true, false,
         false, {"NG", "NN", "SV"}},
        {"the relief map unfinished", [](FolderState& f, BuildOptions&) { f.stamp.relief = false; }, {}, true, false,
         false, {"NG", "NN", "SV"}},
        {"a document deleted", [](FolderState& f, BuildOptions&) { f.documentsPresent = false; }, {}, false, true,
         false, {"NG", "NN", "SV"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FolderState folder = CompleteFolder();
        BuildOptions options;
        c.change(folder, options);
        // PlanBuild is given the current inputs' hash "h1", and both the final and the pending
        // stamp must carry it in every case.
        const BuildPlan plan = PlanBuild(options, "h1", folder, kChosen);
        EXPECT_EQ(plan.squares, c.squares);
        EXPECT_EQ(plan.relief, c.relief);
        EXPECT_EQ(plan.documents, c.documents);
        EXPECT_EQ(plan.upToDate, c.upToDate);
        EXPECT_EQ(plan.stamp.hash, "h1");
        EXPECT_EQ(plan.pending.hash, "h1");
        EXPECT_EQ(plan.pending.squares, c.pendingSquares);
        // Nothing about to be rewritten is claimed while it is.
        EXPECT_EQ(plan.pending.relief, folder.stampRead && folder.stamp.hash == "h1" && folder.stamp.relief && !c.relief);
        EXPECT_EQ(plan.pending.documents,
                  folder.stampRead && folder.stamp.hash == "h1" && folder.stamp.documents && !c.documents);
    }
}

TEST(BuildPlan, TheLevelsAreDrawnAgainWhenTheyLackAChosenSquareAndThenShowEveryBuiltSquare)
{
    using Squares = std::vector<std::string>;
    struct Case {
        const char* what;
        void (*change)(FolderState&, BuildOptions&);
        bool levels;
        Squares levelSquares;
    };
    // levelSquares is every square the new stamp will hold: the stamped squares plus the chosen
    // ones while the hash matches ("levels without SV" gives NG, NN, SV), and only the chosen ones
    // when the inputs changed.
    const Case cases[] = {
        {"a complete folder", [](FolderState&, BuildOptions&) {}, false, {}},
        {"levels of more squares than chosen", [](FolderState& f, BuildOptions&) { f.stamp.levels.insert("TQ"); },
         false, {}},
        {"levels without SV", [](FolderState& f, BuildOptions&) { f.stamp.levels = {"NG", "NN"}; }, true,
         {"NG", "NN", "SV"}},
        {"levels never drawn, NG built before", [](FolderState& f, BuildOptions&) { f.stamp.levels.clear(); }, true,
         {"NG", "NN", "SV"}},
        {"a level's folder deleted", [](FolderState& f, BuildOptions&) { f.levelsPresent = false; }, true,
         {"NG", "NN", "SV"}},
        {"--force", [](FolderState&, BuildOptions& o) { o.force = true; }, true, {"NG", "NN", "SV"}},
        {"other inputs: the chosen squares alone", [](FolderState& f, BuildOptions&) { f.stamp.hash = "h0"; }, true,
         {"NN", "SV"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FolderState folder = CompleteFolder();
        BuildOptions options;
        c.change(folder, options);
        const BuildPlan plan = PlanBuild(options, "h1", folder, kChosen);
        EXPECT_EQ(plan.levels, c.levels);
        EXPECT_EQ(plan.levelSquares, c.levelSquares);
        // The run is up to date only when no levels, squares, relief map or documents are to be
        // made.
        EXPECT_EQ(plan.upToDate, !c.levels && plan.squares.empty() && !plan.relief && !plan.documents);
        // Levels about to be drawn again are not claimed while they are.
        if (c.levels)
            EXPECT_TRUE(plan.pending.levels.empty());
        else
            EXPECT_EQ(plan.pending.levels, folder.stamp.levels);
    }
}

// For tiles, HoldsCompleteBuild answers from the stamp alone, so a changed hash or deleted tiles
// still pass; an unstamped chosen square, no stamp, an unfinished relief map or documents, levels
// lacking a chosen square, or a deleted document all fail.
TEST(BuildPlan, IfMissingTrustsTheStampForTheChosenSquaresWhateverTheInputs)
{
    struct Case {
        const char* what;
        void (*change)(FolderState&);
        std::vector<std::string> chosen;
        bool complete;
    };
    const Case cases[] = {
        {"complete", [](FolderState&) {}, kChosen, true},
        {"other inputs", [](FolderState& f) { f.stamp.hash = "h0"; }, kChosen, true},
        {"a tile deleted: the stamp is trusted", [](FolderState& f) { f.completeSquares.clear(); }, kChosen, true},
        {"a square not stamped", [](FolderState& f) { f.stamp.squares = {"NN"}; }, kChosen, false},
        {"only the stamped square chosen", [](FolderState& f) { f.stamp.squares = {"NN"}; }, {"NN"}, true},
        {"every square chosen", [](FolderState&) {}, ChosenSquares({}), false},
        {"no stamp", [](FolderState& f) { f.stampRead = false; }, kChosen, false},
        {"the relief map unfinished", [](FolderState& f) { f.stamp.relief = false; }, kChosen, false},
        {"the documents unfinished", [](FolderState& f) { f.stamp.documents = false; }, kChosen, false},
        {"levels without SV", [](FolderState& f) { f.stamp.levels = {"NN"}; }, kChosen, false},
        {"levels without SV, NN chosen", [](FolderState& f) { f.stamp.levels = {"NN"}; }, {"NN"}, true},
        {"a document deleted", [](FolderState& f) { f.documentsPresent = false; }, kChosen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FolderState folder = CompleteFolder();
        c.change(folder);
        EXPECT_EQ(HoldsCompleteBuild(folder, c.chosen), c.complete);
    }
}

// Given squares come back in the grid's order, here HP, NN, SV; an empty choice yields the whole
// grid from HP to TV, with NN appearing once.
TEST(BuildPlan, ChosenSquaresComeInTheGridsOrder)
{
    EXPECT_EQ(ChosenSquares({"SV", "HP", "NN"}), (std::vector<std::string>{"HP", "NN", "SV"}));
    const std::vector<std::string> all = ChosenSquares({});
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), "HP");
    EXPECT_EQ(all.back(), "TV");
    EXPECT_EQ(std::count(all.begin(), all.end(), "NN"), 1);
}

TEST(BuildPlan, FolderStateSeesTheStampTheReliefMapTheDocumentsAndEveryTile)
{
    TempDir dir;
    namespace fs = std::filesystem;
    // The three subfolders exist but are empty, so nothing counts as present yet.
    fs::create_directories(dir / "10kSquaresOutput");
    fs::create_directories(dir / "ReliefMap");
    fs::create_directories(dir / "Documentation");
    FolderState empty = ReadFolderState(dir.path(), kChosen);
    EXPECT_FALSE(empty.stampRead);
    EXPECT_FALSE(empty.reliefPresent);
    EXPECT_FALSE(empty.documentsPresent);
    EXPECT_TRUE(empty.completeSquares.empty());

    InputStamp stamp;
    stamp.hash = "h1";
    stamp.squares = {"NN"};
    stamp.levels = {"NN", "SV"};
    // kBuildStampName is the stamp's file in the folder root, and writing it must succeed before
    // the state is read.
    ASSERT_TRUE(WriteInputStamp(dir / kBuildStampName, stamp));
    TempDir::Write(dir / "ReliefMap/ReliefMap.tif", "x");
    TempDir::Write(dir / "Documentation/About.pdf", "x");
    TempDir::Write(dir / "Documentation/Help Text.pdf", "x");
    // Writes all 100 tiles of NN but only 99 of SV, so only NN may count as complete.
    for (int e = 0; e < 10; ++e) {
        for (int n = 0; n < 10; ++n) {
            TempDir::Write(dir / ("10kSquaresOutput/" + TileName("NN", e, n)), "x");
            if (e != 9 || n != 9) // SV lacks its north-east tile
                TempDir::Write(dir / ("10kSquaresOutput/" + TileName("SV", e, n)), "x");
        }
    }
    FolderState state = ReadFolderState(dir.path(), kChosen);
    EXPECT_TRUE(state.stampRead);
    EXPECT_EQ(state.stamp.hash, "h1");
    EXPECT_EQ(state.stamp.squares, std::set<std::string>{"NN"});
    EXPECT_EQ(state.stamp.levels, (std::set<std::string>{"NN", "SV"}));
    EXPECT_TRUE(state.reliefPresent);
    EXPECT_FALSE(state.documentsPresent) << "the home page is missing";
    EXPECT_EQ(state.completeSquares, std::set<std::string>{"NN"});
    // TileName writes the digits as hundreds, so 9 becomes 900.
    EXPECT_EQ(TileName("SV", 9, 9), "SV_900_900.tif");

    // Once index.html is added beside the two PDFs, the documents count as present.
    TempDir::Write(dir / "Documentation/index.html", "x");
    EXPECT_TRUE(ReadFolderState(dir.path(), kChosen).documentsPresent);

    // The levels: a folder for each of their scales.
    EXPECT_FALSE(state.levelsPresent);
    // levelsPresent needs a folder for every scale in kLevelScales; removing the folder for scale
    // 800 makes it false again.
    for (int scale : kLevelScales)
        fs::create_directories(LevelFolder(dir.path(), scale));
    EXPECT_TRUE(ReadFolderState(dir.path(), kChosen).levelsPresent);
    fs::remove(LevelFolder(dir.path(), 800));
    EXPECT_FALSE(ReadFolderState(dir.path(), kChosen).levelsPresent);
}
