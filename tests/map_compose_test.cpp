// Composing the map from tiles: grid size, layout across 100 km squares and the sea, the last-used
// file, painting every pixel where the rules put it, and the messages.
#include <algorithm>
#include <map>
#include <unistd.h>

#include "MapViewFixture.h"

using namespace fixtures;

namespace {

TEST_F(MapViewTest, GridSizeCoversTheWholePicture)
{
    struct SizeCase {
        int width, height, across, down;
    };
    for (SizeCase c : {SizeCase{1920, 905, 5, 3}, SizeCase{1600, 905, 4, 3}, SizeCase{400, 400, 1, 1},
                       SizeCase{401, 800, 2, 2}, SizeCase{399, 1, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SetMapSize(c.width, c.height);
        view.ComposeTileMap("", 0, 0);
        EXPECT_EQ(view.tilesAcross, c.across);
        EXPECT_EQ(view.tilesDown, c.down);
        EXPECT_EQ(view.TileLayout.size(), size_t(c.across * c.down));
    }
}

TEST_F(MapViewTest, LayoutCrossesIntoTheNeighbouringSquares)
{
    SetMapSize(1920, 905);
    view.ComposeTileMap("NN", 7, 8);
    const std::vector<std::vector<std::string>> expected = {
        {"NN 7 8", "NN 8 8", "NN 9 8", "NO 0 8", "NO 1 8"},
        {"NN 7 9", "NN 8 9", "NN 9 9", "NO 0 9", "NO 1 9"},
        {"NH 7 0", "NH 8 0", "NH 9 0", "NJ 0 0", "NJ 1 0"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(CellText(r, c), expected[size_t(r)][size_t(c)]) << "row " << r << " column " << c;
}

TEST_F(MapViewTest, SeaCellsStayEmptyAndArePaintedInTheBackgroundColour)
{
    SetMapSize(2400, 1200);  // 6 columns, 3 rows, every cell whole
    view.ComposeTileMap("HP", 5, 8);
    const std::vector<std::vector<std::string>> expected = {
        {"HP 5 8", "HP 6 8", "HP 7 8", "HP 8 8", "HP 9 8", " 0 8"},
        {"HP 5 9", "HP 6 9", "HP 7 9", "HP 8 9", "HP 9 9", " 0 9"},
        {" 5 0", " 6 0", " 7 0", " 8 0", " 9 0", " 0 0"},  // digits keep counting in empty cells
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(CellText(r, c), expected[size_t(r)][size_t(c)]) << "row " << r << " column " << c;

    const std::string bmp = TempDir::Read(view.MapBitmapPath);
    // Empty cells are background, and so are cells whose tile is missing.
    EXPECT_EQ(MapPixel(bmp, 2000, 1199), BackgroundColour);  // row 0, column 5
    EXPECT_EQ(MapPixel(bmp, 2399, 400), BackgroundColour);
    EXPECT_EQ(MapPixel(bmp, 0, 1), BackgroundColour);        // row 2, top line (height 1199)
    // Height 1200, the picture's top line, lies one row beyond the grid: it repeats the line beneath.
    EXPECT_EQ(MapPixel(bmp, 0, 0), BackgroundColour);
    EXPECT_EQ(MapPixel(bmp, 2399, 0), BackgroundColour);
    EXPECT_EQ(MapPixel(bmp, 1999, 1199), BackgroundColour);  // row 0, column 4: missing tile
    // One message per missing tile (ten land cells), none for the sea.
    EXPECT_EQ(shell.messages.size(), 10u);
}

TEST_F(MapViewTest, EmptyLettersPaintEverythingInTheBackgroundAndReadNoTile)
{
    SetMapSize(900, 500);
    view.ComposeTileMap("", 0, 0);
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "temp/BrackwoldLastUsed.txt"));
    const std::string bmp = TempDir::Read(view.MapBitmapPath);
    for (int y = 0; y < 500; y += 7)
        for (int x = 0; x < 900; x += 7)
            ASSERT_EQ(MapPixel(bmp, x, y), BackgroundColour) << x << "," << y;
}

TEST_F(MapViewTest, LastUsedFileHoldsExactlyTheSquare)
{
    SetMapSize(400, 400);
    TempDir::Write(dir / "temp/BrackwoldLastUsed.txt", "a much longer old content");
    view.ComposeTileMap("NN", 1, 6);
    EXPECT_EQ(TempDir::Read(dir / "temp/BrackwoldLastUsed.txt"), "NN100600");
}

TEST_F(MapViewTest, LettersThatNameNoSquareAreNeverRemembered)
{
    SetMapSize(400, 400);
    TempDir::Write(dir / "temp/BrackwoldLastUsed.txt", "NH000000");
    for (const char* letters : {"", "00", "XX", "  ", "N", "nn", "NNN"}) {
        SCOPED_TRACE(letters);
        view.ComposeTileMap(letters, 1, 6);
        EXPECT_EQ(TempDir::Read(dir / "temp/BrackwoldLastUsed.txt"), "NH000000");
        EXPECT_EQ(shell.calls.back(), "wait:0");  // the map was composed all the same
    }
}

TEST_F(MapViewTest, LastUsedFileIsNeverWrittenThroughAPlantedLink)
{
    SetMapSize(400, 400);
    TempDir::Write(dir / "victim", "precious");
    ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "temp/BrackwoldLastUsed.txt").c_str()), 0);
    view.ComposeTileMap("NN", 1, 6);
    ASSERT_GE(shell.messages.size(), 1u);  // first the last-used file's message, then the missing tile's
    EXPECT_EQ(shell.messages[0].text, "Failed to open " + (dir / "temp/BrackwoldLastUsed.txt"));
    EXPECT_EQ(shell.messages[0].caption, "");  // the default caption
    EXPECT_TRUE(shell.messages[0].owned);
    EXPECT_EQ(TempDir::Read(dir / "victim"), "precious");
    // The composition went on.
    EXPECT_EQ(shell.calls.back(), "wait:0");
    EXPECT_NE(std::find(shell.calls.begin(), shell.calls.end(), "picture:" + view.MapBitmapPath), shell.calls.end());
}

TEST_F(MapViewTest, MissingTemporaryFolderEndsTheProgram)
{
    SetMapSize(400, 400);
    ::setenv("TEMP", "", 1);
    EXPECT_THROW(view.ComposeTileMap("NN", 1, 6), ProgramEnded);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"wait:1", "message:Failed to get windows temporary folder|", "end:0"}));
    EXPECT_TRUE(shell.messages[0].owned);
    EXPECT_FALSE(std::filesystem::exists(dir / "temp/BrackwoldLastUsed.txt"));
}

