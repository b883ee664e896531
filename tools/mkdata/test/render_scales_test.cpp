// The renderer away from the tiles' scale: features land where they lie at 3.125 m a pixel,
// neighbouring views (and views of two 100 km squares, each drawn with its own extract) meet
// without a seam, footpaths show at the large scales and not on the overview, and the ground
// carries the contours of the scale.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/MapGeometry.h"
#include "render/RenderView.h"
#include "render/SquareRenderer.h"
#include "render/Style.h"

namespace {

OsmFeature Feature(OsmKind kind, std::vector<OsmPoint> points)
{
    OsmFeature f;
    f.kind = kind;
    f.parts.push_back(std::move(points));
    return f;
}

// Land over the rectangle, in metres.
CoastData LandOver(double west, double south, double east, double north)
{
    CoastData coast;
    coast.rings.push_back({1, {{west, south}, {east, south}, {east, north}, {west, north}, {west, south}}});
    return coast;
}

// The view at a scale whose top-left corner lies at (east, north) metres.
RenderView ViewAt(double metresPerPixel, double east, double north, int width, int height)
{
    RenderView v;
    v.metresPerPixel = metresPerPixel;
    v.left = static_cast<int>(std::floor(east / metresPerPixel));
    v.top = static_cast<int>(std::floor((kGridTopMetres - north) / metresPerPixel));
    v.width = width;
    v.height = height;
    return v;
}

bool Near(QRgb pixel, uint32_t rgb, int tolerance)
{
    return std::abs(qRed(pixel) - static_cast<int>((rgb >> 16) & 0xFF)) <= tolerance &&
           std::abs(qGreen(pixel) - static_cast<int>((rgb >> 8) & 0xFF)) <= tolerance &&
           std::abs(qBlue(pixel) - static_cast<int>(rgb & 0xFF)) <= tolerance;
}

int CountNear(const QImage& image, uint32_t rgb, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += Near(image.pixel(x, y), rgb, tolerance);
    return n;
}

// A model of gentle ground: nowhere steep enough for height figures, whose lettering would tie
// the pictures to the fonts.
bool Gentle(int column, int row, int columns, int rows, HeightWindow& out, std::string&)
{
    out.firstColumn = column;
    out.firstRow = row;
    out.columns = columns;
    out.rows = rows;
    out.metres.clear();
    for (int r = row; r < row + rows; ++r)
        for (int c = column; c < column + columns; ++c)
            out.metres.push_back(static_cast<int16_t>(std::lround(250 + 20 * std::sin(c / 37.0) * std::cos(r / 23.0))));
    return true;
}

// Ground rising 5 m a sample (1 in 10) towards the east.
bool Ramp(int column, int row, int columns, int rows, HeightWindow& out, std::string&)
{
    out.firstColumn = column;
    out.firstRow = row;
    out.columns = columns;
    out.rows = rows;
    out.metres.assign(static_cast<size_t>(columns) * rows, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            out.metres[static_cast<size_t>(r) * columns + c] = static_cast<int16_t>(100 + 5 * ((column + c) % 200));
    return true;
}

} // namespace

TEST(RenderScales, APathALakeAndAWoodLandWhereTheyLieAtTheLargestScale)
{
    // Plain land (no heights); a footpath running north-south, a lake and a wood, and a summit
    // in a shoreline lake that gets its islet.
    const double w = 350000, s = 450000;
    CoastData coast = LandOver(w - 1000, s - 1000, w + 2000, s + 2000);
    coast.rings.push_back({2, {{w + 900, s + 100}, {w + 1300, s + 100}, {w + 1300, s + 400}, {w + 900, s + 400},
                               {w + 900, s + 100}}});
    MapFeatures features;
    features.summits.push_back({PixelColumn(w + 1100), PixelRow(s + 250), 40});
    const CSquareRenderer renderer(coast, features, nullptr);
    const int W = static_cast<int>(w), S = static_cast<int>(s);
    OsmSquare osm;
    osm.features.push_back(Feature(OsmKind::Path, {{W + 200, S + 50}, {W + 200, S + 950}}));
    osm.features.push_back(Feature(OsmKind::Water, {{W + 400, S + 600}, {W + 700, S + 600}, {W + 700, S + 900}, {W + 400, S + 900}}));
    osm.features.push_back(Feature(OsmKind::Wood, {{W + 400, S + 100}, {W + 700, S + 100}, {W + 700, S + 400}, {W + 400, S + 400}}));
    const double m = 3.125;
    const RenderView view = ViewAt(m, w, s + 1000, 480, 320);
    QImage image;
    std::string error;
    ASSERT_TRUE(renderer.Draw(view, image, error, {}, nullptr, &osm));
    auto x = [&](double east) { return east / m - view.left; };
    auto y = [&](double north) { return (kGridTopMetres - north) / m - view.top; };

    // The path: along its rows, the column that most often holds its colour lies on it.
    std::vector<int> hits(static_cast<size_t>(image.width()), 0);
    for (int row = static_cast<int>(y(s + 900)); row < static_cast<int>(y(s + 100)); ++row)
        for (int col = 0; col < image.width(); ++col)
            hits[static_cast<size_t>(col)] += Near(image.pixel(col, row), OsmStyle::kPath, 40);
    const int pathColumn = static_cast<int>(std::max_element(hits.begin(), hits.end()) - hits.begin());
    EXPECT_LE(std::fabs(pathColumn + 0.5 - x(w + 200)), 1.0);
    EXPECT_GT(hits[static_cast<size_t>(pathColumn)], 100); // dashed: about half its 288 rows

    // The lake's and the wood's edges along a row through each: where the colour changes.
    auto edges = [&](int row, auto inside) {
        std::vector<int> found;
        for (int col = 1; col < image.width(); ++col) {
            if (inside(image.pixel(col, row)) != inside(image.pixel(col - 1, row)))
                found.push_back(col);
        }
        return found;
    };
    const auto lake = edges(static_cast<int>(y(s + 750)), [](QRgb p) { return Near(p, Style::kLake, 60); });
    ASSERT_EQ(lake.size(), 2u);
    EXPECT_LE(std::abs(lake[0] - x(w + 400)), 1.0);
    EXPECT_LE(std::abs(lake[1] - x(w + 700)), 1.0);
    const QRgb land = image.pixel(static_cast<int>(x(w + 300)), static_cast<int>(y(s + 250)));
    EXPECT_TRUE(Near(land, Style::kLand, 0));
    const auto woodEdges = edges(static_cast<int>(y(s + 250)), [&](QRgb p) {
        return !Near(p, Style::kLand, 8) && !Near(p, OsmStyle::kPath, 60) && !Near(p, Style::kLake, 8) &&
               !Near(p, Style::kGrid, 8);
    });
    ASSERT_GE(woodEdges.size(), 2u);
    EXPECT_LE(std::abs(woodEdges[0] - x(w + 400)), 1.0);
    EXPECT_LE(std::abs(woodEdges[1] - x(w + 700)), 1.0);
    const int top = static_cast<int>(y(s + 400)), bottom = static_cast<int>(y(s + 100));
    const int middle = static_cast<int>(x(w + 550));
    EXPECT_TRUE(Near(image.pixel(middle, top - 2), Style::kLand, 0));
    EXPECT_FALSE(Near(image.pixel(middle, top + 2), Style::kLand, 8));
    EXPECT_FALSE(Near(image.pixel(middle, bottom - 2), Style::kLand, 8));
    EXPECT_TRUE(Near(image.pixel(middle, bottom + 2), Style::kLand, 0));

    // The islet: land round the summit in the lake, 125 m across (40 pixels), lake beyond.
    const int ix = static_cast<int>(x(w + 1100)), iy = static_cast<int>(y(s + 250));
    EXPECT_TRUE(Near(image.pixel(ix, iy), Style::kLand, 0));
    EXPECT_TRUE(Near(image.pixel(ix + 15, iy), Style::kLand, 0));
    EXPECT_TRUE(Near(image.pixel(ix + 30, iy), Style::kLake, 0));
}

TEST(RenderScales, NeighbouringViewsAtTheLargeScalesMeetWithoutASeam)
{
    // Gentle ground, a road, a path, a stream and a wood across the line between the views.
    const double w = 300000, s = 500000;
    const CoastData coast = LandOver(w - 5000, s - 5000, w + 15000, s + 15000);
    const MapFeatures features;
    const CSquareRenderer renderer(coast, features, Gentle);
    const int W = static_cast<int>(w), S = static_cast<int>(s);
    OsmSquare osm;
    osm.features.push_back(Feature(OsmKind::Secondary, {{W + 100, S + 300}, {W + 900, S + 650}, {W + 1400, S + 500}}));
    osm.features.push_back(Feature(OsmKind::Path, {{W + 300, S + 900}, {W + 1300, S + 100}}));
    osm.features.push_back(Feature(OsmKind::Stream, {{W + 200, S + 100}, {W + 1200, S + 950}}));
    osm.features.push_back(Feature(OsmKind::Wood, {{W + 500, S + 700}, {W + 1100, S + 650}, {W + 1000, S + 950}}));
    // The ladder's largest scale, and 1:25,000 printed at 300 dots an inch.
    for (double scale : {3.125, 2.1167}) {
        const RenderView whole = ViewAt(scale, w, s + 1000, 480, 320);
        RenderView west = whole, east = whole;
        west.width = 211;
        east.left = whole.left + west.width;
        east.width = whole.width - west.width;
        QImage all, a, b;
        std::string error;
        ASSERT_TRUE(renderer.Draw(whole, all, error, {}, nullptr, &osm));
        ASSERT_TRUE(renderer.Draw(west, a, error, {}, nullptr, &osm));
        ASSERT_TRUE(renderer.Draw(east, b, error, {}, nullptr, &osm));
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_TRUE(a == all.copy(0, 0, west.width, whole.height)) << scale;
        EXPECT_TRUE(b == all.copy(west.width, 0, east.width, whole.height)) << scale;
        // And a view split across its rows.
        RenderView north = whole, south = whole;
        north.height = 133;
        south.top = whole.top + north.height;
        south.height = whole.height - north.height;
        ASSERT_TRUE(renderer.Draw(north, a, error, {}, nullptr, &osm));
        ASSERT_TRUE(renderer.Draw(south, b, error, {}, nullptr, &osm));
        EXPECT_TRUE(a == all.copy(0, 0, whole.width, north.height)) << scale;
        EXPECT_TRUE(b == all.copy(0, north.height, whole.width, south.height)) << scale;
    }
}

TEST(RenderScales, TwoSquaresEachDrawnWithItsOwnExtractMeetWithoutASeam)
{
    // Two 100 km squares meet at 400 km east; each square's extract holds what touches it and
    // its 100 m margin, as the extract's files do. The program draws each square's part of a
    // view with that square's extract.
    const double edge = 400000, s = 300000;
    const CoastData coast = LandOver(edge - 5000, s - 5000, edge + 5000, s + 5000);
    const MapFeatures features;
    const CSquareRenderer renderer(coast, features, Gentle);
    const int E = static_cast<int>(edge), S = static_cast<int>(s);
    auto road = [&](int west, int east) { return Feature(OsmKind::Primary, {{west, S + 400}, {east, S + 400}}); };
    auto wood = [&](int west, int east) {
        return Feature(OsmKind::Wood, {{west, S + 600}, {east, S + 600}, {east, S + 900}, {west, S + 900}});
    };
    OsmSquare both, westSquare, eastSquare;
    both.features = {road(E - 600, E + 600), wood(E - 300, E + 300)};
    westSquare.features = {road(E - 600, E + kOsmSquareMargin), wood(E - 300, E + kOsmSquareMargin)};
    eastSquare.features = {road(E - kOsmSquareMargin, E + 600), wood(E - kOsmSquareMargin, E + 300)};
    const RenderView whole = ViewAt(3.125, edge - 500, s + 1000, 320, 320);
    RenderView west = whole, east = whole;
    west.width = static_cast<int>(edge / 3.125) - whole.left;
    east.left = whole.left + west.width;
    east.width = whole.width - west.width;
    QImage all, a, b;
    std::string error;
    ASSERT_TRUE(renderer.Draw(whole, all, error, {}, nullptr, &both));
    ASSERT_TRUE(renderer.Draw(west, a, error, {}, nullptr, &westSquare));
    ASSERT_TRUE(renderer.Draw(east, b, error, {}, nullptr, &eastSquare));
    EXPECT_TRUE(a == all.copy(0, 0, west.width, whole.height));
    EXPECT_TRUE(b == all.copy(west.width, 0, east.width, whole.height));
}

TEST(RenderScales, FootpathsShowOnTheLargeScalesAndNotOnTheOverview)
{
    const double w = 300000, s = 500000;
    const CoastData coast = LandOver(w - 50000, s - 50000, w + 250000, s + 250000);
    const MapFeatures features;
    const CSquareRenderer renderer(coast, features, nullptr);
    const int W = static_cast<int>(w), S = static_cast<int>(s);
    OsmSquare osm;
    // Lines through pixel centres, clear of the grid.
    osm.features.push_back(Feature(OsmKind::Path, {{W + 103, S + 10303}, {W + 40003, S + 10303}}));
    osm.features.push_back(Feature(OsmKind::Track, {{W + 103, S + 9803}, {W + 40003, S + 9803}}));
    osm.features.push_back(Feature(OsmKind::Stream, {{W + 103, S + 13003}, {W + 40003, S + 13003}}));
    osm.features.push_back(Feature(OsmKind::Motorway, {{W + 103, S + 24200}, {W + 40003, S + 24200}}));
    struct Case {
        double metresPerPixel;
        bool paths;
    };
    for (const Case& c : {Case{6.25, true}, Case{400, false}}) {
        const double north = c.metresPerPixel < 25 ? s + 10500 : s + 60000;
        const double westEdge = c.metresPerPixel < 25 ? w + 500 : w - 20000;
        const RenderView view = ViewAt(c.metresPerPixel, westEdge, north, 240, 200);
        QImage image;
        std::string error;
        ASSERT_TRUE(renderer.Draw(view, image, error, {}, nullptr, &osm));
        EXPECT_EQ(CountNear(image, OsmStyle::kPath, 30) > 0, c.paths) << c.metresPerPixel;
        EXPECT_EQ(CountNear(image, OsmStyle::kTrack, 30) > 0, c.paths) << c.metresPerPixel;
        if (!c.paths) {
            EXPECT_EQ(CountNear(image, OsmStyle::kStream, 20), 0);
            EXPECT_GT(CountNear(image, OsmStyle::kMotorway, 40), 20);
        }
    }
}

TEST(RenderScales, TheGroundCarriesTheContoursOfItsScale)
{
    // Ground rising 1 in 10 towards the east: 10 m contours every 100 m (16 pixels at 6.25 m a
    // pixel), the heavier index contours every 500 m; at 25 m a pixel 20 m contours (every 8).
    const double w = 300000, s = 500000;
    const CoastData coast = LandOver(w - 5000, s - 5000, w + 10000, s + 10000);
    const MapFeatures features;
    const CSquareRenderer renderer(coast, features, Ramp);
    struct Case {
        double metresPerPixel;
        int contours; // over 2 km of rising ground: 200 m
    };
    for (const Case& c : {Case{6.25, 20}, Case{25, 10}}) {
        const int width = static_cast<int>(2000 / c.metresPerPixel);
        const RenderView view = ViewAt(c.metresPerPixel, w + 1000, s + 2000, width, 40);
        QImage image;
        std::string error;
        ASSERT_TRUE(renderer.Draw(view, image, error));
        // Runs of pixels along a row clearly darker than most of the row's ground.
        const int row = 20;
        std::vector<int> brightness;
        for (int x = 0; x < width; ++x)
            brightness.push_back(qRed(image.pixel(x, row)) + qGreen(image.pixel(x, row)) + qBlue(image.pixel(x, row)));
        std::vector<int> sorted = brightness;
        std::sort(sorted.begin(), sorted.end());
        const int median = sorted[sorted.size() / 2];
        int runs = 0;
        bool inRun = false;
        for (int x = 1; x < width - 1; ++x) {
            const bool dark = brightness[static_cast<size_t>(x)] < median - 45 && !Near(image.pixel(x, row), Style::kGrid, 10);
            if (dark && !inRun)
                ++runs;
            inRun = dark;
        }
        EXPECT_NEAR(runs, c.contours, 1) << c.metresPerPixel;
    }
}
