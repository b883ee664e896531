// Ticking, unticking and track import for the window, through the Shell.
#include "log/OwnClimbs.h"

#include <algorithm>
#include <cmath>

#include "grid/NationalGrid.h"
#include "lists/HillLists.h"
#include "log/GpxTrack.h"
#include "log/MovingTime.h"
#include "log/TrackHills.h"
#include "platform/Text.h"

namespace {

inline const char* const kImportCaption = "Import GPX track";
inline const char* const kLogCaption = "Your climbing log";

// The pointer's reach over the map: 8 pixels, 200 m on the ground.
constexpr int kReachPixels = 8;

// The share of an import's progress that reading the file takes; looking for the hills takes the rest.
constexpr double kReadingShare = 0.7;

// The text after the last '/', or the whole path when it has none: "/tracks/walk.gpx" gives
// "walk.gpx".
std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Scans g_Hills in order up to the record whose number is 0, which ends the table; null for a
// number no hill has.
const HillRecord* HillByNumber(int32_t number)
{
    for (const HillRecord* hill = g_Hills; hill->number != 0; ++hill)
        if (hill->number == number)
            return hill;
    return nullptr;
}

} // namespace

// Nothing is read here: the own log is loaded only by Start.
OwnClimbs::OwnClimbs(MapView& view, std::string ownLogPath) : view_(view), own_(std::move(ownLogPath)) {}

void OwnClimbs::Start(std::unique_ptr<std::vector<int32_t>> websiteDates, const ClimbingLogSummary& websiteLog)
{
    websiteLog_ = websiteLog;
    websiteDates_ = std::move(websiteDates);
    // A failed read still goes on to the join below: Load has emptied the own log, so the dates
    // are then the website's alone.
    if (!own_.Load())
        view_.shell().MessageBox(own_.ReadError(), kLogCaption, MessageButtons::Ok, true);
    else if (!own_.DamagedLines().empty())
        view_.shell().MessageBox(own_.DamageReport(), kLogCaption, MessageButtons::Ok, true);
    dates_ = MergeClimbedDates(websiteDates_.get(), own_);
    view_.ClimbedDates = dates_.get();
}

// The view's pointer is cleared before the array is freed, so the view never holds a freed array.
void OwnClimbs::Close()
{
    view_.ClimbedDates = nullptr;
    dates_.reset();
}

void OwnClimbs::Show()
{
    // Joins again from the file's current lines, so changes written by another process since the
    // last load show too.
    auto merged = MergeClimbedDates(websiteDates_.get(), own_);
    // The dates stay in the same array while there is one, so that a window holding it sees the change.
    if (dates_ && merged)
        *dates_ = std::move(*merged);
    else
        dates_ = std::move(merged);
    // Set again every time, because the array may be new (the first tick without a website's log)
    // or gone (the last unmark without one).
    view_.ClimbedDates = dates_.get();
    view_.Recompose();
}

bool OwnClimbs::MarkAsClimbed(int32_t number)
{
    const HillRecord* hill = HillByNumber(number);
    if (hill == nullptr)
        return false;
    int32_t date = TodayDate();
    const std::string prompt = FormatText("On which day did you climb %s (%d m)?", hill->name, hill->heightMetres);
    if (!view_.shell().AskClimbDate(prompt, date))
        return false;
    std::string error;
    // keepEarlier is false, so the day asked for replaces any date, even an earlier one, that the
    // own log has for the hill.
    if (!own_.Mark({{number, date, kManualSource}}, false, error)) {
        view_.shell().MessageBox(error, kLogCaption, MessageButtons::Ok, true);
        return false;
    }
    Show();
    return true;
}

bool OwnClimbs::Unmark(int32_t number)
{
    std::string error;
    // Only the own log loses the hill; a climb in the website's log stays in the joined dates
    // after Show.
    if (!own_.Unmark(number, error)) {
        view_.shell().MessageBox(error, kLogCaption, MessageButtons::Ok, true);
        return false;
    }
    Show();
    return true;
}

bool OwnClimbs::ImportTrack()
{
    const std::string path = view_.shell().AskTrackFile();
    // An empty path means the file chooser was cancelled.
    return !path.empty() && ImportTrackFile(path);
}

void OwnClimbs::ClearTrack()
{
    // With no track nothing changes, and onTrackChanged is not called.
    if (view_.trackLayer.Empty())
        return;
    view_.trackLayer.Clear();
    trackName_.clear();
    trackMoving_ = -1;
    trackHills_.clear();
    view_.Recompose();
    if (onTrackChanged)
        onTrackChanged();
}

bool OwnClimbs::BringIntoView(double easting, double northing)
{
    if (view_.Frame().Shows(easting, northing))
        return false;
    // Off tile scale the map keeps its scale and is moved to the start; ShowAt's result goes back
    // to the caller, which composes the map itself on false.
    if (!view_.AtTileScale())
        return view_.ShowAt(view_.ScaleIndex(), easting, northing);
    // The start's 10 km square one square in from the map's bottom-left corner, where there is one.
    for (int shift : {1, 0}) {
        // Example: easting 325400 and northing 512300 give 310000 and 500000 with shift 1, so
        // column 1 and row 0 of that 100 km square; if that square is unnamed, shift 0 tries
        // 320000 and 510000, column 2 and row 1.
        const int64_t e = static_cast<int64_t>(easting / 10000) * 10000 - shift * 10000;
        const int64_t n = static_cast<int64_t>(northing / 10000) * 10000 - shift * 10000;
        const int cell = SquareCellAt(static_cast<double>(e), static_cast<double>(n));
        if (cell < 0 || !IsNamedSquare(g_SquareLetters[cell]))
            continue;
        const std::string letters = g_SquareLetters[cell];
        view_.ComposeTileMap(letters, static_cast<int>(e % 100000 / 10000), static_cast<int>(n % 100000 / 10000));
        return true;
    }
    return false;
}