TEST_F(MapViewTest, CompositionShowsThePictureAndHandsTheTextsBack)
{
    SetMapSize(800, 400);
    view.searchText = "NN166712";
    view.infoText = "info";
    ASSERT_EQ(view.firstComposition, 1);
    view.ComposeTileMap("", 3, 4);
    EXPECT_EQ(view.firstComposition, 0);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"wait:1", "picture:" + view.MapBitmapPath, "wait:0"}));
    EXPECT_EQ(shell.searchBox, "NN166712");
    EXPECT_EQ(shell.infoBox, "info");
}

TEST_F(MapViewTest, WithoutALoadedMapBitmapTheCompositionStartsFromTheBackground)
{
    view.MapWidth = 500;
    view.MapHeight = 300;
    view.ComposeTileMap("", 0, 0);
    FakeShell other;
    CMyBitMap written(&other);
    written.LoadFromFile(view.MapBitmapPath);
    EXPECT_TRUE(other.messages.empty());
    EXPECT_EQ(written.width, 500);
    EXPECT_EQ(written.height, 300);
}

// A map whose height is a whole number of tiles shows height MapHeight on its top line, just above
// the grid's top row: that line repeats the one beneath it instead of keeping the old picture.
TEST_F(MapViewTest, TopLineOfAMapWholeTilesHighNeverKeepsTheOldPicture)
{
    auto colour = [](int x, int y) { return Rgb(x % 256, (y * 3) % 256, 150); };
    ASSERT_TRUE(WriteRgbTiff(TilePath("NN", 1, 6), 400, 400, colour));
    ASSERT_TRUE(WriteRgbTiff(TilePath("NN", 2, 6), 400, 400, colour));
    ASSERT_TRUE(WriteRgbTiff(TilePath("NN", 1, 7), 400, 400, colour));
    ASSERT_TRUE(WriteRgbTiff(TilePath("NN", 2, 7), 400, 400, colour));
    struct HeightCase {
        int width, height;
        int topTileLine;  // the tile line that the top picture line shows, from the tile's top
    };
    for (HeightCase c : {HeightCase{800, 400, 0}, HeightCase{400, 800, 0}, HeightCase{700, 790, 9}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SetMapSize(c.width, c.height, 0x00112233);
        shell.messages.clear();
        view.ComposeTileMap("NN", 1, 6);
        EXPECT_TRUE(shell.messages.empty());
        const std::string bmp = TempDir::Read(view.MapBitmapPath);
        for (int x = 0; x < c.width; ++x) {
            ASSERT_EQ(MapPixel(bmp, x, 0), colour(x % 400, c.topTileLine)) << x;
            ASSERT_EQ(MapPixel(bmp, x, 1), colour(x % 400, c.topTileLine + (c.topTileLine == 0 ? 0 : 1))) << x;
        }
    }
}

// 5-5-5 tiles are painted with their channels widened to 8 bits, as the start picture's scaling
// shows them: 0x7FFF is white, not the near-black (31, 31, 31).
TEST_F(MapViewTest, SixteenBitTilesArePaintedAtFullBrightness)
{
    const std::vector<std::pair<unsigned, uint32_t>> words = {
        {0x7FFF, 0x00FFFFFF}, {0x4210, 0x00848484}, {0x001F, 0x00FF0000}, {0x03E0, 0x0000FF00},
        {0x7C00, 0x000000FF}, {0x0000, 0x00000000}, {0x0421, 0x00080808},
    };
    std::string tile = MakeBmp(400, 400, 16);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            SetBmpPixel(tile, x, y, words[size_t(x) % words.size()].first);
    TempDir::Write(TilePath("NN", 1, 6), tile);
    // Onto a 32-bit map bitmap, and onto a 24-bit one as start-up writes it.
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        SetMapSize(400, 300);
        if (bits == 24) {
            TempDir::Write(dir / "start.bmp", MakeBmp(400, 300, 24, {}, 0x11));
            view.mapBitmap.LoadFromFile(dir / "start.bmp");
        }
        view.ComposeTileMap("NN", 1, 6);
        const std::string bmp = TempDir::Read(view.MapBitmapPath);
        ASSERT_EQ(uint8_t(bmp[28]), bits);
        for (int x = 0; x < 14; ++x) {
            const int bytes = bits / 8;
            const size_t at = StoredRow(bmp, 150) + size_t(bytes * x);
            const uint32_t shown = uint8_t(bmp[at + 2]) | (uint32_t(uint8_t(bmp[at + 1])) << 8) |
                                   (uint32_t(uint8_t(bmp[at])) << 16);
            EXPECT_EQ(shown, words[size_t(x) % words.size()].second) << x;
        }
    }
}

