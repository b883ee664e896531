// The importer on real vector tiles committed as fixtures: tiles/14/8050/5226 (Great Langdale,
// Cumbria) and tiles/14/8057/5177 on the Cumbria-Scotland boundary, in both regions' copies.
#include "ImportRun.h"
#include "OsmImport.h"
#include "RailLines.h"
#include "grid/Osgb.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <map>
#include <set>
#include <tuple>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = BRACKWOLD_OSM_FIXTURES;

std::vector<MvtLayer> Layers(const std::string& name)
{
    std::vector<MvtLayer> layers;
    std::string error;
    EXPECT_TRUE(DecodeMvt(TempDir::Read(kFixtures + "/" + name), ImportedLayers(), layers, error)) << error;
    return layers;
}

constexpr double kPiForTestValue = 3.14159265358979323846;
constexpr double kPiForTest() { return kPiForTestValue; }

double Distance(const GridPoint& p, double east, double north)
{
    return std::hypot(p.east - east, p.north - north);
}

// Every segment of the lines, by kind and flags, ends in a fixed order: how many times each comes.
std::map<std::tuple<int, int, int, int, int, int>, int> SegmentCounts(const std::vector<TileFeature>& features)
{
    std::map<std::tuple<int, int, int, int, int, int>, int> out;
    for (const TileFeature& f : features) {
        if (ShapeOf(f.kind) != OsmShape::Line)
            continue;
        for (const auto& part : f.parts)
            for (size_t i = 1; i < part.size(); ++i) {
                MvtXY a = part[i - 1], b = part[i];
                if (std::tie(b.x, b.y) < std::tie(a.x, a.y))
                    std::swap(a, b);
                ++out[{static_cast<int>(f.kind), f.flags, a.x, a.y, b.x, b.y}];
            }
    }
    return out;
}

} // namespace

TEST(OsmImport, LangdaleTileKeepsTheClassesAWalkerNeeds)
{
    const std::vector<TileFeature> features = ClassifyTile(Layers("cumbria-14-8050-5226.pbf"));
    std::map<OsmKind, int> count;
    std::set<std::pair<OsmKind, uint8_t>> flagged;
    for (const TileFeature& f : features) {
        ++count[f.kind];
        if (f.flags != 0)
            flagged.insert({f.kind, f.flags});
    }
    // The tile has two secondary and four tertiary road pieces (one a bridge), nine service roads
    // (two driveways left out), five tracks, 29 paths of which 19 footways, 34 waterways, 17
    // woods, 11 wetlands, a tarn and five car parks; its campsite, toilets and buildings go.
    EXPECT_EQ(2, count[OsmKind::Secondary]);
    EXPECT_EQ(4, count[OsmKind::Tertiary]);
    EXPECT_EQ(11, count[OsmKind::Service]);
    EXPECT_EQ(5, count[OsmKind::Track]);
    EXPECT_EQ(29, count[OsmKind::Path]);
    EXPECT_EQ(1, count[OsmKind::River]);
    EXPECT_EQ(32, count[OsmKind::Stream]);
    EXPECT_EQ(1, count[OsmKind::Drain]);
    EXPECT_EQ(17, count[OsmKind::Wood]);
    EXPECT_EQ(11, count[OsmKind::Wetland]);
    EXPECT_EQ(1, count[OsmKind::Water]);
    EXPECT_EQ(5, count[OsmKind::Parking]);
    EXPECT_EQ(0, count[OsmKind::Rail] + count[OsmKind::BuiltUp] + count[OsmKind::Station]);
    EXPECT_EQ(1u, flagged.count({OsmKind::Tertiary, kOsmBridge}));
    EXPECT_EQ(1u, flagged.count({OsmKind::Path, kOsmBridge}));
}

