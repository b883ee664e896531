// Drawing with QPainter into an RGB picture (no antialiasing for ground and lines, so that their
// colours stay exact), markers pixel by pixel, text antialiased over a halo; then quantised.
#include "SquareRenderer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstring>

#include "MapGeometry.h"

namespace {

QPolygonF ToPixels(const std::vector<GeoPoint>& pts)
{
    QPolygonF poly;
    poly.reserve(static_cast<int>(pts.size()));
    for (const GeoPoint& p : pts)
        poly.append(QPointF(GlobalX(p.x), GlobalY(p.y)));
    return poly;
}

QColor Colour(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb)); }

bool IsGridLine(int localRow) { return (kSquarePixels - 1 - localRow) % 40 == 0; }

void FillSeaAndGrid(std::vector<uint8_t>& indices, int width, int height, uint8_t sea, uint8_t grid)
{
    indices.assign(static_cast<size_t>(width) * height, sea);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = indices.data() + static_cast<size_t>(y) * width;
        if ((height - 1 - y) % 40 == 0) {
            std::memset(row, grid, static_cast<size_t>(width));
            continue;
        }
        for (int x = 0; x < width; x += 40)
            row[x] = grid;
    }
}

} // namespace

CSquareRenderer::CSquareRenderer(const CoastData& coast, const MapFeatures& features, const CPalette& palette)
    : features_(features), palette_(palette)
{
    for (const ShorePiece& r : coast.rings) {
        Shape s{r.level, ToPixels(r.points), {}};
        s.bounds = s.points.boundingRect();
        rings_.push_back(std::move(s));
    }
    // Land first, then lakes, then islands in lakes, then ponds.
    std::stable_sort(rings_.begin(), rings_.end(), [](const Shape& a, const Shape& b) { return a.level < b.level; });
    for (const ShorePiece& r : coast.rivers) {
        Shape s{r.level, ToPixels(r.points), {}};
        s.bounds = s.points.boundingRect().adjusted(-2, -2, 2, 2);
        rivers_.push_back(std::move(s));
    }
    FillSeaAndGrid(seaTile_, kTilePixels, kTilePixels, palette_.IndexOf(Style::kSea), palette_.IndexOf(Style::kGrid));
}

