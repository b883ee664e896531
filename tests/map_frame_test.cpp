// The one mapping between grid metres and map pixels: the tiles' map at 25 m a pixel placed as the
// tiles are (worked by hand from the layout's origin square), and a free view at every scale of
// the ladder going from pixels to metres and back to the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "grid/NationalGrid.h"
#include "map/MapFrame.h"

namespace {

// Five tiles across and three up from NY 2 1 (south-west corner 320,000 E, 510,000 N); the tile of
// the top row's last column shows no square.
std::vector<TileCell> NyLayout()
{
    std::vector<TileCell> layout;
    for (int r = 1; r <= 3; ++r)
        for (int c = 2; c <= 6; ++c)
            layout.push_back({{'N', 'Y', '\0'}, c, r});
    layout.back().letters[0] = '\0';
    return layout;
}

} // namespace

TEST(MapFrame, TheTilesMapPlacesWholeMetresAsTheTilesDo)
{
    const std::vector<TileCell> layout = NyLayout();
    const MapFrame frame(layout, 5, 3, 1920, 905);
    ASSERT_TRUE(frame.Valid());
    EXPECT_EQ(frame.MetresPerPixel(), 25);
    EXPECT_EQ(frame.OriginEast(), 320000);
    EXPECT_EQ(frame.OriginNorth(), 510000);
    struct Case {
        int64_t east, north;
        bool on;
        int x, y;
    };
    const Case cases[] = {
        {320000, 510025, true, 0, 904},      // the lowest row shown: height 1
        {320024, 510049, true, 0, 904},      // still in the same 25 m cell
        {320025, 510050, true, 1, 903},
        {320000, 510024, false, 0, 0},       // height 0 lies just below the picture
        {319999, 510500, false, 0, 0},       // west of the map
        {320000 + 1920 * 25 - 1, 510500, true, 1919, 885},
        {320000 + 1920 * 25, 510500, false, 0, 0},
        {320000 + 4 * 10000 + 5000, 510000 + 2 * 10000 + 100, false, 0, 0},  // on the tile without a square
        {320000 + 3 * 10000 + 5000, 510000 + 2 * 10000 + 100, true, 1400, 101},
        {320000 + 1000, 510000 + 905 * 25, true, 40, 0},                       // the top row: height 905
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        EXPECT_EQ(frame.PixelOf(c.east, c.north, x, y), c.on) << c.east << " " << c.north;
        if (c.on) {
            EXPECT_EQ(x, c.x) << c.east << " " << c.north;
            EXPECT_EQ(y, c.y) << c.east << " " << c.north;
        }
    }
    // A layout without a square places nothing.
    std::vector<TileCell> sea(15, TileCell{{'\0', '\0', '\0'}, 0, 0});
    const MapFrame empty(sea, 5, 3, 1920, 905);
    int x = 0, y = 0;
    EXPECT_FALSE(empty.Valid());
    EXPECT_FALSE(empty.PixelOf(320000, 510500, x, y));
    EXPECT_FALSE(empty.Shows(320000, 510500));
}

TEST(MapFrame, AFreeViewAtTheTilesScaleFromTheTilesOriginIsTheTilesMap)
{
    const std::vector<TileCell> layout = NyLayout();
    const MapFrame tiles(layout, 5, 3, 1920, 905);
    const MapFrame view(320000, 510000, 25, 1920, 905);
    for (int64_t east = 319990; east < 320000 + 4 * 10000; east += 377) {
        for (int64_t north = 509990; north < 510000 + 905 * 25 + 30; north += 211) {
            int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
            const bool on = tiles.PixelOf(east, north, x1, y1);
            ASSERT_EQ(view.PixelOf(east, north, x2, y2), on) << east << " " << north;
            EXPECT_EQ(x1, x2);
            EXPECT_EQ(y1, y2);
        }
    }
}

