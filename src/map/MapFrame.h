// Where the National Grid falls on a composed map: from a point in metres to its picture pixel,
// for everything drawn over the tiles (hills, places, a walker's track).
#pragma once
#include <cstdint>
#include <vector>

#include "map/TileLayout.h"

class MapFrame {
public:
    // The frame of a map of width x height pixels composed from layout (rows x columns tiles, row 0
    // at the bottom). Without a tile that shows a square it places nothing.
    MapFrame(const std::vector<TileCell>& layout, int columns, int rows, int width, int height);

    bool Valid() const { return valid_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The pixel (y from the top) of the point east, north (whole metres): the pixel whose 25 m cell
    // holds it, as for the hills' summits. False when it falls off the picture or on a tile
    // position that shows no square.
    bool PixelOf(int64_t east, int64_t north, int& x, int& y) const;

    // The continuous position of a point in pixels (y from the top), on or off the picture, for
    // lines that run beyond the edges.
    void PositionOf(double east, double north, double& x, double& y) const;

    // The cell indices of the 100 km squares that the map's tiles show, each once.
    const std::vector<int>& SquareCells() const { return squares_; }

private:
    const std::vector<TileCell>& layout_;
    int columns_ = 0, rows_ = 0, width_ = 0, height_ = 0;
    bool valid_ = false;
    int64_t originEast_ = 0, originNorth_ = 0;  // south-west corner of layout cell 0
    std::vector<int> squares_;
};
