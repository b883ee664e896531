// The walker's landmarks from the regions' vector tiles: the named features of the `poi`,
// `water_name`, `place` and `mountain_peak` layers a walker starts from or aims for, their kinds
// and finer words, moved onto the National Grid, and the same feature met in several tiles or
// regions merged into one.
#pragma once
#include "MvtTile.h"
#include "OsmImport.h"
#include "data/LandmarkTable.h"

#include <array>
#include <ostream>
#include <set>
#include <string>
#include <vector>

class COsgbTransform;

// A landmark of one tile, still in the tile's integer coordinates.
struct TileLandmark {
    LandmarkKind kind = LandmarkKind::Locality;
    LandmarkWord word = LandmarkWord::Locality;
    std::string name;
    MvtXY at;
};

// The layers the landmarks come from.
const std::set<std::string>& LandmarkLayers();

// The landmarks among one tile's features; unnamed features and everything else left out.
std::vector<TileLandmark> LandmarksOfTile(const std::vector<MvtLayer>& layers);

// The landmarks inside the tile's own extent (its buffer dropped) on the National Grid, in whole
// metres. False when the transformation fails.
bool TileLandmarksToGrid(const TileId& tile, uint32_t extent, const std::vector<TileLandmark>& landmarks,
                         const COsgbTransform& grid, std::vector<Landmark>& out);

// One landmark for each feature met several times (a lake whose parts lie in several tiles, a
// tile two regions both have): landmarks of one kind and name each within reach of another (3 km
// for waters, 1 km for the rest) become one, at the one of their places nearest their middle.
// Landmarks outside the named 100 km squares are dropped. Sorted by kind, name and place.
std::vector<Landmark> MergeLandmarks(std::vector<Landmark> landmarks);

struct LandmarkReport {
    size_t tiles = 0, tileFiles = 0;
    std::array<size_t, kLandmarkKindCount> kinds{};
    size_t bytes = 0;
    std::vector<std::string> skipped;  // damaged tiles, with the reason
};

// Reads every tile of the region folders (tiles/14/X/Y.pbf) and writes the landmark table.
bool RunLandmarkImport(const std::vector<std::string>& regions, const std::string& outPath, LandmarkReport& report,
                       std::string& error, std::ostream& progress);
