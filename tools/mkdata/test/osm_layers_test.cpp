// The OpenStreetMap layers on the tiles, on synthetic extracts over square NN (all land, with a
// lake and a shoreline river): lines where they lie in their colours, casings under roads, tones
// that keep the shading, shoreline rivers giving way to the extract's waterways, and squares or
// tiles without data drawn exactly as without the layers.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "render/MapGeometry.h"
#include "render/OsmLayers.h"
#include "render/SquareRenderer.h"
#include "render/Terrain.h"
#include "render/Style.h"

namespace {

constexpr int kWest = 200000, kSouth = 700000; // square NN
const int kLeft = kWest / kMetresPerPixel;
const int kTop = static_cast<int>((kGridTopMetres - kSouth - 100000) / kMetresPerPixel);

uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }
// The picture pixel that covers a point of the grid.
int X(double east) { return PixelColumn(east) - kLeft; }
int Y(double north) { return PixelRow(north) - kTop; }

OsmFeature Line(OsmKind kind, std::vector<OsmPoint> points, uint8_t flags = 0)
{
    OsmFeature f;
    f.kind = kind;
    f.flags = flags;
    f.parts.push_back(std::move(points));
    return f;
}

OsmFeature Box(OsmKind kind, int west, int south, int east, int north)
{
    return Line(kind, {{west, south}, {east, south}, {east, north}, {west, north}});
}

// Square NN as land with a lake in tile (1, 1) and a shoreline river across tiles 5 and 6 east,
// on rolling ground, so that shading and contours vary under everything.
class OsmSquareTest : public ::testing::Test {
protected:
    OsmSquareTest()
    {
        coast_.rings.push_back({1, {{kWest - 1000.0, kSouth - 1000.0}, {kWest + 101000.0, kSouth - 1000.0},
                                    {kWest + 101000.0, kSouth + 101000.0}, {kWest - 1000.0, kSouth + 101000.0},
                                    {kWest - 1000.0, kSouth - 1000.0}}});
        coast_.rings.push_back({2, {{kWest + 12000.0, kSouth + 12000.0}, {kWest + 18000.0, kSouth + 12000.0},
                                    {kWest + 18000.0, kSouth + 18000.0}, {kWest + 12000.0, kSouth + 18000.0},
                                    {kWest + 12000.0, kSouth + 12000.0}}});
        coast_.rivers.push_back({2, {{kWest + 52000.0, kSouth + 55112.0}, {kWest + 68000.0, kSouth + 55112.0}}});
    }

    QImage Render(const OsmSquare* osm) const
    {
        auto rolling = [](int column, int row, int columns, int rows, HeightWindow& out, std::string&) {
            out.firstColumn = column;
            out.firstRow = row;
            out.columns = columns;
            out.rows = rows;
            out.metres.clear();
            for (int r = row; r < row + rows; ++r) {
                for (int c = column; c < column + columns; ++c)
                    out.metres.push_back(static_cast<int16_t>(std::lround(300 + 120 * std::sin(c / 37.0) * std::cos(r / 23.0))));
            }
            return true;
        };
        const CSquareRenderer renderer(coast_, features_, rolling);
        QImage image;
        std::string error;
        EXPECT_TRUE(renderer.Render(kLeft, kTop, image, error, {}, nullptr, osm));
        EXPECT_TRUE(error.empty()) << error;
        return image;
    }

    CoastData coast_;
    MapFeatures features_;
};

struct LineCase {
    OsmKind kind;
    uint32_t colour;
    uint32_t casing; // 0: none
    int casingAt;    // pixels from the centre line where the casing shows
    bool dashed;
};

const LineCase kLines[] = {
    {OsmKind::Path, OsmStyle::kPath, 0, 0, true},
    {OsmKind::Track, OsmStyle::kTrack, 0, 0, true},
    {OsmKind::Service, OsmStyle::kService, 0, 0, false},
    {OsmKind::Minor, OsmStyle::kMinor, OsmStyle::kMinorCasing, 1, false},
    {OsmKind::Tertiary, OsmStyle::kTertiary, OsmStyle::kCasing, 2, false},
    {OsmKind::Secondary, OsmStyle::kSecondary, OsmStyle::kCasing, 2, false},
    {OsmKind::Primary, OsmStyle::kPrimary, OsmStyle::kCasing, 2, false},
    {OsmKind::Trunk, OsmStyle::kTrunk, OsmStyle::kCasing, 2, false},
    {OsmKind::Motorway, OsmStyle::kMotorway, OsmStyle::kMotorwayCasing, 2, false},
    {OsmKind::Rail, OsmStyle::kRail, 0, 0, false},
    {OsmKind::River, Style::kRiver, 0, 0, false},
    {OsmKind::Stream, OsmStyle::kStream, 0, 0, false},
};

} // namespace

