// Faults injected into real files and folders: a temporary folder that cannot be written, planted
// links, directories and pipes in place of the program's files, a full disk, broken tiles and
// relief maps, unreadable folders, a huge climbing log and very long paths. Each time the program
// says what failed, goes on, and leaves the user's files as they were.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>

#include "EnvOverride.h"
#include "FaultFixture.h"
#include "log/ClimbingLog.h"
#include "map/OpenToPrint.h"
#include "map/LastUsedSquare.h"
#include "platform/Text.h"

using namespace faults;
using fixtures::Rgb;

namespace {

// Colours packed with red in the lowest byte, green in the second and blue in the third, so each
// test can tell which tile painted a given pixel.
constexpr uint32_t kRed = 0x000000FF;
constexpr uint32_t kGreen = 0x0000FF00;
constexpr uint32_t kBlue = 0x00FF0000;

// Lower-case hex with no padding, as the program's messages show codes: Hex(2) gives "0x2".
std::string Hex(int code) { return FormatText("0x%x", code); }

// The text before "|" names the routine, and the code is the raw errno value, such as ENOENT when
// the map bitmap does not exist yet.
std::string LoadFailure(const std::string& path, int code)
{
    return "CMyBitMap::LoadFromFile|::CreateFile failed to open " + path + " with " + Hex(code) + "\n";
}
std::string SaveFailure(const std::string& path, int code)
{
    return "CMyBitMap::SaveToFile|::CreateFile failed to open " + path + " with " + Hex(code) + "\n";
}
// The message of a tile that failed to load: with the system's code carried as 0x8007xxxx where it
// has one (a missing file 0x80070002), else 0x80004005.
std::string TileFailure(const std::string& path, uint32_t code = 0x80070002)
{
    // TileFailure(p) with the default code gives "|oImage.Load() failed to open p with
    // 0x80070002\n"; unlike LoadFailure, nothing comes before the "|".
    return "|oImage.Load() failed to open " + path + FormatText(" with 0x%x\n", code);
}

std::string CellText(const MapView& view, int row, int column)
{
    // Cells are stored row by row, so with tilesAcross 2, row 0 column 1 is index 1; at() throws
    // rather than reading past the layout.
    const TileCell& c = view.TileLayout.at(size_t(row * view.tilesAcross + column));
    return std::string(c.letters) + " " + std::to_string(c.eastDigit) + " " + std::to_string(c.northDigit);
}

// ---- the temporary folder -----------------------------------------------------------------

TEST_F(FaultTest, TemporaryFolderThatCannotBeWrittenIsReportedAndTheMapStillMoves)
{
    // Three tiles in a row, so the map can move one square east and still find ground.
    for (int east : {1, 2, 3})
        WriteTile("NN", east, 6, kGreen);
    // Mode 0555 keeps the folder listable and searchable but forbids creating or replacing any
    // file in it.
    ASSERT_EQ(::chmod(tempFolder.c_str(), 0555), 0);
    const ChildRun run = RunInChild(
        [&] {
            // An 800-wide map holds two 400-wide cells, so the origin and the cell to its right
            // are both reported.
            StartMap(800, 400);
            std::string text;
            // The read fails because no last-used file can exist in a folder nothing could be
            // written to.
            const bool read = ReadLastUsedSquare(view.LastUsedPath, text);
            view.ComposeTileMap("NN", 1, 6);
            view.MoveMapEast();
            return MessageLines(shell) + "read:" + std::to_string(read) + "\norigin:" + CellText(view, 0, 0) +
                   "\nlast:" + CellText(view, 0, 1) + "\n";
        },
        true);
    // Only a run asked to drop privileges (second argument true) is read as ending with status 77
    // when that was impossible.
    if (run.status == 77)
        GTEST_SKIP() << "cannot become an unprivileged user here";
    ASSERT_TRUE(run.finished);
    const std::string lastUsed = "|Failed to open " + view.LastUsedPath + "\n";
    // Expected order: the first load fails with ENOENT, then after composing and again after the
    // move, the last-used file cannot be opened and the save is refused with EACCES. The origin
    // has still moved from NN 1 6 to NN 2 6.
    EXPECT_EQ(run.report, LoadFailure(view.MapBitmapPath, ENOENT) + lastUsed + SaveFailure(view.MapBitmapPath, EACCES) +
                              lastUsed + SaveFailure(view.MapBitmapPath, EACCES) +
                              "read:0\norigin:NN 2 6\nlast:NN 3 6\n");
    // Nothing at all may be left in the folder, not even a partly written file.
    EXPECT_TRUE(std::filesystem::is_empty(tempFolder));
}

// What is planted in place of one of the program's files in the temporary folder.
enum class Planted { Directory, LinkToUserFile, DanglingLink, Pipe };

// The name becomes the test-name suffix through the generator given to INSTANTIATE_TEST_SUITE_P.
struct PlantCase {
    const char* name;
    Planted what;
};

class PlantedLastUsed : public FaultTest, public testing::WithParamInterface<PlantCase> {};

// Plants `what` at path; a link points at a user's file (or at where one would be created).
void Plant(Planted what, const std::string& path, const std::string& userFile)
{
    switch (what) {
    case Planted::Directory:
        ASSERT_TRUE(std::filesystem::create_directory(path));
        TempDir::Write(path + "/inside", "kept");
        break;
    case Planted::LinkToUserFile:
        // Same call as DanglingLink; the two cases differ only in whether the caller wrote
        // userFile first.
        ASSERT_EQ(::symlink(userFile.c_str(), path.c_str()), 0);
        break;
    case Planted::DanglingLink:
        ASSERT_EQ(::symlink(userFile.c_str(), path.c_str()), 0);
        break;
    case Planted::Pipe:
        // A FIFO with no writer blocks a plain open for reading, which is why the runs below are
        // bounded.
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    }
}

// The planted thing is still exactly what it was, and the user's file too.
void ExpectUntouched(Planted what, const std::string& path, const std::string& userFile, const std::string& userBytes)
{
    // lstat, not stat, so the link itself is checked and not the file it leads to.
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    switch (what) {
    case Planted::Directory:
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(TempDir::Read(path + "/inside"), "kept");
        break;
    case Planted::LinkToUserFile:
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(TempDir::Read(userFile), userBytes);
        break;
    case Planted::DanglingLink:
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // An open with create through a dangling link would make the target, so its absence shows
        // the link was not followed.
        EXPECT_FALSE(std::filesystem::exists(userFile)) << "a file was created through the link";
        break;
    case Planted::Pipe:
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        break;
    }
}

TEST_P(PlantedLastUsed, IsNeitherFollowedNorWaitedOnAndTheMapIsStillDrawn)
{
    const PlantCase& c = GetParam();
    WriteTile("NN", 1, 6, kGreen);
    const std::string userFile = dir / "notes.txt";
    const std::string userBytes = "the user's own notes";
    // Leaving the user's file unwritten is what makes the link dangle.
    if (c.what != Planted::DanglingLink)
        TempDir::Write(userFile, userBytes);
    Plant(c.what, view.LastUsedPath, userFile);

    const ChildRun run = RunInChild(
        [&] {
            StartMap(400, 400);
            // Preset so the report shows that a failed read leaves the caller's text as it was.
            std::string text = "unchanged";
            const bool read = ReadLastUsedSquare(view.LastUsedPath, text);
            view.ComposeTileMap("NN", 1, 6);
            return MessageLines(shell) + "read:" + std::to_string(read) + " " + text + "\n";
        },
        false, 20);
    ASSERT_TRUE(run.finished) << "the program waited on the planted file";
    // Not readable as a last-used file: the terms come up, as on a first run.
    EXPECT_EQ(run.report, "|Failed to open " + view.LastUsedPath + "\nread:0 unchanged\n");
    ExpectUntouched(c.what, view.LastUsedPath, userFile, userBytes);
    EXPECT_EQ(WrittenPixel(0, 10), kGreen);  // the map itself was drawn and written
}

INSTANTIATE_TEST_SUITE_P(Faults, PlantedLastUsed,
                         testing::Values(PlantCase{"Directory", Planted::Directory},
                                         PlantCase{"LinkToUserFile", Planted::LinkToUserFile},
                                         PlantCase{"DanglingLink", Planted::DanglingLink},
                                         PlantCase{"Pipe", Planted::Pipe}),
                         [](const testing::TestParamInfo<PlantCase>& info) { return std::string(info.param.name); });

class PlantedMapBitmap : public FaultTest, public testing::WithParamInterface<PlantCase> {};

TEST_P(PlantedMapBitmap, IsNeitherReadNorWrittenNorOpened)
{
    const PlantCase& c = GetParam();
    WriteTile("NN", 1, 6, kGreen);
    // A real picture of the user's that a followed link would have loaded, painted and opened.
    const std::string userFile = dir / "holiday.bmp";
    // The user's file is a valid bitmap of the map's own size, so a followed link would have
    // loaded and succeeded silently.
    const std::string userBytes = fixtures::MakeBmp(400, 400, 32, {}, 0x77);
    if (c.what != Planted::DanglingLink)
        TempDir::Write(userFile, userBytes);
    Plant(c.what, view.MapBitmapPath, userFile);

    const ChildRun run = RunInChild(
        [&] {
            StartMap(400, 400);
            view.ComposeTileMap("NN", 1, 6);
            OpenToPrint(view);
            std::string opened;
            // Every path handed to the desktop becomes an "opened:" line, so none may appear.
            for (const std::string& o : shell.opened)
                opened += "opened:" + o + "\n";
            return MessageLines(shell) + opened;
        },
        false, 20);
    ASSERT_TRUE(run.finished) << "the program waited on the planted file";
    EXPECT_EQ(run.report.find("opened:"), std::string::npos) << run.report;
    // Only checks that the save failure is reported; other messages, such as the load attempt, may
    // come before it.
    EXPECT_NE(run.report.find("CMyBitMap::SaveToFile|::CreateFile failed to open " + view.MapBitmapPath), std::string::npos)
        << run.report;
    ExpectUntouched(c.what, view.MapBitmapPath, userFile, userBytes);
}

INSTANTIATE_TEST_SUITE_P(Faults, PlantedMapBitmap,
                         testing::Values(PlantCase{"Directory", Planted::Directory},
                                         PlantCase{"LinkToUserFile", Planted::LinkToUserFile},
                                         PlantCase{"DanglingLink", Planted::DanglingLink},
                                         PlantCase{"Pipe", Planted::Pipe}),
                         [](const testing::TestParamInfo<PlantCase>& info) { return std::string(info.param.name); });

TEST_F(FaultTest, LinkPlantedAsTheClimbedHillsMapIsNotWrittenThroughNorOpened)
{
    std::filesystem::create_directories(dataFolder + "ReliefMap");
    // A small uniform relief map, enough for the climbed-hills map to be built from it.
    ASSERT_TRUE(fixtures::WriteRgbTiff(ReliefMapPath(dataFolder), 120, 300, [](int, int) { return Rgb(9, 9, 9); }));
    const std::string userFile = dir / "letter.txt";
    TempDir::Write(userFile, "Dear Sir");
    // The link takes the place of the climbed-hills bitmap output, pointing at an ordinary text
    // file.
    ASSERT_EQ(::symlink(userFile.c_str(), view.ReliefBitmapPath.c_str()), 0);
    // One date for every hill number from 0 up to the largest, all the same date in the yyyymmdd
    // form the log reader produces.
    const std::vector<int32_t> climbed(size_t(LargestHillNumber()) + 1, 20190512);
    view.ClimbedDates = &climbed;
    shell.answers = {MessageAnswer::No};  // the climbed-hills map

    OpenToPrint(view);
    EXPECT_TRUE(shell.opened.empty()) << "the link's target was handed to the desktop";
    // Exactly two messages; the second must be the save failure, carrying the generic 0x80004005
    // code.
    ASSERT_EQ(shell.messages.size(), 2u) << MessageLines(shell);
    EXPECT_EQ(shell.messages[1].text, "oImage.Save() failed to save " + view.ReliefBitmapPath + " with 0x80004005");
    // The link's target keeps its bytes, so the save did not write through it.
    EXPECT_EQ(TempDir::Read(userFile), "Dear Sir");
}

// ---- a full disk --------------------------------------------------------------------------

// The composition on a disk that fills up while the map bitmap is written: the message of the
// failed write, the composition goes on, and the last-used file keeps a whole square.
void ExpectFullDiskHandled(const ChildRun& run, const MapView& view, int code)
{
    ASSERT_TRUE(run.finished);
    const std::string writeFailure =
        "CMyBitMap::SaveToFile|::WriteFile failed to on " + view.MapBitmapPath + " with " + Hex(code) + "\n";
    EXPECT_NE(run.report.find(writeFailure), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("origin:NN 2 6"), std::string::npos) << run.report;
    const std::string lastUsed = TempDir::Read(view.LastUsedPath);
    // Either the old square survives whole or the new one was written whole; a shorter or mixed
    // text means a torn write.
    EXPECT_TRUE(lastUsed == "NN100600" || lastUsed == "NN200600") << "last-used file holds '" << lastUsed << "'";
}

// Composes NN16 and moves one square east, after start; reports the messages and the origin.
std::string ComposeTwice(MapView& view, FakeShell& shell, const std::function<void()>& start)
{
    // Runs first, so a caller can set up the map, as the full-disk tests do, before anything is
    // composed.
    start();
    view.ComposeTileMap("NN", 1, 6);
    view.MoveMapEast();
    return MessageLines(shell) + "origin:" + CellText(view, 0, 0) + "\n";
}

TEST_F(FaultTest, FullDiskWhileWritingTheMapBitmapOnASmallFileSystem)
{
    const std::string small = dir / "small";
    std::filesystem::create_directories(small);
    // Mounting needs privileges; without them the test is skipped rather than failed.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
        GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror(errno) << ")";
    // Detached unmount on every exit after a successful mount, including ASSERT returns, even if a
    // file on it is still open.
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{small};
    // Both the TEMP variable and the view's folders point at the small file system, so every
    // temporary file lands there.
    ScopedEnv temp("TEMP", small.c_str());
    view.SetFolders(dataFolder, small);
    // The last square was written while there was room.
    TempDir::Write(view.LastUsedPath, "NN100600");
    const ChildRun run = RunInChild(
        [&] {
            return ComposeTwice(view, shell, [&] {
                // A map bitmap already in memory, larger than the whole file system.
                view.MapWidth = 800;
                view.MapHeight = 400;
                // 800 by 400 is 320,000 pixels, which is more than the 262,144 bytes the file
                // system holds even at one byte a pixel.
                view.mapBitmap.CreateBlank(800, 400, BackgroundColour);
            });
        },
        false);
    ExpectFullDiskHandled(run, view, ENOSPC);
}

TEST_F(FaultTest, FullDiskWhileWritingTheMapBitmapAtTheFileSizeLimit)
{
    TempDir::Write(view.LastUsedPath, "NN100600");
    const ChildRun run = RunInChild(
        [&] {
            return ComposeTwice(view, shell, [&] {
                view.MapWidth = 800;
                view.MapHeight = 400;
                view.mapBitmap.CreateBlank(800, 400, BackgroundColour);
            });
        },
        false, 60, 64 * 1024);
    ExpectFullDiskHandled(run, view, EFBIG);
}

// ---- tiles and the relief map ---------------------------------------------------------------

enum class TileFault { Missing, ZeroBytes, Truncated, Garbage, Directory, Pipe, OtherSize };

struct TileCase {
    const char* name;
    TileFault fault;
    bool message;   // whether the tile is reported as not loaded
    uint32_t code;  // the code it is reported with
};

class BrokenTile : public FaultTest, public testing::WithParamInterface<TileCase> {};

TEST_P(BrokenTile, IsReportedOrPaintedAndTheOtherTilesStillAppear)
{
    const TileCase& c = GetParam();
    WriteTile("NN", 1, 6, kGreen);
    WriteTile("NN", 3, 6, kBlue);
    // The middle of three tiles across, with good tiles on both sides to show that neighbours
    // still load.
    const std::string broken = TilePath("NN", 2, 6);
    std::string good;
    {
        // A real tile is written first only to capture valid bytes for the Truncated case, then
        // removed, so Missing starts with no file.
        WriteTile("NN", 2, 6, kRed);
        good = TempDir::Read(broken);
        std::filesystem::remove(broken);
    }
    switch (c.fault) {
    case TileFault::Missing: break;
    case TileFault::ZeroBytes: TempDir::Write(broken, ""); break;
    case TileFault::Truncated: TempDir::Write(broken, good.substr(0, good.size() / 2)); break;
    case TileFault::Garbage: TempDir::Write(broken, std::string("II*\0", 4) + std::string(5000, '\xEE')); break;
    case TileFault::Directory: std::filesystem::create_directory(broken); break;
    case TileFault::Pipe: ASSERT_EQ(::mkfifo(broken.c_str(), 0600), 0); break;
    case TileFault::OtherSize:
        ASSERT_TRUE(fixtures::WriteRgbTiff(broken, 250, 700, [](int, int) { return kRed; }));
        break;
    }
    // A pipe would block a read and a directory cannot be read as a file, so those two have no
    // bytes to compare afterwards.
    const std::string before = c.fault == TileFault::Pipe || c.fault == TileFault::Directory ? "" : TempDir::Read(broken);

    const ChildRun run = RunInChild(
        [&] {
            view.MapWidth = 1200;
            view.MapHeight = 400;
            // A background distinct from BackgroundColour, so the test can tell a cell the program
            // cleared from one it never touched.
            view.mapBitmap.CreateBlank(1200, 400, 0x00123456);
            view.ComposeTileMap("NN", 1, 6);
            return MessageLines(shell);
        },
        false, 30);
    ASSERT_TRUE(run.finished) << "the program waited on the tile";
    // A tile of another size loads without complaint; every other fault yields exactly one
    // message.
    EXPECT_EQ(run.report, c.message ? TileFailure(broken, c.code) : "");
    // The cells are 400 wide across 1200, so x 10 lies in the first cell, 410 in the broken one
    // and 810 in the third.
    EXPECT_EQ(WrittenPixel(10, 10), kGreen);
    EXPECT_EQ(WrittenPixel(810, 10), kBlue);
    // The broken cell shows no ground (never what was there before), or as much of the tile as there is.
    EXPECT_EQ(WrittenPixel(410, 10), c.fault == TileFault::OtherSize ? kRed : BackgroundColour);
    if (c.fault == TileFault::OtherSize) {
        // x 700 is 300 into the cell that starts at 400, past the 250 pixels of the narrow tile.
        EXPECT_EQ(WrittenPixel(700, 10), 0x00123456u);  // beyond the narrow tile's right edge
    }
    // The broken file's bytes must be unchanged wherever there are bytes to read.
    if (c.fault != TileFault::Pipe && c.fault != TileFault::Directory && c.fault != TileFault::Missing) {
        EXPECT_EQ(TempDir::Read(broken), before);
    }
}

// Missing carries the system's code in the 0x8007xxxx form, while files that open but do not
// decode get 0x80004005.
INSTANTIATE_TEST_SUITE_P(Faults, BrokenTile,
                         testing::Values(TileCase{"Missing", TileFault::Missing, true, 0x80070002},
                                         TileCase{"ZeroBytes", TileFault::ZeroBytes, true, 0x80004005},
                                         TileCase{"Truncated", TileFault::Truncated, true, 0x80004005},
                                         TileCase{"Garbage", TileFault::Garbage, true, 0x80004005},
                                         TileCase{"Directory", TileFault::Directory, true, 0x80070015},
                                         TileCase{"Pipe", TileFault::Pipe, true, 0x80004005},
                                         TileCase{"OtherSize", TileFault::OtherSize, false, 0}),
                         [](const testing::TestParamInfo<TileCase>& info) { return std::string(info.param.name); });

TEST_F(FaultTest, CorruptReliefMapIsReportedAndNothingIsWrittenOrOpened)
{
    std::filesystem::create_directories(dataFolder + "ReliefMap");
    const std::string relief = ReliefMapPath(dataFolder);
    ASSERT_TRUE(fixtures::WriteRgbTiff(relief, 120, 300, [](int, int) { return Rgb(9, 9, 9); }));
    const std::string good = TempDir::Read(relief);
    // Every hill has a date, so the climbed-hills map would need the relief map.
    const std::vector<int32_t> climbed(size_t(LargestHillNumber()) + 1, 20190512);
    view.ClimbedDates = &climbed;
    // Four bad contents: empty, the first third of a good file, 4,000 letters, and ten given bytes
    // followed by 100 zero bytes.
    for (const std::string& bytes : {std::string(), good.substr(0, good.size() / 3), std::string(4000, 'M'),
                                     std::string("II*\0\x08\0\0\0\xFF\xFF", 10) + std::string(100, '\0')}) {
        // The sizes differ (0, a third of good, 4,000, 110), so the trace tells the rounds apart.
        SCOPED_TRACE(bytes.size());
        TempDir::Write(relief, bytes);
        // Reset each round, so each round starts with one answer and the message count covers only
        // this round.
        shell.messages.clear();
        shell.answers = {MessageAnswer::No};
        OpenToPrint(view);
        ASSERT_EQ(shell.messages.size(), 2u);
        EXPECT_EQ(shell.messages[1].text, "oImage.Load() failed to open " + relief + " with 0x80004005");
        EXPECT_TRUE(shell.opened.empty());
        // No climbed-hills bitmap is produced from a relief map that failed to load.
        EXPECT_FALSE(std::filesystem::exists(view.ReliefBitmapPath));
        // The corrupt relief map itself is left exactly as written.
        EXPECT_EQ(TempDir::Read(relief), bytes);
    }
}

// ---- folders that cannot be read --------------------------------------------------------------

TEST_F(FaultTest, LastUsedFileThatCannotBeReadIsNeitherReadNorChanged)
{
    TempDir::Write(view.LastUsedPath, "SV000000");
    // Mode 0 removes every permission, though an owner or root could still restore them.
    ASSERT_EQ(::chmod(view.LastUsedPath.c_str(), 0), 0);
    GiveToNobody(tempFolder);
    if (::geteuid() == 0) {
        // When the test runs as root, the file is made root's own, so the unprivileged child is
        // never its owner.
        ASSERT_EQ(::chown(view.LastUsedPath.c_str(), 0, 0), 0);  // the file stays another user's (root's)
    }
    const ChildRun run = RunInChild(
        [&] {
            std::string text;
            const bool read = ReadLastUsedSquare(view.LastUsedPath, text);
            view.MapWidth = 400;
            view.MapHeight = 400;
            view.ComposeTileMap("NN", 1, 6);
            return MessageLines(shell) + "read:" + std::to_string(read) + "\n";
        },
        true);
    if (run.status == 77)
        GTEST_SKIP() << "cannot become an unprivileged user here";
    ASSERT_TRUE(run.finished);
    // The tile was never written, so its failure appears with the missing-file code between the
    // last-used message and the result.
    EXPECT_EQ(run.report, "|Failed to open " + view.LastUsedPath + "\n" + TileFailure(TilePath("NN", 1, 6)) + "read:0\n");
    // Permissions are restored first so the parent can read the file back and compare its bytes.
    ASSERT_EQ(::chmod(view.LastUsedPath.c_str(), 0600), 0);
    EXPECT_EQ(TempDir::Read(view.LastUsedPath), "SV000000");
    // The map bitmap is still written even though the last-used file could not be read.
    EXPECT_TRUE(std::filesystem::exists(view.MapBitmapPath));
}

TEST_F(FaultTest, UnreadableTileAndUnreadableDownloadsFolder)
{
    WriteTile("NN", 1, 6, kGreen);
    WriteTile("NN", 2, 6, kBlue);
    ASSERT_EQ(::chmod(TilePath("NN", 1, 6).c_str(), 0), 0);
    const std::string profile = dir / "home";
    std::filesystem::create_directories(profile + "/Downloads");
    // A header line and one record for hill 417, which would count if the folder could be read.
    TempDir::Write(profile + "/Downloads/mylogs.csv", "header\n417,\"2019-05-12#\"\n");
    // The Downloads folder loses every permission, so the log inside cannot even be found.
    ASSERT_EQ(::chmod((profile + "/Downloads").c_str(), 0), 0);
    GiveToNobody(tempFolder);
    // The profile folder is taken from USERPROFILE, so the program looks in this test's Downloads
    // folder.
    ScopedEnv userProfile("USERPROFILE", profile.c_str());

    const ChildRun run = RunInChild(
        [&] {
            ClimbingLogSummary read;
            const std::unique_ptr<std::vector<int32_t>> climbed = LoadClimbingLog(&read);
            const int count = read.records;
            view.ClimbedDates = climbed.get();
            view.MapWidth = 800;
            view.MapHeight = 400;
            view.mapBitmap.CreateBlank(800, 400, 0x00123456);
            view.ComposeTileMap("NN", 1, 6);
            return MessageLines(shell) + "log:" + std::to_string(count) + " " +
                   (view.ClimbedDates ? "loaded" : "absent") + "\n";
        },
        true);
    if (run.status == 77)
        GTEST_SKIP() << "cannot become an unprivileged user here";
    ASSERT_TRUE(run.finished);
    // The unreadable tile carries EACCES in the 0x8007xxxx form, and the unreadable log adds no
    // message, only a count of 0 and no dates.
    EXPECT_EQ(run.report, TileFailure(TilePath("NN", 1, 6), 0x80070000 | EACCES) + "log:0 absent\n");
    // The unreadable tile's cell is cleared to the background, not left at the blank bitmap's
    // 0x00123456.
    EXPECT_EQ(WrittenPixel(10, 10), BackgroundColour);
    EXPECT_EQ(WrittenPixel(410, 10), kBlue);
    ASSERT_EQ(::chmod((profile + "/Downloads").c_str(), 0755), 0);
    // Restoring the folder's mode lets the parent confirm the log was not changed.
    EXPECT_EQ(TempDir::Read(profile + "/Downloads/mylogs.csv"), "header\n417,\"2019-05-12#\"\n");
}

// ---- a huge climbing log ----------------------------------------------------------------------

TEST(FaultLog, HundredMegabytesInOneLineWithoutALineEnd)
{
    TempDir dir;
    const std::string path = dir / "mylogs.csv";
    {
        // Scoped so the stream is flushed and closed before the reader opens the file.
        std::ofstream out(path, std::ios::binary);
        // 100 blocks of 1 MiB of '7' make 104,857,600 bytes with no line end at all.
        const std::string block(1 << 20, '7');
        for (int i = 0; i < 100; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    std::vector<int32_t> dates(1000, 0);
    EXPECT_EQ(ReadClimbingLogFile(path, dates), 0);  // the one line is the header
    // Not one date is set from a header-only file.
    EXPECT_EQ(dates, std::vector<int32_t>(1000, 0));
}

TEST(FaultLog, HundredMegabytesOfLinesThatNeverEndARecordAreJoinedInLinearTime)
{
    TempDir dir;
    const std::string path = dir / "mylogs.csv";
    {
        std::ofstream out(path, std::ios::binary);
        out << "header\n";
        std::string block;
        // 65,536 lines of 16 bytes fill a 1 MiB block; written 100 times, this makes 6,553,600
        // lines.
        for (int i = 0; i < (1 << 20) / 16; ++i)
            block += "12,2019-05-1,x\r\n";  // 16 bytes, never "#" before the last character
        for (int i = 0; i < 100; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        // Only this last line ends the record with "#", so every line before it must be joined
        // into one record.
        out << "12,2019-05-12#\n";
    }
    std::vector<int32_t> dates(1000, 0);
    EXPECT_EQ(ReadClimbingLogFile(path, dates), 1);  // one record, joined over every line
    // Hill 12 gets its date as yyyymmdd, taken from "2019-05-12#".
    EXPECT_EQ(dates[12], 20190512);
}

// A pipe would wait for a writer for ever and a device such as /dev/zero never end: neither is
// read, nor a folder, and the caller learns why.
TEST(FaultLog, APipeADeviceOrAFolderGivenAsTheLogIsRefusedAtOnce)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    // Reading through this link would return zeros without end, so a refusal must come before any
    // read.
    ASSERT_EQ(::symlink("/dev/zero", (dir / "zero.csv").c_str()), 0);
    std::filesystem::create_directory(dir / "folder.csv");
    // Explicit lengths of 26 and 24 keep the embedded zero bytes; the marked file has two more
    // leading bytes than the unmarked one.
    TempDir::Write(dir / "utf16.csv", std::string("\xFF\xFEH\0i\0l\0l\0\n\0004\0001\0007\0,\0#\0,\0\n\0", 26));
    TempDir::Write(dir / "utf16-unmarked.csv", std::string("H\0i\0l\0l\0\n\0004\0001\0007\0,\0#\0,\0\n\0", 24));
    struct RefusedCase {
        const char* name;
        std::string path;
        std::string report;  // kind, error, count
    };
    // Only the folder and the missing file carry an errno; the other refusals report error 0, and
    // every case counts 0 records.
    const std::vector<RefusedCase> cases = {
        {"pipe", dir / "pipe.csv", FormatText("%d 0 0", int(LogFileProblem::NotPlainFile))},
        {"link to /dev/zero", dir / "zero.csv", FormatText("%d 0 0", int(LogFileProblem::NotPlainFile))},
        {"folder", dir / "folder.csv", FormatText("%d %d 0", int(LogFileProblem::NotPlainFile), EISDIR)},
        {"missing", dir / "none.csv", FormatText("%d %d 0", int(LogFileProblem::NotOpened), ENOENT)},
        {"UTF-16 with its mark", dir / "utf16.csv", FormatText("%d 0 0", int(LogFileProblem::Utf16))},
        {"UTF-16 without a mark", dir / "utf16-unmarked.csv", FormatText("%d 0 0", int(LogFileProblem::Utf16))},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs in its own bounded child, so a blocking open on the pipe fails the ASSERT
        // below instead of hanging the suite.
        const ChildRun run = RunInChild(
            [&] {
                std::vector<int32_t> dates(1000, 0);
                LogFileProblem problem;
                const int count = ReadClimbingLogFile(c.path, dates, &problem);
                return FormatText("%d %d %d", int(problem.kind), problem.error, count);
            },
            false, 20);
        ASSERT_TRUE(run.finished) << "the log was waited on or read without end";
        EXPECT_EQ(run.report, c.report);
    }
}

// A line of 300 MB (zeros, with no line end) costs no more memory than a short one, and the
// record it makes still gives its hill and date.
TEST(FaultLog, AHugeLineCostsBoundedMemory)
{
    if (!kCanLimitAddressSpace)
        GTEST_SKIP() << "the address space cannot be limited in this build";
    TempDir dir;
    const std::string path = dir / "mylogs.csv";
    // The file begins with a header and the hill number and comma of a record whose date comes
    // only after the huge field.
    TempDir::Write(path, "Hill,Date\n417,");
    const std::string end = ",\"2019-05-12#\"\n";
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // Writing at offset 300 MiB (314,572,800) leaves a hole that reads back as zeros, so the
        // 300 MB line costs no disk space.
        ASSERT_EQ(::pwrite(fd, end.data(), end.size(), off_t(300) << 20), ssize_t(end.size()));  // sparse
        ::close(fd);
    }
    const ChildRun run = RunInChildWithMemoryLimit(
        [&] {
            std::vector<int32_t> dates(1000, 0);
            const int count = ReadClimbingLogFile(path, dates);
            return FormatText("%d %d", count, dates[417]);
        },
        rlim_t(64) << 20);
    ASSERT_TRUE(run.finished);
    // Status 0 shows the child ended normally and was not killed by the memory limit.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.report, "1 20190512");
}

// ---- paths longer than 1,024 bytes --------------------------------------------------------------

// A folder whose path is about `length` bytes long, made of nested folders of 200-byte names.
std::string DeepFolder(const std::string& root, size_t length)
{
    std::string path = root;
    // Each step adds 201 bytes: from a 20-byte root, eight steps reach 1,628, the first length not
    // below 1,500.
    while (path.size() < length)
        path += "/" + std::string(200, 'd');
    std::filesystem::create_directories(path);
    return path;
}

TEST_F(FaultTest, LongPathsForTheTemporaryDataAndProfileFolders)
{
    const std::string deepTemp = DeepFolder(dir / "t", 1500);
    // A trailing "/" because the data folder is joined by plain concatenation, as in dataFolder +
    // "ReliefMap".
    const std::string deepData = DeepFolder(dir / "s", 1500) + "/";
    const std::string deepProfile = DeepFolder(dir / "h", 1500);
    std::filesystem::create_directories(deepData + "10kSquaresOutput");
    std::filesystem::create_directories(deepProfile + "/Downloads");
    TempDir::Write(deepProfile + "/Downloads/mylogs.csv", "header\n417,\"2019-05-12#\"\n");
    ScopedEnv temp("TEMP", deepTemp.c_str());
    ScopedEnv userProfile("USERPROFILE", deepProfile.c_str());
    // Keeps the fixture's own data folder in step with the one given to SetFolders.
    dataFolder = deepData;
    view.SetFolders(deepData, deepTemp);
    WriteTile("NN", 1, 6, kGreen);

    ClimbingLogSummary read;
    const std::unique_ptr<std::vector<int32_t>> climbed = LoadClimbingLog(&read);
    view.ClimbedDates = climbed.get();
    EXPECT_EQ(read.records, 1);
    ASSERT_TRUE(view.ClimbedDates);
    EXPECT_EQ(view.ClimbedDates->at(417), 20190512);
    StartMap(400, 400);
    view.ComposeTileMap("NN", 1, 6);
    EXPECT_EQ(MessageLines(shell), "");
    // The last-used text is the tile's letters with its digits padded to three places each: NN 1 6
    // gives "NN100600".
    EXPECT_EQ(TempDir::Read(view.LastUsedPath), "NN100600");
    EXPECT_EQ(WrittenPixel(0, 10), kGreen);
}

TEST_F(FaultTest, TemporaryFolderPathBeyondWhatTheSystemTakesIsReportedInFull)
{
    std::string tooLong = dir / "t";
    // Well past 5,000 bytes, and never created, so every file operation in it fails on the path's
    // length alone.
    while (tooLong.size() < 5000)
        tooLong += "/" + std::string(200, 'x');
    ScopedEnv temp("TEMP", tooLong.c_str());
    view.SetFolders(dataFolder, tooLong);
    StartMap(400, 400);
    view.ComposeTileMap("NN", 1, 6);
    // Each operation fails on its own: the bitmap load and save with ENAMETOOLONG, the last-used
    // file plainly, and the tile with the missing-file code.
    EXPECT_EQ(MessageLines(shell), LoadFailure(view.MapBitmapPath, ENAMETOOLONG) + "|Failed to open " +
                                       view.LastUsedPath + "\n" + TileFailure(TilePath("NN", 1, 6)) +
                                       SaveFailure(view.MapBitmapPath, ENAMETOOLONG));
    // The layout is still filled in even though no file in the temporary folder could be used.
    EXPECT_FALSE(view.TileLayout.empty());
}

} // namespace
