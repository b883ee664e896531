// The map's levels: the builder's squares share out every lattice pixel at every coarse scale, a
// level drawn square by square is what one view over the squares draws, and the program's reader
// composes views from the tiles exactly, with missing tiles as sea and damaged ones refused.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "Levels.h"
#include "TempDir.h"
#include "TiffWriter.h"
#include "grid/NationalGrid.h"
#include "render/LevelTiles.h"
#include "render/RgbBytes.h"
#include "render/SquareRenderer.h"

namespace fs = std::filesystem;

namespace {

RenderView View(double scale, int left, int top, int width, int height)
{
    RenderView v;
    v.metresPerPixel = scale;
    v.left = left;
    v.top = top;
    v.width = width;
    v.height = height;
    return v;
}

// A made-up colour for every lattice pixel, so that a pixel out of place shows.
QRgb Pattern(int column, int row) { return 0xFF000000u | (uint32_t(column & 0xFFF) << 12) | uint32_t(row & 0xFFF); }

// Writes tile (column, row) of a level holding the pattern.
void WritePatternTile(const std::string& dataFolder, int scale, int column, int row)
{
    QImage tile(kLevelTilePixels, kLevelTilePixels, QImage::Format_RGB32);
    for (int y = 0; y < kLevelTilePixels; ++y)
        for (int x = 0; x < kLevelTilePixels; ++x)
            tile.setPixel(x, y, Pattern(column * kLevelTilePixels + x, row * kLevelTilePixels + y));
    std::vector<uint8_t> rgb, bytes;
    RgbBytes(tile, 0, 0, kLevelTilePixels, kLevelTilePixels, rgb);
    ASSERT_TRUE(EncodeRgbTiff(rgb.data(), kLevelTilePixels, kLevelTilePixels, bytes));
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(LevelFolder(dataFolder, scale) + "/" + LevelTileName(column, row), bytes, error))
        << error;
}

// A data folder whose levels at 200 and 400 m hold the pattern in tiles (2..4, 5..6) but (3, 6).
class PatternLevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int scale : {200, 400}) {
            fs::create_directories(LevelFolder(dir_.path(), scale));
            for (int c = 2; c <= 4; ++c)
                for (int r = 5; r <= 6; ++r)
                    if (c != 3 || r != 6)
                        WritePatternTile(dir_.path(), scale, c, r);
        }
    }
    TempDir dir_;
};

} // namespace

TEST(LevelSquares, EveryLatticePixelOfTheGridBelongsToOneSquareAtEveryScale)
{
    for (int scale : kLevelScales) {
        SCOPED_TRACE(scale);
        // Column by column along a row of squares, and row by row down a column of them.
        const int columns = static_cast<int>(700000 / scale), rows = static_cast<int>(1300000 / scale);
        std::vector<int> owners(static_cast<size_t>(columns + 2), 0);
        for (int col = 0; col < kSquareColumns; ++col) {
            const QRect r = SquareLatticePixels(6 * kSquareColumns + col, scale);
            for (int c = r.left(); c <= r.right(); ++c)
                owners[static_cast<size_t>(c)]++;
        }
        for (int c = 0; c < columns; ++c)
            ASSERT_EQ(owners[static_cast<size_t>(c)], 1) << "column " << c;
        owners.assign(static_cast<size_t>(rows + 2), 0);
        for (int row = 0; row < kSquareRows; ++row) {
            const QRect r = SquareLatticePixels(row * kSquareColumns + 3, scale);
            for (int y = r.top(); y <= r.bottom(); ++y)
                owners[static_cast<size_t>(y)]++;
        }
        for (int y = 0; y < rows; ++y)
            ASSERT_EQ(owners[static_cast<size_t>(y)], 1) << "row " << y;
    }
    // 62.5 pixels a square at 1600: NN holds lattice columns 125 to 186 (centres from 200,800 m
    // to 299,200 m east); column 187's centre lies on its eastern edge, in NO.
    const QRect nn = SquareLatticePixels(FindSquare("NN"), 1600);
    EXPECT_EQ(nn.left(), 125);
    EXPECT_EQ(nn.width(), 62);
    EXPECT_EQ(SquareLatticePixels(FindSquare("NO"), 1600).left(), 187);
}

namespace {

// Whether a colour close to the given one (lines and area edges are drawn with soft edges, whose
// shades depend on where a picture's edge cuts them) stands within one pixel of (x, y).
bool ColourNear(const QImage& image, int x, int y, QRgb colour)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (!image.rect().contains(x + dx, y + dy))
                continue;
            const QRgb c = image.pixel(x + dx, y + dy);
            if (std::abs(qRed(c) - qRed(colour)) + std::abs(qGreen(c) - qGreen(colour)) +
                    std::abs(qBlue(c) - qBlue(colour)) <= 60)
                return true;
        }
    }
    return false;
}