TEST_F(OsmSquareTest, EveryLineIsDrawnWhereItLiesInItsColourWithItsCasing)
{
    // Each line runs 3 km east along the middle of a 25 m pixel row, 1 km apart.
    OsmSquare osm;
    const int east0 = kWest + 30000, east1 = kWest + 33000;
    for (size_t i = 0; i < std::size(kLines); ++i) {
        const int north = kSouth + 30112 + 1000 * static_cast<int>(i);
        osm.features.push_back(Line(kLines[i].kind, {{east0, north}, {east1, north}}));
    }
    const QImage image = Render(&osm);
    for (size_t i = 0; i < std::size(kLines); ++i) {
        const LineCase& c = kLines[i];
        SCOPED_TRACE(static_cast<int>(c.kind));
        const int north = kSouth + 30112 + 1000 * static_cast<int>(i);
        const int y = Y(north);
        int inColour = 0;
        for (int x = X(east0 + 1100); x < X(east0 + 1100) + 12; ++x) {
            inColour += Rgb(image, x, y) == c.colour;
            // Three pixels off the line, neither it nor its casing.
            for (int off : {-3, 3}) {
                EXPECT_NE(Rgb(image, x, y + off), c.colour) << x;
                if (c.casing != 0) {
                    EXPECT_NE(Rgb(image, x, y + off), c.casing) << x;
                }
            }
            if (c.casing != 0) {
                EXPECT_EQ(Rgb(image, x, y + c.casingAt), c.casing) << x;
            }
        }
        // A dashed line shows its colour on part of the way, a solid one all along (but where
        // the 1 km grid crosses it).
        if (c.dashed) {
            EXPECT_GE(inColour, 4);
            EXPECT_LE(inColour, 10);
        } else {
            EXPECT_GE(inColour, 11);
        }
    }
}

TEST_F(OsmSquareTest, MajorRoadsCrossOverMinorOnesAndBridgesOverEverything)
{
    OsmSquare osm;
    const int cx = kWest + 40112, cy = kSouth + 40112;
    osm.features.push_back(Line(OsmKind::Primary, {{cx - 1000, cy}, {cx + 1000, cy}}));
    osm.features.push_back(Line(OsmKind::Minor, {{cx, cy - 1000}, {cx, cy + 1000}}));
    // A railway on a bridge over a motorway, and a footpath over both.
    const int bx = kWest + 45112, by = kSouth + 45112;
    osm.features.push_back(Line(OsmKind::Rail, {{bx - 1000, by}, {bx + 1000, by}}, 2));
    osm.features.push_back(Line(OsmKind::Motorway, {{bx, by - 1000}, {bx, by + 1000}}));
    // A road in a tunnel under the path: only a fine dashed line.
    osm.features.push_back(Line(OsmKind::Primary, {{bx + 2000, by - 1000}, {bx + 2000, by + 1000}}, 1));
    const QImage image = Render(&osm);
    EXPECT_EQ(Rgb(image, X(cx), Y(cy)), OsmStyle::kPrimary);
    // The roads join: no casing across the junction, the primary's casing beside it.
    EXPECT_EQ(Rgb(image, X(cx), Y(cy) - 2), OsmStyle::kMinor);
    EXPECT_EQ(Rgb(image, X(cx) + 10, Y(cy) - 2), OsmStyle::kCasing);
    EXPECT_EQ(Rgb(image, X(cx), Y(cy) - 5), OsmStyle::kMinor);
    EXPECT_EQ(Rgb(image, X(bx), Y(by)), OsmStyle::kRail);
    EXPECT_EQ(Rgb(image, X(bx), Y(by) - 4), OsmStyle::kMotorway);
    int dark = 0, fill = 0;
    for (int y = Y(by) - 20; y < Y(by) + 20; ++y) {
        dark += Rgb(image, X(bx + 2000), y) == OsmStyle::kCasing;
        fill += Rgb(image, X(bx + 2000), y) == OsmStyle::kPrimary || Rgb(image, X(bx + 2000) + 2, y) == OsmStyle::kCasing;
    }
    EXPECT_GT(dark, 10);
    EXPECT_LT(dark, 35);
    EXPECT_EQ(fill, 0);
}

