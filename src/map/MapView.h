// The main window's state that the program's rules work on, and the map operations: composition
// from tiles, the four moves, dragging, hover and locating a grid reference. The window owns one
// MapView, forwards each event to one operation, and shows what the operation hands to the Shell.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/ResultsList.h"
#include "grid/NationalGrid.h"
#include "map/CMyBitMap.h"
#include "map/LabelLayer.h"
#include "map/MapDrawer.h"
#include "map/TileLayout.h"
#include "map/TrackLayer.h"
#include "platform/Shell.h"

class CImage;

// The background of the window and the colour of map tiles that show no square: red 228,
// green 240, blue 254 as a COLORREF (red in the low byte).
constexpr uint32_t BackgroundColour = 0x00FEF0E4;

// Side of a map tile in pixels: one 10 km square at 25 m per pixel.
constexpr int kTileSize = 400;

class MapView {
public:
    explicit MapView(Shell& shell) : shell_(shell) { mapBitmap.SetShell(&shell); }

    Shell& shell() { return shell_; }

    // --- state (the fields of the main window the rules use) ---
    int MapWidth = 0;
    int MapHeight = 0;
    CMyBitMap mapBitmap;                 // pixels of the map picture
    std::vector<TileCell> TileLayout;    // rows x columns, row 0 at the bottom; empty before the first composition
    int tilesAcross = 0;
    int tilesDown = 0;
    int firstComposition = 1;
    std::string DataFolder;              // ends in "/"
    std::string TempFolder;
    std::string MapBitmapPath;           // TempFolder + "/Brackwoldmap.bmp"
    std::string ReliefBitmapPath;        // TempFolder + "/BrackwoldmapRelief.bmp"
    std::string LastUsedPath;            // TempFolder + "/BrackwoldLastUsed.txt"
    const std::vector<int32_t>* ClimbedDates = nullptr; // the climb dates the map marks, kept by the logs' reader; null: none
    std::string searchText;              // text of the search box (1020)
    std::string infoText;                // text of the information box (1027)
    ResultsList results;                 // lines of the results list (1046)
    int DragStartX = -1;
    int DragStartY = -1;
    TrackLayer trackLayer;               // the walk drawn over the tiles, under the labels; empty when none
    LabelLayer labelLayer;                 // the hills and places drawn over the tiles at the end of each composition
    // Drawn over the finished map, over its labels and markers too (a route being planned, the
    // place the profile points at), in order. When only they change, RedrawOverlays draws them
    // again over the map kept from its last composition.
    std::vector<MapOverlay*> overlays;
    int tilesNotLoaded = 0;              // tiles of the last composition that could not be loaded

    // Sets the folders and the three file paths from TempFolder.
    void SetFolders(const std::string& dataFolder, const std::string& tempFolder);

    // --- operations ---
    void ComposeTileMap(const std::string& letters, int eastDigit, int northDigit);
    void MoveMapNorth();
    void MoveMapEast();
    void MoveMapWest();
    void MoveMapSouth();
    void BeginMapDrag(int x, int y);
    void EndMapDrag(int x, int y);
    void UpdateHoverInfo(int x, int y);
    bool LocateGridRef(const std::string& text);
    // Shows the hills of list (kAllHills, kNoHills or a list) and composes the map again where it is.
    void ChooseHillList(int list);
    // When no hill of the chosen list lies on the map, locates the list's hill nearest to the map's
    // centre, as Find locates a hill. False when one is on the map already or the list has none.
    bool LocateNearestHillOfList();
    // Marks the hill or place that a search found (nothing: no mark) from the next drawing of the
    // map on; when the next locate finds its point already on the map, the map is drawn again there.
    void MarkFound(ResultItem item);
    // Composes the map again where it is (after the climbs or the track changed); nothing before
    // the first composition.
    void Recompose();
    // Draws the overlays again over the map as last composed and shows it, without composing the
    // map anew (which the overlays' moves would make slow); composes it when none is kept.
    void RedrawOverlays();
    // Where the grid lies on the map as composed now (invalid before the first composition).
    MapFrame Frame() const;

