// The route mode's rules: edits through the map's pixels, the summary's text, the files and the
// drawing of the route.
#include "route/RouteEditor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "map/TrackLayer.h"
#include "platform/Text.h"

namespace {

// Both offsets are tested separately, so the slack is a square, not a circle: with slack 3, (10,
// 10) and (13, 7) are near, while (14, 10) is not.
bool Near(int x0, int y0, int x1, int y1, int slack)
{
    return std::abs(x1 - x0) <= slack && std::abs(y1 - y0) <= slack;
}

// A round dot of radius r at (x, y): filled with fill, ringed with ring.
void Spot(CMyBitMap& picture, int x, int y, int r, uint32_t fill, uint32_t ring)
{
    // A pixel belongs to the dot when dx² + dy² ≤ r² + r, and to its ring when the sum is also
    // above (r − 1)² + (r − 1). For r = 4 the dot takes sums up to 20 and the ring takes 13 to 20,
    // so (2, 2) is filled while (3, 2) and (4, 0) are ringed.
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int d2 = dx * dx + dy * dy;
            if (d2 > r * r + r)
                continue;
            const bool edge = d2 > (r - 1) * (r - 1) + (r - 1);
            picture.PutPixel(x + dx, y + dy, edge ? ring : fill);
        }
}

} // namespace

// Turning the mode either way drops any press or drag under way; leaving it also hides the
// profile's marker.
void RouteEditor::SetOn(bool on)
{
    on_ = on;
    pressX_ = pressY_ = dragged_ = -1;
    if (!on)
        marker_ = false;
}