TEST(OsmImport, LangdaleRoadJunctionLiesWhereItIs)
{
    // The B5343 ends where Side Gates Road leaves it near the Old Dungeon Ghyll, at (3027, 152)
    // in the tile. Worked out by hand from the tile's place (longitude -3.10387909, latitude
    // 54.44401762) with the Ordnance Survey's published formulae (Helmert transformation from
    // WGS 84 to OSGB 1936, Transverse Mercator): NY 28510 05962.
    const double east = 328510.6, north = 505962.7;
    COsgbTransform grid;
    ASSERT_TRUE(grid.Valid()) << grid.Error();
    std::vector<GridFeature> features;
    ASSERT_TRUE(TileFeaturesToGrid(TileId{14, 8050, 5226}, 4096, ClassifyTile(Layers("cumbria-14-8050-5226.pbf")),
                                   grid, features));
    // Through every stage to the square's file: simplified, clipped to NY, whole metres.
    const GridRect ny{300000 - 100, 500000 - 100, 400000 + 100, 600000 + 100};
    std::set<OsmKind> meeting;
    for (GridFeature& f : features) {
        ASSERT_TRUE(SimplifyFeature(f, 2.0));
        OsmFeature out;
        ASSERT_TRUE(ToSquareFeature(f, ny, out));
        for (const auto& part : out.parts)
            for (const OsmPoint& p : {part.front(), part.back()})
                if (Distance(GridPoint{double(p.east), double(p.north)}, east, north) < 5)
                    meeting.insert(out.kind);
    }
    // (A service road and a path end there too.)
    EXPECT_EQ(1u, meeting.count(OsmKind::Secondary));
    EXPECT_EQ(1u, meeting.count(OsmKind::Tertiary));
}

TEST(OsmImport, TwoRegionsCopiesOfOneTileMergeWithoutDoubles)
{
    const auto cumbria = ClassifyTile(Layers("cumbria-14-8057-5177.pbf"));
    const auto scotland = ClassifyTile(Layers("scotland-14-8057-5177.pbf"));
    const auto merged = MergeTileCopies({cumbria, scotland});

    // The copies share the footpath and its bridge over the boundary, and most of a track that
    // the Scottish copy carries one segment further.
    const auto inCumbria = SegmentCounts(cumbria), inScotland = SegmentCounts(scotland);
    int shared = 0;
    for (const auto& s : inCumbria)
        shared += inScotland.count(s.first) != 0 ? 1 : 0;
    ASSERT_GE(shared, 10);
    // Every segment of either copy comes exactly once.
    auto all = inCumbria;
    for (const auto& s : inScotland)
        all[s.first] = 1;
    const auto counts = SegmentCounts(merged);
    for (const auto& s : all)
        EXPECT_EQ(1, counts.count(s.first) != 0 ? counts.at(s.first) : 0);
    EXPECT_EQ(all.size(), counts.size());

    // Areas and points that both copies carry come once; the rest of both stays.
    std::set<TileFeature> wholes;
    for (const TileFeature& f : merged) {
        if (ShapeOf(f.kind) != OsmShape::Line) {
            EXPECT_TRUE(wholes.insert(f).second) << OsmKindName(f.kind);
        }
    }

    // On the grid and in the square's file, nothing doubled either.
    COsgbTransform grid;
    std::vector<GridFeature> features;
    ASSERT_TRUE(TileFeaturesToGrid(TileId{14, 8057, 5177}, 4096, merged, grid, features));
    OsmSquare square;
    for (GridFeature& f : features) {
        OsmFeature out;
        if (SimplifyFeature(f, 2.0) && ToSquareFeature(f, GridRect{-1e7, -1e7, 1e7, 1e7}, out))
            square.features.push_back(out);
    }
    const size_t before = square.features.size();
    SortSquare(square);
    EXPECT_EQ(before, square.features.size());

    // A copy merged with itself is the copy.
    const auto twice = MergeTileCopies({cumbria, cumbria});
    EXPECT_EQ(cumbria.size(), twice.size());
}

