// The one mapping between National Grid metres and map pixels, at any scale: a frame is a
// picture of width x height pixels whose bottom-left corner lies at a grid position, each pixel
// metresPerPixel metres square. The tiles' map (25 m a pixel) is the frame of its tile layout.
#pragma once
#include <cstdint>
#include <vector>

#include "map/TileLayout.h"

// The tiles' scale: one 400-pixel tile to a 10 km square.
constexpr int kMetresPerPixel = 25;

// The map's scales, metres a pixel, by factors of two around the tiles' scale.
inline constexpr double kMapScales[] = {3.125, 6.25, 12.5, 25, 50, 100, 200, 400, 800, 1600};
constexpr int kMapScaleCount = static_cast<int>(sizeof kMapScales / sizeof kMapScales[0]);
// Where the tiles' scale stands on that ladder.
constexpr int kTileScaleIndex = 3;
// The ladder's step nearest to a scale in metres a pixel; -1 when it is none of them.
int MapScaleIndex(double metresPerPixel);

// The grid's spacing in metres at a scale: 1 km at the tiles' scale and closer (kilometres at least
// 40 pixels apart: any closer the lines would swamp the map), 10 km where they lie at least 20
// pixels apart, 100 km beyond. Only the 1 km grid is drawn in the grid colour.
inline double GridSpacing(double metresPerPixel)
{
    if (1000 / metresPerPixel >= 40)
        return 1000;
    if (10000 / metresPerPixel >= 20)
        return 10000;
    return 100000;
}

// The top of the National Grid (northing 1,300 km), where the grid-wide pixel lattice starts.
constexpr double kGridTopMetres = 1300000.0;

// Pixel convention: column x covers eastings originEast + x * m to + m; picture row y (from the
// top) stands at height h = height - y above the bottom edge and covers northings
// originNorth + h * m to + m. Height 0, just below the picture, is not shown.
class MapFrame {
public:
    // A free view: the bottom-left corner at (originEast, originNorth) metres. Its square cells are
    // those of the 100 km squares it overlaps.
    MapFrame(double originEast, double originNorth, double metresPerPixel, int width, int height);
    // The view of that size and scale centred on a grid position.
    static MapFrame Centred(double east, double north, double metresPerPixel, int width, int height);

    // The tiles' map of width x height pixels composed from layout (rows x columns tiles, row 0 at
    // the bottom). Without a tile that shows a square it places nothing; a point on a tile that
    // shows no square is not on it.
    MapFrame(const std::vector<TileCell>& layout, int columns, int rows, int width, int height);

    bool Valid() const { return valid_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    double MetresPerPixel() const { return metresPerPixel_; }
    double OriginEast() const { return originEast_; }
    double OriginNorth() const { return originNorth_; }

    // The pixel whose cell holds the point east, north (whole metres), as for the hills' summits.
    // False when it falls off the picture or on a tile position that shows no square.
    bool PixelOf(int64_t east, int64_t north, int& x, int& y) const;

    // The centre of the pixel whose cell holds the point, on or off the picture, for lines that
    // run beyond the edges (a track's points).
    void PixelCentreOf(double east, double north, double& x, double& y) const;

    // Whether the point lies within width x height pixels north-east of the picture's bottom-left
    // corner: the ground a move of the map looks for. It reaches one cell lower than the pixels'
    // cells do (height 0 counts, the cell above the top row does not).
    bool Shows(double east, double north) const;

    // The grid position of the centre of pixel (x, y): the way back from PixelOf.
    void GridOf(int x, int y, double& east, double& north) const;

    // The free view of that size and scale whose pixel (x, y) has its centre nearest to the grid
    // position (east, north), its corner on the scale's lattice: what a zoom about the pointer
    // shows, the ground under the pointer kept under it.
    static MapFrame Keeping(double east, double north, int x, int y, double metresPerPixel, int width, int height);

    // The cell indices of the 100 km squares that the map's tiles show (a free view: that it
    // overlaps), each once.
    const std::vector<int>& SquareCells() const { return squares_; }

    // The grid-wide pixel lattice at a scale: column 0 begins at easting 0, row 0 at the top of
    // the grid; continuous positions (pixel centres at .5) and the pixel that covers a point.
    static double LatticeX(double east, double metresPerPixel) { return east / metresPerPixel; }
    static double LatticeY(double north, double metresPerPixel) { return (kGridTopMetres - north) / metresPerPixel; }
    static int LatticeColumn(double east, double metresPerPixel);
    static int LatticeRow(double north, double metresPerPixel);

private:
    const std::vector<TileCell>* layout_ = nullptr;  // the tiles' map only
    int columns_ = 0, rows_ = 0, width_ = 0, height_ = 0;
    bool valid_ = false;
    double metresPerPixel_ = kMetresPerPixel;
    double originEast_ = 0, originNorth_ = 0;  // the picture's bottom-left corner
    std::vector<int> squares_;
};
