// Shorelines (land, lakes, islands in lakes, ponds) and rivers as the map draws them: closed rings
// and lines in National Grid metres.
#pragma once
#include <vector>

struct GeoPoint {
    double x = 0; // longitude, or easting in metres after the transformation
    double y = 0; // latitude, or northing in metres
    bool operator==(const GeoPoint& o) const { return x == o.x && y == o.y; }
};

// Level as GSHHG numbers it: 1 land, 2 lake, 3 island in a lake, 4 pond in such an island.
struct ShorePiece {
    int level = 0;
    std::vector<GeoPoint> points;
};

struct CoastData {
    std::vector<ShorePiece> rings;  // in National Grid metres
    std::vector<ShorePiece> rivers; // lines in National Grid metres; level is GSHHG's river level
};
