// The tile renderer's exact pixels at 25 m a pixel on one synthetic square holding every layer
// (land, a lake with an island, a shoreline river, gentle ground with contours but no height
// figures, every class of the extract, a summit islet): its fingerprint was taken from the
// renderer as it drew the published tiles, so that a change of code that moves a single pixel
// of a tile is caught. A change of style changes the fingerprint on purpose: take the new one
// from the failure message after looking at the tiles.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Inputs.h"
#include "Labels.h"
#include "render/MapGeometry.h"
#include "render/SquareRenderer.h"

namespace {

constexpr int kWest = 200000, kSouth = 700000; // square NN

uint64_t Fingerprint(const QImage& image)
{
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            h ^= row[x] & 0xFFFFFFu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

std::string Hex(uint64_t v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%016llx", static_cast<unsigned long long>(v));
    return buf;
}

OsmFeature Feature(OsmKind kind, std::vector<std::vector<OsmPoint>> parts, uint8_t flags = 0)
{
    OsmFeature f;
    f.kind = kind;
    f.flags = flags;
    f.parts = std::move(parts);
    return f;
}

OsmPoint At(int eastKm10, int northKm10) { return {kWest + eastKm10 * 100 + 37, kSouth + northKm10 * 100 + 61}; }

// Every kind of the extract somewhere in the square: lines of each class running west to east
// on their own northing, with bends; areas; car parks and a station.
OsmSquare EveryKind()
{
    OsmSquare osm;
    const OsmKind lines[] = {OsmKind::Motorway, OsmKind::Trunk,  OsmKind::Primary,   OsmKind::Secondary,
                             OsmKind::Tertiary, OsmKind::Minor,  OsmKind::Service,   OsmKind::Track,
                             OsmKind::Path,     OsmKind::Rail,   OsmKind::River,     OsmKind::Stream,
                             OsmKind::Canal,    OsmKind::Drain,  OsmKind::Bridleway, OsmKind::Steps};
    int n = 40;
    for (OsmKind k : lines) {
        osm.features.push_back(Feature(k, {{At(30, n), At(120, n + 7), At(260, n - 3), At(420, n + 11)}}));
        n += 25;
    }
    osm.features.push_back(Feature(OsmKind::Stream, {{At(500, 100), At(560, 180), At(640, 150)}}, kOsmIntermittent));
    osm.features.push_back(Feature(OsmKind::Primary, {{At(500, 300), At(700, 310)}}, kOsmTunnel));
    osm.features.push_back(Feature(OsmKind::Rail, {{At(600, 250), At(610, 420)}}, kOsmBridge));
    osm.features.push_back(Feature(OsmKind::Wood, {{At(100, 600), At(300, 600), At(300, 800), At(100, 800)},
                                                   {At(150, 650), At(200, 650), At(200, 700), At(150, 700)}}));
    osm.features.push_back(Feature(OsmKind::Wetland, {{At(320, 600), At(450, 620), At(400, 780)}}));
    osm.features.push_back(Feature(OsmKind::BuiltUp, {{At(700, 700), At(800, 700), At(800, 800), At(700, 800)}}));
    osm.features.push_back(Feature(OsmKind::Industrial, {{At(720, 720), At(760, 720), At(760, 760)}}));
    osm.features.push_back(Feature(OsmKind::Water, {{At(500, 600), At(560, 600), At(560, 650), At(500, 650)}}));
    osm.features.push_back(Feature(OsmKind::Parking, {{At(900, 500)}}));
    osm.features.push_back(Feature(OsmKind::Parking, {{At(750, 750)}}));
    osm.features.push_back(Feature(OsmKind::Station, {{At(730, 710)}}));
    return osm;
}

} // namespace

TEST(RenderIdentity, ASquareWithEveryLayerKeepsItsExactPixels)
{
    CoastData coast;
    // Land over the square but for a bay in the east; a lake with an island; a shoreline river
    // in tiles the extract leaves without waterways.
    coast.rings.push_back({1, {{kWest - 1000.0, kSouth - 1000.0}, {kWest + 90000.0, kSouth - 1000.0},
                               {kWest + 86000.0, kSouth + 50000.0}, {kWest + 101000.0, kSouth + 60000.0},
                               {kWest + 101000.0, kSouth + 101000.0}, {kWest - 1000.0, kSouth + 101000.0},
                               {kWest - 1000.0, kSouth - 1000.0}}});
    coast.rings.push_back({2, {{kWest + 12000.0, kSouth + 52000.0}, {kWest + 28000.0, kSouth + 51000.0},
                               {kWest + 27000.0, kSouth + 58000.0}, {kWest + 13000.0, kSouth + 58500.0},
                               {kWest + 12000.0, kSouth + 52000.0}}});
    coast.rings.push_back({3, {{kWest + 18000.0, kSouth + 54000.0}, {kWest + 20000.0, kSouth + 54000.0},
                               {kWest + 20000.0, kSouth + 56000.0}, {kWest + 18000.0, kSouth + 54000.0}}});
    coast.rivers.push_back({2, {{kWest + 52000.0, kSouth + 85112.0}, {kWest + 68000.0, kSouth + 88112.0}}});
    coast.rivers.push_back({4, {{kWest + 30000.0, kSouth + 95112.0}, {kWest + 45000.0, kSouth + 92112.0}}});

    std::vector<HillInput> hills(2);
    hills[0].east = kWest + 25510, hills[0].north = kSouth + 55510, hills[0].metres = 80; // in the lake
    hills[1].east = kWest + 45510, hills[1].north = kSouth + 45510, hills[1].metres = 350;
    const MapFeatures features = SummitFeatures(hills);

    // Gentle ground (under 1.2 m of rise a pixel): contours, and no figures, whose lettering would
    // tie the fingerprint to the fonts.
    auto gentle = [](int column, int row, int columns, int rows, HeightWindow& out, std::string&) {
        out.firstColumn = column;
        out.firstRow = row;
        out.columns = columns;
        out.rows = rows;
        out.metres.clear();
        for (int r = row; r < row + rows; ++r) {
            for (int c = column; c < column + columns; ++c)
                out.metres.push_back(
                    static_cast<int16_t>(std::lround(250 + 50 * std::sin(c / 37.0) * std::cos(r / 23.0) + (c % 4000) / 40.0)));
        }
        return true;
    };
    const CSquareRenderer renderer(coast, features, gentle);
    const OsmSquare osm = EveryKind();
    const int left = kWest / kMetresPerPixel;
    const int top = static_cast<int>((kGridTopMetres - kSouth - 100000) / kMetresPerPixel);
    const std::vector<std::pair<int, int>> probes = {{left + 200, top + 200}, {left + 3900, top + 2400},
                                                     {left + 560, top + 1760}, {left + 780, top + 1820}};
    std::vector<bool> onLand;
    QImage square;
    std::string error;
    ASSERT_TRUE(renderer.Render(left, top, square, error, probes, &onLand, &osm));
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(onLand, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(Hex(Fingerprint(square)), "0x0a3e1e23659df011");
}
