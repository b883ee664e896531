// The map's frame: its origin in metres and its scale, the pixel of a point and the point of a
// pixel; for the tiles' map, the origin of the layout's tiles.
#include "map/MapFrame.h"

#include <algorithm>
#include <cmath>

#include "grid/NationalGrid.h"

namespace {

// The side of one 10 km tile in metres.
constexpr int64_t kTileMetres = 10000;

// Division rounding toward minus infinity for positive b: FloorDiv(-1, 10000) and FloorDiv(-10000,
// 10000) are both -1, so a point just west or south of the origin falls in column or row -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

int MapScaleIndex(double metresPerPixel)
{
    // Only an exact step of the ladder matches, within 1e-9; a scale between two steps gives -1.
    for (int i = 0; i < kMapScaleCount; ++i) {
        if (std::fabs(kMapScales[i] - metresPerPixel) < 1e-9)
            return i;
    }
    return -1;
}

MapFrame::MapFrame(double originEast, double originNorth, double metresPerPixel, int width, int height)
    : width_(width), height_(height), valid_(width > 0 && height > 0 && metresPerPixel > 0),
      metresPerPixel_(metresPerPixel), originEast_(originEast), originNorth_(originNorth)
{
    if (!valid_)
        return;
    // The 100 km squares under the view, west to east, south to north.
    constexpr double kSquare = 100000.0;
    // The top row stands at height `height` and covers up to (height + 1) pixels above the origin,
    // hence the extra pixel in the north bound.
    const double east = originEast + width * metresPerPixel, north = originNorth + (height + 1) * metresPerPixel;
    for (double n = std::floor(originNorth / kSquare) * kSquare; n < north; n += kSquare) {
        for (double e = std::floor(originEast / kSquare) * kSquare; e < east; e += kSquare) {
            // One metre inside the square's south-west corner, so the sample falls in that square
            // and not on its edge.
            const int cell = SquareCellAt(e + 1, n + 1);
            if (cell >= 0 && std::find(squares_.begin(), squares_.end(), cell) == squares_.end())
                squares_.push_back(cell);
        }
    }
}

// Example: east 250010, x 100, 25 m a pixel: 250010 - 2512.5 = 247497.5, /25 = 9899.9, rounded to
// 9900, origin 247500; GridOf(100) then gives 250012.5, within half a pixel of the position.
MapFrame MapFrame::Keeping(double east, double north, int x, int y, double metresPerPixel, int width, int height)
{
    // GridOf: east = originEast + (x + 0.5) m, north = originNorth + (height - y + 0.5) m.
    const double originEast = std::round((east - (x + 0.5) * metresPerPixel) / metresPerPixel) * metresPerPixel;
    const double originNorth =
        std::round((north - (height - y + 0.5) * metresPerPixel) / metresPerPixel) * metresPerPixel;
    return MapFrame(originEast, originNorth, metresPerPixel, width, height);
}

MapFrame MapFrame::Centred(double east, double north, double metresPerPixel, int width, int height)
{
    return MapFrame(east - width / 2.0 * metresPerPixel, north - height / 2.0 * metresPerPixel, metresPerPixel,
                    width, height);
}

MapFrame::MapFrame(const std::vector<TileCell>& layout, int columns, int rows, int width, int height)
    : layout_(&layout), columns_(columns), rows_(rows), width_(width), height_(height)
{
    // A layout of the wrong size leaves the frame invalid with no squares, so PixelOf places
    // nothing.
    if (columns <= 0 || rows <= 0 || width <= 0 || height <= 0 ||
        layout.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows))
        return;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const TileCell& cell = layout[static_cast<size_t>(r * columns + c)];
            if (cell.letters[0] == '\0' || cell.eastDigit < 0 || cell.eastDigit > 9 || cell.northDigit < 0 ||
                cell.northDigit > 9)
                continue;
            const int square = FindSquare(cell.letters);
            if (square < 0)
                continue;
            if (std::find(squares_.begin(), squares_.end(), square) == squares_.end())
                squares_.push_back(square);
            // Only the first usable cell, scanning from the bottom row westward first, fixes the
            // origin: column 0 lies eastDigit - c tiles east of the square's false origin, so a
            // cell with digit 0 in column 1 puts the origin 10 km into the square to the west.
            if (!valid_) {
                originEast_ = static_cast<double>(SquareFalseEastingMetres(square) + (cell.eastDigit - c) * kTileMetres);
                originNorth_ =
                    static_cast<double>(SquareFalseNorthingMetres(square) + (cell.northDigit - r) * kTileMetres);
                valid_ = true;
            }
        }
    }
}

bool MapFrame::PixelOf(int64_t east, int64_t north, int& x, int& y) const
{
    if (!valid_)
        return false;
    const double dEast = static_cast<double>(east) - originEast_, dNorth = static_cast<double>(north) - originNorth_;
    // layout_ points at the caller's vector, which must outlive this frame.
    if (layout_ != nullptr) {
        // Whole metres from a whole-metre origin: the tile under the point must show a square.
        const int64_t column = FloorDiv(static_cast<int64_t>(dEast), kTileMetres);
        const int64_t row = FloorDiv(static_cast<int64_t>(dNorth), kTileMetres);
        if (column < 0 || column >= columns_ || row < 0 || row >= rows_)
            return false;
        if ((*layout_)[static_cast<size_t>(row * columns_ + column)].letters[0] == '\0')
            return false;
    }
    const double px = std::floor(dEast / metresPerPixel_), up = std::floor(dNorth / metresPerPixel_);
    // A point less than one pixel above the origin gives up 0 and py equal to the height, which
    // the next test rejects.
    const double py = height_ - up;
    if (px < 0 || px >= width_ || py < 0 || py >= height_)
        return false;
    x = static_cast<int>(px);
    y = static_cast<int>(py);
    return true;
}

void MapFrame::PixelCentreOf(double east, double north, double& x, double& y) const
{
    x = std::floor((east - originEast_) / metresPerPixel_) + 0.5;
    y = height_ - std::floor((north - originNorth_) / metresPerPixel_) + 0.5;
}

bool MapFrame::Shows(double east, double north) const
{
    const double x = (east - originEast_) / metresPerPixel_;
    const double up = (north - originNorth_) / metresPerPixel_;
    // Unfloored values: up in [0, height), one cell lower than PixelOf accepts.
    return valid_ && x >= 0 && x < width_ && up >= 0 && up < height_;
}

void MapFrame::GridOf(int x, int y, double& east, double& north) const
{
    east = originEast_ + (x + 0.5) * metresPerPixel_;
    // Row 0 lands at height `height`: its centre is (height + 0.5) pixels above the origin.
    north = originNorth_ + (height_ - y + 0.5) * metresPerPixel_;
}

int MapFrame::LatticeColumn(double east, double metresPerPixel)
{
    return static_cast<int>(std::floor(east / metresPerPixel));
}

int MapFrame::LatticeRow(double north, double metresPerPixel)
{
    // Row r covers northings from the top of the grid less (r + 1) pixels to less r pixels.
    const int rows = static_cast<int>(std::lround(kGridTopMetres / metresPerPixel));
    // Example at 25 m a pixel: rows is 52000, northings 0 to under 25 give row 51999, and the grid
    // top itself gives row -1.
    return rows - 1 - static_cast<int>(std::floor(north / metresPerPixel));
}
