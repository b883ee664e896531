// Open to Print: the question, the stamped on-screen map, the climbed-hills map with its red
// marks, and the failures (no map bitmap, no relief map, no default program).
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeShell.h"
#include "TempDir.h"
#include "data/HillTable.h"
#include "log/ClimbingLog.h"
#include "map/OpenToPrint.h"
#include "map/CImage.h"
#include "map/CImagePixels.h"
#include "map/CMyBitMap.h"
#include "platform/Resources.h"

namespace {

// The value ReadPixel returns for a climbed-hill mark; the marks tests count every pixel equal to
// it, so the relief picture itself must contain none.
constexpr uint32_t kRed = 0x000000FF;
// The fill of the blank map bitmap, so any pixel the stamp should not reach can be checked against
// one known value.
constexpr uint32_t kGrey = 0x00808080;
// Compared by equality with what the shell receives, so the question's exact wording and caption
// are fixed by these tests.
const char* const kQuestion = "Print on screen display (Yes) or map of the hills you've climbed (No)";
const char* const kQuestionCaption = "What do you want to open to print?";

// True only when the attribution stamp is among the embedded files; tests that need it assert this
// first, so a missing resource fails there rather than in the pixel comparisons.
bool HaveStamp()
{
    const unsigned char* data = nullptr;
    size_t size = 0;
    return FindEmbeddedFile(kAttributionStampName, data, size);
}

// Scans g_Hills until the entry whose number is 0, which ends the table, and returns the position
// of the matching hill, or -1 when the number is not there.
int HillIndex(int number)
{
    for (int i = 0; g_Hills[i].number != 0; ++i) {
        if (g_Hills[i].number == number)
            return i;
    }
    return -1;
}

// The same scan as HillIndex, but it matches the six-figure grid reference as a string and returns
// the hill's number rather than its position; -1 when nothing matches, so callers check for a
// value above 0.
int HillAt(const char* gridRef6)
{
    for (int i = 0; g_Hills[i].number != 0; ++i) {
        if (std::string(g_Hills[i].gridRef6) == gridRef6)
            return g_Hills[i].number;
    }
    return -1;
}

class OpenToPrintTest : public ::testing::Test {
protected:
    TempDir temp;
    FakeShell shell;
    // Declared after shell because members are built in declaration order, so the shell already
    // exists when the view takes it.
    MapView view{shell};
    // Expected mark rows are written as this height minus a row count, so changing it moves every
    // expected row.
    static constexpr int kReliefWidth = 1100;
    static constexpr int kReliefHeight = 2700;

    // Only the folders are made here, not the map bitmap, so a test without WriteMapBitmap sees a
    // missing map. DataFolder keeps its trailing slash because the relief path is DataFolder
    // followed directly by "ReliefMap/".
    void SetUp() override
    {
        view.SetFolders(temp / "data/", temp / "tmp");
        std::filesystem::create_directories(temp / "data/ReliefMap");
        std::filesystem::create_directories(temp / "tmp");
    }
    // A grey 32-bit map bitmap file as composition leaves it.
    void WriteMapBitmap(int width = 300, int height = 200)
    {
        CMyBitMap map(&shell);
        // A failed ASSERT in a helper returns from the helper only; the test then goes on and
        // fails at its own later checks.
        ASSERT_TRUE(map.CreateBlank(width, height, kGrey));
        map.SaveToFile(view.MapBitmapPath);
    }
    // A black relief map picture, the size the marks of HP and the south coast need.
    void WriteReliefMap()
    {
        CImage relief;
        ASSERT_TRUE(relief.Create(kReliefWidth, kReliefHeight, 24));
        ASSERT_EQ(relief.Save(ReliefMapPath(view.DataFolder)), kImageOk);
    }
    // The array is indexed by hill number and sized LargestHillNumber() + 1, so the largest number
    // is a valid index; 0 means not climbed. An empty list still lends a non-null array of zeros,
    // and the view holds only a raw pointer, so climbed must outlive every OpenToPrint call.
    void LoadLog(std::initializer_list<std::pair<int, int32_t>> dates)
    {
        climbed = std::make_unique<std::vector<int32_t>>(static_cast<size_t>(LargestHillNumber()) + 1, 0);
        for (const auto& d : dates)
            (*climbed)[static_cast<size_t>(d.first)] = d.second;
        view.ClimbedDates = climbed.get();
    }
    std::unique_ptr<std::vector<int32_t>> climbed;  // the log's dates, lent to the view
};

} // namespace

