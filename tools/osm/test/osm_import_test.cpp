// The importer on real vector tiles committed as fixtures: tiles/14/8050/5226 (Great Langdale,
// Cumbria) and tiles/14/8057/5177 on the Cumbria-Scotland boundary, in both regions' copies, and
// 14/8168/5448 west of London from the older tiles of the full OpenMapTiles schema.
#include "ImportRun.h"
#include "OsmImport.h"
#include "RailLines.h"
#include "grid/Osgb.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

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

// A tile of the full OpenMapTiles schema (2018, west of London): its lines carry their own
// subclass, which gives steps, bridleways and footways without a twin in transportation_name.
TEST(OsmImport, OpenMapTilesSchemaTileGivesTheSameKinds)
{
    std::map<OsmKind, int> kinds;
    for (const TileFeature& f : ClassifyTile(Layers("london2018-14-8168-5448.pbf")))
        ++kinds[f.kind];
    for (OsmKind k : {OsmKind::Minor, OsmKind::Service, OsmKind::Path, OsmKind::Steps,
                      OsmKind::Bridleway, OsmKind::Wood, OsmKind::Water})
        EXPECT_GT(kinds[k], 0) << OsmKindName(k);
    EXPECT_EQ(0, kinds[OsmKind::Rail]);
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

TEST(OsmImport, SmallAreasInsideATileAreLeftOutButNotPiecesAtItsEdge)
{
    auto square = [](int32_t x, int32_t y, int32_t side) {
        return std::vector<MvtXY>{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    };
    const struct {
        const char* name;
        std::vector<MvtXY> ring;
        bool kept;
    } cases[] = {
        {"small, inside", square(100, 100, 10), false},
        {"large, inside", square(100, 100, 20), true},
        {"small, on the west edge", square(0, 100, 10), true},
        {"small, across the east edge", square(4090, 100, 10), true},
        {"small, in the buffer beyond the north edge", square(100, -20, 10), true},
    };
    for (const auto& c : cases) {
        TileFeature wood{OsmKind::Wood, 0, {c.ring}};
        EXPECT_EQ(c.kept, DropSmallRings(wood, 4096, 150)) << c.name;
    }
    // A hole too small is dropped from a wood that stays.
    TileFeature holed{OsmKind::Wood, 0, {square(100, 100, 500), square(200, 200, 5)}};
    EXPECT_TRUE(DropSmallRings(holed, 4096, 150));
    EXPECT_EQ(1u, holed.parts.size());
    // Lines are never touched.
    TileFeature path{OsmKind::Path, 0, {{{100, 100}, {101, 100}}}};
    EXPECT_TRUE(DropSmallRings(path, 4096, 150));
    // At zoom 14 in Great Langdale one unit of a 4096 tile is about 0.35 m on the ground.
    EXPECT_NEAR(0.347, TileUnitMetres(TileId{14, 8050, 5226}, 4096), 0.005);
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

// An older snapshot fills only where the square's own lines leave 100 m cells empty: lines keep
// their runs outside those cells, areas and points stay 300 m clear of them, railways never come.
TEST(OsmImport, AnOlderSnapshotFillsOnlyWhereTheSquareHasNoLines)
{
    const GridRect rect{0, 0, 2000, 2000};
    OsmSquare s;
    s.features.push_back({OsmKind::Path, 0, {{{0, 500}, {2000, 500}}}});           // row 5 of cells
    s.features.push_back({OsmKind::Rail, 0, {{{0, 1500}, {2000, 1500}}}});         // covers nothing
    s.features.push_back({OsmKind::Wood, 0, {{{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}}}); // nor this
    const size_t own = s.features.size();
    std::vector<OsmPoint> crossing;
    for (int n = 0; n <= 1000; n += 100)
        crossing.push_back({1000, n});
    const std::vector<OsmFeature> older = {
        {OsmKind::Path, 0, {{{0, 520}, {1000, 530}, {2000, 520}}}},              // the same path, moved
        {OsmKind::Minor, 0, {{{0, 1510}, {2000, 1510}}}},                         // beside the railway
        {OsmKind::Track, 0, {crossing}},                                          // across the path
        {OsmKind::Wood, 0, {{{100, 700}, {300, 700}, {300, 800}}}},               // 200 m from it
        {OsmKind::Wood, 0, {{{100, 1200}, {300, 1200}, {300, 1300}}}},            // 700 m from it
        {OsmKind::Parking, 0, {{{100, 550}}}},
        {OsmKind::Parking, 0, {{{100, 1900}}}},
        {OsmKind::Rail, 0, {{{0, 1000}, {2000, 1000}}}},
    };
    FillFromOlder(s, older, rect);
    std::vector<OsmFeature> added(s.features.begin() + static_cast<std::ptrdiff_t>(own), s.features.end());
    ASSERT_EQ(4u, added.size());
    EXPECT_EQ(OsmKind::Minor, added[0].kind);
    EXPECT_EQ(older[1].parts, added[0].parts);
    EXPECT_EQ(OsmKind::Track, added[1].kind);
    const std::vector<std::vector<OsmPoint>> runs = {
        std::vector<OsmPoint>(crossing.begin(), crossing.begin() + 6),  // up to 500
        std::vector<OsmPoint>(crossing.begin() + 6, crossing.end())};   // from 600
    EXPECT_EQ(runs, added[1].parts);
    EXPECT_EQ(older[4].parts, added[2].parts);
    EXPECT_EQ(older[6].parts, added[3].parts);
}

// A run with an older snapshot's tile where no region has one gives the same file as a run with
// that tile in a region, and so does adding it onto an earlier run's file.
TEST(OsmImport, FillAndOntoRunsGiveTheSameSquareAsOneRun)
{
    TempDir dir;
    auto place = [&](const std::string& region, const std::string& fixture, const std::string& xy) {
        const fs::path path = fs::path(dir.path()) / region / "tiles" / "14" / (xy + ".pbf");
        fs::create_directories(path.parent_path());
        fs::copy_file(kFixtures + "/" + fixture, path);
    };
    place("both", "cumbria-14-8050-5226.pbf", "8050/5226");
    place("both", "cumbria-14-8057-5177.pbf", "8057/5177");
    place("north", "cumbria-14-8057-5177.pbf", "8057/5177");
    place("langdale", "cumbria-14-8050-5226.pbf", "8050/5226");
    std::ostringstream progress;
    std::string error;
    ImportReport report;
    auto run = [&](std::vector<std::string> regions, std::vector<std::string> fill, std::string onto,
                   const std::string& out) {
        ImportOptions o;
        o.regions = std::move(regions);
        o.fill = std::move(fill);
        o.onto = std::move(onto);
        o.outFolder = dir / out;
        o.only = {"NY"};
        EXPECT_TRUE(RunOsmImport(o, report, error, progress)) << error;
        return TempDir::Read(dir / (out + "/NY.osmx"));
    };
    const std::string whole = run({dir / "both"}, {}, "", "whole");
    ASSERT_FALSE(whole.empty());
    const std::string north = run({dir / "north"}, {}, "", "north");
    EXPECT_NE(whole, north);
    EXPECT_EQ(whole, run({dir / "north"}, {dir / "langdale"}, "", "filled"));
    EXPECT_EQ(whole, run({}, {dir / "langdale"}, dir / "north", "onto"));
    // The same tile given as the region and as the fill adds nothing.
    EXPECT_EQ(north, run({dir / "north"}, {dir / "north"}, "", "again"));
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

TEST(OsmImport, RailwayLinesAreReadFromAGeoPackage)
{
    TempDir dir;
    const std::string path = dir / "rail.gpkg";
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                      "CREATE TABLE gpkg_geometry_columns (table_name TEXT, column_name TEXT, "
                                      "geometry_type_name TEXT, srs_id INTEGER, z INTEGER, m INTEGER);"
                                      "INSERT INTO gpkg_geometry_columns VALUES ('Track', 'geometry', "
                                      "'MULTILINESTRING', 3857, 0, 0);"
                                      "CREATE TABLE Track (fid INTEGER PRIMARY KEY, geometry BLOB);"
                                      "INSERT INTO Track VALUES (1, NULL);",
                                      nullptr, nullptr, nullptr));
    // One line from the Langdale junction (web Mercator of longitude -3.10387909, latitude
    // 54.44401762: NY 28510 05962, see above) 1 km along the web Mercator x.
    const double x = -345522.240, y = 7254700.460;
    std::vector<uint8_t> blob = {'G', 'P', 0, 0x01, 0x11, 0x0f, 0, 0, 1, 2, 0, 0, 0, 2, 0, 0, 0};
    for (double d : {x, y, x + 1000, y}) {
        uint8_t b[8];
        std::memcpy(b, &d, 8);
        blob.insert(blob.end(), b, b + 8);
    }
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "INSERT INTO Track VALUES (2, ?)", -1, &st, nullptr));
    sqlite3_bind_blob(st, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
    ASSERT_EQ(SQLITE_DONE, sqlite3_step(st));
    sqlite3_finalize(st);
    sqlite3_close(db);

    COsgbTransform grid;
    std::vector<GridFeature> rails;
    std::string error;
    ASSERT_TRUE(ReadRailLines(path, grid, rails, error)) << error;
    ASSERT_EQ(1u, rails.size());
    EXPECT_EQ(OsmKind::Rail, rails[0].kind);
    ASSERT_EQ(1u, rails[0].parts.size());
    EXPECT_LT(Distance(rails[0].parts[0][0], 328510.6, 505962.7), 5);
    // 1 km of web Mercator at latitude 54.4 is about 582 m on the ground.
    EXPECT_NEAR(582, Distance(rails[0].parts[0][1], rails[0].parts[0][0].east, rails[0].parts[0][0].north), 5);

    EXPECT_FALSE(ReadRailLines(dir / "missing.gpkg", grid, rails, error));
    TempDir::Write(dir / "not.gpkg", "not a database at all, not at all");
    EXPECT_FALSE(ReadRailLines(dir / "not.gpkg", grid, rails, error));
    EXPECT_NE(std::string::npos, error.find("not.gpkg")) << error;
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

TEST(OsmExtractData, EveryCommittedSquareReadsAndLangdaleIsWhereItIs)
{
    const fs::path folder = fs::path(BRACKWOLD_SOURCE_DIR) / "data" / "osm";
    uint64_t bytes = 0;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".osmx")
            continue;
        ++files;
        bytes += entry.file_size();
        OsmSquare square;
        std::string error;
        EXPECT_TRUE(ReadOsmSquare(entry.path().string(), square, error)) << error;
        EXPECT_FALSE(square.features.empty()) << entry.path();
    }
    EXPECT_GE(files, 50u);
    EXPECT_LE(bytes, 100u * 1000 * 1000);

    // The junction near the Old Dungeon Ghyll (see LangdaleRoadJunctionLiesWhereItIs).
    OsmSquare ny;
    std::string error;
    ASSERT_TRUE(ReadOsmSquare((folder / "NY.osmx").string(), ny, error)) << error;
    std::set<OsmKind> near;
    for (const OsmFeature& f : ny.features)
        for (const auto& part : f.parts)
            for (const OsmPoint& p : part)
                if (std::hypot(p.east - 328510.6, p.north - 505962.7) < 5)
                    near.insert(f.kind);
    EXPECT_EQ(1u, near.count(OsmKind::Secondary));
    EXPECT_EQ(1u, near.count(OsmKind::Tertiary));
}
