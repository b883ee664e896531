// Moving the map, dragging it, the grid position under the pointer, and locating a reference with
// the pointer shake.
#include <functional>

#include "MapViewFixture.h"
#include "data/HillDescriptions.h"
#include "data/HillTable.h"
#include "grid/NationalGrid.h"
#include "lists/HillLists.h"

namespace {

class MapNavigationTest : public MapViewTest {
protected:
    std::string Origin() const { return CellText(0, 0); }

    // The calls of one pointer shake onto screen point (x, y).
    static std::vector<std::string> Shake(int x, int y)
    {
        std::vector<std::string> calls{"wait:1"};
        const std::string right = "cursor:" + std::to_string(x + 10) + "," + std::to_string(y);
        const std::string on = "cursor:" + std::to_string(x) + "," + std::to_string(y);
        for (int i = 0; i < 10; ++i) {
            calls.push_back(right);
            calls.push_back("sleep:50");
            calls.push_back(on);
            calls.push_back("sleep:50");
        }
        calls.push_back("wait:0");
        calls.push_back(on);
        return calls;
    }
};

TEST_F(MapNavigationTest, MovesStepOneSquareAndCrossSquareEdgesButNeverIntoTheSea)
{
    struct MoveCase {
        const char* letters;
        int east, north;
        void (MapView::*move)();
        const char* expected;
    };
    const std::vector<MoveCase> cases = {
        {"NN", 4, 4, &MapView::MoveMapNorth, "NN 4 5"},
        {"NN", 4, 4, &MapView::MoveMapSouth, "NN 4 3"},
        {"NN", 4, 4, &MapView::MoveMapEast, "NN 5 4"},
        {"NN", 4, 4, &MapView::MoveMapWest, "NN 3 4"},
        {"NN", 3, 9, &MapView::MoveMapNorth, "NH 3 0"},
        {"NN", 0, 5, &MapView::MoveMapWest, "NM 9 5"},
        {"NN", 6, 0, &MapView::MoveMapSouth, "NS 6 9"},
        {"NN", 9, 2, &MapView::MoveMapEast, "NO 0 2"},
        {"HP", 9, 8, &MapView::MoveMapEast, "HP 9 8"},   // the sea to the east
        {"HP", 5, 9, &MapView::MoveMapNorth, "HP 5 9"},  // the sea to the north
        {"SV", 0, 0, &MapView::MoveMapWest, "SV 0 0"},   // beyond the table
        {"SV", 0, 0, &MapView::MoveMapSouth, "SV 0 0"},
    };
    SetMapSize(400, 400);
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(std::string(c.letters) + " " + std::to_string(c.east) + " " + std::to_string(c.north) +
                     " -> " + c.expected);
        view.ComposeTileMap(c.letters, c.east, c.north);
        shell.calls.clear();
        (view.*c.move)();
        EXPECT_EQ(Origin(), c.expected);
        // Composed again (also when nothing moved), then the search box takes the focus.
        ASSERT_GE(shell.calls.size(), 2u);
        EXPECT_EQ(shell.calls.front(), "wait:1");
        EXPECT_EQ(shell.calls.back(), "select:focus");
        const TileCell& o = view.TileLayout[0];
        EXPECT_EQ(TempDir::Read(dir / "temp/BrackwoldLastUsed.txt"),
                  std::string(o.letters) + std::to_string(o.eastDigit) + "00" + std::to_string(o.northDigit) + "00");
    }
}

TEST_F(MapNavigationTest, MovesBeforeAnyCompositionDoNothing)
{
    SetMapSize(400, 400);
    view.MoveMapNorth();
    view.EndMapDrag(10, 10);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_TRUE(view.TileLayout.empty());
}

