// The hills a walk went over: every hill whose summit lies within a distance of the track's lines
// (the straight line between two points counts, not only the points), in order along the track.
#pragma once
#include <vector>

#include "data/HillTable.h"
#include "log/GpxTrack.h"
#include "platform/Progress.h"

// The distance the program looks within by default, in metres.
constexpr double kTrackHillDistance = 50.0;
// The largest distance asked for, in metres.
constexpr double kLargestTrackHillDistance = 10000.0;

struct TrackHill {
    const HillRecord* hill = nullptr;
    double distance = 0;  // closest distance from the summit to the track, in metres
    double along = 0;     // metres along the track to the closest approach
};

// The hills of g_Hills within `within` metres (0 to kLargestTrackHillDistance) of the track,
// ordered by where the track comes closest to them; hills equally far along keep table order.
// progress is told the share of the track looked along; when it answers false the search stops
// and finds nothing.
std::vector<TrackHill> HillsNearTrack(const GpxTrack& track, double within, const Progress& progress = {});
