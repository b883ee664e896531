// The ridge of Helvellyn walked from Dollywaggon Pike over Nethermost Pike to Helvellyn, as a GPX
// track of five points (National Grid metres turned into latitude and longitude): the three summits
// lie within 50 m of it, Dollywaggon Pike first.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "grid/Osgb.h"

// Empty when the transformation fails, so that no test runs on a made-up track.
inline std::string HelvellynRidgeGpx(bool withTime)
{
    std::vector<double> x = {334636, 334396, 334396, 334245, 334755};
    std::vector<double> y = {513068, 513500, 514900, 515156, 515823};
    COsgbTransform transform;
    if (!transform.Inverse(x, y))
        return "";
    std::string gpx = "<gpx version=\"1.1\"><trk><trkseg>";
    char point[160];
    for (size_t i = 0; i < x.size(); ++i) {
        std::snprintf(point, sizeof point, "<trkpt lat=\"%.9f\" lon=\"%.9f\">%s</trkpt>", y[i], x[i],
                      withTime ? "<time>2023-06-17T09:00:00Z</time>" : "");
        gpx += point;
    }
    return gpx + "</trkseg></trk></gpx>";
}