TEST(OsmImport, SimplificationKeepsLineEndsAndStaysWithinTolerance)
{
    std::vector<GridPoint> wiggly;
    for (int i = 0; i <= 200; ++i)
        wiggly.push_back(GridPoint{i * 3.0, std::sin(i * 0.7) * 0.9 + (i > 120 ? 40.0 : 0.0)});
    std::vector<GridPoint> loop;
    for (int i = 0; i <= 36; ++i)
        loop.push_back(GridPoint{100 * std::cos(i * kPiForTest() / 18), 100 * std::sin(i * kPiForTest() / 18)});
    const struct {
        const char* name;
        std::vector<GridPoint> line;
        size_t most;  // points left at most
    } cases[] = {
        {"straight with noise", {{0, 0}, {10, 0.5}, {20, -0.5}, {30, 1.9}, {40, 0}}, 2},
        {"wiggly with a step", wiggly, 10},
        {"closed loop", loop, 37},
        {"two points", {{5, 5}, {6, 6}}, 2},
        {"ends far off the middle", {{0, 0}, {1000, 0.1}, {2000, 0}, {2000.5, 0.2}}, 4},
    };
    for (const auto& c : cases) {
        const auto simple = SimplifyLine(c.line, 2.0);
        ASSERT_GE(simple.size(), 2u) << c.name;
        EXPECT_EQ(c.line.front().east, simple.front().east) << c.name;
        EXPECT_EQ(c.line.front().north, simple.front().north) << c.name;
        EXPECT_EQ(c.line.back().east, simple.back().east) << c.name;
        EXPECT_EQ(c.line.back().north, simple.back().north) << c.name;
        EXPECT_LE(simple.size(), c.most) << c.name;
        // Every point of the line within 2 m of the simplified line.
        for (const GridPoint& p : c.line) {
            double best = 1e18;
            for (size_t i = 1; i < simple.size(); ++i) {
                const GridPoint a = simple[i - 1], b = simple[i];
                const double dx = b.east - a.east, dy = b.north - a.north, len2 = dx * dx + dy * dy;
                double t = len2 > 0 ? ((p.east - a.east) * dx + (p.north - a.north) * dy) / len2 : 0;
                t = std::max(0.0, std::min(1.0, t));
                best = std::min(best, std::hypot(p.east - a.east - t * dx, p.north - a.north - t * dy));
            }
            EXPECT_LE(best, 2.0 + 1e-9) << c.name;
        }
    }
    // The step of 40 m stays.
    const auto simple = SimplifyLine(wiggly, 2.0);
    EXPECT_GE(simple.size(), 4u);
}

TEST(OsmImport, ClippingToASquareCutsLinesAndRingsAtItsEdges)
{
    const GridRect r{0, 0, 100, 100};
    OsmFeature out;
    // A line in, out and in again: two pieces, ending on the edge.
    GridFeature line{OsmKind::Path, 0, {{{50, 50}, {150, 50}, {150, 80}, {50, 80}}}};
    ASSERT_TRUE(ToSquareFeature(line, r, out));
    ASSERT_EQ(2u, out.parts.size());
    EXPECT_EQ((std::vector<OsmPoint>{{50, 50}, {100, 50}}), out.parts[0]);
    EXPECT_EQ((std::vector<OsmPoint>{{100, 80}, {50, 80}}), out.parts[1]);
    // A line wholly outside: nothing.
    EXPECT_FALSE(ToSquareFeature(GridFeature{OsmKind::Path, 0, {{{150, 50}, {250, 50}}}}, r, out));
    // A wood overlapping the corner: cut to the square.
    GridFeature wood{OsmKind::Wood, 0, {{{50, 50}, {150, 50}, {150, 150}, {50, 150}}}};
    ASSERT_TRUE(ToSquareFeature(wood, r, out));
    ASSERT_EQ(1u, out.parts.size());
    EXPECT_EQ(4u, out.parts[0].size());
    for (const OsmPoint& p : out.parts[0])
        EXPECT_TRUE(p.east >= 50 && p.east <= 100 && p.north >= 50 && p.north <= 100);
    // A point on the edge between two squares lands in one of them only.
    GridFeature parking{OsmKind::Parking, 0, {{{100, 40}}}};
    EXPECT_FALSE(ToSquareFeature(parking, r, out));
    EXPECT_TRUE(ToSquareFeature(parking, GridRect{100, 0, 200, 100}, out));
}

TEST(OsmImport, LinesThatContinueOneAnotherAreJoined)
{
    OsmSquare s;
    // A path cut in three at two tiles' edges, given out of order.
    s.features.push_back({OsmKind::Path, 0, {{{10, 0}, {20, 5}}}});
    s.features.push_back({OsmKind::Path, 0, {{{0, 0}, {5, 1}, {10, 0}}}});
    s.features.push_back({OsmKind::Path, 0, {{{20, 5}, {30, 5}}}});
    // Three tracks meeting at one point stay apart; a bridge piece of a road stays apart from the
    // road; a wood is left alone.
    s.features.push_back({OsmKind::Track, 0, {{{0, 100}, {50, 100}}}});
    s.features.push_back({OsmKind::Track, 0, {{{50, 100}, {100, 100}}}});
    s.features.push_back({OsmKind::Track, 0, {{{50, 100}, {50, 150}}}});
    s.features.push_back({OsmKind::Minor, 0, {{{0, 200}, {10, 200}}}});
    s.features.push_back({OsmKind::Minor, kOsmBridge, {{{10, 200}, {20, 200}}}});
    s.features.push_back({OsmKind::Wood, 0, {{{0, 0}, {10, 0}, {10, 10}}}});
    JoinLines(s);
    SortSquare(s);
    ASSERT_EQ(7u, s.features.size());
    EXPECT_EQ(OsmKind::Path, s.features[5].kind);
    ASSERT_EQ(1u, s.features[5].parts.size());
    EXPECT_EQ((std::vector<OsmPoint>{{0, 0}, {5, 1}, {10, 0}, {20, 5}, {30, 5}}), s.features[5].parts[0]);
    int tracks = 0;
    for (const OsmFeature& f : s.features)
        tracks += f.kind == OsmKind::Track ? 1 : 0;
    EXPECT_EQ(3, tracks);
}