// Land across the corner of NN, NO, NH and NJ, with a lake, drawn into the levels square by
// square with the extract (one for all four, as one view has it) and compared at every scale
// with one view over the squares drawing the extract as thinned for the scale: the same pixels, to
// within a pixel and a shade where a soft-edged line or area edge is cut by a square's edge.
void ExpectLevelsDrawWhatOneViewDraws(const OsmSquare& osm)
{
    const double e = 300000, n = 800000;
    CoastData coast;
    coast.rings.push_back({1, {{e - 70000, n - 65000}, {e + 68000, n - 72000}, {e + 61000, n + 66000},
                               {e - 3000, n + 71000}, {e - 66000, n + 40000}, {e - 70000, n - 65000}}});
    coast.rings.push_back({2, {{e - 30000, n - 9000}, {e + 12000, n - 2000}, {e + 1000, n + 22000}, {e - 30000, n - 9000}}});
    const MapFeatures features;
    const CSquareRenderer renderer(coast, features, nullptr);

    TempDir dir;
    const std::vector<std::string> squares = {"NH", "NJ", "NN", "NO"};
    CLevelBuilder builder(renderer, dir.path(), squares);
    std::string error;
    ASSERT_TRUE(builder.Prepare(error)) << error;
    for (const std::string& letters : squares)
        ASSERT_TRUE(builder.DrawSquare(letters, &osm, error)) << error;
    EXPECT_GT(builder.TilesWritten(), kLevelCount);

    CLevelTiles levels;
    ASSERT_TRUE(levels.Open(dir.path(), error)) << error;
    for (int scale : kLevelScales) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(levels.Has(scale));
        // The land and the squares' edges, from an odd corner.
        const RenderView view = View(scale, static_cast<int>(225000 / scale) + 1,
                                     static_cast<int>((kGridTopMetres - 876000) / scale) + 3,
                                     static_cast<int>(150000 / scale), static_cast<int>(151000 / scale));
        QImage fromLevels, drawn;
        ASSERT_TRUE(levels.Draw(view, fromLevels, error)) << error;
        const OsmSquare thin = ThinnedFor(osm, scale);
        ASSERT_TRUE(renderer.Draw(view, drawn, error, {}, nullptr, &thin));
        int apart = 0;
        for (int y = 0; y < view.height; ++y) {
            for (int x = 0; x < view.width; ++x) {
                const QRgb a = fromLevels.pixel(x, y), b = drawn.pixel(x, y);
                if (a != b && (!ColourNear(drawn, x, y, a) || !ColourNear(fromLevels, x, y, b)))
                    ++apart;
            }
        }
        // What the levels show stands where one view puts it, to a pixel and a shade.
        EXPECT_EQ(apart, 0);
    }
    // Far from the land the level's tiles are left out as open sea.
    EXPECT_FALSE(fs::exists(LevelFolder(dir.path(), 100) + "/" + LevelTileName(0, 0)));
}

OsmFeature Feature(OsmKind kind, std::vector<OsmPoint> points)
{
    OsmFeature f;
    f.kind = kind;
    f.parts.push_back(std::move(points));
    return f;
}

} // namespace