TEST_F(MapNavigationTest, DragMovesOneSquareOnlyPastTwentyPixels)
{
    struct DragCase {
        const char* name;
        int pressX, pressY, releaseX, releaseY;
        const char* expected;  // origin afterwards, from NN 4 4
    };
    const std::vector<DragCase> cases = {
        {"20 right: nothing", 100, 100, 120, 100, "NN 4 4"},
        {"21 right: west", 100, 100, 121, 100, "NN 3 4"},
        {"21 left: east", 100, 100, 79, 100, "NN 5 4"},
        {"20 down: nothing", 100, 100, 100, 120, "NN 4 4"},
        {"21 down: north", 100, 100, 100, 121, "NN 4 5"},
        {"21 up: south", 100, 100, 100, 79, "NN 4 3"},
        {"30 right and 30 down: a tie is horizontal", 100, 100, 130, 130, "NN 3 4"},
        {"25 down and 10 left: north", 100, 100, 90, 125, "NN 4 5"},
        {"release off the map", 100, 100, 1000, 100, "NN 4 4"},
        {"release below the map", 100, 100, 100, 800, "NN 4 4"},
        {"press off the map", 1000, 100, 100, 100, "NN 4 4"},
    };
    SetMapSize(1000, 800);
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        view.ComposeTileMap("NN", 4, 4);
        view.BeginMapDrag(c.pressX, c.pressY);
        view.EndMapDrag(c.releaseX, c.releaseY);
        EXPECT_EQ(Origin(), c.expected);
        EXPECT_EQ(view.DragStartX, -1);
        EXPECT_EQ(view.DragStartY, -1);
    }
    // A press remembers x and the height above the bottom edge; a press off the map forgets.
    view.BeginMapDrag(30, 700);
    EXPECT_EQ(view.DragStartX, 30);
    EXPECT_EQ(view.DragStartY, 100);
    view.BeginMapDrag(30, 800);
    EXPECT_EQ(view.DragStartX, -1);
    EXPECT_EQ(view.DragStartY, -1);
    // A release without a press moves nothing.
    view.EndMapDrag(500, 500);
    EXPECT_EQ(Origin(), "NN 4 4");
}

TEST_F(MapNavigationTest, PointerPositionsTurnIntoGridPositions)
{
    SetMapSize(1000, 905);
    view.ComposeTileMap("NN", 1, 7);
    struct HoverCase {
        int x, h;  // h: height above the bottom edge
        bool onMap;
        const char* letters;
        int easting, northing;
    };
    const std::vector<HoverCase> cases = {
        {0, 1, true, "NN", 100, 700},      // lowest pixel row
        {403, 9, true, "NN", 200, 702},    // over the tile with digits 2 and 7
        {999, 905, true, "NN", 349, 926},  // top-right pixel: row 2 (digits 3 and 9), 105 pixels in
        {3, 4, true, "NN", 100, 701},
        {1000, 10, false, "", 0, 0},       // right of the map
        {10, 0, false, "", 0, 0},          // height 0 is below the map
        {-1, 10, false, "", 0, 0},
        {10, 906, false, "", 0, 0},        // above the window's top edge
    };
    for (const HoverCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.h));
        std::string letters = "unchanged";
        int e = -1, n = -1;
        EXPECT_EQ(view.GridPositionAt(c.x, 905 - c.h, letters, e, n), c.onMap);
        if (c.onMap) {
            EXPECT_EQ(letters, c.letters);
            EXPECT_EQ(e, c.easting);
            EXPECT_EQ(n, c.northing);
        }
    }
}

TEST_F(MapNavigationTest, TopRowOfAMapWhoseHeightIsWholeTilesIsOffTheMap)
{
    SetMapSize(800, 800);
    view.ComposeTileMap("NN", 1, 7);
    std::string letters;
    int e = 0, n = 0, height = 0;
    EXPECT_EQ(view.CellAt(5, 0, height), nullptr);  // height 800: row 2 of a 2-row layout
    EXPECT_FALSE(view.GridPositionAt(5, 0, letters, e, n));
    ASSERT_TRUE(view.GridPositionAt(5, 1, letters, e, n));
    EXPECT_EQ(n, 899);
    shell.infoBox = "old";
    view.UpdateHoverInfo(5, 0);
    EXPECT_EQ(shell.infoBox, "");
}

