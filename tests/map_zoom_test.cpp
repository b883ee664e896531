// The map at every scale: zooming about a point keeps its ground under it, free views move by half
// a map and follow a drag, a locate centres what it finds, the hover names the hills under the
// pointer, and a data folder that can't draw a scale says so and keeps the map as it is.
#include <cmath>
#include <vector>

#include "MapViewFixture.h"
#include "data/HillTable.h"
#include "grid/NationalGrid.h"
#include "lists/HillLists.h"
#include "map/MapDrawer.h"

namespace {

// Draws every view in one colour and keeps the frames it was asked for; refuses the scales it is
// told it can't draw.
class FakeDrawer : public MapDrawer {
public:
    bool CanDraw(double metresPerPixel, std::string& why) override
    {
        if (metresPerPixel < 25 && !fine) {
            why = "No detail here.";
            return false;
        }
        return true;
    }
    bool Draw(const MapFrame& frame, CMyBitMap& picture, std::string& error) override
    {
        frames.push_back(frame);
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x)
                picture.PutPixel(x, y, 0x00336699);
        if (!failure.empty()) {
            error = failure;
            return false;
        }
        return true;
    }
    bool fine = true;
    std::string failure;
    std::vector<MapFrame> frames;
};

class MapZoomTest : public MapViewTest {
protected:
    void SetUp() override
    {
        MapViewTest::SetUp();
        SetMapSize(400, 300);
        view.drawer = &drawer;
    }
    // The grid position at the centre of client pixel (x, y) as the view shows it now.
    void GroundAt(int x, int y, double& east, double& north) const { view.Frame().GridOf(x, y, east, north); }
    int Messages() const { return static_cast<int>(shell.messages.size()); }

    FakeDrawer drawer;
};

} // namespace

TEST_F(MapZoomTest, EveryWheelStepKeepsTheGroundUnderThePointer)
{
    // From 100 m a pixel in to 3.125 and back out to 1600, about a pointer off the middle; the
    // tiles' scale is stepped over by starting and turning at the free scales on each side.
    ASSERT_TRUE(view.ShowAt(5, 325300, 507200));
    const int x = 123, y = 77;
    double east = 0, north = 0;
    GroundAt(x, y, east, north);
    auto expectKept = [&](int steps) {
        GroundAt(x, y, east, north);
        const double before = view.MetresPerPixel();
        ASSERT_TRUE(view.ZoomAbout(steps, x, y)) << before;
        int px = -1, py = -1;
        ASSERT_TRUE(view.Frame().PixelOf(static_cast<int64_t>(east), static_cast<int64_t>(north), px, py));
        // Within a pixel of the pointer, at whatever scale the step landed on.
        EXPECT_LE(std::abs(px - x), 1) << before << " -> " << view.MetresPerPixel();
        EXPECT_LE(std::abs(py - y), 1) << before << " -> " << view.MetresPerPixel();
    };
    expectKept(-1);  // 200
    expectKept(-1);  // 400
    expectKept(-2);  // 1600
    EXPECT_FALSE(view.ZoomAbout(-1, x, y));  // no scale beyond the last
    EXPECT_EQ(view.MetresPerPixel(), 1600);
    ASSERT_TRUE(view.ShowAt(2, east, north));
    GroundAt(x, y, east, north);
    expectKept(1);  // 6.25
    expectKept(1);  // 3.125
    EXPECT_FALSE(view.ZoomAbout(1, x, y));
    EXPECT_EQ(view.MetresPerPixel(), 3.125);
    // Every free view's picture is shown from memory, not through the map bitmap file.
    EXPECT_NE(std::find(shell.calls.begin(), shell.calls.end(), "picture bytes:400x300"), shell.calls.end());
    EXPECT_EQ(Messages(), 0);
}

TEST_F(MapZoomTest, FreeViewsLieOnTheirScalesLattice)
{
    for (double east : {325300.0, 325312.4, 400000.0}) {
        ASSERT_TRUE(view.ShowAt(1, east, 507200.0));
        const MapFrame f = view.Frame();
        EXPECT_DOUBLE_EQ(std::fmod(f.OriginEast(), 6.25), 0.0) << east;
        EXPECT_DOUBLE_EQ(std::fmod(f.OriginNorth(), 6.25), 0.0) << east;
        double cx = 0, cy = 0;
        view.ViewCentre(cx, cy);
        EXPECT_NEAR(cx, east, 6.25) << east;
    }
}

TEST_F(MapZoomTest, AScaleTheDataCantDrawIsSaidOnceAndTheMapStays)
{
    drawer.fine = false;
    ASSERT_TRUE(view.ShowAt(4, 325300, 507200));  // 50 m: drawn
    const MapFrame before = view.Frame();
    EXPECT_FALSE(view.ZoomAbout(2, 200, 150));     // to 12.5 m: refused
    EXPECT_EQ(view.MetresPerPixel(), 50);
    EXPECT_EQ(view.Frame().OriginEast(), before.OriginEast());
    ASSERT_EQ(Messages(), 1);
    EXPECT_EQ(shell.messages[0].text, "No detail here.");
    // At start the remembered scale is tried without a word.
    EXPECT_FALSE(view.ShowAt(0, 325300, 507200, false));
    EXPECT_EQ(Messages(), 1);
}

TEST_F(MapZoomTest, AFailedDrawingIsToldOnceNotAtEveryMove)
{
    drawer.failure = "The map data of NY is damaged.";
    ASSERT_TRUE(view.ShowAt(1, 325300, 507200));
    view.MoveMapEast();
    view.MoveMapNorth();
    ASSERT_EQ(Messages(), 1);
    EXPECT_EQ(shell.messages[0].text, "The map data of NY is damaged.");
}

