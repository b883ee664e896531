// The climbs the window shows and changes: the website's log as start-up read it, joined with the
// walker's own log into the dates kept here and lent to the map view for its drawing; ticking,
// unticking and importing a GPX track change the own log and show at once on the map (and
// everywhere else that reads ClimbedDates).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/HillTable.h"
#include "log/ClimbingLog.h"
#include "log/GpxTrack.h"
#include "log/OwnLog.h"
#include "log/TrackHills.h"
#include "map/MapView.h"

class OwnClimbs {
public:
    explicit OwnClimbs(MapView& view, std::string ownLogPath = OwnLog::DefaultPath());

    // After LoadClimbingLog: keeps the website's dates as read (null when no log was found) and
    // what was read (websiteLog), reads the own log (telling its damaged lines once, or that it
    // cannot be read) and joins the two into the dates the map view draws. The map is not composed here.
    void Start(std::unique_ptr<std::vector<int32_t>> websiteDates = nullptr, const ClimbingLogSummary& websiteLog = {});
    // Lets the dates go as the window closes: the map view draws none from then on.
    void Close();

    // "Mark as climbed...": asks for the day (today by default) and ticks the hill in the own log.
    bool MarkAsClimbed(int32_t number);
    // "Unmark": takes the hill out of the own log (a climb in the website's log stays).
    bool Unmark(int32_t number);
    // Whether the own log has the hill, so that Unmark has something to take away.
    bool InOwnLog(int32_t number) const { return own_.DateOf(number) != 0; }

    // "Import GPX track...": asks for the file and imports it.
    bool ImportTrack();
    // Reads the track (off the window's thread, with progress and Cancel), draws it (bringing its
    // start into view), lists the hills within 50 m, asks for the day when the track has no time
    // stamps, and adds the ticked hills to the own log. False when nothing was added.
    bool ImportTrackFile(const std::string& path);
    bool HasTrack() const { return !view_.trackLayer.Empty(); }
    // Takes the track off the map.
    void ClearTrack();
    // The track on the map: its file's name, and the time it spent moving in seconds (negative
    // when its points have no times).
    const std::string& TrackName() const { return trackName_; }
    int64_t TrackMovingSeconds() const { return trackMoving_; }
    // The hills within 50 m of it, in order along it, as its import found them.
    const std::vector<TrackHill>& TrackHills() const { return trackHills_; }
    // Called when a track has been drawn (after its import has finished, whether hills were added
    // or not) and when it is cleared.
    std::function<void()> onTrackChanged;

    // The hill under map point (x, y): the nearest hill marker within 8 pixels, else the nearest
    // summit within 200 m; null when there is none.
    const HillRecord* HillAt(int x, int y) const;

    const OwnLog& Own() const { return own_; }
    // Whether start-up found the website's log.
    bool HasWebsiteLog() const { return websiteDates_ != nullptr; }
    // What start-up read from the website's log: its file, its records and those without a date.
    const ClimbingLogSummary& WebsiteLog() const { return websiteLog_; }
    // The joined dates as they are now, null when neither log has a climb. A change may put them in
    // a new array (the first tick without a website's log does), so a reader asks again after one.
    const std::vector<int32_t>* ClimbedDates() const { return dates_.get(); }

private:
    // Reads the track and finds the hills near it with progress and a way to cancel; tells why a
    // track cannot be read. False when it cannot, or on Cancel.
    bool ReadTrack(const std::string& path, GpxTrack& track, std::vector<TrackHill>& found);
    // Joins the two logs into the dates again and composes the map where it is.
    void Show();
    // Composes the map around the track's start when the map does not show it; false when it does.
    bool BringIntoView(double easting, double northing);

    MapView& view_;
    OwnLog own_;
    std::unique_ptr<std::vector<int32_t>> websiteDates_;
    std::unique_ptr<std::vector<int32_t>> dates_;  // the two logs joined; null when neither has a climb
    ClimbingLogSummary websiteLog_;
    std::string trackName_;
    int64_t trackMoving_ = -1;
    std::vector<TrackHill> trackHills_;
};
