// A walk drawn over the map: the lines of a GPX track in National Grid metres, drawn as a clear
// line over the tiles and under the hills and labels, until another track replaces it or it is
// cleared. Also the map's own placing of grid metres, which the pointer's hill look-up shares.
#pragma once
#include <cstdint>
#include <vector>

#include "grid/GridMetres.h"
#include "map/CMyBitMap.h"
#include "map/TileLayout.h"

// The track's colour (a COLORREF: red 200, blue 220) and its width in pixels: strong on every
// tint of the terrain, and unlike the red of the climbed markers.
constexpr uint32_t kTrackColour = 0x00DC00C8;
constexpr int kTrackWidth = 3;

// Where a map's bottom-left corner lies in full National Grid metres, from its layout (rows x
// columns, row 0 at the bottom). False when no tile of the layout names a square.
bool MapOriginMetres(const std::vector<TileCell>& layout, int columns, int rows, double& easting, double& northing);

class TrackLayer {
public:
    std::vector<std::vector<GridMetres>> lines;

    bool Empty() const { return lines.empty(); }
    void Clear() { lines.clear(); }

    // Draws the lines onto the picture of width x height pixels showing the layout; a line with a
    // single point is drawn as a dot.
    void Draw(CMyBitMap& picture, const std::vector<TileCell>& layout, int columns, int rows, int width,
              int height) const;
};
