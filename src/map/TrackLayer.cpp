// Drawing a track's lines into the map bitmap, clipped to the picture.
#include "map/TrackLayer.h"

#include <algorithm>
#include <cmath>

#include "grid/SegmentClip.h"

namespace {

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

void Dot(CMyBitMap& picture, int x, int y, uint32_t colour)
{
    for (int dy = -kTrackWidth / 2; dy <= kTrackWidth / 2; ++dy)
        for (int dx = -kTrackWidth / 2; dx <= kTrackWidth / 2; ++dx)
            picture.PutPixel(x + dx, y + dy, colour);
}

} // namespace

void TrackLayer::Draw(CMyBitMap& picture, const MapFrame& frame) const
{
    if (lines.empty() || !picture.HasImage() || !frame.Valid())
        return;
    // The track's points are placed as the summits are, at the centres of their pixels.
    const int width = frame.Width(), height = frame.Height();
    const double margin = kTrackWidth;
    for (const auto& line : lines) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (line.size() == 1) {
            frame.PixelCentreOf(line[0].easting, line[0].northing, x0, y0);
            Dot(picture, static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), colour);
            continue;
        }
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            frame.PixelCentreOf(line[i].easting, line[i].northing, x0, y0);
            frame.PixelCentreOf(line[i + 1].easting, line[i + 1].northing, x1, y1);
            if (!Clip(x0, y0, x1, y1, -margin, -margin, width + margin, height + margin))
                continue;
            const int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))));
            for (int s = 0; s <= steps; ++s) {
                const double t = steps == 0 ? 0.0 : static_cast<double>(s) / steps;
                Dot(picture, static_cast<int>(std::floor(x0 + t * (x1 - x0))),
                    static_cast<int>(std::floor(y0 + t * (y1 - y0))), colour);
            }
        }
    }
}