bool CSquareRenderer::Render(int left, int top, std::vector<uint8_t>& indices,
                             const std::vector<std::pair<int, int>>& probes, std::vector<bool>* onLand) const
{
    if (onLand != nullptr)
        onLand->assign(probes.size(), false);
    const QRectF area(left, top, kSquarePixels, kSquarePixels);
    const QRectF near = area.adjusted(-8, -8, 8, 8);
    std::vector<const Shape*> rings, rivers;
    for (const Shape& s : rings_) {
        if (s.bounds.intersects(area))
            rings.push_back(&s);
    }
    for (const Shape& s : rivers_) {
        if (s.bounds.intersects(area))
            rivers.push_back(&s);
    }
    std::vector<const MapMarker*> markers;
    for (const MapMarker& m : features_.markers) {
        if (near.contains(m.column, m.row))
            markers.push_back(&m);
    }
    std::vector<const MapLabel*> labels;
    for (const MapLabel& l : features_.labels) {
        if (l.box.intersects(area))
            labels.push_back(&l);
    }
    const uint8_t sea = palette_.IndexOf(Style::kSea);
    const uint8_t grid = palette_.IndexOf(Style::kGrid);
    if (rings.empty() && rivers.empty() && markers.empty() && labels.empty()) {
        FillSeaAndGrid(indices, kSquarePixels, kSquarePixels, sea, grid);
        return false;
    }

    QImage image(kSquarePixels, kSquarePixels, QImage::Format_RGB32);
    image.fill(Colour(Style::kSea));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-left, -top);
        p.setPen(Qt::NoPen);
        for (const Shape* s : rings) {
            p.setBrush(Colour(s->level % 2 == 1 ? Style::kLand : Style::kLake));
            p.drawPolygon(s->points, Qt::OddEvenFill);
        }
        p.setBrush(Qt::NoBrush);
        for (const Shape* s : rivers) {
            QPen pen(Colour(Style::kRiver));
            pen.setWidthF(s->level <= 2 ? 2.0 : 1.0);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.drawPolyline(s->points);
        }
    }

    if (onLand != nullptr) {
        const QRgb land = 0xFF000000u | Style::kLand;
        for (size_t i = 0; i < probes.size(); ++i) {
            const int x = probes[i].first - left, y = probes[i].second - top;
            (*onLand)[i] = x >= 0 && y >= 0 && x < kSquarePixels && y < kSquarePixels && image.pixel(x, y) == land;
        }
    }

    // Islets under the summits that the shorelines leave in the water: a round 5 x 5 pixels.
    {
        const QRgb land = 0xFF000000u | Style::kLand;
        const int half[5] = {1, 2, 2, 2, 1};
        for (const MapMarker* m : markers) {
            const int cx = m->column - left, cy = m->row - top;
            if (cx < 0 || cy < 0 || cx >= kSquarePixels || cy >= kSquarePixels || image.pixel(cx, cy) == land)
                continue;
            for (int dy = -2; dy <= 2; ++dy) {
                const int y = cy + dy;
                if (y < 0 || y >= kSquarePixels)
                    continue;
                QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                const int h = half[dy + 2];
                for (int x = std::max(0, cx - h); x <= std::min(kSquarePixels - 1, cx + h); ++x)
                    row[x] = land;
            }
        }
    }

    // The 1 km grid: every 40th pixel column and every 40th line counted from the bottom.
    const QRgb gridRgb = 0xFF000000u | Style::kGrid;
    for (int y = 0; y < kSquarePixels; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (IsGridLine(y)) {
            std::fill(row, row + kSquarePixels, gridRgb);
            continue;
        }
        for (int x = 0; x < kSquarePixels; x += 40)
            row[x] = gridRgb;
    }

    // Summit markers, pixel by pixel so that the summit pixel holds the list's colour.
    const QRgb outline = 0xFF000000u | Style::kMarkerOutline;
    for (const MapMarker* m : markers) {
        const MarkerShape& s = ShapeOf(m->Major());
        const QRgb fill = 0xFF000000u | HillClassColour(m->hillClass);
        const int rows = static_cast<int>(s.half.size());
        for (int i = 0; i < rows; ++i) {
            const int y = m->row + s.top + i - top;
            if (y < 0 || y >= kSquarePixels)
                continue;
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            const int h = s.half[static_cast<size_t>(i)];
            for (int dx = -h; dx <= h; ++dx) {
                const int x = m->column + dx - left;
                if (x < 0 || x >= kSquarePixels)
                    continue;
                const bool edge = s.outlined && (i == 0 || i == rows - 1 || dx == -h || dx == h);
                row[x] = edge ? outline : fill;
            }
        }
    }

    if (!labels.empty()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.translate(-left, -top);
        QPen halo(Colour(Style::kHalo));
        halo.setWidthF(kHaloWidth);
        halo.setJoinStyle(Qt::RoundJoin);
        halo.setCapStyle(Qt::RoundCap);
        for (const MapLabel* l : labels) {
            const QFont font = LabelFont(l->kind);
            QPainterPath path;
            path.addText(QPointF(l->x, l->baseline), font, l->text);
            p.strokePath(path, halo);
            p.setFont(font);
            p.setPen(Colour(LabelColour(l->kind)));
            p.drawText(QPointF(l->x, l->baseline), l->text);
        }
    }

    indices.resize(static_cast<size_t>(kSquarePixels) * kSquarePixels);
    for (int y = 0; y < kSquarePixels; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* out = indices.data() + static_cast<size_t>(y) * kSquarePixels;
        for (int x = 0; x < kSquarePixels; ++x)
            out[x] = palette_.IndexOf(row[x] & 0xFFFFFF);
    }
    return true;
}

void CutTile(const std::vector<uint8_t>& square, int eastDigit, int northDigit, std::vector<uint8_t>& tile)
{
    tile.resize(static_cast<size_t>(kTilePixels) * kTilePixels);
    const int top = kSquarePixels - kTilePixels * (northDigit + 1);
    const int left = kTilePixels * eastDigit;
    for (int y = 0; y < kTilePixels; ++y)
        std::memcpy(tile.data() + static_cast<size_t>(y) * kTilePixels,
                    square.data() + static_cast<size_t>(top + y) * kSquarePixels + left, kTilePixels);
}
