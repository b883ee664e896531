// The ground drawn from heights, on small synthetic models: resampling, shading, contours and
// their figures, and the renderer keeping the sea plain whatever the heights say.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <functional>

#include "Labels.h"
#include "render/MapGeometry.h"
#include "render/SquareRenderer.h"
#include "render/Style.h"
#include "render/Terrain.h"

namespace {

// A window of the model whose heights (metres) come from a function of the whole-model sample.
HeightWindow Model(int firstColumn, int firstRow, int columns, int rows, const std::function<double(int, int)>& f)
{
    HeightWindow w;
    w.firstColumn = firstColumn;
    w.firstRow = firstRow;
    w.columns = columns;
    w.rows = rows;
    for (int r = firstRow; r < firstRow + rows; ++r) {
        for (int c = firstColumn; c < firstColumn + columns; ++c)
            w.metres.push_back(static_cast<int16_t>(std::lround(f(c, r))));
    }
    return w;
}

// Heights of the 25 m pixels [left, left + width) x [top, top + height) with one pixel of margin,
// resampled from the model function, as the renderer makes them.
GroundHeights Pixels(int left, int top, int width, int height, const std::function<double(int, int)>& f)
{
    int c = 0, r = 0, cs = 0, rs = 0;
    ModelWindowFor(left - 1, top - 1, width + 2, height + 2, c, r, cs, rs);
    return PixelHeights(Model(c, r, cs, rs, f), left - 1, top - 1, width + 2, height + 2);
}

QImage PaintedLand(const GroundHeights& grid, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(0xFF000000u | Style::kLand));
    PaintGround(grid, 1, image, Style::kLand, GroundStyle());
    return image;
}

int Brightness(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return qRed(c) + qGreen(c) + qBlue(c);
}

// Sample coordinates of the centre of 25 m pixel (p, q).
double SampleColumnOf(int p) { return p / 2.0 - 0.25; }
double SampleRowOf(int q) { return q / 2.0 - 0.25 - 1400; }

} // namespace

TEST(Terrain, ResamplingIsBilinearAtEveryPixelCentre)
{
    // A plane is reproduced exactly at every pixel centre, with every 2 x 2 block of pixels of
    // one sample holding four different heights (nearest-sample resampling would give one).
    struct Case {
        const char* what;
        int left, top;
    };
    const Case cases[] = {{"inside the model", 4000, 30000}, {"odd corner", 4001, 30001}, {"model's first sample", 0, 2800}};
    for (const Case& k : cases) {
        const int bc = k.left / 2, br = k.top / 2 - 1400;
        auto plane = [&](int c, int r) { return 2.0 * (c - bc) + 3.0 * (r - br) + 100; };
        const GroundHeights g = Pixels(k.left, k.top, 12, 10, plane);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 14; ++x) {
                const int p = g.left + x, q = g.top + y;
                ASSERT_NEAR(g.At(x, y), 2 * (SampleColumnOf(p) - bc) + 3 * (SampleRowOf(q) - br) + 100, 1e-3)
                    << k.what << " pixel " << p << "," << q;
            }
        }
        EXPECT_NE(g.At(2, 2), g.At(3, 2)) << k.what;
        EXPECT_NE(g.At(2, 2), g.At(2, 3)) << k.what;
    }
}

TEST(Terrain, GapsBesideTheShoreAreFilledDeepSeaIsRaisedAndUnknownLandStaysPlain)
{
    // Samples 0..39 known at 50 m, then a gap of two samples (the model's tiles stopping short of
    // the shore), then twenty more unknown samples: the first gap is filled, the far one is not.
    // Soundings of -400 m are raised to just below sea level.
    auto f = [](int c, int r) -> double {
        if (c >= 5 && c < 15 && r >= 5 && r < 15)
            return -400;
        return c < 40 ? 50 : kNoHeight;
    };
    HeightWindow w = Model(0, 0, 80, 20, f);
    const GroundHeights g = PixelHeights(w, 0, 2800, 160, 40);
    EXPECT_NEAR(g.At(80, 30), 50, 1e-3);  // sample 40: in the filled gap
    EXPECT_NEAR(g.At(82, 30), 50, 1e-3);  // sample 41
    EXPECT_TRUE(std::isnan(g.At(120, 30))); // sample 60: far beyond any height
    EXPECT_NEAR(g.At(21, 21), -5, 1e-3); // amid the soundings

    // Land with no heights keeps its plain colour; land with heights is painted.
    QImage image(160, 38, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(0xFF000000u | Style::kLand));
    PaintGround(g, 1, image, Style::kLand, GroundStyle());
    EXPECT_EQ(image.pixel(140, 20) & 0xFFFFFFu, Style::kLand);
    EXPECT_NE(image.pixel(40, 20) & 0xFFFFFFu, Style::kLand);
}

