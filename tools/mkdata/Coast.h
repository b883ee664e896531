// Shorelines (land, lakes, islands in lakes, ponds) and rivers of GSHHG, as closed rings and
// lines in National Grid metres. gmt dumps them cut into bin pieces; this joins them again.
#pragma once
#include <string>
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

struct GeoRegion {
    double west = -12, east = 4, south = 48.5, north = 62;
};

// Parses gmt's multi-segment text ("> Shore Bin # N, Level L" headers, "lon lat" lines). Empty
// segments are dropped.
std::vector<ShorePiece> ParseGmtSegments(const std::string& text);

// Joins pieces end point to start point into rings. Chains that end on the region's edge (land
// cut by the edge) are closed along the edge, walking it counter-clockwise, which keeps land on
// the left as GSHHG orders its land rings. Every result is closed (first point == last point).
std::vector<ShorePiece> JoinIntoRings(const std::vector<ShorePiece>& pieces, const GeoRegion& region);

struct CoastData {
    std::vector<ShorePiece> rings;  // in National Grid metres
    std::vector<ShorePiece> rivers; // lines in National Grid metres; level is GSHHG's river level
};

// Runs gmt for the full-resolution shorelines and rivers of the region and transforms them.
bool LoadCoast(const std::string& workFolder, CoastData& coast, std::string& error);