TEST_F(MapNavigationTest, HoverDescribesThePositionAndKeepsWhatTheUserTyped)
{
    SetMapSize(1000, 905);
    // Before the first composition there is no layout: every point is off the map.
    shell.infoBox = "stale";
    view.UpdateHoverInfo(10, 10);
    EXPECT_EQ(shell.infoBox, "");

    view.ComposeTileMap("NN", 1, 7);
    view.searchText = "old search";
    shell.searchBox = "typed meanwhile";
    view.UpdateHoverInfo(266, 905 - 49);  // NN166712: x = 66 x 4 + 2 in tile NN 1 7, height 12 x 4 + 1
    EXPECT_EQ(view.searchText, "typed meanwhile");
    EXPECT_EQ(shell.searchBox, "typed meanwhile");
    EXPECT_EQ(shell.infoBox, DescribeHillsNear("NN", 166, 712, nullptr));
    EXPECT_EQ(view.infoText, shell.infoBox);

    shell.infoBox = "stale";
    view.UpdateHoverInfo(1000, 10);
    EXPECT_EQ(shell.infoBox, "");
}

TEST_F(MapNavigationTest, LocatingAPointOnScreenOnlyMovesThePointer)
{
    SetMapSize(1000, 900);
    shell.screenLeft = 8;
    shell.screenTop = 30;
    view.ComposeTileMap("NN", 0, 6);
    shell.calls.clear();
    EXPECT_TRUE(view.LocateGridRef("NN166712"));
    // Column 1, row 1: x = 400 + 66 x 4 = 664, h = 400 + 12 x 4 = 448.
    EXPECT_EQ(shell.calls, Shake(8 + 664, 30 + 900 - 448));
    EXPECT_EQ(Origin(), "NN 0 6");
    EXPECT_EQ(TempDir::Read(dir / "temp/BrackwoldLastUsed.txt"), "NN000600");

    // Text after the figures is ignored.
    shell.calls.clear();
    EXPECT_TRUE(view.LocateGridRef("NN166712 Ben Nevis"));
    EXPECT_EQ(shell.calls, Shake(8 + 664, 30 + 900 - 448));

    // Eight and ten figures name a point inside Ben Nevis's 100 m cell: the pointer rests on the
    // point's own pixel (25 m each), x = 400 + 6666 / 25 = 666 and h = 400 + 1288 / 25 = 451,
    // where the hover reads the summit's cell back.
    for (const char* text : {"NN1666671288", "NN16667128", "NN16667128 Ben Nevis"}) {
        SCOPED_TRACE(text);
        shell.calls.clear();
        EXPECT_TRUE(view.LocateGridRef(text));
        EXPECT_EQ(shell.calls, Shake(8 + 666, 30 + 900 - 451));
        std::string letters;
        int e = 0, n = 0;
        ASSERT_TRUE(view.GridPositionAt(666, 900 - 451, letters, e, n));
        EXPECT_EQ(SixFigureRef(letters, e, n), "NN166712");
        view.UpdateHoverInfo(666, 900 - 451);
        EXPECT_NE(shell.infoBox.find("Ben Nevis"), std::string::npos) << shell.infoBox;
    }
    EXPECT_EQ(Origin(), "NN 0 6");
}