TEST(Terrain, LightFromTheNorthWestDarkensSlopesFacingSouthEast)
{
    // Slopes given as rises per metre towards the east and the north.
    struct Case {
        const char* faces;
        double east, north;
        int sign; // against flat ground
    };
    const Case cases[] = {
        {"north-west", 0.5, -0.5, +1}, {"south-east", -0.5, 0.5, -1}, {"north", 0, -0.6, +1},
        {"south", 0, 0.6, -1},         {"west", 0.6, 0, +1},          {"east", -0.6, 0, -1},
    };
    EXPECT_DOUBLE_EQ(HillShade(0, 0), 1.0);
    for (const Case& c : cases) {
        const double s = HillShade(c.east, c.north);
        EXPECT_EQ(s > 1.0 ? 1 : -1, c.sign) << c.faces << " " << s;
    }
    EXPECT_NEAR(HillShade(0.5, 0.5), HillShade(-0.5, -0.5), 1e-12); // north-east and south-west alike

    // A pyramid drawn as the map draws it: its north-western face is lighter than its
    // south-eastern one, and both differ from the flat ground around it.
    auto pyramid = [](int c, int r) {
        const double d = std::max(std::fabs(c - 2020.0), std::fabs(r - 13020.0));
        return std::max(0.0, 600 - 40 * d);
    };
    // Pixel (x, y) of the block lies at sample (2000 + x / 2, 13000 + y / 2) roughly.
    const GroundHeights g = Pixels(4000, 28800, 80, 80, pyramid);
    const QImage image = PaintedLand(g, 80, 80);
    const int northWest = Brightness(image, 30, 30), southEast = Brightness(image, 50, 50);
    const int flat = Brightness(image, 2, 78);
    EXPECT_GT(northWest, southEast + 60);
    EXPECT_LT(southEast, flat);
}

TEST(Terrain, ContoursPassThroughTheCellsOfTheirHeights)
{
    // Ground rising 4 m a sample to the east: 100 m (an index contour) lies at sample column
    // 25, the boundary between pixel columns 50 and 51; 120 m (an ordinary one) between 60
    // and 61. Pixel column p holds 4 (p / 2 - 0.25) metres.
    auto ramp = [](int c, int) { return 4.0 * c; };
    const GroundHeights g = Pixels(0, 30000, 100, 6, ramp);
    const QImage image = PaintedLand(g, 100, 6);
    std::vector<int> row;
    for (int x = 0; x < 100; ++x)
        row.push_back(Brightness(image, x, 3));
    // The index contour: the two darkest pixels of the row between 44 and 58.
    for (int x = 44; x < 58; ++x) {
        if (x != 50 && x != 51) {
            EXPECT_GT(row[x], row[50] + 20) << x;
            EXPECT_GT(row[x], row[51] + 20) << x;
        }
    }
    // The ordinary contour: lighter than the index one, darker than the ground either side.
    for (int x : {60, 61}) {
        EXPECT_GT(row[x], row[50] + 20) << x;
        EXPECT_LT(row[x], row[57] - 20) << x;
        EXPECT_LT(row[x], row[64] - 20) << x;
    }
    // Sea level carries no contour: the ground around 0 m looks like the ground at 7.5 m.
    EXPECT_NEAR(row[0], row[4], 12);
}

TEST(Terrain, ContourFiguresSitOnTheirContoursFacingUphillClearOfObstacles)
{
    // A cone 900 m high falling 12 m a sample, centred on pixel (200, 200) of a 400 x 400 block.
    const int left = 8000, top = 28000;
    const double cc = SampleColumnOf(left + 200), cr = SampleRowOf(top + 200);
    auto cone = [&](int c, int r) { return std::max(0.0, 900 - 12 * std::hypot(c - cc, r - cr)); };
    const GroundHeights g = Pixels(left, top, 400, 400, cone);
    QImage image = PaintedLand(g, 400, 400);
    const QRectF obstacle(200, 60, 200, 80); // a label's box north-east of the top
    const std::vector<uint32_t> notGround = {Style::kLand, Style::kSea, Style::kLake, Style::kRiver};
    const std::vector<ContourFigure> figures = PlaceContourFigures(g, 1, image, notGround, {obstacle});
    ASSERT_GE(figures.size(), 3u);
    for (size_t i = 0; i < figures.size(); ++i) {
        const ContourFigure& f = figures[i];
        EXPECT_EQ(f.metres % kIndexContourInterval, 0);
        // On its contour: the height under its centre is its figure.
        const double h = g.At(static_cast<int>(std::lround(f.x)) + 1, static_cast<int>(std::lround(f.y)) + 1);
        EXPECT_NEAR(h, f.metres, 8.0) << f.metres;
        // Facing uphill: the top of the digits points at the summit.
        const double ux = std::sin(f.angle * M_PI / 180), uy = -std::cos(f.angle * M_PI / 180);
        const double dx = 200 - f.x, dy = 200 - f.y, d = std::hypot(dx, dy);
        EXPECT_GT((ux * dx + uy * dy) / d, 0.97) << f.metres;
        EXPECT_FALSE(f.box.intersects(obstacle)) << f.metres;
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(f.box.intersects(figures[j].box));
    }
    // Drawn, they change the picture around their places.
    const QImage before = image;
    DrawContourFigures(figures, image);
    const QPoint at(static_cast<int>(figures[0].x), static_cast<int>(figures[0].y));
    int changed = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -6; dx <= 6; ++dx)
            changed += image.pixel(at + QPoint(dx, dy)) != before.pixel(at + QPoint(dx, dy));
    }
    EXPECT_GT(changed, 10);
}