TEST_F(OsmSquareTest, SquareOrTileWithoutDataDrawsAsWithoutTheLayers)
{
    const QImage before = Render(nullptr);
    const OsmSquare empty;
    EXPECT_TRUE(Render(&empty) == before);

    // Features in tile (0, 9) only (the square's north-west corner): every other tile, the
    // shoreline river's among them, is unchanged.
    OsmSquare corner;
    corner.features.push_back(Line(OsmKind::Stream, {{kWest + 1000, kSouth + 91000}, {kWest + 9000, kSouth + 99000}}));
    corner.features.push_back(Line(OsmKind::Path, {{kWest + 1000, kSouth + 99000}, {kWest + 9000, kSouth + 91000}}));
    corner.features.push_back(Box(OsmKind::Wood, kWest + 2000, kSouth + 92000, kWest + 8000, kSouth + 98000));
    const QImage after = Render(&corner);
    std::vector<uint8_t> a, b;
    for (int e = 0; e < 10; ++e) {
        for (int n = 0; n < 10; ++n) {
            CutTile(before, e, n, a);
            CutTile(after, e, n, b);
            EXPECT_EQ(a == b, !(e == 0 && n == 9)) << e << " " << n;
        }
    }
}

TEST_F(OsmSquareTest, WoodsToneTheGroundKeepingItsShadingAndWaterItsColour)
{
    const QImage before = Render(nullptr);
    OsmSquare osm;
    // Over tile (1, 1) with its lake, and a water area on dry land beside it.
    osm.features.push_back(Box(OsmKind::Wood, kWest + 10000, kSouth + 10000, kWest + 20000, kSouth + 20000));
    osm.features.push_back(Box(OsmKind::Water, kWest + 21000, kSouth + 11000, kWest + 23000, kSouth + 13000));
    const QImage after = Render(&osm);
    int toned = 0, keptOrder = 0, pairs = 0;
    for (int y = Y(kSouth + 19000); y < Y(kSouth + 19000) + 30; ++y) {
        for (int x = X(kWest + 10500); x < X(kWest + 11500); ++x) {
            const QColor b = QColor::fromRgb(before.pixel(x, y)), a = QColor::fromRgb(after.pixel(x, y));
            if (Rgb(before, x, y) == Style::kGrid)
                continue;
            // Darker, and greener than it is red or blue.
            toned += a.red() < b.red() && a.blue() < b.blue() && a.green() - a.red() > b.green() - b.red();
            const QColor b2 = QColor::fromRgb(before.pixel(x + 1, y)), a2 = QColor::fromRgb(after.pixel(x + 1, y));
            if (std::abs(b.lightness() - b2.lightness()) > 8) {
                ++pairs;
                keptOrder += (b.lightness() < b2.lightness()) == (a.lightness() < a2.lightness());
            }
        }
    }
    EXPECT_GT(toned, 1100);
    // The shading shows through: of two neighbours clearly apart in lightness, the darker stays
    // the darker (the tone shifts hues a little, so contour pixels beside the tint may swap).
    EXPECT_GT(pairs, 20);
    EXPECT_GE(keptOrder * 10, pairs * 9);
    EXPECT_EQ(Rgb(after, X(kWest + 15100), Y(kSouth + 15100)), Style::kLake);
    EXPECT_EQ(Rgb(after, X(kWest + 22110), Y(kSouth + 12110)), Style::kLake);
    EXPECT_NE(Rgb(before, X(kWest + 22110), Y(kSouth + 12110)), Style::kLake);
}

TEST_F(OsmSquareTest, ExtractsWaterwaysReplaceTheShorelineRiverInTheirTilesOnly)
{
    const QImage before = Render(nullptr);
    // The shoreline river runs along northing 55,112 from 52 to 68 km east; the extract has a
    // river in tile (5, 5) only, a little north of it.
    const int x5 = X(kWest + 55100), x6 = X(kWest + 65100), y = Y(kSouth + 55112);
    ASSERT_EQ(Rgb(before, x5, y), Style::kRiver);
    ASSERT_EQ(Rgb(before, x6, y), Style::kRiver);
    OsmSquare osm;
    osm.features.push_back(Line(OsmKind::River, {{kWest + 50100, kSouth + 55612}, {kWest + 59900, kSouth + 55612}}));
    const QImage after = Render(&osm);
    EXPECT_NE(Rgb(after, x5, y), Style::kRiver);
    EXPECT_EQ(Rgb(after, x5, Y(kSouth + 55612)), Style::kRiver);
    EXPECT_EQ(Rgb(after, x6, y), Style::kRiver);
}