TEST(OsmImport, RailwayGeometryBlobsAreRead)
{
    // "GP", version 0, flags 0x03 (little-endian, 32-byte envelope), srs 3857, the envelope, WKB.
    std::vector<uint8_t> blob = {'G', 'P', 0, 0x03, 0x11, 0x0f, 0, 0};
    blob.resize(8 + 32, 0);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            blob.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto f64 = [&](double d) {
        uint8_t b[8];
        std::memcpy(b, &d, 8);
        blob.insert(blob.end(), b, b + 8);
    };
    blob.push_back(1);
    u32(5);  // MultiLineString of two lines
    u32(2);
    blob.push_back(1);
    u32(2);
    u32(2);
    f64(-350000), f64(7300000), f64(-349000), f64(7301000);
    blob.push_back(1);
    u32(1002);  // LineString Z: the heights are skipped
    u32(2);
    f64(1), f64(2), f64(3), f64(4), f64(5), f64(6);
    std::vector<std::vector<GridPoint>> lines;
    ASSERT_TRUE(ParseGpkgLines(blob.data(), blob.size(), lines));
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(-349000, lines[0][1].east);
    EXPECT_EQ(5, lines[1][1].north);
    // Cut anywhere, or another header: refused, no crash.
    for (size_t n = 0; n < blob.size(); ++n)
        EXPECT_FALSE(ParseGpkgLines(blob.data(), n, lines)) << n;
    auto other = blob;
    other[0] = 'X';
    EXPECT_FALSE(ParseGpkgLines(other.data(), other.size(), lines));
}

TEST(OsmImport, RunWritesTheSquareOnceAndTheSameBytesTwice)
{
    TempDir dir;
    // Two regions: Cumbria with both tiles, Scotland with its copy of the boundary tile.
    auto place = [&](const std::string& region, const std::string& fixture, const std::string& xy) {
        const fs::path path = fs::path(dir.path()) / region / "tiles" / "14" / (xy + ".pbf");
        fs::create_directories(path.parent_path());
        fs::copy_file(kFixtures + "/" + fixture, path);
    };
    place("cumbria", "cumbria-14-8050-5226.pbf", "8050/5226");
    place("cumbria", "cumbria-14-8057-5177.pbf", "8057/5177");
    place("scotland", "scotland-14-8057-5177.pbf", "8057/5177");
    ImportOptions o;
    o.regions = {dir / "scotland", dir / "cumbria"};
    o.outFolder = dir / "out1";
    o.only = {"NY", "NT"};
    ImportReport report;
    std::string error;
    std::ostringstream progress;
    ASSERT_TRUE(RunOsmImport(o, report, error, progress)) << error;
    EXPECT_EQ(2u, report.tiles);
    EXPECT_EQ(3u, report.tileFiles);
    EXPECT_EQ(1u, report.sharedTiles);
    EXPECT_TRUE(report.skipped.empty());
    OsmSquare ny;
    ASSERT_TRUE(ReadOsmSquare(dir / "out1/NY.osmx", ny, error)) << error;
    EXPECT_GT(ny.features.size(), 150u);
    EXPECT_FALSE(fs::exists(dir / "out1/NT.osmx"));  // both tiles lie well inside NY

    o.outFolder = dir / "out2";
    o.threads = 1;
    ASSERT_TRUE(RunOsmImport(o, report, error, progress)) << error;
    EXPECT_EQ(TempDir::Read(dir / "out1/NY.osmx"), TempDir::Read(dir / "out2/NY.osmx"));
}