    // --- scales ---
    // Draws the ground at the scales other than the tiles'; without one the map keeps the tiles'.
    MapDrawer* drawer = nullptr;
    // Whether the map shows a scale bar (the window's map does; the companion's compose does not).
    bool scaleBar = false;
    // Whether the grid's lines are numbered along the map's edges (the window's and the companion's
    // render do; compose does not).
    bool gridNumbers = false;
    int ScaleIndex() const { return scaleIndex_; }
    double MetresPerPixel() const { return kMapScales[scaleIndex_]; }
    bool AtTileScale() const { return scaleIndex_ == kTileScaleIndex; }
    // The grid position at the middle of the map.
    void ViewCentre(double& east, double& north) const;
    // Zooms by steps on the ladder of scales (positive: in, finer) about client point (x, y), whose
    // ground stays under it; at the tiles' scale the map shows the tiles whose squares put that
    // ground nearest to it. A scale that can't be drawn is said and the map stays. False when the
    // scale stays.
    bool ZoomAbout(int steps, int x, int y);
    // The same about the middle of the map.
    bool ZoomAtCentre(int steps);
    // Shows the map at scale index centred on the grid position: a free view, or at the tiles'
    // scale the tiles that put the position nearest to the middle. False when that scale can't be
    // drawn (said, when tell).
    bool ShowAt(int scaleIndex, double east, double north, bool tell = true);
    // While the left button is held on a free view, the map follows the pointer to (x, y).
    void DragMapTo(int x, int y);
    // Writes the map as shown into the map bitmap file, when a free view has not yet. False when
    // it could not be written.
    bool SaveMapBitmap();

    // The tile cell under client point (x, y) and the point's height above the map's bottom edge;
    // null when the point is off the map, no layout exists yet, or the row lies beyond the layout
    // (the top pixel row of a map whose height is a whole number of tiles).
    const TileCell* CellAt(int x, int y, int& height) const;

    // The grid position under client point (x, y) by the pixel convention: the tile's letters
    // (empty over the sea), easting and northing in 100 m units within the square. False when the
    // point is off the map (as for CellAt).
    bool GridPositionAt(int x, int y, std::string& letters, int& easting, int& northing) const;

private:
    // Draws the free view of frame: ground, labels, track, scale bar, and shows it.
    void ComposeFreeView(const MapFrame& frame);
    // Moves a free view by whole pixels (dx east, dy south) and draws it.
    void MoveFreeView(int dx, int dy);
    // The tiles' map whose pixel (x, y) lies nearest the grid position.
    void ComposeTilesKeeping(double east, double north, int x, int y);
    // Shows scale index with the grid position at client point (x, y).
    bool ShowKeeping(int scaleIndex, double east, double north, int x, int y, bool tell);
    // Locates a reference on a free view: centred on it at the scale shown.
    bool LocateFree(const ReferencePoint& point);
    // Shakes the pointer onto client point (x, y) of the map for a second and leaves it there.
    void ShakePointerOnto(int x, int y);
    // The grid position under client point (x, y) of a free view as the tiles' cells name it.
    bool FreePositionAt(int x, int y, std::string& letters, int& easting, int& northing) const;
    // Keeps the map as composed, under the overlays, then draws the overlays over it.
    void DrawOverlays(const MapFrame& frame);
    // Paints one loaded tile with its bottom-left corner at picture column left and height bottom.
    void PaintTile(CImage& tile, int left, int bottom);
    // Paints the picture's top line when it lies beyond the grid of tiles.
    void PaintTopLineBeyondTheGrid();
    // Paints the 400 x 400 pixels of an empty cell in BackgroundColour.
    void PaintEmptyCell(int left, int bottom);
    // Moves the origin by one square (dEast, dNorth of -1, 0 or 1), composes and selects the search text.
    void MoveMap(int dEast, int dNorth);
    // Where a point (metres within square letters) lies on the map as composed: its pixel column x
    // and height h above the bottom edge. False when no tile shows it or it lies in the cut-off part
    // of an edge tile.
    bool PointOnMap(const std::string& letters, int eastMetres, int northMetres, int& x, int& h) const;

    bool foundChanged_ = false;  // the found mark differs from the one last drawn
    int scaleIndex_ = kTileScaleIndex;
    double freeEast_ = 0, freeNorth_ = 0;  // a free view's bottom-left corner, on its lattice
    bool bitmapSaved_ = true;              // the map bitmap file holds the map as shown
    int dragLastX_ = -1, dragLastY_ = -1;  // where a free view's drag last drew the map
    std::string lastDrawError_;            // told once, not at every move
    std::vector<uint8_t> underOverlays_;   // the map bitmap's bytes before the overlays; empty when none

    // The walk, drawn by the label layer over the labels' light grounds and under their texts.
    class TrackOverlay final : public MapOverlay {
    public:
        explicit TrackOverlay(const MapView& view) : view_(view) {}
        void Draw(CMyBitMap& picture, const MapFrame& frame) override;

    private:
        const MapView& view_;
    };
    TrackOverlay trackOverlay_{*this};

    Shell& shell_;
};
