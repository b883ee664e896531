// Summing up a line: its length, the climb along it, Naismith's time and the hills beside it.
#include "route/RouteSummary.h"

#include <algorithm>
#include <cmath>

#include "lists/HillLists.h"
#include "log/TrackHills.h"
#include "platform/Text.h"

int NaismithMinutes(double distance, double ascent)
{
    return static_cast<int>(std::lround(distance / 5000.0 * 60.0 + ascent / 10.0));
}

RouteSummary SummariseLine(const std::vector<GridMetres>& line, const HeightAt& heights,
                           const std::vector<int32_t>* climbedDates)
{
    RouteSummary s;
    if (line.empty())
        return s;
    for (size_t i = 1; i < line.size(); ++i)
        s.distance += std::hypot(line[i].easting - line[i - 1].easting, line[i].northing - line[i - 1].northing);
    s.profile = SampleHeights(line.data(), line.size(), heights);
    AscentDescent(s.profile, s.ascent, s.descent);
    s.naismithMinutes = NaismithMinutes(s.distance, s.ascent);
    GpxTrack track;
    track.lines.push_back(line);
    track.points = line.size();
    for (const TrackHill& near : HillsNearTrack(track, kTrackHillDistance)) {
        RouteHill hill;
        hill.hill = near.hill;
        hill.along = near.along;
        hill.distance = near.distance;
        hill.climbed = ClimbDate(*near.hill, climbedDates) != 0;
        s.hills.push_back(hill);
    }
    return s;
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
    std::string text = plain ? FormatText("%d %s hill%s, ", count, name.c_str(), count == 1 ? "" : "s")
                             : FormatText("%d %s%s, ", count, name.c_str(), count == 1 ? "" : "s");
    if (notClimbed == 0)
        text += count == 1 ? "climbed" : "all climbed";
    else
        text += FormatText("%d not yet climbed", notClimbed);
    return text;
}

GridMetres PointAlong(const std::vector<GridMetres>& line, double along)
{
    if (line.empty())
        return {};
    double walked = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        const double len = std::hypot(line[i].easting - line[i - 1].easting, line[i].northing - line[i - 1].northing);
        if (walked + len >= along && len > 0) {
            const double t = std::max(0.0, (along - walked) / len);
            return {line[i - 1].easting + t * (line[i].easting - line[i - 1].easting),
                    line[i - 1].northing + t * (line[i].northing - line[i - 1].northing)};
        }
        walked += len;
    }
    return along <= 0 ? line.front() : line.back();
}