// Distances run from the centre of the pressed pixel, (x + 0.5, y + 0.5), to each point's pixel
// centre in the frame. An invalid frame finds no point.
int RouteEditor::PointAt(int x, int y, const MapFrame& frame) const
{
    if (!frame.Valid())
        return -1;
    int best = -1;
    double bestDistance = 0;
    const auto& points = plan_.Points();
    for (size_t i = 0; i < points.size(); ++i) {
        double px = 0, py = 0;
        frame.PixelCentreOf(points[i].easting, points[i].northing, px, py);
        const double d = std::hypot(px - (x + 0.5), py - (y + 0.5));
        // The later point wins a tie: the one drawn on top.
        if (d <= kRouteHitPixels && (best < 0 || d <= bestDistance)) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// Each press clears the last one's state first. A press on a point leaves pressX_ at -1, so its
// release can never count as a click. dragPoint_ starts where the point stands, ready for DragTo
// to move it.
bool RouteEditor::Press(int x, int y, const MapFrame& frame)
{
    pressX_ = pressY_ = dragged_ = -1;
    pressMoved_ = false;
    if (!on_ || !frame.Valid())
        return false;
    dragged_ = PointAt(x, y, frame);
    if (dragged_ >= 0) {
        dragPoint_ = plan_.Points()[static_cast<size_t>(dragged_)];
        return true;
    }
    pressX_ = x;
    pressY_ = y;
    return false;
}

bool RouteEditor::DragTo(int x, int y, const MapFrame& frame)
{
    // Once the pointer strays beyond the slack, pressMoved_ stays set even if the pointer comes
    // back, so the release will add no point.
    if (pressX_ >= 0 && !Near(pressX_, pressY_, x, y, kRouteClickSlack))
        pressMoved_ = true;
    if (dragged_ < 0 || !frame.Valid())
        return false;
    // Only the drawn copy follows the pointer; the plan itself is left alone until Release.
    frame.GridOf(x, y, dragPoint_.easting, dragPoint_.northing);
    return true;
}

bool RouteEditor::Release(int x, int y, const MapFrame& frame, bool shift)
{
    // The drag index is taken before the reset below, which ends the press whatever the outcome.
    const int dragged = dragged_;
    const bool click = pressX_ >= 0 && !pressMoved_ && Near(pressX_, pressY_, x, y, kRouteClickSlack);
    pressX_ = pressY_ = dragged_ = -1;
    if (!on_ || !frame.Valid())
        return false;
    GridMetres point;
    frame.GridOf(x, y, point.easting, point.northing);
    // The index is checked against the points that exist now before it is used.
    if (dragged >= 0 && static_cast<size_t>(dragged) < plan_.Points().size()) {
        // A point pressed and let go where it was stays; nothing to route again.
        double px = 0, py = 0;
        const GridMetres& old = plan_.Points()[static_cast<size_t>(dragged)];
        frame.PixelCentreOf(old.easting, old.northing, px, py);
        // The release pixel is compared with the pixel holding the point's centre. A match changes
        // nothing, so no undo entry is made and no leg is routed again.
        if (static_cast<int>(std::floor(px)) == x && static_cast<int>(std::floor(py)) == y)
            return false;
        plan_.Move(static_cast<size_t>(dragged), point);
        Changed();
        return true;
    }
    // Only a click that lands inside the frame's pixels adds a point.
    if (!click || x < 0 || y < 0 || x >= frame.Width() || y >= frame.Height())
        return false;
    plan_.Add(point, shift || straightLine);
    Changed();
    return true;
}

bool RouteEditor::RightPress(int x, int y, const MapFrame& frame)
{
    if (!on_)
        return false;
    // PointAt returns -1 on an invalid frame, so no frame check is needed here. The removed point
    // is the topmost one within reach.
    const int i = PointAt(x, y, frame);
    if (i < 0)
        return false;
    plan_.Remove(static_cast<size_t>(i));
    Changed();
    return true;
}

bool RouteEditor::Key(RouteKey key)
{
    if (!on_)
        return false;
    switch (key) {
    case RouteKey::Backspace:
        // Return false with nothing to remove or undo, so the caller knows the key did nothing.
        if (plan_.Empty())
            return false;
        plan_.RemoveLast();
        break;
    case RouteKey::Undo:
        if (!plan_.Undo())
            return false;
        break;
    case RouteKey::Escape:
        // Escape changes the mode but not the route, so it skips Changed.
        SetOn(false);
        return true;
    }
    Changed();
    return true;
}

void RouteEditor::Clear()
{
    // An empty route is left alone, which puts no undo entry on the plan.
    if (plan_.Empty())
        return;
    plan_.Clear();
    Changed();
}

void RouteEditor::Changed()
{
    // A point held by the pointer may be gone: the drag ends with the edit.
    dragged_ = -1;
    // The line is rebuilt from the plan's legs, and the summary is worked out again on its next
    // request. The marker is hidden because it may no longer lie on the new line.
    line_ = plan_.Line();
    summaryValid_ = false;
    marker_ = false;
}

const RouteSummary& RouteEditor::Summary(const HeightAt& heights, const std::vector<int32_t>* climbedDates)
{
    // heights and climbedDates are read only when the summary is worked out again. A change to
    // either alone needs SummaryChanged first.
    if (!summaryValid_) {
        summary_ = SummariseLine(line_, heights, climbedDates);
        summaryValid_ = true;
    }
    return summary_;
}

void RouteEditor::SetMarker(double along)
{
    // With no line there is nowhere to put the marker, so it is hidden.
    if (line_.empty()) {
        marker_ = false;
        return;
    }
    markerPoint_ = PointAlong(line_, along);
    marker_ = true;
}

bool RouteEditor::SaveGpx(Shell& shell, const HeightAt& heights)
{
    if (plan_.Empty()) {
        shell.MessageBox("There is no route to save: click on the map to plan one.", "", MessageButtons::Ok, true);
        return false;
    }
    const std::string path = shell.AskRouteFile(true);
    // An empty path means the walker cancelled the file dialog.
    if (path.empty())
        return false;
    std::error_code ec;
    // When the existence check itself fails, ec is set, exists returns false, and the save goes
    // ahead without asking.
    if (std::filesystem::exists(path, ec) &&
        shell.MessageBox(path + " already exists.\nDo you want to replace it?", "Save GPX", MessageButtons::YesNo,
                         true) != MessageAnswer::Yes)
        return false;
    std::string error;
    // The file holds the planned points as well as the whole line, so that OpenGpx can split it
    // into legs again.
    if (!WriteRouteGpx(path, plan_.Points(), line_, heights, error)) {
        shell.MessageBox("The route could not be saved to " + path + ": " + error, "", MessageButtons::Ok, true);
        return false;
    }
    return true;
}

bool RouteEditor::OpenGpx(Shell& shell)
{
    const std::string path = shell.AskRouteFile(false);
    if (path.empty())
        return false;
    RouteFile file;
    std::string error;
    // On a failed read the reader's message is shown, and the plan and its undo list stay as they
    // were.
    if (!ReadRouteGpx(path, file, error)) {
        shell.MessageBox(error, "", MessageButtons::Ok, true);
        return false;
    }
    plan_.Load(file);
    Changed();
    return true;
}

void RouteEditor::Draw(CMyBitMap& picture, const MapFrame& frame)
{
    if (!picture.HasImage() || !frame.Valid())
        return;
    // The line, drawn as the track is but in the route's colour; a dragged point's legs are shown
    // straight to where the pointer holds it until it is let go.
    TrackLayer layer;
    layer.colour = kRouteColour;
    // The points are copied so that a dragged point can be shown at the pointer without changing
    // the plan.
    std::vector<GridMetres> points = plan_.Points();
    if (dragged_ >= 0) {
        const size_t i = static_cast<size_t>(dragged_);
        const auto& legs = plan_.Legs();
        // Leg i − 1 leads into the dragged point and leg i leaves it, so both are skipped. With i
        // = 2, legs 0 and 3 are drawn and legs 1 and 2 are not.
        for (size_t leg = 0; leg < legs.size(); ++leg)
            if (leg + 1 != i && leg != i)
                layer.lines.push_back(legs[leg].points);
        points[i] = dragPoint_;
        std::vector<GridMetres> around;
        if (i > 0)
            around.push_back(points[i - 1]);
        around.push_back(points[i]);
        if (i + 1 < points.size())
            around.push_back(points[i + 1]);
        layer.lines.push_back(around);
    } else if (line_.size() > 1) {
        layer.lines.push_back(line_);
    }
    layer.Draw(picture, frame);
    // Dots are drawn after the line, in order, so a later point lies over an earlier one. This
    // matches PointAt, where the later point wins.
    for (size_t i = 0; i < points.size(); ++i) {
        double px = 0, py = 0;
        frame.PixelCentreOf(points[i].easting, points[i].northing, px, py);
        // The first point is filled with the route's colour, the others white.
        Spot(picture, static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)), kRoutePointRadius,
             i == 0 ? kRouteColour : 0x00FFFFFF, 0x00000000);
    }
    if (marker_) {
        double px = 0, py = 0;
        frame.PixelCentreOf(markerPoint_.easting, markerPoint_.northing, px, py);
        // The marker is two pixels wider than a point and drawn last, so it stays visible over
        // them.
        Spot(picture, static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)), kRoutePointRadius + 2,
             0x00FFFF00, 0x00000000);
    }
}

std::string RouteTotalsText(const RouteSummary& summary)
{
    // The metres are shown in km to one decimal, and the minutes are split into hours and
    // two-digit minutes: 12345 m and 200 minutes give 12.3 km and 3:20.
    return FormatText("%.1f km \xC2\xB7 ascent %.0f m \xC2\xB7 descent %.0f m \xC2\xB7 %d:%02d (Naismith)",
                      summary.distance / 1000.0, summary.ascent, summary.descent, summary.naismithMinutes / 60,
                      summary.naismithMinutes % 60);
}
