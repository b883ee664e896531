// Drawing a track's lines into the map bitmap, clipped to the picture.
#include "map/TrackLayer.h"

#include <algorithm>
#include <cmath>

#include "grid/NationalGrid.h"
#include "grid/SegmentClip.h"

namespace {

constexpr double kMetresPerPixel = 25;

// Clips the segment to the rectangle [left, right] x [top, bottom] (Liang-Barsky); false when
// nothing of it lies inside.
bool Clip(double& x0, double& y0, double& x1, double& y1, double left, double top, double right, double bottom)
{
    double t0 = 0, t1 = 1;
    if (!ClipSegmentParameters(x0, y0, x1, y1, left, top, right, bottom, t0, t1))
        return false;
    const double dx = x1 - x0, dy = y1 - y0;
    const double sx = x0, sy = y0;
    x0 = sx + t0 * dx, y0 = sy + t0 * dy;
    x1 = sx + t1 * dx, y1 = sy + t1 * dy;
    return true;
}

void Dot(CMyBitMap& picture, int x, int y)
{
    for (int dy = -kTrackWidth / 2; dy <= kTrackWidth / 2; ++dy)
        for (int dx = -kTrackWidth / 2; dx <= kTrackWidth / 2; ++dx)
            picture.PutPixel(x + dx, y + dy, kTrackColour);
}

} // namespace

bool MapOriginMetres(const std::vector<TileCell>& layout, int columns, int rows, double& easting, double& northing)
{
    if (columns <= 0 || rows <= 0 || layout.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows))
        return false;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const TileCell& cell = layout[static_cast<size_t>(r * columns + c)];
            int64_t e = 0, n = 0;
            if (cell.letters[0] == '\0' || cell.eastDigit < 0 || cell.eastDigit > 9 || cell.northDigit < 0 ||
                cell.northDigit > 9 ||
                !FullCoordinatesMetres(cell.letters, cell.eastDigit * 10000, cell.northDigit * 10000, e, n))
                continue;
            easting = static_cast<double>(e) - c * 10000.0;
            northing = static_cast<double>(n) - r * 10000.0;
            return true;
        }
    }
    return false;
}

void TrackLayer::Draw(CMyBitMap& picture, const std::vector<TileCell>& layout, int columns, int rows, int width,
                      int height) const
{
    double originE = 0, originN = 0;
    if (lines.empty() || !picture.HasImage() || !MapOriginMetres(layout, columns, rows, originE, originN))
        return;
    // A summit's pixel is x = metres east / 25, y = height - metres north / 25, truncated: the
    // track's points are placed the same way, at the centres of their pixels.
    auto pixelX = [&](const GridMetres& p) { return std::floor((p.easting - originE) / kMetresPerPixel) + 0.5; };
    auto pixelY = [&](const GridMetres& p) { return height - std::floor((p.northing - originN) / kMetresPerPixel) + 0.5; };
    const double margin = kTrackWidth;
    for (const auto& line : lines) {
        if (line.size() == 1) {
            Dot(picture, static_cast<int>(std::floor(pixelX(line[0]))), static_cast<int>(std::floor(pixelY(line[0]))));
            continue;
        }
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            double x0 = pixelX(line[i]), y0 = pixelY(line[i]);
            double x1 = pixelX(line[i + 1]), y1 = pixelY(line[i + 1]);
            if (!Clip(x0, y0, x1, y1, -margin, -margin, width + margin, height + margin))
                continue;
            const int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))));
            for (int s = 0; s <= steps; ++s) {
                const double t = steps == 0 ? 0.0 : static_cast<double>(s) / steps;
                Dot(picture, static_cast<int>(std::floor(x0 + t * (x1 - x0))),
                    static_cast<int>(std::floor(y0 + t * (y1 - y0))));
            }
        }
    }
}
