// Summing up a line: its length, the climb along it, Naismith's time and the hills beside it.
#include "route/RouteSummary.h"

#include <algorithm>
#include <cmath>

#include "lists/HillLists.h"
#include "log/TrackHills.h"
#include "platform/Text.h"

// Rounds to the nearest whole minute. For example, 10,000 m with 500 m of ascent gives 10000 /
// 5000 * 60 = 120, plus 500 / 10 = 50, so 170 minutes.
int NaismithMinutes(double distance, double ascent)
{
    return static_cast<int>(std::lround(distance / 5000.0 * 60.0 + ascent / 10.0));
}

namespace {

// Adds up the straight segments between consecutive points. An empty or one-point line has length
// 0.
double LineLength(const std::vector<GridMetres>& line)
{
    double length = 0;
    for (size_t i = 1; i < line.size(); ++i)
        length += std::hypot(line[i].easting - line[i - 1].easting, line[i].northing - line[i - 1].northing);
    return length;
}

} // namespace

RouteSummary SummariseTrack(const GpxTrack& track, const HeightAt& heights, const std::vector<int32_t>* climbedDates,
                            const std::vector<TrackHill>* hills)
{
    RouteSummary s;
    for (const auto& line : track.lines)
        s.distance += LineLength(line);
    // A track longer than kLongestProfiledTrack keeps its distance and hills but gets no ascent,
    // descent or profile, so its Naismith time comes from distance alone.
    if (s.distance <= kLongestProfiledTrack) {
        // before holds the length of the lines already summed. Each line's samples therefore
        // continue from where the previous line ended, and a gap between lines adds no distance to
        // the profile.
        double before = 0;
        for (const auto& line : track.lines) {
            if (line.empty())
                continue;
            // Each line is sampled separately, so no height change is ever counted across a gap
            // between two lines.
            std::vector<HeightSample> samples = SampleHeights(line.data(), line.size(), heights);
            double ascent = 0, descent = 0;
            AscentDescent(samples, ascent, descent);
            s.ascent += ascent;
            s.descent += descent;
            for (HeightSample& sample : samples)
                sample.along += before;
            s.profile.insert(s.profile.end(), samples.begin(), samples.end());
            before += LineLength(line);
        }
    }
    s.naismithMinutes = NaismithMinutes(s.distance, s.ascent);
    // Hills the caller has already found are used as given; otherwise they are searched for within
    // kTrackHillDistance of the track.
    for (const TrackHill& near : hills != nullptr ? *hills : HillsNearTrack(track, kTrackHillDistance)) {
        RouteHill hill;
        hill.hill = near.hill;
        hill.along = near.along;
        hill.distance = near.distance;
        s.hills.push_back(hill);
    }
    // Climbed flags are set in one pass after every hill has been copied, using the same function
    // that refreshes them when the climbs change.
    MarkClimbedHills(s, climbedDates);
    return s;
}

RouteSummary SummariseLine(const std::vector<GridMetres>& line, const HeightAt& heights,
                           const std::vector<int32_t>* climbedDates)
{
    // A single line becomes a one-line track. An empty line leaves the track empty, so every total
    // is zero. No hills are passed, so they are searched for.
    GpxTrack track;
    if (!line.empty()) {
        track.lines.push_back(line);
        track.points = line.size();
    }
    return SummariseTrack(track, heights, climbedDates);
}

void MarkClimbedHills(RouteSummary& summary, const std::vector<int32_t>* climbedDates)
{
    // A hill counts as climbed when ClimbDate returns a non-zero date. An entry with no hill stays
    // not climbed.
    for (RouteHill& hill : summary.hills)
        hill.climbed = hill.hill != nullptr && ClimbDate(*hill.hill, climbedDates) != 0;
}

std::string RouteHillsText(const std::vector<RouteHill>& hills, int list)
{
    int count = 0, notClimbed = 0;
    for (const RouteHill& h : hills) {
        if (!InHillList(*h.hill, list))
            continue;
        ++count;
        notClimbed += h.climbed ? 0 : 1;
    }
    if (count == 0)
        return {};
    const std::string name = list == kAllHills ? "hill" : HillListName(list);
    // A list whose name takes no plural s ("Tump 400-499m", "Buxton and Lewis") counts its hills.
    const bool plain = name.back() == 's' || (name.size() >= 2 && name.back() == 'm' &&
                                               name[name.size() - 2] >= '0' && name[name.size() - 2] <= '9') ||
                       name.find(" and ") != std::string::npos || name.find(" of ") != std::string::npos;
    // The plain form puts hill or hills after the name; the other form adds a plural s. For
    // example, 4 of a list named Wainwright gives "4 Wainwrights, ", and 1 of "Tump 400-499m"
    // gives "1 Tump 400-499m hill, ".
    std::string text = plain ? FormatText("%d %s hill%s, ", count, name.c_str(), count == 1 ? "" : "s")
                             : FormatText("%d %s%s, ", count, name.c_str(), count == 1 ? "" : "s");
    // When none are left to climb, a single hill reads "climbed" and several read "all climbed".
    if (notClimbed == 0)
        text += count == 1 ? "climbed" : "all climbed";
    else
        text += FormatText("%d not yet climbed", notClimbed);
    return text;
}

namespace {

// The point `along` metres from the start of the line, walked after `walked` metres of lines
// before it; false (walked grown by the line's length) when it lies beyond the line.
bool PointOnLine(const std::vector<GridMetres>& line, double along, double& walked, GridMetres& point)
{
    for (size_t i = 1; i < line.size(); ++i) {
        const double len = std::hypot(line[i].easting - line[i - 1].easting, line[i].northing - line[i - 1].northing);
        // The point lies on the first segment whose far end reaches along. Zero-length segments
        // are skipped, and t is clamped at 0 so the point never falls before the segment's start.
        if (walked + len >= along && len > 0) {
            const double t = std::max(0.0, (along - walked) / len);
            point = {line[i - 1].easting + t * (line[i].easting - line[i - 1].easting),
                     line[i - 1].northing + t * (line[i].northing - line[i - 1].northing)};
            return true;
        }
        walked += len;
    }
    return false;
}

} // namespace

GridMetres PointAlong(const std::vector<std::vector<GridMetres>>& lines, double along)
{
    double walked = 0;
    GridMetres point{};
    const std::vector<GridMetres>* first = nullptr;
    const std::vector<GridMetres>* last = nullptr;
    for (const auto& line : lines) {
        if (line.empty())
            continue;
        first = first == nullptr ? &line : first;
        last = &line;
        if (along > 0 && PointOnLine(line, along, walked, point))
            return point;
    }
    if (first == nullptr)
        return {};
    return along <= 0 ? first->front() : last->back();
}

// Walks a single line the same way: along at or below 0 gives the first point, along beyond the
// line's length gives the last point, and an empty line gives a default point.
GridMetres PointAlong(const std::vector<GridMetres>& line, double along)
{
    double walked = 0;
    GridMetres point{};
    if (line.empty())
        return {};
    if (along > 0 && PointOnLine(line, along, walked, point))
        return point;
    return along <= 0 ? line.front() : line.back();
}