// A composition of tiles of every kind, compared pixel by pixel with what the placement rules say.
TEST_F(MapViewTest, EveryPixelLandsWhereThePlacementRulesPutIt)
{
    const int width = 1700, height = 1000;  // 5 columns, 3 rows; the top row shows 200 lines
    const uint32_t previous = 0x00112233;
    SetMapSize(width, height, previous);

    // What each tile file holds: size and colour of each pixel (x, y from the tile's top).
    struct Tile {
        int w, h;
        ColourAt colour;
    };
    const auto pal1 = std::vector<uint32_t>{Rgb(10, 20, 30), Rgb(200, 210, 220)};
    std::vector<uint32_t> pal4, pal8;
    for (int i = 0; i < 16; ++i)
        pal4.push_back(Rgb(i * 16, 255 - i * 16, 77));
    for (int i = 0; i < 256; ++i)
        pal8.push_back(Rgb(i, (i * 3) & 0xFF, 255 - i));
    auto idx1 = [](int x, int y) { return ((x / 5) + (y / 7)) % 2; };
    auto idx4 = [](int x, int y) { return (x * 3 + y) % 16; };
    auto idx8 = [](int x, int y) { return (x + y * 5) % 256; };
    auto grey = [](int x, int y) { return (x + 2 * y) % 256; };
    auto colourA = [](int x, int y) { return Rgb(x % 256, y % 256, 99); };
    auto colourB = [](int x, int y) { return Rgb(33, x % 256, y % 256); };

    std::map<std::pair<int, int>, Tile> tiles;  // (row, column) -> tile
    // Row 0: HP 6 8 .. HP 9 8, then sea.
    ASSERT_TRUE(WriteRgbTiff(TilePath("HP", 6, 8), 400, 400, colourA));
    tiles[{0, 0}] = {400, 400, colourA};
    ASSERT_TRUE(WritePaletteTiff(TilePath("HP", 7, 8), 460, 400, 8, pal8, idx8));  // reaches into column 2
    tiles[{0, 1}] = {460, 400, [&](int x, int y) { return pal8[size_t(idx8(x, y))]; }};
    // HP 8 8 is missing.
    ASSERT_TRUE(WritePaletteTiff(TilePath("HP", 9, 8), 300, 250, 1, pal1, idx1));  // smaller than a cell
    tiles[{0, 3}] = {300, 250, [&](int x, int y) { return pal1[size_t(idx1(x, y))]; }};
    // Row 1: HP 6 9 .. HP 9 9, then sea.
    ASSERT_TRUE(WritePaletteTiff(TilePath("HP", 6, 9), 400, 400, 4, pal4, idx4));
    tiles[{1, 0}] = {400, 400, [&](int x, int y) { return pal4[size_t(idx4(x, y))]; }};
    std::string corrupt = TempDir::Read(TilePath("HP", 6, 8));
    corrupt.resize(corrupt.size() / 3);
    TempDir::Write(TilePath("HP", 7, 9), corrupt);
    ASSERT_TRUE(WriteGrey16Tiff(TilePath("HP", 8, 9), 400, 400, grey));
    tiles[{1, 2}] = {400, 400, [&](int x, int y) { return Rgb(grey(x, y), grey(x, y), grey(x, y)); }};
    ASSERT_TRUE(WriteRgbTiff(TilePath("HP", 9, 9), 400, 400, colourB, 4));
    tiles[{1, 3}] = {400, 400, colourB};

    view.ComposeTileMap("HP", 6, 8);

    // The expected picture, painted by the rules: columns from the west, each from the bottom up.
    std::vector<uint32_t> expected(size_t(width) * height, previous);
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < 3; ++r) {
            auto it = tiles.find({r, c});
            const bool sea = c == 4 || r == 2 || it == tiles.end();  // missing or unreadable: empty
            const int tw = sea ? 400 : it->second.w, th = sea ? 400 : it->second.h;
            for (int t = 0; t < th; ++t) {
                const int y = height - 400 * r - t;
                if (y < 0 || y >= height)
                    continue;
                for (int x = 0; x < tw && 400 * c + x < width; ++x)
                    expected[size_t(y) * width + size_t(400 * c + x)] =
                        sea ? BackgroundColour : it->second.colour(x, th - 1 - t);
            }
        }
    }
    const std::string bmp = TempDir::Read(view.MapBitmapPath);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (MapPixel(bmp, x, y) != expected[size_t(y) * width + size_t(x)] && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << ": " << MapPixel(bmp, x, y)
                              << " instead of " << expected[size_t(y) * width + size_t(x)];
    EXPECT_EQ(wrong, 0);

    // The top-left pixel of the tile of cell (0, 0) lands on picture row MapHeight - 399, column 0.
    EXPECT_EQ(MapPixel(bmp, 0, height - 399), colourA(0, 0));
    EXPECT_EQ(MapPixel(bmp, 0, height - 1), colourA(0, 398));  // its bottom line falls outside

    // One message per failing cell, in painting order, naming the path and the code.
    ASSERT_EQ(shell.messages.size(), 2u);
    EXPECT_EQ(shell.messages[0].text, "oImage.Load() failed to open " + TilePath("HP", 7, 9) + " with 0x80004005");
    EXPECT_EQ(shell.messages[1].text, "oImage.Load() failed to open " + TilePath("HP", 8, 8) + " with 0x80070002");
    EXPECT_TRUE(shell.messages[0].owned);
    EXPECT_EQ(shell.messages[0].caption, "");
    EXPECT_EQ(shell.waitDepth, 0);
}

