// Decoding Mapbox Vector Tiles (protocol buffers, read with protozero): the layers asked for,
// each feature's tags as text and its geometry in the tile's own integer coordinates
// (0..extent, y downwards; the tile's buffer may reach outside).
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

enum class MvtGeomType : uint8_t { Unknown = 0, Point = 1, Line = 2, Polygon = 3 };

struct MvtXY {
    int32_t x = 0, y = 0;
};
inline bool operator==(const MvtXY& a, const MvtXY& b) { return a.x == b.x && a.y == b.y; }

struct MvtFeature {
    MvtGeomType type = MvtGeomType::Unknown;
    // Key and value, numbers written as text ("1", "0.5"), booleans as "true"/"false".
    std::vector<std::pair<std::string, std::string>> tags;
    // Points: one part per point. Lines: one part per line. Polygons: one part per ring, the
    // closing point not repeated.
    std::vector<std::vector<MvtXY>> parts;

    // The value of a tag, or "" when the feature has none.
    const std::string& Tag(const std::string& key) const;
};

struct MvtLayer {
    std::string name;
    uint32_t extent = 4096;
    std::vector<MvtFeature> features;
};

// Decodes the layers named in wanted (all when wanted is empty). False with error for a damaged
// tile; never crashes on bad bytes.
bool DecodeMvt(const std::string& bytes, const std::set<std::string>& wanted, std::vector<MvtLayer>& out,
               std::string& error);