TEST_F(MapZoomTest, ArrowsMoveHalfAMapAndADragFollowsThePointer)
{
    ASSERT_TRUE(view.ShowAt(2, 325300, 507200));  // 12.5 m a pixel
    const MapFrame start = view.Frame();
    view.MoveMapEast();
    EXPECT_DOUBLE_EQ(view.Frame().OriginEast() - start.OriginEast(), 200 * 12.5);
    view.MoveMapSouth();
    EXPECT_DOUBLE_EQ(view.Frame().OriginNorth() - start.OriginNorth(), -150 * 12.5);
    view.MoveMapWest();
    view.MoveMapNorth();
    EXPECT_DOUBLE_EQ(view.Frame().OriginEast(), start.OriginEast());
    EXPECT_DOUBLE_EQ(view.Frame().OriginNorth(), start.OriginNorth());

    // The ground under the pointer where the drag began stays under the pointer as it moves.
    double east = 0, north = 0;
    GroundAt(100, 100, east, north);
    view.BeginMapDrag(100, 100);
    view.DragMapTo(130, 90);
    view.DragMapTo(160, 140);
    view.EndMapDrag(170, 150);
    double nowEast = 0, nowNorth = 0;
    GroundAt(170, 150, nowEast, nowNorth);
    EXPECT_DOUBLE_EQ(nowEast, east);
    EXPECT_DOUBLE_EQ(nowNorth, north);
}

TEST_F(MapZoomTest, LocateCentresWhatItFindsAndTheHoverNamesTheHill)
{
    // Scafell Pike, NY 215 072, at 6.25 m a pixel.
    view.labelLayer.selection = kAllHills;
    ASSERT_TRUE(view.ShowAt(1, 400000, 500000));
    ASSERT_TRUE(view.LocateGridRef("NY215072"));
    EXPECT_EQ(view.MetresPerPixel(), 6.25);
    int x = -1, y = -1;
    ASSERT_TRUE(view.Frame().PixelOf(321550, 507250, x, y));
    EXPECT_LE(std::abs(x - 200), 1);
    EXPECT_LE(std::abs(y - 150), 1);
    view.UpdateHoverInfo(x, y);
    EXPECT_NE(view.infoText.find("Scafell Pike"), std::string::npos) << view.infoText;
    // 1 km east lies in another cell and names other hills (or none), not Scafell Pike first.
    view.UpdateHoverInfo(x + 160, y);
    EXPECT_EQ(view.infoText.rfind("Scafell Pike", 0), std::string::npos) << view.infoText;
}

TEST_F(MapZoomTest, TheHoverAtOverviewScalesNamesTheHillUnderItsMarker)
{
    view.labelLayer.selection = kAllHills;
    ASSERT_TRUE(view.ShowAt(6, 216600, 771200));  // Ben Nevis (NN 166 712) at 200 m a pixel
    const auto& markers = view.labelLayer.Markers();
    const auto ben = std::find_if(markers.begin(), markers.end(), [](const LabelLayer::Marker& m) {
        return m.index >= 0 && std::string(g_Hills[m.index].name) == "Ben Nevis";
    });
    ASSERT_NE(ben, markers.end());
    view.UpdateHoverInfo(ben->x + 2, ben->y + 1);
    EXPECT_NE(view.infoText.find("Ben Nevis"), std::string::npos) << view.infoText;
    // Coarser than the tiles, no two markers touch: lower hills make room for higher ones.
    for (size_t i = 0; i < markers.size(); ++i)
        for (size_t j = i + 1; j < markers.size(); ++j)
            EXPECT_FALSE(std::abs(markers[i].x - markers[j].x) < 7 && std::abs(markers[i].y - markers[j].y) < 7);
}

TEST_F(MapZoomTest, ZoomingIntoTheTilesScaleShowsTheTilesNearestTheGround)
{
    ASSERT_TRUE(view.ShowAt(4, 325300, 507200));  // 50 m
    const double x = 200, y = 150;
    double east = 0, north = 0;
    GroundAt(x, y, east, north);
    view.ZoomAbout(1, x, y);  // 25 m: the tiles (missing here: each said, the map stays usable)
    EXPECT_TRUE(view.AtTileScale());
    int px = -1, py = -1;
    ASSERT_TRUE(view.Frame().PixelOf(static_cast<int64_t>(east), static_cast<int64_t>(north), px, py));
    // The tiles start at whole 10 km squares: within half a square of the pointer.
    EXPECT_LE(std::abs(px - x), 200);
    EXPECT_LE(std::abs(py - y), 200);
}

TEST(MapFrameKeeping, APixelKeepsItsPointAtEveryScaleAndAFreeViewKnowsItsSquares)
{
    for (int i = 0; i < kMapScaleCount; ++i) {
        const double m = kMapScales[i];
        EXPECT_EQ(MapScaleIndex(m), i);
        const MapFrame f = MapFrame::Keeping(325312.7, 507205.3, 700, 400, m, 1920, 905);
        double east = 0, north = 0;
        f.GridOf(700, 400, east, north);
        EXPECT_LE(std::fabs(east - 325312.7), m / 2 + 1e-6) << m;
        EXPECT_LE(std::fabs(north - 507205.3), m / 2 + 1e-6) << m;
    }
    // A view across the NY / NZ edge (easting 400 km) names both squares.
    const MapFrame across = MapFrame::Centred(400000, 520000, 12.5, 1920, 905);
    std::vector<std::string> names;
    for (int cell : across.SquareCells())
        names.push_back(g_SquareLetters[cell]);
    EXPECT_NE(std::find(names.begin(), names.end(), "NY"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "NZ"), names.end());
    EXPECT_EQ(MapScaleIndex(25), kTileScaleIndex);
    EXPECT_EQ(MapScaleIndex(30), -1);
}
