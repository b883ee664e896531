// The street-map look-up: metre positions of the 100 m cell, the three page addresses, Cancel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "FakeShell.h"
#include "web/WebLookup.h"

namespace {

// Tests for turning a pointer position on the shown map tiles into the National Grid metres of a
// 100 m cell, for building the three street-map page addresses from those metres, and for
// OpenWebLookup run against a FakeShell that records what it is asked to do. Cell builds one tile
// from two square letters and its east and north digits. The position tests call WebLookupPosition
// directly with a tile. The lookup tests set a choice, a map size and a tile layout on the view,
// then compare the shell's recorded calls, opened pages and messages.
TileCell Cell(const char* letters, int eastDigit, int northDigit)
{
    TileCell cell{};
    std::snprintf(cell.letters, sizeof cell.letters, "%s", letters);
    cell.eastDigit = eastDigit;
    cell.northDigit = northDigit;
    return cell;
}

} // namespace

TEST(WebLookupPosition, TheCellOfBenNevisSummit)
{
    // NN166712 lies in the tile NN digits 1 and 7, cell (66, 12): x mod 400 = 264, h mod 400 = 48.
    int e = 0, n = 0;
    // Worked: NN starts at 200000, 700000; digit 1 adds 10000 east and 264 / 4 = 66 cells add
    // 6600, giving 216600; digit 7 adds 70000 and 48 / 4 = 12 cells add 1200, giving 771200.
    ASSERT_TRUE(WebLookupPosition(Cell("NN", 1, 7), 400 + 264, 48, e, n));
    EXPECT_EQ(e, 216600);
    EXPECT_EQ(n, 771200);
    EXPECT_EQ(WebLookupAddress(kLookup50000, e, n), std::string(kStreetMapMapPages) + "/grid/216600_771200_120");
    EXPECT_EQ(WebLookupAddress(kLookup25000, e, n), std::string(kStreetMapMapPages) + "/grid/216600_771200_115");
    EXPECT_EQ(WebLookupAddress(kLookupPostCode, e, n),
              std::string(kStreetMapPostCodePage) + "/idgc?x=216600&y=771200");
    // Any choice other than the three lookup kinds gives an empty address.
    EXPECT_EQ(WebLookupAddress(3, e, n), "");
    // The two bases are different addresses of one service.
    EXPECT_STRNE(kStreetMapMapPages, kStreetMapPostCodePage);
    EXPECT_NE(std::strstr(kStreetMapMapPages, "streetmap.co.uk"), nullptr);
    EXPECT_NE(std::strstr(kStreetMapPostCodePage, "streetmap.co.uk"), nullptr);
}

TEST(WebLookupPosition, FourPixelsMakeOneHundredMetres)
{
    struct Case {
        int x, h, easting, northing;
    };
    // Only the position within the tile counts, four pixels to a 100 m step: 803 mod 400 = 3 gives
    // 0, 404 mod 400 = 4 gives 100, and 1204 mod 400 = 4 gives 100.
    const Case cases[] = {
        {0, 0, 0, 0},         {1, 1, 0, 0},         {2, 2, 0, 0},     {3, 3, 0, 0},
        {4, 4, 100, 100},     {7, 8, 100, 200},     {399, 399, 9900, 9900},
        {400, 400, 0, 0},     {803, 404, 0, 100},   {1204, 1603, 100, 0},
    };
    for (const Case& c : cases) {
        int e = -1, n = -1;
        ASSERT_TRUE(WebLookupPosition(Cell("NN", 0, 0), c.x, c.h, e, n));
        EXPECT_EQ(e, 200000 + c.easting) << c.x;
        EXPECT_EQ(n, 700000 + c.northing) << c.h;
    }
}

TEST(WebLookupPosition, CornerSquaresAndSea)
{
    int e = -1, n = -1;
    // SV adds nothing to the digits, so 9 × 10000 + 399 / 4 × 100 = 99900 both ways; HP's origin
    // is 400000, 1200000.
    ASSERT_TRUE(WebLookupPosition(Cell("SV", 9, 9), 399, 399, e, n)); // row 12, column 0
    EXPECT_EQ(e, 99900);
    EXPECT_EQ(n, 99900);
    ASSERT_TRUE(WebLookupPosition(Cell("HP", 0, 0), 0, 0, e, n)); // row 0, column 4
    EXPECT_EQ(e, 400000);
    EXPECT_EQ(n, 1200000);
    // Empty or unknown square letters give no position.
    EXPECT_FALSE(WebLookupPosition(Cell("", 0, 0), 10, 10, e, n));
    EXPECT_FALSE(WebLookupPosition(Cell("XX", 0, 0), 10, 10, e, n));
}

