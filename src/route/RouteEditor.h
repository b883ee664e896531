// The route mode's rules, apart from the window: what a press, a move and a release of the mouse
// over the map do to the route being planned (a click adds a point, a drag moves one, the right
// button on a point removes it, a drag elsewhere is left to the map), the keys, the summary's text,
// saving and opening the route as GPX, and the route's drawing over the map. The window forwards
// its events here with the map's frame, and redraws the map when an edit says so.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "map/LabelLayer.h"
#include "map/MapFrame.h"
#include "platform/Shell.h"
#include "route/RoutePlan.h"
#include "route/RouteSummary.h"

// The route's colour (a COLORREF: red 255, green 110, blue 0 — an orange unlike the track's
// magenta and the climbed markers' red), its line's width, its points' radius in pixels, and
// how near a press must fall to a point's centre to take the point.
constexpr uint32_t kRouteColour = 0x00006EFF;
constexpr int kRouteWidth = 3;
constexpr int kRoutePointRadius = 4;
constexpr int kRouteHitPixels = 7;
// A press that moves no further than this before its release is a click.
constexpr int kRouteClickSlack = 3;

// The route mode's undo key and remove-the-last key, as the window names them.
enum class RouteKey { Backspace, Undo, Escape };

class RouteEditor final : public MapOverlay {
public:
    explicit RouteEditor(LegFinder finder) : plan_(std::move(finder)) {}

    // --- the mode ---
    bool On() const { return on_; }
    void SetOn(bool on);
    // The "Straight line" toggle: every new point joins straight.
    bool straightLine = false;

    // --- the mouse over the map, in client pixels of the frame shown ---
    // A left press: on a point, that point is taken to be dragged (true: the map must not pan);
    // elsewhere the press is remembered for its release (false: the map may pan meanwhile).
    bool Press(int x, int y, const MapFrame& frame);
    // The pointer moved with the button held: true when a point follows it (draw the map again).
    bool DragTo(int x, int y, const MapFrame& frame);
    // The left button released: a dragged point is moved there; a press that stayed within
    // kRouteClickSlack pixels adds a point (straight with shift or the toggle). True when the
    // route changed.
    bool Release(int x, int y, const MapFrame& frame, bool shift);
    // Whether a point is being dragged now.
    bool Dragging() const { return dragged_ >= 0; }
    // The right button at (x, y): on a point it removes it (true); elsewhere false (the menu).
    bool RightPress(int x, int y, const MapFrame& frame);
    // The point whose centre lies within kRouteHitPixels of (x, y), the nearest; -1 for none.
    int PointAt(int x, int y, const MapFrame& frame) const;

    // Backspace removes the last point, Undo takes back the last edit, Escape leaves the mode.
    // True when the key was the route's (the route or the mode changed).
    bool Key(RouteKey key);

    // --- the route ---
    RoutePlan& Plan() { return plan_; }
    const RoutePlan& Plan() const { return plan_; }
    void Clear();
    // The summary of the route as planned now, worked out again only after an edit.
    const RouteSummary& Summary(const HeightAt& heights, const std::vector<int32_t>* climbedDates);
    // The summary is worked out again at the next call (the climbs or the chosen list changed).
    void SummaryChanged() { summaryValid_ = false; }
    // The line the summary and the profile measure along (the route's line).
    const std::vector<GridMetres>& Line() const { return line_; }

    // The place the profile's pointer shows on the map; none after ClearMarker.
    void SetMarker(double along);
    // The same at a place on the map (along another line: an imported track's).
    void SetMarkerPoint(GridMetres point)
    {
        markerPoint_ = point;
        marker_ = true;
    }
    void ClearMarker() { marker_ = false; }
    bool HasMarker() const { return marker_; }
    GridMetres Marker() const { return markerPoint_; }

    // --- files ---
    // Asks where to save, asks before replacing an existing file, and writes the GPX file; a
    // failure is said. False when nothing was written.
    bool SaveGpx(Shell& shell, const HeightAt& heights);
    // Asks for a GPX file and plans its route (undoable); a bad file is said and the route stays.
    bool OpenGpx(Shell& shell);

    // Draws the line, its points and the profile's marker over the map.
    void Draw(CMyBitMap& picture, const MapFrame& frame) override;

private:
    void Changed();

    RoutePlan plan_;
    bool on_ = false;
    std::vector<GridMetres> line_;
    bool summaryValid_ = false;
    RouteSummary summary_;
    int pressX_ = -1, pressY_ = -1;  // the left press not on a point; -1 when none
    bool pressMoved_ = false;
    int dragged_ = -1;                // the point being dragged
    GridMetres dragPoint_{};          // where it is dragged to
    bool marker_ = false;
    GridMetres markerPoint_{};
};

// The summary's first line: "12.3 km · ascent 850 m · descent 120 m · 3:20 (Naismith)".
std::string RouteTotalsText(const RouteSummary& summary);
