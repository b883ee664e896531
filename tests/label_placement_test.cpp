// Label placement as a pure function: boxes in, positions out.
#include <gtest/gtest.h>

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
