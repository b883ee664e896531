// Lakes from the height model in the builder: smoothing of the outlines, merging with the
// shorelines, and the committed lake file itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "Lakes.h"
#include "TempDir.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The corners, in metres, of an outline given as steps from (e, n).
MetreRing Corners(double e, double n, const std::string& steps)
{
    MetreRing r{{e, n}};
    for (char s : steps) {
        e += s == 'E' ? 50 : s == 'W' ? -50 : 0;
        n += s == 'N' ? 50 : s == 'S' ? -50 : 0;
        r.emplace_back(e, n);
    }
    return r;
}

// A rectangle of cells, clockwise from its north-west corner.
MetreRing Block(double west, double north, int w, int h)
{
    return Corners(west, north, std::string(w, 'E') + std::string(h, 'S') + std::string(w, 'W') + std::string(h, 'N'));
}

double Area(const std::vector<GeoPoint>& r)
{
    double a = 0;
    for (size_t i = 1; i < r.size(); ++i)
        a += r[i - 1].x * r[i].y - r[i].x * r[i - 1].y;
    return std::fabs(a) / 2;
}

// Distance from a point to the nearest edge of a ring.
double Distance(const std::vector<GeoPoint>& ring, const GeoPoint& p)
{
    double best = 1e30;
    for (size_t i = 1; i < ring.size(); ++i) {
        const GeoPoint& a = ring[i - 1];
        const GeoPoint& b = ring[i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

// The level of the innermost ring holding the point (0 when none does).
int LevelAt(const CoastData& coast, double x, double y)
{
    int level = 0;
    for (const ShorePiece& r : coast.rings) {
        if (r.level > level && InsideRing(r.points, x, y))
            level = r.level;
    }
    return level;
}

LakeOutlines MakeLake(const MetreRing& shore, int cells, std::vector<MetreRing> islands = {})
{
    LakeOutlines l;
    l.level = 1000;
    l.cells = cells;
    l.shore = shore;
    l.islands = std::move(islands);
    return l;
}

ShorePiece Square(int level, double west, double south, double size)
{
    return {level, {{west, south}, {west + size, south}, {west + size, south + size}, {west, south + size}, {west, south}}};
}

} // namespace

// Points inside and outside rings worked out by hand: a square either way round, a U whose notch
// is outside, a triangle either side of its long edge, and rings too short to hold anything.
TEST(Lakes, InsideRingByHandWorkedPoints)
{
    const std::vector<GeoPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const std::vector<GeoPoint> squareClockwise(square.rbegin(), square.rend());
    const std::vector<GeoPoint> u = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}, {0, 0}};
    const std::vector<GeoPoint> triangle = {{0, 0}, {10, 0}, {0, 10}, {0, 0}};
    const struct {
        const char* what;
        const std::vector<GeoPoint>& ring;
        double x, y;
        bool inside;
    } cases[] = {
        {"square, middle", square, 5, 5, true},
        {"square, east of it", square, 15, 5, false},
        {"square, west of it", square, -1, 5, false},
        {"square, north of it", square, 5, 11, false},
        {"square the other way round, middle", squareClockwise, 5, 5, true},
        {"square the other way round, beyond a corner", squareClockwise, 11, 11, false},
        {"U, its base", u, 15, 5, true},
        {"U, the notch", u, 15, 20, false},
        {"U, the west arm", u, 5, 25, true},
        {"U, the east arm", u, 25, 25, true},
        {"U, above the notch", u, 15, 31, false},
        {"triangle, near the right angle", triangle, 2, 2, true},
        {"triangle, just inside the long edge", triangle, 4.9, 4.9, true},
        {"triangle, beyond the long edge", triangle, 6, 6, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsideRing(c.ring, c.x, c.y), c.inside) << c.what;
    EXPECT_FALSE(InsideRing({}, 0, 0));
    EXPECT_FALSE(InsideRing({{0, 0}}, 0, 0));
}

// No step of the cells survives: along a staircase shore and round the corners of a block the
// ring turns by less than 25 degrees at every point, closes, keeps the water's area and stays
// within half a cell of the cells' edges.
TEST(Lakes, OutlinesAreSmoothedWithoutTheCellsSteps)
{
    // A block of 6 x 4 cells with a staircase of single-cell steps down its east side.
    const MetreRing stairs = Corners(1000, 2000, "EEESESESESSWWWWWWNNNNN");
    for (const MetreRing& corners : {Block(1000, 2000, 6, 4), stairs}) {
        const std::vector<GeoPoint> ring = SmoothOutline(corners);
        ASSERT_GT(ring.size(), corners.size());
        EXPECT_EQ(ring.front(), ring.back());
        double maxTurn = 0;
        for (size_t i = 1; i + 1 < ring.size() + 1; ++i) {
            const GeoPoint& a = ring[i - 1];
            const GeoPoint& b = ring[i % (ring.size() - 1)];
            const GeoPoint& c = ring[(i + 1) % (ring.size() - 1)];
            const double t = std::atan2(c.y - b.y, c.x - b.x) - std::atan2(b.y - a.y, b.x - a.x);
            maxTurn = std::max(maxTurn, std::fabs(std::remainder(t, 2 * kPi)) * 180 / kPi);
        }
        EXPECT_LT(maxTurn, 25.0);
        std::vector<GeoPoint> raw;
        for (const auto& [e, n] : corners)
            raw.push_back({e, n});
        EXPECT_NEAR(Area(ring), Area(raw), Area(raw) * 0.08);
        for (const GeoPoint& p : ring)
            EXPECT_LE(Distance(raw, p), 25.0) << p.x << "," << p.y;
    }
}

// Where the model's lakes reach, the shorelines' lakes give way to them with their islands
// (one drawn out of place beside the model's lake, one under it); far from them (Ireland) they
// stay. A new lake comes with its island as land; a lake on that island is a pond on it.
TEST(Lakes, MergedWithTheShorelinesOneLakeEach)
{
    CoastData coast;
    coast.rings.push_back(Square(1, 0, 0, 200000));
    coast.rings.push_back(Square(2, 10000, 10000, 5000)); // a shoreline lake
    coast.rings.push_back(Square(3, 12000, 12000, 1000)); // and its island
    coast.rings.push_back(Square(2, 30000, 30000, 1000)); // a shoreline lake 300 m out of place
    coast.rings.push_back(Square(3, 30400, 30400, 100));  // and its island
    coast.rings.push_back(Square(2, 150000, 150000, 2000)); // a shoreline lake far from the others
    coast.rings.push_back(Square(3, 150500, 150500, 500));  // and its island
    const std::vector<LakeOutlines> lakes = {
        // Inside the first shoreline lake, a little beyond its northern shore.
        MakeLake(Block(10500, 15100, 20, 20), 400),
        // The lake drawn out of place, where it is.
        MakeLake(Block(30300, 31000, 20, 20), 400),
        // Away from the shorelines' lakes, 10 x 10 cells with an island of 4 x 4 ...
        MakeLake(Block(50000, 50500, 10, 10), 84, {Corners(50150, 50350, "SSSSEEEENNNNWWWW")}),
        // ... and a pond of 2 x 2 cells on that island.
        MakeLake(Block(50200, 50300, 2, 2), 4),
    };
    EXPECT_EQ(AddLakes(lakes, coast), 4);
    const struct {
        const char* what;
        double x, y;
        int level;
    } cases[] = {
        {"where the first shoreline lake was", 11000, 11000, 1},
        {"where its island was", 12500, 12500, 1},
        {"the model's lake in it", 11000, 14500, 2},
        {"the model's lake beyond its shore", 10600, 15050, 2},
        {"where the shoreline lake was drawn out of place", 30100, 30500, 1},
        {"its island, which lay in the model's lake", 30450, 30450, 2},
        {"the model's lake where the other was not", 31200, 30500, 2},
        {"the far shoreline lake", 150100, 150100, 2},
        {"its island", 150700, 150700, 3},
        {"the new lake", 50100, 50400, 2},
        {"its island", 50170, 50170, 3},
        {"the pond on the island", 50250, 50250, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelAt(coast, c.x, c.y), c.level) << c.what;
}

TEST(Lakes, MissingOrMalformedFileIsAnError)
{
    CoastData coast;
    std::string error;
    EXPECT_FALSE(LoadLakes("/nonexistent/lakes.txt", coast, error));
    EXPECT_NE(error.find("/nonexistent/lakes.txt"), std::string::npos);
    EXPECT_TRUE(coast.rings.empty());

    TempDir dir;
    const std::string bad = dir / "lakes.txt";
    TempDir::Write(bad, "# lakes\nL 100 12 0 0 EESSWWNN\nI 50 0 SENW\nL 100 12 0 0 EESSWWN\n");
    EXPECT_FALSE(LoadLakes(bad, coast, error));
    EXPECT_NE(error.find("line 4"), std::string::npos) << error;
    EXPECT_TRUE(coast.rings.empty()) << "nothing of a broken file is drawn";
}

// The committed lakes: the water of lakes the shorelines lack, at their levels, and nothing in
// the Fens' fields.
TEST(Lakes, TheCommittedFileHoldsTheKnownLakesAndNoFenFields)
{
    std::string error;
    const std::string path = std::string(BRACKWOLD_SOURCE_DIR) + "/data/lakes/lakes.txt";
    CoastData coast;
    ASSERT_TRUE(LoadLakes(path, coast, error)) << error;
    EXPECT_GT(coast.rings.size(), 4000u);
    const struct {
        const char* name;
        double e, n;
    } lakes[] = {
        {"Thirlmere", 330875, 517425},  {"Haweswater", 347525, 512975}, {"Grasmere", 333875, 506575},
        {"Loch Tay", 267125, 737075},   {"Llyn Tegid", 292075, 334825}, {"Rutland Water", 493225, 307375},
        {"Red Tarn under Helvellyn", 334850, 515250},
    };
    for (const auto& l : lakes)
        EXPECT_EQ(LevelAt(coast, l.e, l.n), 2) << l.name;

    // TL58, the Fens north of Ely: flat fields everywhere; the one water is the Roswell Pits by
    // the Ouse (TL 55 81).
    std::vector<LakeOutlines> all;
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ParseLakes(text, 50, all, error)) << error;
    int inTl58 = 0;
    for (const LakeOutlines& l : all) {
        bool inside = false;
        for (const auto& [e, n] : l.shore)
            inside = inside || (e > 550000 && e < 560000 && n > 280000 && n < 290000);
        if (!inside)
            continue;
        ++inTl58;
        EXPECT_GT(l.shore.front().first, 555000) << "a lake at " << l.shore.front().first << " " << l.shore.front().second;
        EXPECT_LT(l.shore.front().second, 281500);
        EXPECT_GT(l.level, 0);
    }
    EXPECT_LE(inTl58, 1);
}
