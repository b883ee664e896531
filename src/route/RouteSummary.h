// What a walker asks of a route or a track: its distance, ascent and descent from the height
// model, its time by Naismith's rule, its height profile and the hills within 50 m of it, in order,
// climbed or not yet climbed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/HillTable.h"
#include "grid/GridMetres.h"
#include "log/GpxTrack.h"
#include "log/TrackHills.h"
#include "route/WalkNetwork.h"

struct RouteHill {
    const HillRecord* hill = nullptr;
    double along = 0;     // metres along the line to its closest approach
    double distance = 0;  // metres from the summit to the line
    bool climbed = false;
};

struct RouteSummary {
    double distance = 0;  // metres
    double ascent = 0;    // metres, from the smoothed heights
    double descent = 0;
    int naismithMinutes = 0;
    std::vector<RouteHill> hills;  // within kTrackHillDistance, in order along the line
    // The profile: distance along against the smoothed height, every kSampleMetres or closer.
    std::vector<HeightSample> profile;
};

// Naismith's rule in whole minutes: 5 km/h plus 1 minute for every 10 m of ascent.
int NaismithMinutes(double distance, double ascent);

// The summary of a planned route's line. heights may be empty: no ascent then, and no profile
// heights. climbedDates: the climbs the map shows (may be null).
RouteSummary SummariseLine(const std::vector<GridMetres>& line, const HeightAt& heights,
                           const std::vector<int32_t>* climbedDates);

// The longest track whose heights are looked up for its ascent and profile: no walk comes near it,
// and a hostile file's lines thousands of kilometres long would ask for millions of samples.
constexpr double kLongestProfiledTrack = 2000e3;

// The same for an imported track: its lines one after the other, the gaps between them (a paused
// recorder, points left out) neither walked nor climbed; the profile runs on over them. A track
// longer than kLongestProfiledTrack has no ascent and no profile. hills: the hills within
// kTrackHillDistance of the track when they have been found already (an import finds them), else null.
RouteSummary SummariseTrack(const GpxTrack& track, const HeightAt& heights, const std::vector<int32_t>* climbedDates,
                            const std::vector<TrackHill>* hills = nullptr);

// The climbed or not yet climbed of the summary's hills anew, after the climbs changed.
void MarkClimbedHills(RouteSummary& summary, const std::vector<int32_t>* climbedDates);

// The hills of a list among those of a summary, as the summary shows them: "4 Wainwrights, 2 not
// yet climbed", "1 Munro, climbed", "3 hills, 1 not yet climbed" for every hill; empty when none.
std::string RouteHillsText(const std::vector<RouteHill>& hills, int list);

// The point at a distance along a line (the profile's pointer on the map); the ends beyond it.
GridMetres PointAlong(const std::vector<GridMetres>& line, double along);
// The same along a track's lines one after the other, as SummariseTrack measures them.
GridMetres PointAlong(const std::vector<std::vector<GridMetres>>& lines, double along);
