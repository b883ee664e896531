// A walk drawn over the map: the lines of a GPX track in National Grid metres, drawn as a clear
// line over the tiles and under the hills and labels, until another track replaces it or it is
// cleared.
#pragma once
#include <cstdint>
#include <vector>

#include "grid/GridMetres.h"
#include "map/CMyBitMap.h"
#include "map/MapFrame.h"

// The track's colour (a COLORREF: red 200, blue 220) and its width in pixels: strong on every
// tint of the terrain, and unlike the red of the climbed markers.
constexpr uint32_t kTrackColour = 0x00DC00C8;
constexpr int kTrackWidth = 3;

class TrackLayer {
public:
    std::vector<std::vector<GridMetres>> lines;
    // The lines' colour (a planned route draws with its own).
    uint32_t colour = kTrackColour;

    bool Empty() const { return lines.empty(); }
    void Clear() { lines.clear(); }

    // Draws the lines onto the picture that the frame places; a line with a single point is drawn
    // as a dot.
    void Draw(CMyBitMap& picture, const MapFrame& frame) const;
};