TEST_F(MapNavigationTest, TenFigureReferenceOffScreenComposesAroundItsOwnSquare)
{
    // Read by its first eight characters the text would be NN166667, in the 10 km square NN16;
    // the point lies in NN17.
    SetMapSize(1000, 900);
    view.ComposeTileMap("NN", 5, 0);
    shell.calls.clear();
    EXPECT_TRUE(view.LocateGridRef("NN1666671288"));
    EXPECT_EQ(Origin(), "NN 0 7");
    const std::vector<std::string> shake = Shake(400 + 266, 900 - 51);
    ASSERT_GE(shell.calls.size(), shake.size());
    EXPECT_EQ(std::vector<std::string>(shell.calls.end() - long(shake.size()), shell.calls.end()), shake);
    std::string letters;
    int e = 0, n = 0;
    ASSERT_TRUE(view.GridPositionAt(666, 900 - 51, letters, e, n));
    EXPECT_EQ(SixFigureRef(letters, e, n), "NN166712");
}

TEST_F(MapNavigationTest, LocatingAPointOffScreenComposesAroundIt)
{
    struct LocateCase {
        const char* name;
        int mapWidth;
        const char* startLetters;
        int startEast, startNorth;
        const char* text;
        const char* origin;  // afterwards
        int x, h;            // where the pointer rests
    };
    const std::vector<LocateCase> cases = {
        {"into the west neighbour", 1000, "NN", 3, 6, "NN075706", "NM 9 7", 700, 24},
        {"one square west in the same square", 1000, "NN", 5, 5, "NN166712", "NN 0 7", 664, 48},
        {"no west neighbour", 1000, "NN", 3, 6, "NA050512", "NA 0 5", 200, 48},
        {"one tile wide", 400, "NN", 3, 6, "NN166712", "NN 1 7", 264, 48},
        {"in the cut-off part of an edge tile", 1000, "NN", 0, 6, "NN260650", "NN 1 6", 640, 200},
        // The cell's lower-left pixel would lie just below the map: the pointer rests on the
        // cell's lowest row on the map.
        {"northing a whole 10 km", 1000, "NN", 5, 5, "NN166700", "NN 0 7", 664, 1},
        {"a whole 10 km in a square without a west neighbour", 1000, "NN", 3, 6, "NA050500", "NA 0 5", 200, 1},
        {"before any composition", 1000, nullptr, 0, 0, "NN166712", "NN 0 7", 664, 48},
        // Too narrow for the point in the second column: it stays in its own square's column.
        {"narrow map, east part of the square", 600, "NN", 3, 6, "NN166712", "NN 1 7", 264, 48},
        {"narrow map, west part of the square", 600, "NN", 3, 6, "NN120712", "NN 0 7", 480, 48},
        {"narrow map, into the west neighbour", 600, "NN", 3, 6, "NN010706", "NM 9 7", 440, 24},
        {"narrow map, too narrow for the west neighbour", 600, "NN", 3, 6, "NN075706", "NN 0 7", 300, 24},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetMapSize(c.mapWidth, 900);
        view.TileLayout.clear();
        if (c.startLetters != nullptr)
            view.ComposeTileMap(c.startLetters, c.startEast, c.startNorth);
        shell.calls.clear();
        EXPECT_TRUE(view.LocateGridRef(c.text));
        EXPECT_EQ(Origin(), c.origin);
        // Composed once (its calls come first), then the shake onto the point.
        const std::vector<std::string> shake = Shake(c.x, 900 - c.h);
        ASSERT_GE(shell.calls.size(), shake.size() + 2);
        EXPECT_EQ(std::vector<std::string>(shell.calls.end() - long(shake.size()), shell.calls.end()), shake);
        EXPECT_EQ(shell.calls[shell.calls.size() - shake.size() - 2], "picture:" + view.MapBitmapPath);
        // The pointer rests on the map, where the hover reads the reference back.
        std::string letters;
        int e = 0, n = 0;
        ASSERT_TRUE(view.GridPositionAt(c.x, 900 - c.h, letters, e, n));
        EXPECT_EQ(SixFigureRef(letters, e, n), std::string(c.text, 8));
    }
}

