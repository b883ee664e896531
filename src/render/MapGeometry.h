// Global pixel coordinates of the whole National Grid at 25 m per pixel: column 0 at easting 0,
// row 0 at the top (northing 1,300 km), so that each 100 km square is a 4000 x 4000 block.
#pragma once
#include "map/MapFrame.h"

constexpr int kSquarePixels = 4000; // one 100 km square
constexpr int kTilePixels = 400;    // one 10 km square
constexpr int kGridRows = 52000; // 1,300 km

// Continuous position (pixel centres at .5), for drawing.
inline double GlobalX(double east) { return MapFrame::LatticeX(east, kMetresPerPixel); }
inline double GlobalY(double north) { return MapFrame::LatticeY(north, kMetresPerPixel); }

// The pixel that covers a point: column floor(E / 25), row counted from the top of the grid so
// that pixel line t (from the bottom) covers northings 25t to 25t + 25.
inline int PixelColumn(double east) { return MapFrame::LatticeColumn(east, kMetresPerPixel); }
inline int PixelRow(double north) { return MapFrame::LatticeRow(north, kMetresPerPixel); }