TEST_F(OpenToPrintTest, WithoutALogTheOnScreenMapIsStampedAndOpenedAtOnce)
{
    ASSERT_TRUE(HaveStamp());
    WriteMapBitmap();
    OpenToPrint(view);
    // No message at all means that with ClimbedDates null the question is never asked.
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_EQ(shell.opened, std::vector<std::string>{view.MapBitmapPath});

    CImage stamp;
    ASSERT_TRUE(stamp.Attach(kAttributionStampName));
    // The stamp is 143 by 23; the loops below compare that block, then column 143 and row 23 just
    // outside it, which must stay grey.
    EXPECT_EQ(stamp.GetWidth(), 143);
    EXPECT_EQ(stamp.GetHeight(), 23);
    CImagePixels stampPixels(stamp);
    CImage written;
    ASSERT_EQ(written.Load(view.MapBitmapPath), kImageOk);
    CImagePixels pixels(written);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 143; ++x)
            ASSERT_EQ(pixels.ReadPixel(x, y), stampPixels.ReadPixel(x, y)) << x << "," << y;
        EXPECT_EQ(pixels.ReadPixel(143, y), kGrey);
    }
    for (int x = 0; x < 150; ++x)
        EXPECT_EQ(pixels.ReadPixel(x, 23), kGrey);

    // A second click leaves the same file.
    const std::string once = TempDir::Read(view.MapBitmapPath);
    // Stamping an already stamped file gives the same bytes, so the stamp overwrites the corner
    // and does not build up or shift.
    OpenToPrint(view);
    EXPECT_EQ(TempDir::Read(view.MapBitmapPath), once);
}

TEST_F(OpenToPrintTest, TheStampIsCopiedUprightIntoTheTopLeftCorner)
{
    // Any compiled-in picture shows the copying; the arrow glyph is one.
    WriteMapBitmap(64, 48);
    // StampMapFile takes any embedded picture name, so this glyph checks the copy without relying
    // on the attribution stamp.
    ASSERT_TRUE(StampMapFile(shell, view.MapBitmapPath, "arrow_east.bmp"));
    CImage glyph;
    ASSERT_TRUE(glyph.Attach("arrow_east.bmp"));
    CImagePixels glyphPixels(glyph);
    CImage written;
    ASSERT_EQ(written.Load(view.MapBitmapPath), kImageOk);
    CImagePixels pixels(written);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Each pixel in the glyph's rectangle is compared with the glyph's pixel at the same x
            // and y, so a picture flipped top to bottom would fail here.
            const bool inside = x < glyph.GetWidth() && y < glyph.GetHeight();
            ASSERT_EQ(pixels.ReadPixel(x, y), inside ? glyphPixels.ReadPixel(x, y) : kGrey) << x << "," << y;
        }
    }

    // A stamp the program lacks: a message, and the file is not touched.
    const std::string before = TempDir::Read(view.MapBitmapPath);
    // An unknown embedded name makes StampMapFile return false and report one message, before the
    // file is written.
    EXPECT_FALSE(StampMapFile(shell, view.MapBitmapPath, "no-such-stamp.bmp"));
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(TempDir::Read(view.MapBitmapPath), before);
}

TEST_F(OpenToPrintTest, AMissingMapBitmapIsReportedAndNothingIsWrittenOrOpened)
{
    ASSERT_TRUE(HaveStamp());
    OpenToPrint(view);
    ASSERT_EQ(shell.messages.size(), 1u);
    // The message text, error code formatting included, is compared exactly, as is its caption
    // below.
    EXPECT_EQ(shell.messages[0].text, "::CreateFile failed to open " + view.MapBitmapPath + " with 0x2");
    EXPECT_EQ(shell.messages[0].caption, "CMyBitMap::LoadFromFile");
    EXPECT_TRUE(shell.opened.empty());
    // The failed load must not leave a file created at the map path.
    EXPECT_FALSE(std::filesystem::exists(view.MapBitmapPath));
}

