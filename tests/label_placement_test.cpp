// Label placement as a pure function: boxes in, positions out.
#include <gtest/gtest.h>

#include <string>

#include "map/LabelPlacement.h"

namespace {

LabelRequest Hill(int x, int y, int previous = -1) { return {x, y, LabelAnchor::Marker, 50, 11, previous}; }

} // namespace

TEST(LabelPlacement, FirstFreeSlotOnThePictureAndClearOfObstacles)
{
    // Right of the marker first; with the right taken by an obstacle, the left; at the picture's
    // right edge, the left too; with every slot blocked, no label.
    struct Case {
        const char* what;
        LabelRequest request;
        std::vector<LabelBox> obstacles;
        int slot;  // -1: not placed
    };
    const Case cases[] = {
        {"free", Hill(100, 100), {}, 0},
        {"right taken", Hill(100, 100), {{110, 90, 20, 20}}, 1},
        {"at the right edge", Hill(190, 100), {}, 1},
        {"at the top-left corner", Hill(3, 3), {}, 5},
        {"boxed in", Hill(100, 100), {{0, 0, 200, 200}}, -1},
    };
    for (const Case& c : cases) {
        const auto placed = PlaceLabels({c.request}, c.obstacles, 200, 200);
        if (c.slot < 0) {
            EXPECT_TRUE(placed.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(placed.size(), 1u) << c.what;
        EXPECT_EQ(placed[0].slot, c.slot) << c.what;
        const LabelBox& b = placed[0].box;
        EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= 200 && b.y + b.h <= 200) << c.what;
        EXPECT_FALSE(b.Overlaps(MarkerBox(c.request.x, c.request.y))) << c.what;
        for (const LabelBox& o : c.obstacles)
            EXPECT_FALSE(b.Overlaps(o)) << c.what;
    }
}

TEST(LabelPlacement, KeptPlacesGoBeforeNewLabelsAndTheLeadingOnesBeforeBoth)
{
    // Two hills side by side, the right of the first blocked: its label would go to its left,
    // into the room where the second's label stood on the last map (right of the second).
    const LabelRequest first = Hill(200, 100), second = Hill(140, 100, 0);
    const std::vector<LabelBox> blocked = {{207, 90, 60, 20}};
    auto placed = PlaceLabels({first, second}, blocked, 400, 200);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].request, 1);  // the kept label goes first, where it stood
    EXPECT_EQ(placed[0].slot, 0);
    EXPECT_EQ(placed[1].request, 0);
    EXPECT_NE(placed[1].slot, 1);
    // A leading label (the one found) goes before the kept ones and takes that room.
    placed = PlaceLabels({first, second}, blocked, 400, 200, 1);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].request, 0);
    EXPECT_EQ(placed[0].slot, 1);
    EXPECT_EQ(placed[1].request, 1);
    EXPECT_NE(placed[1].slot, 0);
}

TEST(LabelPlacement, PlaceNamesSitOnTheirPointThenAboveBelowRightLeft)
{
    const LabelRequest town{100, 100, LabelAnchor::Point, 40, 15, -1};
    const LabelBox centred = SlotBox(LabelAnchor::Point, 0, 100, 100, 40, 15);
    EXPECT_EQ(centred.x, 80);
    EXPECT_EQ(centred.y, 93);
    // With the point's own place taken, above it.
    const auto placed = PlaceLabels({town}, {{95, 101, 10, 3}}, 200, 200);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].slot, 1);
    EXPECT_EQ(placed[0].box.y + placed[0].box.h, 100);
}

TEST(LabelPlacement, AHillsLabelStandsNearerItsOwnMarkerThanAnyOther)
{
    // The hill at (100, 100); a neighbour's marker placed so that one or more of the hill's slots
    // would lie as near the neighbour as the hill itself (or nearer). Its label takes the first
    // slot that lies strictly nearest its own marker.
    struct Case {
        const char* what;
        LabelBox neighbour;
        int slot;  // -1: not placed
    };
    // The right slot spans x 107 to 156 and y 95 to 105, one pixel from its own marker's box; the
    // left slot ends two pixels from it.
    const LabelRequest hill = Hill(100, 100);
    const Case cases[] = {
        {"neighbour far away", MarkerBox(180, 30), 0},
        {"neighbour one pixel beyond the right slot's end", MarkerBox(163, 100), 1},
        {"neighbour two pixels beyond the right slot's end", MarkerBox(164, 100), 0},
        {"neighbour touching the right slot from below", MarkerBox(150, 111), 1},
        {"neighbours beyond both sides", MarkerBox(163, 100), 2},
        {"neighbour on the same summit pixel", MarkerBox(100, 100), 0},
    };
    for (const Case& c : cases) {
        std::vector<LabelBox> symbols = {MarkerBox(100, 100), c.neighbour};
        if (std::string(c.what) == "neighbours beyond both sides")
            symbols.push_back(MarkerBox(36, 100));
        const auto placed = PlaceLabels({hill}, symbols, 200, 200, 0, symbols);
        if (c.slot < 0) {
            EXPECT_TRUE(placed.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(placed.size(), 1u) << c.what;
        EXPECT_EQ(placed[0].slot, c.slot) << c.what;
    }
    // Without symbols, the right slot as ever, even beside a neighbour's marker.
    const auto placed = PlaceLabels({hill}, {MarkerBox(164, 100)}, 200, 200);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].slot, 0);
    // A place's name is not held to it: it stands on its point.
    const LabelRequest town{100, 100, LabelAnchor::Point, 40, 15, -1};
    const std::vector<LabelBox> near = {MarkerBox(100, 120)};
    const auto named = PlaceLabels({town}, {}, 200, 200, 0, near);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].slot, 0);
}
