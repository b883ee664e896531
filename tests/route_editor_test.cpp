// The route mode's editing rules through the map's pixels, at the tiles' scale and a finer one:
// a click adds the ground under it, a drag on a point moves it and a drag elsewhere adds nothing,
// the right button removes a point, the keys, the files and the drawing of the route.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "FakeShell.h"
#include "TempDir.h"
#include "route/RouteEditor.h"

namespace {

// Straight legs, every request recorded: whether each was asked straight.
struct Editor {
    std::vector<bool> asked;
    RouteEditor editor{[this](GridMetres a, GridMetres b, bool straight) {
        asked.push_back(straight);
        return StraightLeg(a, b);
    }};
    Editor() { editor.SetOn(true); }
    void Click(int x, int y, const MapFrame& frame, bool shift = false)
    {
        editor.Press(x, y, frame);
        editor.Release(x, y, frame, shift);
    }
};

struct Scale {
    double metresPerPixel;
};
const Scale kScales[] = {{25.0}, {6.25}};

MapFrame FrameAt(const Scale& scale)
{
    return MapFrame::Centred(364700, 355600, scale.metresPerPixel, 600, 400);
}

void ExpectAt(const GridMetres& point, const MapFrame& frame, int x, int y)
{
    double e = 0, n = 0;
    frame.GridOf(x, y, e, n);
    EXPECT_DOUBLE_EQ(point.easting, e);
    EXPECT_DOUBLE_EQ(point.northing, n);
}

// The COLORREF of picture pixel (x, y) of a 32-bit picture.
uint32_t ColourAt(CMyBitMap& picture, int x, int y)
{
    int bits = 0, rowWidth = 0;
    const uint8_t* row = picture.RowPointer(y, bits, rowWidth);
    if (row == nullptr || bits != 32)
        return 0xFFFFFFFF;
    const uint8_t* p = row + 4 * x;
    return p[2] | (p[1] << 8) | (uint32_t(p[0]) << 16);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(RouteEditor, ClicksAddTheGroundUnderThemAtEachScale)
{
    for (const Scale& scale : kScales) {
        SCOPED_TRACE(scale.metresPerPixel);
        Editor e;
        const MapFrame frame = FrameAt(scale);
        e.Click(100, 120, frame);
        e.Click(300, 200, frame, true);
        e.editor.straightLine = true;
        e.Click(500, 50, frame);
        ASSERT_EQ(e.editor.Plan().Points().size(), 3u);
        ExpectAt(e.editor.Plan().Points()[0], frame, 100, 120);
        ExpectAt(e.editor.Plan().Points()[1], frame, 300, 200);
        ExpectAt(e.editor.Plan().Points()[2], frame, 500, 50);
        // The first leg was asked straight (Shift), the second straight (the toggle).
        ASSERT_GE(e.asked.size(), 2u);
        EXPECT_TRUE(e.asked[e.asked.size() - 2]);
        EXPECT_TRUE(e.asked.back());
        // A plain click asks for the paths.
        e.editor.straightLine = false;
        e.Click(550, 60, frame);
        EXPECT_FALSE(e.asked.back());
        EXPECT_EQ(e.editor.Line().front().easting, e.editor.Plan().Points()[0].easting);
    }
}

TEST(RouteEditor, DragOnAPointMovesItAndADragElsewhereAddsNothing)
{
    for (const Scale& scale : kScales) {
        SCOPED_TRACE(scale.metresPerPixel);
        Editor e;
        const MapFrame frame = FrameAt(scale);
        e.Click(100, 100, frame);
        e.Click(300, 100, frame);
        // Pressed 4 pixels off the first point: it is taken, and the map must not pan.
        EXPECT_TRUE(e.editor.Press(104, 103, frame));
        EXPECT_TRUE(e.editor.DragTo(150, 250, frame));
        EXPECT_TRUE(e.editor.Dragging());
        // The point is moved only when let go.
        ExpectAt(e.editor.Plan().Points()[0], frame, 100, 100);
        EXPECT_TRUE(e.editor.Release(160, 260, frame, false));
        ExpectAt(e.editor.Plan().Points()[0], frame, 160, 260);
        EXPECT_EQ(e.editor.Plan().Points().size(), 2u);
        // Pressed 10 pixels away from any point, dragged and let go: a pan, no point.
        EXPECT_FALSE(e.editor.Press(310, 110, frame));
        EXPECT_FALSE(e.editor.DragTo(340, 140, frame));
        EXPECT_FALSE(e.editor.Release(310, 110, frame, false));
        EXPECT_EQ(e.editor.Plan().Points().size(), 2u);
        // A click that wobbles within the slack still adds.
        e.editor.Press(400, 300, frame);
        e.editor.DragTo(402, 301, frame);
        EXPECT_TRUE(e.editor.Release(401, 302, frame, false));
        EXPECT_EQ(e.editor.Plan().Points().size(), 3u);
        // Undo takes back the add, then the move.
        EXPECT_TRUE(e.editor.Key(RouteKey::Undo));
        EXPECT_TRUE(e.editor.Key(RouteKey::Undo));
        ExpectAt(e.editor.Plan().Points()[0], frame, 100, 100);
    }
}

TEST(RouteEditor, AnEditWhileAPointIsHeldEndsTheDrag)
{
    Editor e;
    const MapFrame frame = FrameAt(kScales[0]);
    e.Click(100, 100, frame);
    e.Click(300, 100, frame);
    // The last point held, then taken away by Backspace: letting go moves nothing and adds nothing.
    EXPECT_TRUE(e.editor.Press(300, 100, frame));
    EXPECT_TRUE(e.editor.DragTo(320, 150, frame));
    EXPECT_TRUE(e.editor.Key(RouteKey::Backspace));
    EXPECT_FALSE(e.editor.Dragging());
    CMyBitMap picture;
    ASSERT_TRUE(picture.CreateBlank(600, 400, 0x00FFFFFF));
    e.editor.Draw(picture, frame);
    EXPECT_FALSE(e.editor.Release(320, 150, frame, false));
    ASSERT_EQ(e.editor.Plan().Points().size(), 1u);
    ExpectAt(e.editor.Plan().Points()[0], frame, 100, 100);
}

TEST(RouteEditor, RightButtonOnAPointRemovesItElsewhereLeavesTheMenu)
{
    Editor e;
    const MapFrame frame = FrameAt(kScales[1]);
    e.Click(100, 100, frame);
    e.Click(200, 100, frame);
    e.Click(300, 100, frame);
    EXPECT_FALSE(e.editor.RightPress(250, 100, frame));
    EXPECT_TRUE(e.editor.RightPress(198, 102, frame));
    ASSERT_EQ(e.editor.Plan().Points().size(), 2u);
    ExpectAt(e.editor.Plan().Points()[1], frame, 300, 100);
    // Its neighbours are joined.
    EXPECT_EQ(e.editor.Plan().Legs().size(), 1u);
    EXPECT_EQ(e.editor.PointAt(301, 99, frame), 1);
    EXPECT_EQ(e.editor.PointAt(300, 100 + kRouteHitPixels + 1, frame), -1);
}

TEST(RouteEditor, KeysAndTheModeItself)
{
    Editor e;
    const MapFrame frame = FrameAt(kScales[0]);
    e.Click(100, 100, frame);
    e.Click(200, 100, frame);
    EXPECT_TRUE(e.editor.Key(RouteKey::Backspace));
    EXPECT_EQ(e.editor.Plan().Points().size(), 1u);
    EXPECT_TRUE(e.editor.Key(RouteKey::Undo));
    EXPECT_EQ(e.editor.Plan().Points().size(), 2u);
    e.editor.Clear();
    EXPECT_TRUE(e.editor.Plan().Empty());
    EXPECT_FALSE(e.editor.Key(RouteKey::Backspace));
    EXPECT_TRUE(e.editor.Key(RouteKey::Undo));  // the clear is undone
    EXPECT_EQ(e.editor.Plan().Points().size(), 2u);
    // Escape leaves the mode: clicks and keys no longer edit, and the route stays.
    EXPECT_TRUE(e.editor.Key(RouteKey::Escape));
    EXPECT_FALSE(e.editor.On());
    e.Click(300, 300, frame);
    EXPECT_FALSE(e.editor.RightPress(100, 100, frame));
    EXPECT_FALSE(e.editor.Key(RouteKey::Backspace));
    EXPECT_EQ(e.editor.Plan().Points().size(), 2u);
}

TEST(RouteEditor, SummaryFollowsTheEditsAndSaysItsTotals)
{
    Editor e;
    const MapFrame frame = MapFrame::Centred(364700, 355600, 25, 600, 400);
    e.Click(100, 100, frame);
    e.Click(500, 100, frame);  // 400 pixels: 10 km east
    const HeightAt flat = [](double, double) { return 100.0; };
    EXPECT_NEAR(e.editor.Summary(flat, nullptr).distance, 10000, 1e-6);
    EXPECT_EQ(RouteTotalsText(e.editor.Summary(flat, nullptr)),
              "10.0 km \xC2\xB7 ascent 0 m \xC2\xB7 descent 0 m \xC2\xB7 2:00 (Naismith)");
    e.editor.Key(RouteKey::Backspace);
    EXPECT_EQ(e.editor.Summary(flat, nullptr).distance, 0);
    e.editor.Key(RouteKey::Undo);
    e.editor.SetMarker(2500);
    ASSERT_TRUE(e.editor.HasMarker());
    EXPECT_NEAR(e.editor.Marker().easting, e.editor.Plan().Points()[0].easting + 2500, 1e-6);
}

TEST(RouteEditor, SaveAsksBeforeReplacingAndOpenReadsItBack)
{
    TempDir dir;
    const std::string path = dir / "walk.gpx";
    {
        std::ofstream(path) << "old";
    }
    FakeShell shell;
    Editor e;
    const MapFrame frame = FrameAt(kScales[0]);
    // Nothing planned: said, nothing asked.
    EXPECT_FALSE(e.editor.SaveGpx(shell, HeightAt()));
    EXPECT_EQ(shell.messages.size(), 1u);
    e.Click(100, 100, frame);
    e.Click(300, 200, frame);
    shell.routeSaveFile = path;
    shell.answers = {MessageAnswer::No};
    EXPECT_FALSE(e.editor.SaveGpx(shell, HeightAt()));
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_NE(shell.messages.back().text.find("already exists"), std::string::npos);
    shell.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(e.editor.SaveGpx(shell, HeightAt()));
    EXPECT_NE(ReadAll(path).find("<rte>"), std::string::npos);

    // Read back into another plan: the same points.
    Editor other;
    shell.routeOpenFile = path;
    EXPECT_TRUE(other.editor.OpenGpx(shell));
    ASSERT_EQ(other.editor.Plan().Points().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(other.editor.Plan().Points()[i].easting, e.editor.Plan().Points()[i].easting, 1.0);
        EXPECT_NEAR(other.editor.Plan().Points()[i].northing, e.editor.Plan().Points()[i].northing, 1.0);
    }
    // A bad file is said; the route stays.
    const std::string bad = dir / "bad.gpx";
    std::ofstream(bad) << "<gpx><trk><trkseg><trkpt lat=\"x\"";
    shell.routeOpenFile = bad;
    const size_t said = shell.messages.size();
    EXPECT_FALSE(other.editor.OpenGpx(shell));
    EXPECT_EQ(shell.messages.size(), said + 1);
    EXPECT_EQ(other.editor.Plan().Points().size(), 2u);
    // Cancel asks nothing more.
    shell.routeOpenFile.clear();
    EXPECT_FALSE(other.editor.OpenGpx(shell));
    EXPECT_EQ(shell.messages.size(), said + 1);
}

TEST(RouteEditor, DrawsTheLineAndItsPointsInItsOwnColour)
{
    for (const Scale& scale : kScales) {
        SCOPED_TRACE(scale.metresPerPixel);
        Editor e;
        const MapFrame frame = FrameAt(scale);
        e.Click(100, 100, frame);
        e.Click(300, 100, frame);
        CMyBitMap picture;
        ASSERT_TRUE(picture.CreateBlank(600, 400, 0x00FFFFFF));
        e.editor.Draw(picture, frame);
        EXPECT_EQ(ColourAt(picture, 200, 100), kRouteColour);
        EXPECT_EQ(ColourAt(picture, 200, 110), 0x00FFFFFFu);
        // The points: ringed in black.
        EXPECT_EQ(ColourAt(picture, 100 + kRoutePointRadius, 100), 0x00000000u);
        // The profile's marker.
        e.editor.SetMarker(e.editor.Summary(HeightAt(), nullptr).distance / 2);
        e.editor.Draw(picture, frame);
        EXPECT_EQ(ColourAt(picture, 200, 100), 0x00FFFF00u);
    }
}