TEST_F(OpenToPrintTest, WithALogTheQuestionDecides)
{
    WriteMapBitmap();
    WriteReliefMap();
    LoadLog({{278, 20230715}});
    const std::string mapBefore = TempDir::Read(view.MapBitmapPath);

    // Each OpenToPrint call takes its answer from shell.answers. Cancel opens nothing, leaves the
    // map bitmap's bytes as they were and writes no relief bitmap.
    shell.answers = {MessageAnswer::Cancel};
    OpenToPrint(view);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, kQuestion);
    EXPECT_EQ(shell.messages[0].caption, kQuestionCaption);
    EXPECT_EQ(shell.messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_TRUE(shell.messages[0].owned);
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_EQ(TempDir::Read(view.MapBitmapPath), mapBefore);
    EXPECT_FALSE(std::filesystem::exists(view.ReliefBitmapPath));

    shell.messages.clear();
    // With No, messages[0] is the question and messages[1] the saved-file notice; the relief
    // bitmap is written and opened while the map bitmap stays untouched.
    shell.answers = {MessageAnswer::No};
    OpenToPrint(view);
    ASSERT_EQ(shell.messages.size(), 2u);
    EXPECT_EQ(shell.messages[1].text, "Your map will now be displayed. A temporary file version can be found at: " +
                                          view.ReliefBitmapPath +
                                          ". If you want a permanent copy then copy this now to preserve it.");
    EXPECT_EQ(shell.messages[1].caption, "Saved file");
    EXPECT_EQ(shell.messages[1].buttons, MessageButtons::Ok);
    EXPECT_EQ(shell.opened, std::vector<std::string>{view.ReliefBitmapPath});
    EXPECT_TRUE(std::filesystem::exists(view.ReliefBitmapPath));
    EXPECT_EQ(TempDir::Read(view.MapBitmapPath), mapBefore);
    // shell.calls records the shell's calls in order, so the open being the last call shows it
    // comes after the notice.
    const std::string last = shell.calls.back();
    EXPECT_EQ(last, "open:" + view.ReliefBitmapPath); // the message comes first, then the file opens

    shell.messages.clear();
    shell.opened.clear();
    // With Yes, only the question is shown and the on-screen map is opened, with no saved-file
    // notice.
    shell.answers = {MessageAnswer::Yes};
    OpenToPrint(view);
    EXPECT_EQ(shell.messages[0].text, kQuestion);
    EXPECT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.opened, std::vector<std::string>{view.MapBitmapPath});
}

TEST_F(OpenToPrintTest, ClimbedHillsGetFourByFourRedMarks)
{
    WriteReliefMap();
    const int benNevis = 278;
    // Sandwater's number is looked up by grid reference rather than written in.
    const int sandwater = HillAt("HP510036");
    ASSERT_GT(sandwater, 0);
    ASSERT_GT(HillIndex(benNevis), -1);
    // Hill 1 is in the log with no date: no mark.
    LoadLog({{benNevis, 20230715}, {sandwater, 20190512}, {1, 0}});

    int x = 0, y = 0;
    // ReliefMapPixel counts rows from the top, so each expected row is the picture height minus a
    // row count: NN166712 in a 2700-high picture gives row 2700 - 1717 = 983.
    ASSERT_TRUE(ReliefMapPixel("NN166712", kReliefHeight, x, y));
    EXPECT_EQ(x, 544);
    EXPECT_EQ(y, kReliefHeight - 1717);
    ASSERT_TRUE(ReliefMapPixel("HP510036", kReliefHeight, x, y));
    EXPECT_EQ(x, 1013);
    EXPECT_EQ(y, kReliefHeight - 2582);
    // A grid reference with an unknown letter pair gives false.
    EXPECT_FALSE(ReliefMapPixel("XX166712", kReliefHeight, x, y));

    shell.answers = {MessageAnswer::No};
    OpenToPrint(view);
    CImage written;
    ASSERT_EQ(written.Load(view.ReliefBitmapPath), kImageOk);
    ASSERT_EQ(written.GetHeight(), kReliefHeight);
    CImagePixels pixels(written);
    const int h = kReliefHeight;
    struct Mark {
        int left, top; // the block's columns left..left+3 and rows top..top+3
    };
    // Each block starts two pixels left of and above its hill's pixel: Ben Nevis at column 544,
    // row h-1717 covers columns 542 to 545 and rows h-1719 to h-1716, so the hill's pixel is the
    // third one across and down.
    const Mark marks[] = {{542, h - 1719}, {1011, h - 2584}};
    long reds = 0;
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < kReliefWidth; ++px) {
            bool inMark = false;
            for (const Mark& m : marks)
                inMark |= px >= m.left && px <= m.left + 3 && py >= m.top && py <= m.top + 3;
            const uint32_t colour = pixels.ReadPixel(px, py);
            if (inMark) {
                ASSERT_EQ(colour, kRed) << px << "," << py;
            }
            reds += colour == kRed;
        }
    }
    // Two blocks of 16 pixels make 32; hill 1, logged with date 0, adds none.
    EXPECT_EQ(reds, 32); // two marks, nothing else
}

