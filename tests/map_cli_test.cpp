// brackwold-cli compose and locate, run as a program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeShell.h"
#include "MapFixtures.h"
#include "CliRun.h"
#include "TempDir.h"
#include "map/MapView.h"
#include "map/StartPicture.h"

using namespace fixtures;

namespace {

CliRun RunCli(const std::vector<std::string>& args)
{
    return RunCliProgram(args);
}

// Each run points --data at an empty folder, so no tile loads. locate still prints one line: the
// origin it settled on, then the pointer's pixel position. The origin can differ from --origin,
// even in its letters. A lowercase reference makes it print "not a reference" and end with status
// 1.
TEST(MapCli, LocatePrintsTheOriginAndWhereThePointerRests)
{
    TempDir empty;
    struct LocateCase {
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    const std::vector<LocateCase> cases = {
        {{"locate", "NN166712", "--width", "1000", "--height", "900", "--origin", "NN", "0", "6"}, "NN 0 6 664 448\n", 0},
        {{"locate", "NN075706", "--width", "1000", "--height", "900", "--origin", "NN", "3", "6"}, "NM 9 7 700 24\n", 0},
        {{"locate", "NA050512", "--width", "1920", "--height", "905", "--origin", "NN", "3", "6"}, "NA 0 5 200 48\n", 0},
        {{"locate", "NN166712", "--width", "400", "--height", "905", "--origin", "NN", "3", "6"}, "NN 1 7 264 48\n", 0},
        {{"locate", "nn166712", "--width", "1000", "--height", "900", "--origin", "NN", "3", "6"}, "not a reference\n", 1},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = c.args;
        args.push_back("--data");
        args.push_back(empty.path());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        // No tiles: each is reported, and the run goes on.
        EXPECT_NE(run.err.find("oImage.Load() failed to open " + empty.path() + "/10kSquaresOutput/NN_"),
                  std::string::npos);
    }
}

// Each of these argument lists must exit with status 2 and print nothing on standard output. They
// are a missing --origin, a zero width, an easting of 10, compose without --out, three square
// letters, and too few arguments.
TEST(MapCli, BadArgumentsAreRefusedWithUsage)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"locate", "NN166712", "--width", "1000", "--height", "900"},
             {"locate", "NN166712", "--width", "0", "--height", "900", "--origin", "NN", "0", "6"},
             {"locate", "NN166712", "--width", "1000", "--height", "900", "--origin", "NN", "10", "6"},
             {"compose", "NN", "1", "6", "--width", "100", "--height", "100", "--data", "/x"},
             {"compose", "NNN", "1", "6", "--width", "100", "--height", "100", "--data", "/x", "--out", "/x.bmp"},
             {"compose", "NN", "1", "--width", "100"},
         }) {
        // Every case has at least four arguments, so the trace can name the first four.
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2] + " " + args[3]);
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("brackwold-cli: "), std::string::npos);
    }
}

// The tests set TEMP for the child process. The earlier value is saved here and restored after
// each test, or TEMP is removed if it was not set before.
class MapCliCompose : public testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TEMP");
        hadTemp_ = old != nullptr;
        if (hadTemp_)
            oldTemp_ = old;
        std::filesystem::create_directories(dir / "data/10kSquaresOutput");
        std::filesystem::create_directories(dir / "user-temp");
        std::filesystem::create_directories(dir / "temp");
    }
    void TearDown() override
    {
        if (hadTemp_)
            ::setenv("TEMP", oldTemp_.c_str(), 1);
        else
            ::unsetenv("TEMP");
    }
    TempDir dir;

private:
    bool hadTemp_ = false;
    std::string oldTemp_;
};