bool OwnClimbs::ReadTrack(const std::string& path, GpxTrack& track, std::vector<TrackHill>& found)
{
    Shell& shell = view_.shell();
    std::string error;
    bool read = false;
    const std::string text =
        FormatText("Reading the track %s and looking for the hills along it...", FileName(path).c_str());
    // The lambda returns false only after a stop, so the call ends as cancelled with no message; a
    // read error returns true so that the message below is shown.
    const bool finished = shell.RunWithProgress(kImportCaption, text, [&](const Progress& progress) {
        // Reading fills the first 70% of the bar and the hill search the remaining 30%.
        read = ReadGpxTrack(path, track, error, PartOf(progress, 0, kReadingShare));
        if (!read)
            return !error.empty();  // an empty error: the reading was stopped
        KeepWalkedLines(track);
        found = HillsNearTrack(track, kTrackHillDistance, PartOf(progress, kReadingShare, 1 - kReadingShare));
        return GoOn(progress, 1);
    });
    if (!finished)
        return false;  // cancelled: nothing changes
    if (!read) {
        shell.MessageBox(error, kImportCaption, MessageButtons::Ok, true);
        return false;
    }
    return true;
}

bool OwnClimbs::ImportTrackFile(const std::string& path)
{
    Shell& shell = view_.shell();
    GpxTrack track;
    std::vector<TrackHill> found;
    if (!ReadTrack(path, track, found))
        return false;

    // The track replaces any other on the map; its times are needed no further than its moving time.
    const std::string name = FileName(path);
    trackName_ = name;
    // Taken before the lines are moved into the track layer below, since MovingSeconds reads them.
    trackMoving_ = MovingSeconds(track);
    trackHills_ = found;
    view_.trackLayer.lines = std::move(track.lines);
    const TrackPoint start = view_.trackLayer.lines.front().front();
    if (!BringIntoView(start.easting, start.northing))
        view_.Recompose();
    // Told once the import is over, with the hills' climbs as it leaves them.
    struct TellAtEnd {
        const std::function<void()>& tell;
        ~TellAtEnd()
        {
            if (tell)
                tell();
        }
    } tellAtEnd{onTrackChanged};

    if (found.empty()) {
        shell.MessageBox(FormatText("No hill lies within %.0f m of the track %s.", kTrackHillDistance, name.c_str()),
                         kImportCaption, MessageButtons::Ok, true);
        return false;
    }
    // A firstDate of 0 is taken as a track without time stamps.
    int32_t date = track.firstDate;
    if (date == 0) {
        date = TodayDate();
        const std::string prompt =
            FormatText("The track %s has no time stamps. On which day did you walk it?", name.c_str());
        if (!shell.AskClimbDate(prompt, date))
            return false;
    }
    std::vector<TrackHillRow> rows;
    for (const TrackHill& h : found) {
        TrackHillRow row;
        row.number = h.hill->number;
        row.name = h.hill->name;
        row.metres = h.hill->heightMetres;
        // Rounded to whole metres, halves away from zero: 37.5 m shows as 38.
        row.distance = static_cast<int32_t>(std::lround(h.distance));
        row.climbedDate = ClimbDate(*h.hill, dates_.get());
        // A hill whose climb date is 0 starts ticked; one already climbed in either log starts
        // unticked.
        row.ticked = row.climbedDate == 0;
        rows.push_back(row);
    }
    if (!shell.ConfirmTrackHills(name, rows, date))
        return false;
    std::vector<OwnClimb> climbs;
    // Only the rows still ticked once the confirmation returns are added, each with the track's
    // file name as its source.
    for (const TrackHillRow& row : rows)
        if (row.ticked)
            climbs.push_back({row.number, date, name});
    if (climbs.empty())
        return false;
    std::string error;
    // keepEarlier is true: a hill the own log already has on an earlier day keeps that day.
    if (!own_.Mark(climbs, true, error)) {
        shell.MessageBox(error, kLogCaption, MessageButtons::Ok, true);
        return false;
    }
    Show();
    return true;
}

const HillRecord* OwnClimbs::HillAt(int x, int y) const
{
    const HillRecord* best = nullptr;
    // One more than 8 squared, so with the strict comparison a marker up to exactly 8 pixels away
    // counts; a later marker wins only when strictly nearer.
    int bestDistance2 = kReachPixels * kReachPixels + 1;
    for (const LabelLayer::Marker& marker : view_.labelLayer.Markers()) {
        const int dx = marker.x - x, dy = marker.y - y;
        if (dx * dx + dy * dy < bestDistance2) {
            bestDistance2 = dx * dx + dy * dy;
            best = HillByNumber(marker.number);
        }
    }
    if (best != nullptr)
        return best;
    const MapFrame frame = view_.Frame();
    if (x < 0 || y < 0 || x >= frame.Width() || y >= frame.Height() || !frame.Valid())
        return nullptr;
    double east = 0, north = 0;
    frame.GridOf(x, y, east, north);
    // A one-point track at the pointer, so the hill search used for imports finds the summits near
    // it.
    GpxTrack point;
    point.lines.push_back({{east, north}});
    point.points = 1;
    // The radius follows the scale: 8 pixels at 25 metres a pixel is 200 m.
    const std::vector<TrackHill> near = HillsNearTrack(point, kReachPixels * frame.MetresPerPixel());
    // Of equally near summits the first listed wins; an empty list gives null.
    const auto nearest = std::min_element(near.begin(), near.end(), [](const TrackHill& a, const TrackHill& b) {
        return a.distance < b.distance;
    });
    return nearest == near.end() ? nullptr : nearest->hill;
}
