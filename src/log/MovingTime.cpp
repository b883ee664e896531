// Summing the stretches of a recorded walk in which the walker moved.
#include "log/MovingTime.h"

#include <cmath>

int64_t MovingSeconds(const GpxTrack& track)
{
    int64_t moving = 0;
    bool timed = false;
    for (size_t l = 0; l < track.times.size() && l < track.lines.size(); ++l) {
        const auto& line = track.lines[l];
        const auto& times = track.times[l];
        // Each stretch runs from the last point the walker was seen to leave (the anchor) to the
        // first point kMovingStep or more from it.
        size_t anchor = SIZE_MAX;
        for (size_t i = 0; i < line.size() && i < times.size(); ++i) {
            if (times[i] == kNoTime) {
                anchor = SIZE_MAX;  // a point without a time breaks the chain
                continue;
            }
            if (anchor == SIZE_MAX || times[i] < times[anchor]) {
                anchor = i;  // the first timed point, or a clock that went back
                continue;
            }
            timed = true;
            const double metres = std::hypot(line[i].easting - line[anchor].easting,
                                             line[i].northing - line[anchor].northing);
            if (metres < kMovingStep)
                continue;
            const int64_t seconds = int64_t{times[i]} - times[anchor];
            if (seconds <= kLongestMovingStretch && metres >= kMovingSpeed * static_cast<double>(seconds))
                moving += seconds;
            anchor = i;
        }
    }
    return timed ? moving : -1;
}
