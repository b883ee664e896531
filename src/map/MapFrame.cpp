// The map's frame: the origin of the layout's tiles in metres, and the pixel of a point.
#include "map/MapFrame.h"

#include <algorithm>

#include "grid/NationalGrid.h"

namespace {

constexpr int64_t kTileMetres = 10000;
constexpr int64_t kMetresPerPixel = 25;

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

MapFrame::MapFrame(const std::vector<TileCell>& layout, int columns, int rows, int width, int height)
    : layout_(layout), columns_(columns), rows_(rows), width_(width), height_(height)
{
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
            if (!valid_) {
                originEast_ = SquareFalseEastingMetres(square) + (cell.eastDigit - c) * kTileMetres;
                originNorth_ = SquareFalseNorthingMetres(square) + (cell.northDigit - r) * kTileMetres;
                valid_ = true;
            }
        }
    }
}

bool MapFrame::PixelOf(int64_t east, int64_t north, int& x, int& y) const
{
    if (!valid_)
        return false;
    const int64_t dEast = east - originEast_, dNorth = north - originNorth_;
    const int64_t column = FloorDiv(dEast, kTileMetres), row = FloorDiv(dNorth, kTileMetres);
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_)
        return false;
    const TileCell& cell = layout_[static_cast<size_t>(row * columns_ + column)];
    if (cell.letters[0] == '\0')
        return false;
    const int64_t px = dEast / kMetresPerPixel, up = dNorth / kMetresPerPixel;
    const int64_t py = height_ - up;
    if (px < 0 || px >= width_ || py < 0 || py >= height_)
        return false;
    x = static_cast<int>(px);
    y = static_cast<int>(py);
    return true;
}

void MapFrame::PositionOf(double east, double north, double& x, double& y) const
{
    x = (east - static_cast<double>(originEast_)) / kMetresPerPixel;
    y = height_ - (north - static_cast<double>(originNorth_)) / kMetresPerPixel;
}