TEST(OpenWebLookup, CancelAsksAndDoesNothingElse)
{
    FakeShell shell;
    // A choice of -1 stands for Cancel: only the question is recorded.
    shell.lookupChoice = -1;
    MapView view(shell);
    OpenWebLookup(view, 10, 10);
    EXPECT_EQ(shell.calls, std::vector<std::string>{"ask-lookup"});
}

TEST(OpenWebLookup, OffTheMapOpensNothing)
{
    FakeShell shell;
    MapView view(shell);
    view.MapWidth = 800;
    view.MapHeight = 400;
    // x 900 lies past the width of 800 and y 500 past the height of 400; the wait depth must end
    // back at 0.
    OpenWebLookup(view, 900, 10);
    OpenWebLookup(view, 10, 500);
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_EQ(shell.waitDepth, 0);
}

namespace {

// A map of 2 x 2 tiles with origin NN digits 0 and 6, and a sea tile at the top right.
void ShowNN(MapView& view)
{
    view.MapWidth = 800;
    view.MapHeight = 800;
    view.tilesAcross = 2;
    view.tilesDown = 2;
    // The cases show that the first two entries are the bottom row, so the blank fourth cell is
    // the top right tile.
    view.TileLayout = {Cell("NN", 0, 6), Cell("NN", 1, 6), Cell("NN", 0, 7), Cell("", 0, 0)};
}

} // namespace

TEST(OpenWebLookup, OpensTheChosenPageForTheCellUnderThePointer)
{
    struct Case {
        int choice, x, y;
        std::string address;
    };
    const std::string maps = kStreetMapMapPages;
    const std::string postCode = kStreetMapPostCodePage;
    // NN166712: column 1 of digit 1, cell 66 -> x = 400 + 264; digit 7 row 1, cell 12 -> height 448.
    // That tile is the sea tile here, so the same cell is asked for one tile to the west: NN066712.
    const Case cases[] = {
        {0, 264, 800 - 448, maps + "/grid/206600_771200_120"},
        {1, 267, 800 - 451, maps + "/grid/206600_771200_115"},
        {2, 268, 800 - 452, postCode + "/idgc?x=206700&y=771300"},
        {0, 400 + 264, 800 - 48, maps + "/grid/216600_761200_120"},
        {0, 0, 799, maps + "/grid/200000_760000_120"}, // the lowest row has height 1
    };
    // Each case uses a fresh shell. Worked: y 800 - 448 gives height 448, the top row, so column 0
    // is NN 0 7 and the cell (66, 12) gives 206600, 771200.
    for (const Case& c : cases) {
        FakeShell shell;
        shell.lookupChoice = c.choice;
        MapView view(shell);
        ShowNN(view);
        OpenWebLookup(view, c.x, c.y);
        EXPECT_EQ(shell.calls, (std::vector<std::string>{"ask-lookup", "wait:1", "open:" + c.address, "wait:0"}))
            << c.x << "," << c.y;
    }
}

TEST(OpenWebLookup, SeaTilesTheTopRowAndOffTheMapOpenNothing)
{
    // (664, 352) falls in the blank tile; y 0 gives height 800, which no tile covers; the rest lie
    // off the map. Each is still asked and still wrapped in a wait.
    for (const auto& point : {std::pair<int, int>{664, 352}, {10, 0}, {800, 10}, {10, 800}, {-1, 10}}) {
        FakeShell shell;
        MapView view(shell);
        ShowNN(view);
        OpenWebLookup(view, point.first, point.second);
        EXPECT_EQ(shell.calls, (std::vector<std::string>{"ask-lookup", "wait:1", "wait:0"}))
            << point.first << "," << point.second;
    }
}

TEST(OpenWebLookup, AnAddressThatCannotBeOpenedIsReported)
{
    FakeShell shell;
    // An open result of 31 is reported with the address and that number, and the wait still ends.
    shell.openResult = 31;
    MapView view(shell);
    ShowNN(view);
    OpenWebLookup(view, 264, 352);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text,
              "ShellExecute() failed to open " + std::string(kStreetMapMapPages) + "/grid/206600_771200_120 with 31");
    EXPECT_EQ(shell.waitDepth, 0);
}