// A tile that fails to load shows no ground, never the ground of another place: after a move east
// the cell of a damaged tile would otherwise keep the square that lay there before, under the
// hover of this one.
TEST_F(MapViewTest, ACellWhoseTileFailsShowsNoGroundAfterAMove)
{
    SetMapSize(800, 400);
    const uint32_t west = Rgb(200, 10, 10), east = Rgb(10, 200, 10), beyond = Rgb(10, 10, 200);
    ASSERT_TRUE(WriteRgbTiff(TilePath("NN", 2, 7), 400, 400, [&](int, int) { return west; }));
    ASSERT_TRUE(WriteRgbTiff(TilePath("NN", 3, 7), 400, 400, [&](int, int) { return east; }));
    ASSERT_TRUE(WriteRgbTiff(TilePath("NN", 4, 7), 400, 400, [&](int, int) { return beyond; }));
    view.ComposeTileMap("NN", 2, 7);
    ASSERT_EQ(MapPixel(TempDir::Read(view.MapBitmapPath), 10, 10), west);
    EXPECT_EQ(view.tilesNotLoaded, 0);

    std::string damaged = TempDir::Read(TilePath("NN", 3, 7));
    damaged.resize(damaged.size() / 2);
    TempDir::Write(TilePath("NN", 3, 7), damaged);
    view.MoveMapEast();
    ASSERT_EQ(CellText(0, 0), "NN 3 7");
    const std::string bmp = TempDir::Read(view.MapBitmapPath);
    for (int y = 1; y < 400; y += 37)
        for (int x = 0; x < 400; x += 37)
            ASSERT_EQ(MapPixel(bmp, x, y), BackgroundColour) << x << "," << y;
    EXPECT_EQ(MapPixel(bmp, 410, 10), beyond);
    EXPECT_EQ(view.tilesNotLoaded, 1);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, "oImage.Load() failed to open " + TilePath("NN", 3, 7) + " with 0x80004005");
}

} // namespace

