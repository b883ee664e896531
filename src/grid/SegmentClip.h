// Clipping a straight segment to an upright rectangle (Liang-Barsky), for the track on the map and
// the OpenStreetMap importer's lines.
#pragma once
#include <algorithm>

// The part of the segment from (x0, y0) to (x1, y1) that lies in [xMin, xMax] x [yMin, yMax], as
// parameters t0 <= t1 along it (0 at its start, 1 at its end); false when none of it does.
inline bool ClipSegmentParameters(double x0, double y0, double x1, double y1, double xMin, double yMin, double xMax,
                                  double yMax, double& t0, double& t1)
{
    t0 = 0;
    t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xMin, xMax - x0, y0 - yMin, yMax - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}