TEST(LevelSquares, TheExtractIsThinnedToWhatShowsAtTheScale)
{
    // At 100 m a pixel the tolerance is 40 m: a kink of 30 m goes, a bend of 60 m stays, the ends
    // stay; a small wood keeps three points at least.
    OsmSquare osm;
    osm.features.push_back(Feature(OsmKind::Path, {{0, 0}, {500, 30}, {1000, 0}, {1500, 60}, {2000, 0}}));
    osm.features.push_back(Feature(OsmKind::Wood, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    osm.features[0].flags = kOsmBridge;
    const OsmSquare thin = ThinnedFor(osm, 100);
    ASSERT_EQ(thin.features.size(), 2u);
    EXPECT_EQ(thin.features[0].kind, OsmKind::Path);
    EXPECT_EQ(thin.features[0].flags, kOsmBridge);
    EXPECT_EQ(thin.features[0].parts[0], (std::vector<OsmPoint>{{0, 0}, {1500, 60}, {2000, 0}}));
    EXPECT_EQ(thin.features[1].parts[0], osm.features[1].parts[0]);
}

TEST(LevelSquares, ALevelDrawnSquareBySquareIsWhatOneViewOverTheSquaresDraws)
{
    // Shorelines and a wood across the squares' edges: exactly.
    OsmSquare osm;
    osm.features.push_back(
        Feature(OsmKind::Wood, {{280000, 780000}, {320000, 781000}, {318000, 821000}, {281000, 819000}}));
    ExpectLevelsDrawWhatOneViewDraws(osm);
    // With a road and a stream across them: each line pixel within one pixel of its place.
    osm.features.push_back(Feature(OsmKind::Primary, {{240000, 760000}, {300000, 800000}, {355000, 851000}}));
    osm.features.push_back(Feature(OsmKind::Stream, {{310000, 740000}, {299000, 799000}, {290000, 845000}}));
    ExpectLevelsDrawWhatOneViewDraws(osm);
}

TEST_F(PatternLevels, AViewAtAnyOffsetTakesEachLatticePixelFromItsTileAndMissingTilesAreSea)
{
    // A cache of one tile: a view over six still shows them all.
    for (size_t cacheBytes : {size_t(1), size_t(96) << 20}) {
        CLevelTiles levels(cacheBytes);
        std::string error;
        ASSERT_TRUE(levels.Open(dir_.path(), error)) << error;
        EXPECT_TRUE(levels.Has(200));
        EXPECT_TRUE(levels.Has(400));
        EXPECT_FALSE(levels.Has(100));
        EXPECT_FALSE(levels.Has(50));  // drawn live, never from pictures
        EXPECT_FALSE(levels.Has(25));
        const struct {
            int left, top, width, height;
        } views[] = {
            {2 * 400 + 17, 5 * 400 + 333, 1000, 300}, // across five tiles and the missing one
            {1203, 2011, 1, 1},                         // one pixel
            {700, 1900, 1920, 905},                     // beyond the tiles on every side
            {-300, -200, 500, 300},                     // left of and above the grid
            {3 * 400 + 50, 6 * 400 + 50, 300, 300},     // inside the missing tile
        };
        for (int scale : {200, 400}) {
            for (const auto& v : views) {
                const RenderView view = View(scale, v.left, v.top, v.width, v.height);
                SCOPED_TRACE(std::to_string(scale) + " at " + std::to_string(v.left) + "," + std::to_string(v.top));
                QImage image, sea;
                ASSERT_TRUE(levels.Draw(view, image, error)) << error;
                ASSERT_EQ(image.size(), QSize(v.width, v.height));
                FillSeaAndGrid(view, sea);
                int wrong = 0;
                for (int y = 0; y < v.height; ++y) {
                    for (int x = 0; x < v.width; ++x) {
                        const int c = v.left + x, r = v.top + y;
                        const int tc = LevelTileOf(c), tr = LevelTileOf(r);
                        const bool stored = tc >= 2 && tc <= 4 && tr >= 5 && tr <= 6 && !(tc == 3 && tr == 6);
                        wrong += image.pixel(x, y) != (stored ? Pattern(c, r) : sea.pixel(x, y));
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

TEST_F(PatternLevels, ADamagedTileIsDrawnAsSeaWithOneMessage)
{
    // Bytes that are no picture, a tile cut short, a picture of the wrong size.
    std::vector<uint8_t> tile;
    {
        const std::string whole = TempDir::Read(LevelFolder(dir_.path(), 400) + "/" + LevelTileName(2, 5));
        tile.assign(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    }
    std::vector<uint8_t> small, rgb(100 * 100 * 3, 200);
    ASSERT_TRUE(EncodeRgbTiff(rgb.data(), 100, 100, small));
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no picture", std::vector<uint8_t>(5000, 'x')},
        {"cut short", tile},
        {"100 x 100", small},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = LevelFolder(dir_.path(), 400) + "/" + LevelTileName(4, 6);
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(path, c.bytes, error)) << error;
        CLevelTiles levels;
        ASSERT_TRUE(levels.Open(dir_.path(), error)) << error;
        const RenderView view = View(400, 4 * 400 - 10, 6 * 400 - 10, 60, 60);
        QImage image, sea;
        EXPECT_FALSE(levels.Draw(view, image, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find("drawn as sea"), std::string::npos) << error;
        FillSeaAndGrid(view, sea);
        EXPECT_EQ(image.pixel(30, 30), sea.pixel(30, 30));
        EXPECT_EQ(image.pixel(5, 5), Pattern(view.left + 5, view.top + 5)); // tile (3, 5) is sound
        // Said once: the next view over it draws it as sea again without a word.
        error.clear();
        EXPECT_TRUE(levels.Draw(view, image, error));
        EXPECT_EQ(error, "");
        EXPECT_EQ(image.pixel(30, 30), sea.pixel(30, 30));
    }
}

TEST(LevelTiles, AFolderWithoutLevelsIsRefusedPlainly)
{
    TempDir dir;
    fs::create_directories(dir / "10kSquaresOutput");
    CLevelTiles levels;
    std::string error;
    EXPECT_FALSE(levels.Open(dir.path(), error));
    EXPECT_NE(error.find("older brackwold-mkdata"), std::string::npos) << error;
    EXPECT_FALSE(levels.Has(1600));
    QImage image;
    error.clear();
    EXPECT_FALSE(levels.Draw(View(1600, 0, 0, 20, 10), image, error));
    EXPECT_NE(error.find("1600"), std::string::npos) << error;
    EXPECT_EQ(image.size(), QSize(20, 10));
}