TEST(MapFrame, EveryScaleOfTheLadderGoesFromPixelToGridAndBack)
{
    for (double scale : kMapScales) {
        // Centred on Ben Nevis's summit, and on a point off every pixel edge.
        for (const auto& centre : {std::pair<double, double>{216666, 771288}, {216666.4, 771288.7}}) {
            const MapFrame frame = MapFrame::Centred(centre.first, centre.second, scale, 1920, 905);
            ASSERT_TRUE(frame.Valid());
            EXPECT_DOUBLE_EQ(frame.OriginEast() + 960 * scale, centre.first);
            EXPECT_DOUBLE_EQ(frame.OriginNorth() + 452.5 * scale, centre.second);
            for (int x : {0, 1, 517, 959, 960, 1918, 1919}) {
                for (int y : {0, 1, 300, 452, 453, 903, 904}) {
                    double east = 0, north = 0;
                    frame.GridOf(x, y, east, north);
                    double cx = 0, cy = 0;
                    frame.PixelCentreOf(east, north, cx, cy);
                    EXPECT_EQ(cx, x + 0.5) << scale << " " << x << " " << y;
                    EXPECT_EQ(cy, y + 0.5) << scale << " " << x << " " << y;
                    // Whole metres: the nearest metre lies in the same pixel wherever pixels
                    // are wider than a metre.
                    int px = -1, py = -1;
                    ASSERT_TRUE(frame.PixelOf(std::llround(east), std::llround(north), px, py)) << scale;
                    EXPECT_EQ(px, x) << scale << " " << x << " " << y;
                    EXPECT_EQ(py, y) << scale << " " << x << " " << y;
                }
            }
            // The ground a move looks for: from the bottom-left corner, width x height pixels.
            const double w = frame.OriginEast(), s = frame.OriginNorth();
            EXPECT_TRUE(frame.Shows(w, s));
            EXPECT_TRUE(frame.Shows(w + 1920 * scale - 0.01, s + 905 * scale - 0.01));
            EXPECT_FALSE(frame.Shows(w - 0.01, s + 10 * scale));
            EXPECT_FALSE(frame.Shows(w + 1920 * scale + 0.01, s + 10 * scale));
            EXPECT_FALSE(frame.Shows(w + 10 * scale, s - 0.01));
            EXPECT_FALSE(frame.Shows(w + 10 * scale, s + 905 * scale + 0.01));
        }
    }
}

TEST(MapFrame, TheLatticeCountsColumnsFromEastingZeroAndRowsFromTheGridsTop)
{
    // At 25 m: 52,000 rows; row r covers northings 1,300,000 - 25 (r + 1) to 1,300,000 - 25 r.
    EXPECT_EQ(MapFrame::LatticeColumn(0, 25), 0);
    EXPECT_EQ(MapFrame::LatticeColumn(24.9, 25), 0);
    EXPECT_EQ(MapFrame::LatticeColumn(216666, 25), 8666);
    EXPECT_EQ(MapFrame::LatticeRow(0, 25), 51999);
    EXPECT_EQ(MapFrame::LatticeRow(1299999, 25), 0);
    EXPECT_EQ(MapFrame::LatticeRow(771288, 25), 51999 - 30851);
    EXPECT_DOUBLE_EQ(MapFrame::LatticeY(771288, 25), (1300000 - 771288) / 25.0);
    for (double scale : kMapScales) {
        const double east = 216666.4, north = 771288.7;
        EXPECT_EQ(MapFrame::LatticeColumn(east, scale), static_cast<int>(std::floor(MapFrame::LatticeX(east, scale))));
        EXPECT_EQ(MapFrame::LatticeRow(north, scale), static_cast<int>(std::floor(MapFrame::LatticeY(north, scale))))
            << scale;
    }
}

TEST(SquareCellAt, FindsTheTableEntryOfAPointAndNothingBeyondTheTable)
{
    EXPECT_EQ(SquareCellAt(216666, 771288), FindSquare("NN"));
    EXPECT_EQ(SquareCellAt(0, 0), FindSquare("SV"));
    EXPECT_EQ(SquareCellAt(499999.9, 1299999.9), FindSquare("HP"));
    EXPECT_EQ(SquareCellAt(-0.1, 500000), -1);
    EXPECT_EQ(SquareCellAt(700000, 500000), -1);
    EXPECT_EQ(SquareCellAt(300000, 1300000), -1);
}

TEST(MapFrame, FreeViewListsTheSquaresItsGroundReaches)
{
    auto letters = [](const MapFrame& frame) {
        std::vector<std::string> out;
        for (int cell : frame.SquareCells())
            out.push_back(g_SquareLetters[cell]);
        std::sort(out.begin(), out.end());
        return out;
    };
    // Across NY and NZ at 2 m a pixel, and wholly inside NY.
    EXPECT_EQ(letters(MapFrame::Centred(400000, 520000, 2.0, 2000, 2000)), (std::vector<std::string>{"NY", "NZ"}));
    EXPECT_EQ(letters(MapFrame::Centred(328500, 506500, 4.0, 500, 500)), (std::vector<std::string>{"NY"}));
}