TEST_F(OpenToPrintTest, MarksAtThePictureEdgeAreCutAndALogWithoutDatesMarksNothing)
{
    // A picture so small that the mark of NN166712 straddles its right edge (column 544 of 545).
    CImage small;
    // Only columns 0 to 544 exist, so Ben Nevis's block, columns 542 to 545, loses its last
    // column.
    ASSERT_TRUE(small.Create(545, 1800, 24));
    ASSERT_EQ(small.Save(ReliefMapPath(view.DataFolder)), kImageOk);
    std::vector<int32_t> dates(static_cast<size_t>(LargestHillNumber()) + 1, 0);
    dates[278] = 20230715;
    ASSERT_TRUE(WriteClimbedHillsMap(shell, ReliefMapPath(view.DataFolder), dates, view.ReliefBitmapPath));
    CImage written;
    ASSERT_EQ(written.Load(view.ReliefBitmapPath), kImageOk);
    CImagePixels pixels(written);
    // Both the hill's own pixel and the block's top-left corner are red: the part inside the
    // picture is drawn, and the column outside is dropped without the write failing.
    EXPECT_EQ(pixels.ReadPixel(544, 1800 - 1717), kRed);
    EXPECT_EQ(pixels.ReadPixel(542, 1800 - 1719), kRed);

    // An empty log still gives a non-null array, so the question is asked and the notice shown,
    // yet no pixel is marked.
    LoadLog({});
    shell.answers = {MessageAnswer::No};
    OpenToPrint(view);
    ASSERT_EQ(shell.messages.size(), 2u);
    EXPECT_EQ(shell.messages[0].text, kQuestion);
    CImage unmarked;
    ASSERT_EQ(unmarked.Load(view.ReliefBitmapPath), kImageOk);
    CImagePixels unmarkedPixels(unmarked);
    for (int py = 0; py < unmarked.GetHeight(); ++py) {
        for (int px = 0; px < unmarked.GetWidth(); ++px)
            ASSERT_NE(unmarkedPixels.ReadPixel(px, py), kRed);
    }
}

TEST_F(OpenToPrintTest, AMissingReliefMapIsReportedAndNothingIsWritten)
{
    LoadLog({{278, 20230715}});
    shell.answers = {MessageAnswer::No};
    OpenToPrint(view);
    ASSERT_EQ(shell.messages.size(), 2u);
    // The loader's error code goes into the text unchanged, and the caption is empty.
    EXPECT_EQ(shell.messages[1].text,
              "oImage.Load() failed to open " + view.DataFolder + "ReliefMap/ReliefMap.tif with 0x80070002");
    EXPECT_EQ(shell.messages[1].caption, "");
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_FALSE(std::filesystem::exists(view.ReliefBitmapPath));
}

TEST_F(OpenToPrintTest, ADefaultProgramThatCannotStartIsReportedAndTheFileStays)
{
    WriteReliefMap();
    LoadLog({{278, 20230715}});
    shell.answers = {MessageAnswer::No};
    // A non-zero openResult makes the fake shell's open fail with that value.
    shell.openResult = 31;
    OpenToPrint(view);
    // The question, the saved-file notice and the open failure, in that order; the written file is
    // left in place.
    ASSERT_EQ(shell.messages.size(), 3u);
    EXPECT_EQ(shell.messages[1].caption, "Saved file");
    EXPECT_EQ(shell.messages[2].text, "ShellExecute() failed to open " + view.ReliefBitmapPath + " with 31");
    EXPECT_EQ(shell.messages[2].caption, "");
    EXPECT_TRUE(std::filesystem::exists(view.ReliefBitmapPath));
}