TEST(Terrain, SeaTilesStayPlainSeaWhateverTheHeightsSay)
{
    // Square NN's west half is land, with a lake in it; the model says 300 m everywhere, sea too.
    const double west = 200000, south = 700000;
    CoastData coast;
    coast.rings.push_back({1, {{west - 1000, south - 1000}, {west + 50000, south - 1000}, {west + 50000, south + 101000},
                               {west - 1000, south + 101000}, {west - 1000, south - 1000}}});
    coast.rings.push_back({2, {{west + 10000, south + 10000}, {west + 20000, south + 10000},
                               {west + 20000, south + 20000}, {west + 10000, south + 20000},
                               {west + 10000, south + 10000}}});
    const MapFeatures features;
    auto everywhere300 = [](int column, int row, int columns, int rows, HeightWindow& out, std::string&) {
        out = Model(column, row, columns, rows, [](int, int) { return 300.0; });
        return true;
    };
    const CSquareRenderer renderer(coast, features, everywhere300);
    QImage square;
    std::string error;
    ASSERT_TRUE(renderer.Render(static_cast<int>(west / kMetresPerPixel),
                                static_cast<int>((kGridTopMetres - south - 100000) / kMetresPerPixel), square, error));
    EXPECT_TRUE(error.empty()) << error;
    std::vector<uint8_t> tile;
    for (int n = 0; n < 10; ++n) {
        for (int e = 5; e < 10; ++e) {
            CutTile(square, e, n, tile);
            EXPECT_TRUE(tile == renderer.SeaTile()) << e << " " << n;
        }
    }
    // The land is painted (no plain land colour left off the grid), the lake stays water.
    CutTile(square, 3, 5, tile);
    for (size_t i = 0; i < tile.size(); i += 3) {
        const uint32_t rgb = tile[i] << 16 | tile[i + 1] << 8 | tile[i + 2];
        ASSERT_NE(rgb, Style::kLand);
        ASSERT_NE(rgb, Style::kSea);
    }
    CutTile(square, 1, 1, tile);
    const size_t middle = (200 * 400 + 201) * 3;
    EXPECT_EQ(tile[middle] << 16 | tile[middle + 1] << 8 | tile[middle + 2], Style::kLake);
}

TEST(Terrain, SummitsInTheWaterStandOnIsletsAndSummitsOnTintedLandKeepTheirGround)
{
    // Square NN's west half is land with a lake in it; the model says 300 m everywhere.
    const double west = 200000, south = 700000;
    CoastData coast;
    coast.rings.push_back({1, {{west - 1000, south - 1000}, {west + 50000, south - 1000}, {west + 50000, south + 101000},
                               {west - 1000, south + 101000}, {west - 1000, south - 1000}}});
    coast.rings.push_back({2, {{west + 10000, south + 10000}, {west + 20000, south + 10000},
                               {west + 20000, south + 20000}, {west + 10000, south + 20000},
                               {west + 10000, south + 10000}}});
    // Summit pixels clear of the grid lines: on the land, in the sea, in the lake.
    struct Summit {
        const char* where;
        double east, north;
        int metres;
        bool islet;
    };
    const Summit summits[] = {
        {"land", west + 25510, south + 50510, 300, false},
        {"sea", west + 70510, south + 50510, 40, true},
        {"lake", west + 15510, south + 15510, 120, true},
    };
    std::vector<HillInput> hills;
    for (const Summit& s : summits) {
        HillInput h;
        h.east = s.east;
        h.north = s.north;
        h.metres = s.metres;
        hills.push_back(h);
    }
    const MapFeatures features = SummitFeatures(hills);
    auto everywhere300 = [](int column, int row, int columns, int rows, HeightWindow& out, std::string&) {
        out = Model(column, row, columns, rows, [](int, int) { return 300.0; });
        return true;
    };
    const CSquareRenderer renderer(coast, features, everywhere300);
    const int left = static_cast<int>(west / kMetresPerPixel);
    const int top = static_cast<int>((kGridTopMetres - south - 100000) / kMetresPerPixel);
    QImage square;
    std::string error;
    ASSERT_TRUE(renderer.Render(left, top, square, error));
    const QRgb tint300 = 0xFF000000u | GroundTint(300);
    for (const Summit& s : summits) {
        const int x = PixelColumn(s.east) - left, y = PixelRow(s.north) - top;
        const QRgb expected = s.islet ? 0xFF000000u | GroundTint(s.metres) : tint300;
        // The whole round islet (or the ground around the summit) in one colour, and no plain land.
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = std::abs(dy) == 2 ? -1 : -2; dx <= (std::abs(dy) == 2 ? 1 : 2); ++dx)
                EXPECT_EQ(square.pixel(x + dx, y + dy), expected) << s.where << " " << dx << "," << dy;
        }
        // Beyond the islet, the water.
        if (s.islet) {
            EXPECT_NE(square.pixel(x + 3, y), expected) << s.where;
        }
    }
}
