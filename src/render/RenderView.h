// What the renderer draws: a block of the grid-wide pixel lattice at one scale (column 0 at
// easting 0, row 0 at the top of the grid), so that two views at one scale meet without a seam.
// A tile is the view of its 10 km square at 25 m a pixel; the builder draws a 100 km square at a
// time.
#pragma once
#include <QRect>

#include "map/MapFrame.h"

struct RenderView {
    double metresPerPixel = kMetresPerPixel;
    int left = 0, top = 0;  // the lattice pixel of the picture's top-left corner
    int width = 0, height = 0;

    // The 4000 x 4000 pixels at 25 m a pixel whose top-left lattice pixel is (left, top).
    static RenderView Square(int left, int top);
    // The view that draws what the frame places: its pixel (x, y) is the frame's pixel (x, y).
    // The frame's origin is taken to the nearest lattice pixel.
    static RenderView Of(const MapFrame& frame);

    // Whether the view is at the tiles' scale, where the ground, the islets and the height
    // figures are drawn (at other scales the land is plain).
    bool AtTileScale() const { return metresPerPixel == kMetresPerPixel; }
    // Lattice pixels of the picture: (left, top) and its size.
    QRect Lattice() const { return QRect(left, top, width, height); }
};