// An overlay that moves is drawn again over the map kept from its composition: its old place
// shows the map again, no tile is read anew and no composition is shown; a map view without a
// kept map (none composed since the overlay came) composes.
TEST_F(MapViewTest, OverlaysAreDrawnAgainOverTheKeptMapWithoutComposing)
{
    struct Dot final : MapOverlay {
        int x = 10, y = 10;
        void Draw(CMyBitMap& picture, const MapFrame&) override { picture.PutPixel(x, y, 0x000000FF); }
    } dot;
    const uint32_t green = Rgb(40, 160, 90);
    auto colour = [green](int, int) { return green; };
    ASSERT_TRUE(WriteRgbTiff(TilePath("NN", 1, 6), 400, 400, colour));
    SetMapSize(400, 400);
    view.overlays = {&dot};
    view.ComposeTileMap("NN", 1, 6);
    std::string bmp(reinterpret_cast<const char*>(view.mapBitmap.Data()), view.mapBitmap.Size());
    EXPECT_EQ(MapPixel(bmp, 10, 10), Rgb(255, 0, 0));
    EXPECT_EQ(MapPixel(bmp, 20, 30), green);

    // The tile goes: a composition now would paint the cell empty.
    std::filesystem::remove(TilePath("NN", 1, 6));
    shell.calls.clear();
    dot.x = 20, dot.y = 30;
    view.RedrawOverlays();
    bmp.assign(reinterpret_cast<const char*>(view.mapBitmap.Data()), view.mapBitmap.Size());
    EXPECT_EQ(MapPixel(bmp, 20, 30), Rgb(255, 0, 0));
    EXPECT_EQ(MapPixel(bmp, 10, 10), green);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"picture bytes:400x400"}));
    EXPECT_TRUE(shell.messages.empty());

    // A map bitmap of another size than the one kept: the map is composed.
    SetMapSize(400, 300);
    shell.calls.clear();
    view.RedrawOverlays();
    ASSERT_FALSE(shell.calls.empty());
    EXPECT_EQ(shell.calls.front(), "wait:1");
}
