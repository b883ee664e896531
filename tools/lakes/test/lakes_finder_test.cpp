// The lake finder on small synthetic models: ground that slopes everywhere (no two neighbours
// equal), with flat regions cut into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "LakeFile.h"
#include "LakeFinder.h"

namespace {

// Sloping ground from 2000 in the north-west, rising 3 per column eastwards and 5 per row
// southwards: no cell equals a neighbour.
HeightGrid Slope(int columns, int rows)
{
    HeightGrid g;
    g.columns = columns;
    g.rows = rows;
    g.values.resize(static_cast<size_t>(columns) * rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            g.values[static_cast<size_t>(r) * columns + c] = static_cast<int16_t>(2000 + 3 * c + 5 * r);
    return g;
}

void Fill(HeightGrid& g, int c0, int r0, int w, int h, int16_t v)
{
    for (int r = r0; r < r0 + h; ++r)
        for (int c = c0; c < c0 + w; ++c)
            g.values[static_cast<size_t>(r) * g.columns + c] = v;
}

struct Box {
    int x0, y0, x1, y1;
    bool operator==(const Box& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

Box CornersBox(const Outline& o)
{
    Box b{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    for (const auto& [x, y] : OutlineCorners(o)) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
    }
    return b;
}

// Twice the signed area of an outline (corners in rows growing southwards): positive when it
// runs clockwise on the map.
long TwiceArea(const Outline& o)
{
    const auto c = OutlineCorners(o);
    long a = 0;
    for (size_t i = 1; i < c.size(); ++i)
        a += static_cast<long>(c[i - 1].first) * c[i].second - static_cast<long>(c[i].first) * c[i - 1].second;
    return a;
}

} // namespace

// One model holding a lake with an island, a flat field open to lower ground, a flat strip two
// cells wide, a flat basin joined to the sea by a channel, fields among fields: only the lake
// counts, its island stays land.
TEST(LakeFinder, OnlyTheEnclosedLakeCountsAndItsIslandStaysLand)
{
    HeightGrid g = Slope(80, 60);
    // The lake: 10 x 8 cells at 1500, below all the ground around it, with a 2 x 2 island.
    Fill(g, 5, 5, 10, 8, 1500);
    Fill(g, 9, 8, 2, 2, 2100);
    // A flat field on the slope: the ground falls away from its whole western and northern sides.
    Fill(g, 30, 5, 6, 6, 2150);
    // A strip two cells wide and 30 long, below the ground around it.
    Fill(g, 40, 20, 30, 2, 1400);
    // The sea along the southern edge (0), missing data on the last row, and a basin at 1300 that
    // the sea reaches by a channel one cell wide.
    Fill(g, 0, 52, 80, 7, 0);
    Fill(g, 0, 59, 80, 1, kNoData);
    Fill(g, 20, 40, 6, 6, 1300);
    Fill(g, 22, 46, 1, 6, 0);
    // Fields among fields, as in the Fens: 4 x 4 fields of 5 x 5 cells, each flat at its own
    // level, the lowest (1600) in the middle with higher fields all round it.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            Fill(g, 50 + 5 * i, 28 + 5 * j, 5, 5, static_cast<int16_t>(i == 1 && j == 1 ? 1600 : 1601 + (i + 2 * j) % 3));

    LakeCounts counts;
    const std::vector<Lake> lakes = FindLakes(g, LakeRules(), &counts);
    ASSERT_EQ(lakes.size(), 1u);
    const Lake& lake = lakes[0];
    EXPECT_EQ(lake.level, 1500);
    EXPECT_EQ(lake.cells, 80 - 4);
    EXPECT_EQ(CornersBox(lake.shore), (Box{5, 5, 15, 13}));
    EXPECT_GT(TwiceArea(lake.shore), 0) << "the shore runs clockwise";
    ASSERT_EQ(lake.islands.size(), 1u);
    EXPECT_EQ(CornersBox(lake.islands[0]), (Box{9, 8, 11, 10}));
    EXPECT_EQ(TwiceArea(lake.islands[0]), -2 * 4) << "the island runs anticlockwise around its 4 cells";

    EXPECT_GE(counts.open, 1);     // the field on the slope
    EXPECT_GE(counts.strips, 1);   // the strip
    EXPECT_GE(counts.sea, 2);      // the basin joined to the sea, and the sea itself
    EXPECT_GE(counts.flatLand, 1); // the field among fields
}

// The smallest lake kept is 12 cells (3 ha of 50 m cells); lakes touching the model's edge or
// missing data are not lakes.
TEST(LakeFinder, SizeEdgeAndMissingData)
{
    struct Case {
        const char* what;
        int c0, r0, w, h;
        bool missingBeside;
        size_t lakes;
    } cases[] = {
        {"12 cells", 10, 10, 4, 3, false, 1},
        {"11 cells (4 x 3 less a corner)", 10, 10, 4, 3, false, 0},
        {"on the model's edge", 0, 10, 5, 5, false, 0},
        {"beside missing data", 10, 10, 5, 5, true, 0},
    };
    for (const Case& k : cases) {
        HeightGrid g = Slope(30, 30);
        Fill(g, k.c0, k.r0, k.w, k.h, 1000);
        if (std::string(k.what).find("11") == 0)
            Fill(g, k.c0, k.r0, 1, 1, 2500);
        if (k.missingBeside)
            Fill(g, k.c0 + k.w, k.r0 + 1, 1, 1, kNoData);
        EXPECT_EQ(FindLakes(g, LakeRules()).size(), k.lakes) << k.what;
    }
}

// A lake with an outflow: a few lower cells around it are allowed, a broad lower side is not.
TEST(LakeFinder, AnOutflowIsAllowedAnOpenSideIsNot)
{
    for (int outflow : {2, 8}) {
        HeightGrid g = Slope(40, 30);
        Fill(g, 10, 10, 8, 8, 1800);
        Fill(g, 18, 12, 1, outflow, 1700); // cells east of the lake, lower than its water
        EXPECT_EQ(FindLakes(g, LakeRules()).size(), outflow == 2 ? 1u : 0u) << outflow << " lower cells";
    }
}

// Two lakes that meet only at a corner stay two lakes, each with its own closed outline; a lake
// with a narrow bay keeps the bay; two island cells that meet at a corner are one island.
TEST(LakeFinder, OutlinesCloseAndCornersDoNotJoinLakes)
{
    HeightGrid g = Slope(40, 30);
    Fill(g, 5, 5, 5, 5, 1000);
    Fill(g, 10, 10, 5, 5, 1000);
    Fill(g, 20, 5, 6, 6, 1100);
    Fill(g, 26, 7, 1, 1, 1100); // a bay one cell wide on the east shore
    Fill(g, 5, 18, 8, 8, 1200);
    Fill(g, 8, 21, 1, 1, 2500);
    Fill(g, 9, 22, 1, 1, 2500);
    const std::vector<Lake> lakes = FindLakes(g, LakeRules());
    ASSERT_EQ(lakes.size(), 4u);
    std::set<std::pair<int, int>> sizes;
    for (const Lake& l : lakes) {
        const auto c = OutlineCorners(l.shore);
        EXPECT_EQ(c.front(), c.back());
        EXPECT_EQ(l.islands.size(), l.level == 1200 ? 1u : 0u);
        for (const Outline& i : l.islands)
            EXPECT_EQ(OutlineCorners(i).size(), 8u + 1) << "one island around both cells";
        sizes.insert({l.level, l.cells});
    }
    EXPECT_EQ(sizes, (std::set<std::pair<int, int>>{{1000, 25}, {1100, 37}, {1200, 62}}));
}

// The file: the same lakes give the same bytes, and they read back as the corners in metres.
TEST(LakeFile, FormatsAndReadsBack)
{
    HeightGrid g = Slope(40, 30);
    Fill(g, 5, 5, 10, 8, 1500);
    Fill(g, 9, 8, 2, 2, 2100);
    const std::vector<Lake> lakes = FindLakes(g, LakeRules());
    const LakeFrame frame{50, 100000, 500000};
    const std::string text = FormatLakes(lakes, frame);
    EXPECT_EQ(text, FormatLakes(FindLakes(g, LakeRules()), frame));
    EXPECT_EQ(text.substr(0, 24), "L 1500 76 100250 499750 ");

    std::vector<LakeOutlines> read;
    std::string error;
    ASSERT_TRUE(ParseLakes("# comment\n" + text, 50, read, error)) << error;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].level, 1500);
    EXPECT_EQ(read[0].cells, 76);
    ASSERT_EQ(read[0].islands.size(), 1u);
    const auto corners = OutlineCorners(lakes[0].shore);
    ASSERT_EQ(read[0].shore.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_EQ(read[0].shore[i].first, 100000 + 50 * corners[i].first);
        EXPECT_EQ(read[0].shore[i].second, 500000 - 50 * corners[i].second);
    }
}

TEST(LakeFile, MalformedLinesAreRefused)
{
    const char* bad[] = {
        "L 100 12 0 0 EESSWWN\n",        // does not close
        "L 100 12 0 0 EESXWWNN\n",       // unknown step
        "L 100 0 0 0 ESWN\n",            // no cells
        "L 100 12 0 0\n",                // no steps
        "I 0 0 ESWN\n",                  // an island before any lake
        "L 100 12 0 0 ESWN extra\n",     // more fields
        "Q 1 2 3\n",                     // unknown line
    };
    for (const char* text : bad) {
        std::vector<LakeOutlines> lakes;
        std::string error;
        EXPECT_FALSE(ParseLakes(text, 50, lakes, error)) << text;
        EXPECT_NE(error.find("line 1"), std::string::npos) << text;
    }
}
