// Shorelines (land, lakes, islands in lakes, ponds) and rivers of GSHHG, as closed rings and
// lines in National Grid metres. gmt dumps them cut into bin pieces; this joins them again.
#pragma once
#include <string>
#include <vector>

#include "render/Shores.h"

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

// Runs gmt for the full-resolution shorelines and rivers of the region and transforms them.
bool LoadCoast(const std::string& workFolder, CoastData& coast, std::string& error);