TEST_F(MapNavigationTest, APointOnScreenInTheBottomCellRestsOnTheMap)
{
    SetMapSize(1000, 900);
    view.ComposeTileMap("NN", 1, 6);
    shell.calls.clear();
    EXPECT_TRUE(view.LocateGridRef("NN100600"));  // the map's own bottom-left cell
    EXPECT_EQ(shell.calls, Shake(0, 900 - 1));
    EXPECT_TRUE(view.LocateGridRef("NN225600"));  // bottom row, column 1
    EXPECT_EQ(std::vector<std::string>(shell.calls.end() - 1, shell.calls.end()),
              std::vector<std::string>{"cursor:" + std::to_string(400 + 100) + "," + std::to_string(900 - 1)});
    EXPECT_EQ(Origin(), "NN 1 6");
}

TEST_F(MapNavigationTest, AListWithNoHillOnTheMapBringsItsNearestHillOntoIt)
{
    SetMapSize(1000, 900);
    view.ComposeTileMap("NN", 1, 6);

    // Munros stand on this map, and no hill stands on a map that shows none: nothing moves.
    for (int list : {int(kMunro), kNoHills}) {
        SCOPED_TRACE(list);
        view.labelLayer.selection = list;
        shell.calls.clear();
        EXPECT_FALSE(view.LocateNearestHillOfList());
        EXPECT_TRUE(shell.calls.empty());
        EXPECT_EQ(Origin(), "NN 1 6");
    }

    // No Wainwright stands in Lochaber. The one nearest to the map's centre is Binsey (NY225355),
    // the northernmost of the fells west of Skiddaw: located as Find locates a hill, in the second
    // column of the bottom row, with the pointer shaken onto it.
    view.labelLayer.selection = kWainwright;
    shell.calls.clear();
    EXPECT_TRUE(view.LocateNearestHillOfList());
    EXPECT_EQ(Origin(), "NY 1 3");
    const std::vector<std::string> shake = Shake(400 + 25 * 4, 900 - 55 * 4);
    ASSERT_GE(shell.calls.size(), shake.size());
    EXPECT_EQ(std::vector<std::string>(shell.calls.end() - long(shake.size()), shell.calls.end()), shake);
    view.UpdateHoverInfo(400 + 25 * 4, 900 - 55 * 4);
    EXPECT_NE(shell.infoBox.find("Binsey"), std::string::npos) << shell.infoBox;

    // Now Wainwrights stand on the map: a second call moves nothing.
    shell.calls.clear();
    EXPECT_FALSE(view.LocateNearestHillOfList());
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(MapNavigationTest, MovesKeepWhatTheUserTypedMeanwhile)
{
    SetMapSize(1000, 800);
    view.ComposeTileMap("NN", 4, 4);
    view.searchText = "NN400400";
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"north", [&] { view.MoveMapNorth(); }},
        {"east", [&] { view.MoveMapEast(); }},
        {"west", [&] { view.MoveMapWest(); }},
        {"south", [&] { view.MoveMapSouth(); }},
        {"drag", [&] { view.BeginMapDrag(100, 100); view.EndMapDrag(100, 150); }},
    };
    for (const auto& [name, move] : moves) {
        SCOPED_TRACE(name);
        shell.searchBox = std::string("Ben Nevis ") + name;
        move();
        EXPECT_EQ(shell.searchBox, std::string("Ben Nevis ") + name);
        EXPECT_EQ(view.searchText, shell.searchBox);
    }
    EXPECT_EQ(Origin(), "NN 4 5");
}

TEST_F(MapNavigationTest, TextsThatAreNoReferenceChangeNothing)
{
    SetMapSize(1000, 900);
    view.ComposeTileMap("NN", 0, 6);
    shell.calls.clear();
    for (const char* text : {"nn166712", "NN 166712", "NN16671A", "NN-12712", "NN166-12", "NN16671", "",
                             "XX166712", "  166712", "Ben Nevis", "N1166712"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(view.LocateGridRef(text));
    }
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(Origin(), "NN 0 6");
}

} // namespace