TEST_F(OsmSquareTest, CarParksShowOutsideTownsOnlyAndStationsEverywhere)
{
    OsmSquare osm;
    osm.features.push_back(Box(OsmKind::BuiltUp, kWest + 70000, kSouth + 70000, kWest + 75000, kSouth + 75000));
    const OsmPoint inTown{kWest + 72112, kSouth + 72112}, inHills{kWest + 80112, kSouth + 72112},
        crowded{kWest + 80162, kSouth + 72162}, station{kWest + 73112, kSouth + 73112};
    // Four car parks within a kilometre of each other are a town's, even without a built-up area.
    const OsmPoint busy{kWest + 90112, kSouth + 72112};
    for (const OsmPoint& p : {inTown, inHills, crowded, busy, OsmPoint{busy.east + 400, busy.north},
                              OsmPoint{busy.east, busy.north + 400}, OsmPoint{busy.east + 400, busy.north + 400}})
        osm.features.push_back(Line(OsmKind::Parking, {p}));
    osm.features.push_back(Line(OsmKind::Station, {station}));
    const QImage image = Render(&osm);
    auto count = [&](const OsmPoint& p, uint32_t colour) {
        int n = 0;
        for (int y = Y(p.north) - 4; y <= Y(p.north) + 4; ++y) {
            for (int x = X(p.east) - 4; x <= X(p.east) + 4; ++x)
                n += Rgb(image, x, y) == colour;
        }
        return n;
    };
    EXPECT_EQ(count(inTown, OsmStyle::kParking), 0);
    EXPECT_EQ(count(busy, OsmStyle::kParking), 0);
    EXPECT_GT(count(inHills, OsmStyle::kParking), 30);
    EXPECT_EQ(Rgb(image, X(inHills.east), Y(inHills.north)), 0xFFFFFFu); // the white P
    // The second car park 2 pixels away is not drawn over the first.
    EXPECT_EQ(count(inHills, OsmStyle::kParking) + count(inHills, 0xFFFFFF), 49);
    EXPECT_GE(count(station, OsmStyle::kStation), 9);
}

TEST(OsmLegend, ShowsEverySymbolInItsColour)
{
    const QImage legend = DrawMapLegend();
    ASSERT_FALSE(legend.isNull());
    std::vector<uint32_t> wanted = {OsmStyle::kMotorway, OsmStyle::kTrunk,  OsmStyle::kPrimary, OsmStyle::kSecondary,
                                    OsmStyle::kTertiary, OsmStyle::kPath,   OsmStyle::kTrack,   OsmStyle::kRail,
                                    OsmStyle::kParking,  OsmStyle::kStation, Style::kRiver,      Style::kLake,
                                    OsmStyle::kWetlandMark, OsmStyle::kStream};
    for (uint32_t c : wanted) {
        bool found = false;
        for (int y = 0; y < legend.height() && !found; ++y) {
            for (int x = 0; x < legend.width() && !found; ++x)
                found = Rgb(legend, x, y) == c;
        }
        EXPECT_TRUE(found) << std::hex << c;
    }
}

TEST_F(OsmSquareTest, OnlySummitsInTheWaterGetAnIslet)
{
    const QImage before = Render(nullptr);
    // One summit on the painted ground, one in the lake of tile (1, 1).
    const OsmPoint onLand{kWest + 30112, kSouth + 60112}, inLake{kWest + 15112, kSouth + 15112};
    for (const OsmPoint& p : {onLand, inLake}) {
        SummitPixel m;
        m.column = PixelColumn(p.east);
        m.row = PixelRow(p.north);
        m.metres = 150;
        features_.summits.push_back(m);
    }
    const QImage after = Render(nullptr);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx)
            EXPECT_EQ(Rgb(after, X(onLand.east) + dx, Y(onLand.north) + dy),
                      Rgb(before, X(onLand.east) + dx, Y(onLand.north) + dy));
    }
    EXPECT_EQ(Rgb(after, X(inLake.east), Y(inLake.north)), GroundTint(150));  // in the ground's colour
}