TEST_F(MapCliCompose, WritesTheSameMapAsTheProgramAndLeavesTheUsersSquareAlone)
{
    // Each pixel's colour depends on its place in the tile, so a pixel read back shows which tile
    // pixel landed there.
    auto colour = [](int x, int y) { return Rgb(x % 256, y % 256, 7); };
    // Only two of the tiles the map needs are written, so tiles are missing and the run ends with
    // status 3.
    ASSERT_TRUE(WriteRgbTiff(dir / "data/10kSquaresOutput/NN_100_600.tif", 400, 400, colour));
    ASSERT_TRUE(WriteRgbTiff(dir / "data/10kSquaresOutput/NN_200_700.tif", 400, 400, colour));
    // The user's own temporary folder, as the child process sees it through TEMP.
    ::setenv("TEMP", (dir / "user-temp").c_str(), 1);
    TempDir::Write(dir / "user-temp/BrackwoldLastUsed.txt", "SV000000");

    const CliRun run = RunCli({"compose", "NN", "1", "6", "--width", "900", "--height", "500", "--data",
                            dir / "data", "--out", dir / "map.bmp"});
    // Written, but with tiles missing: a status of its own.
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("oImage.Load() failed to open " + (dir / "data/10kSquaresOutput/NN_300_600.tif") +
                           " with 0x80070002"),
              std::string::npos);
    // compose must leave the user's last-used square file as it was.
    EXPECT_EQ(TempDir::Read(dir / "user-temp/BrackwoldLastUsed.txt"), "SV000000");

    // The program's own composition of the same square, from the start picture.
    ::setenv("TEMP", (dir / "temp").c_str(), 1);
    FakeShell shell;
    MapView view(shell);
    // The in-process view composes from the same data with TEMP on a separate folder, and its
    // bitmap must match the program's output byte for byte.
    view.SetFolders(dir / "data/", dir / "temp");
    view.MapWidth = 900;
    view.MapHeight = 500;
    WriteStartPicture(view);
    view.ComposeTileMap("NN", 1, 6);
    const std::string bmp = TempDir::Read(dir / "map.bmp");
    EXPECT_EQ(bmp, TempDir::Read(view.MapBitmapPath));

    // Tile NN 1 6 at the bottom left: its top-left pixel on picture row 500 - 399.
    ASSERT_GT(bmp.size(), 54u);
    // Bitmap rows are stored bottom up, so picture row 101 of 500 is stored row 398. Within a
    // pixel, bytes 2 and 1 hold red and green.
    const size_t at = StoredRow(bmp, 500 - 1 - (500 - 399));
    EXPECT_EQ(uint8_t(bmp[at + 2]), Red(colour(0, 0)));
    EXPECT_EQ(uint8_t(bmp[at + 1]), Green(colour(0, 0)));
}

// --labels lists each label drawn: its text, then its box in pixels of the picture.
TEST_F(MapCliCompose, ListsTheLabelsItDrew)
{
    const CliRun run = RunCli({"compose", "NY", "2", "1", "--width", "900", "--height", "500", "--data",
                               dir / "data", "--out", dir / "map.bmp", "--hills", "Wainwright", "--places", "all",
                               "--labels", dir / "labels.txt"});
    EXPECT_EQ(run.status, 3) << run.err;  // no tiles
    const std::string list = TempDir::Read(dir / "labels.txt");
    // Each line holds the label text and a tab, then left, top, width and height, separated by
    // tabs.
    const size_t at = list.find("Helvellyn 949 m\t");
    ASSERT_NE(at, std::string::npos) << list;
    const std::string line = list.substr(at, list.find('\n', at) - at);
    int left = -1, top = -1, width = -1, height = -1;
    ASSERT_EQ(std::sscanf(line.c_str() + std::strlen("Helvellyn 949 m\t"), "%d\t%d\t%d\t%d", &left, &top, &width, &height), 4)
        << line;
    // The box must lie inside the 900 by 500 picture and be large enough to hold the text.
    EXPECT_TRUE(left >= 0 && top >= 0 && left + width <= 900 && top + height <= 500 && width > 60 && height > 8) << line;
    EXPECT_NE(list.find("Glenridding\t"), std::string::npos) << list;

    // A label list that cannot be written fails the run and gives its own message.
    const CliRun refused = RunCli({"compose", "NY", "2", "1", "--width", "90", "--height", "50", "--data",
                                   dir / "data", "--out", dir / "small.bmp", "--hills", "all", "--labels",
                                   dir / "no-such-folder/labels.txt"});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("cannot write the label list"), std::string::npos) << refused.err;
}

} // namespace

namespace {

// Scales 6.25 and 400 need pictures that this folder lacks. render refuses them, names the older
// builder as the cause, and writes no file.
TEST(MapCliRender, DrawsTheScalesTheDataFolderHoldsAndSaysWhyNotTheOthers)
{
    // A data folder of an older builder: no detail, no overview pictures.
    TempDir old;
    std::filesystem::create_directories(old / "10kSquaresOutput");
    const std::string out = old / "view.bmp";
    for (const char* scale : {"6.25", "400"}) {
        SCOPED_TRACE(scale);
        const CliRun run = RunCli({"render", "NY 215 072", "--scale", scale, "--width", "300", "--height", "200",
                                   "--data", old.path(), "--out", out});
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find("older brackwold-mkdata"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // At the tiles' scale it draws the tiles (missing here: each told), centred on the reference.
    const CliRun tiles = RunCli({"render", "ny215072", "--scale", "25", "--width", "300", "--height", "200",
                                 "--data", old.path(), "--out", out});
    EXPECT_EQ(tiles.status, 3) << tiles.err;
    ASSERT_TRUE(std::filesystem::exists(out));
    const std::string bmp = TempDir::Read(out);
    // The width and height sit at offsets 18 and 22 of the headers.
    EXPECT_EQ(Get32(bmp, 18), 300u);
    EXPECT_EQ(Get32(bmp, 22), 200u);
    // A scale off the ladder and a text that is no reference are usage errors.
    EXPECT_EQ(RunCli({"render", "NY215072", "--scale", "30", "--data", old.path(), "--out", out}).status, 2);
    EXPECT_EQ(RunCli({"render", "Scafell", "--scale", "25", "--data", old.path(), "--out", out}).status, 2);
}

} // namespace
