// Drawing with QPainter into an RGB picture (no antialiasing for the shorelines and lines, so that
// their colours stay exact): the land in one colour, then the ground painted from the heights over
// exactly that colour, so that water always lies over the terrain; markers pixel by pixel, text
// antialiased over a halo.
#include "SquareRenderer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cstring>

#include "MapGeometry.h"
#include "OsmLayers.h"
#include "Terrain.h"

namespace {

// Maps model coordinates to global pixels through GlobalX and GlobalY.
QPolygonF ToPixels(const std::vector<GeoPoint>& pts)
{
    QPolygonF poly;
    poly.reserve(static_cast<int>(pts.size()));
    for (const GeoPoint& p : pts)
        poly.append(QPointF(GlobalX(p.x), GlobalY(p.y)));
    return poly;
}

// Makes the colour fully opaque so that later pixel comparisons against 0xFF000000 | colour match
// exactly.
QColor Colour(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb)); }

// Horizontal lines are counted from the bottom row, so the bottom row is always a line. Vertical
// lines start at column 0. In a 4000-pixel square the rows are 3999, 3959, and so on.
void DrawGrid(QImage& image)
{
    const QRgb gridRgb = 0xFF000000u | Style::kGrid;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        if ((image.height() - 1 - y) % 40 == 0) {
            std::fill(row, row + image.width(), gridRgb);
            continue;
        }
        for (int x = 0; x < image.width(); x += 40)
            row[x] = gridRgb;
    }
}

// Reuses the picture when its size and format already match, and otherwise replaces it.
void FillSeaAndGrid(QImage& image, int width, int height)
{
    if (image.width() != width || image.height() != height || image.format() != QImage::Format_RGB32)
        image = QImage(width, height, QImage::Format_RGB32);
    image.fill(Colour(Style::kSea));
    DrawGrid(image);
}

} // namespace

// Every shoreline and river is converted to global pixels once, with its bounding box, so each
// Render only has to cull by rectangle.
CSquareRenderer::CSquareRenderer(const CoastData& coast, const MapFeatures& features, HeightReader heights)
    : features_(features), heights_(std::move(heights))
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
        // Rivers' boxes are widened by 2 pixels so that one just outside the square, whose stroke
        // reaches in, is still kept.
        s.bounds = s.points.boundingRect().adjusted(-2, -2, 2, 2);
        rivers_.push_back(std::move(s));
    }
    QImage sea;
    FillSeaAndGrid(sea, kTilePixels, kTilePixels);
    // The sea tile is made once from a 400 x 400 picture. Cutting at digits (0, 0) then takes the
    // whole picture, since its top row is 400 - 400 = 0.
    CutTile(sea, 0, 0, seaTile_);
}

bool CSquareRenderer::Render(int left, int top, QImage& image, std::string& error,
                             const std::vector<std::pair<int, int>>& probes, std::vector<bool>* onLand,
                             const OsmSquare* osm) const
{
    if (onLand != nullptr)
        onLand->assign(probes.size(), false);
    const QRectF area(left, top, kSquarePixels, kSquarePixels);
    // Markers up to 8 pixels outside the square are kept, because their islets and figure
    // obstacles can reach into it.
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
    // With nothing to draw, the square is only sea and grid, and false tells the caller so.
    if (rings.empty() && rivers.empty() && markers.empty() && labels.empty()) {
        FillSeaAndGrid(image, kSquarePixels, kSquarePixels);
        return false;
    }

    image = QImage(kSquarePixels, kSquarePixels, QImage::Format_RGB32);
    image.fill(Colour(Style::kSea));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-left, -top);
        p.setPen(Qt::NoPen);
        for (const Shape* s : rings) {
            // Odd levels (land, islands in lakes) get the land colour, and even levels (lakes,
            // ponds) the lake colour.
            p.setBrush(Colour(s->level % 2 == 1 ? Style::kLand : Style::kLake));
            p.drawPolygon(s->points, Qt::OddEvenFill);
        }
    }

    // Probes are read while only the shorelines are drawn, and without antialiasing, so an exact
    // colour match separates land from sea and lake.
    if (onLand != nullptr) {
        const QRgb land = 0xFF000000u | Style::kLand;
        for (size_t i = 0; i < probes.size(); ++i) {
            const int x = probes[i].first - left, y = probes[i].second - top;
            (*onLand)[i] = x >= 0 && y >= 0 && x < kSquarePixels && y < kSquarePixels && image.pixel(x, y) == land;
        }
    }

    // The ground, with one pixel more on every side for the slopes at the edges.
    GroundHeights ground;
    if (heights_ && !rings.empty()) {
        int column = 0, row = 0, columns = 0, rows = 0;
        // The window covers one pixel beyond each edge, matching the margin of 1 passed to
        // PaintGround.
        ModelWindowFor(left - 1, top - 1, kSquarePixels + 2, kSquarePixels + 2, column, row, columns, rows);
        HeightWindow window;
        // If the read fails, error keeps the message and the land stays plain, but rendering goes
        // on.
        if (heights_(column, row, columns, rows, window, error)) {
            ground = PixelHeights(window, left - 1, top - 1, kSquarePixels + 2, kSquarePixels + 2);
            PaintGround(ground, 1, image, Style::kLand, GroundStyle());
        }
    }

    const OsmView view = SquareView(left, top);
    if (osm != nullptr)
        DrawOsmAreas(*osm, view, OsmScale::Tile, image, {Style::kSea, Style::kLake});

    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (osm != nullptr) {
            // The clip keeps the shorelines' rivers to tiles where the extract has no waterways,
            // so the two never overlap.
            QRegion dry;
            for (const QRect& r : TilesWithoutWaterways(*osm, view))
                dry += r;
            p.setClipRegion(dry);
        }
        p.translate(-left, -top);
        for (const Shape* s : rivers) {
            QPen pen(Colour(Style::kRiver));
            // Rivers of levels 1 and 2 are drawn 2 pixels wide, and the others 1 pixel.
            pen.setWidthF(s->level <= 2 ? 2.0 : 1.0);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.drawPolyline(s->points);
        }
    }
    if (osm != nullptr) {
        DrawOsmWaterways(*osm, view, OsmScale::Tile, image);
        DrawOsmWays(*osm, view, OsmScale::Tile, image);
    }

    // Islets under the summits that the shorelines leave in the water (sea or lake): a round 5 x 5
    // pixels. Summits on land, painted or not, keep their ground.
    {
        const QRgb land = 0xFF000000u | Style::kLand;
        const QRgb sea = 0xFF000000u | Style::kSea, lake = 0xFF000000u | Style::kLake;
        // These half-widths give rows of 3, 5, 5, 5 and 3 pixels: a rounded 5 x 5 islet.
        const int half[5] = {1, 2, 2, 2, 1};
        for (const MapMarker* m : markers) {
            const int cx = m->column - left, cy = m->row - top;
            // Only markers inside the square whose centre pixel is exactly sea or lake colour get
            // an islet.
            if (cx < 0 || cy < 0 || cx >= kSquarePixels || cy >= kSquarePixels ||
                (image.pixel(cx, cy) != sea && image.pixel(cx, cy) != lake))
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
    DrawGrid(image);

    // Height figures on the index contours, clear of the summits (where the program draws its
    // markers) and of the labels.
    if (!ground.metres.empty()) {
        std::vector<QRectF> obstacles;
        // Each marker blocks a 13 x 14 box from 6 pixels left of and 8 pixels above its pixel.
        for (const MapMarker* m : markers)
            obstacles.emplace_back(m->column - left - 6, m->row - top - 8, 13, 14);
        for (const MapLabel* l : labels)
            obstacles.push_back(l->box.translated(-left, -top));
        // The plain land colour, the water colours and, with an extract, its symbol colours are
        // passed as colours that are not painted ground.
        std::vector<uint32_t> notGround = {Style::kLand, Style::kSea, Style::kLake, Style::kRiver};
        if (osm != nullptr) {
            const std::vector<uint32_t> symbols = OsmSymbolColours();
            notGround.insert(notGround.end(), symbols.begin(), symbols.end());
        }
        DrawContourFigures(PlaceContourFigures(ground, 1, image, notGround, obstacles), image);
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
            // The halo is stroked as an outline of the text first, and the text is then drawn over
            // it in its own colour.
            path.addText(QPointF(l->x, l->baseline), font, l->text);
            p.strokePath(path, halo);
            p.setFont(font);
            p.setPen(Colour(LabelColour(l->kind)));
            p.drawText(QPointF(l->x, l->baseline), l->text);
        }
    }
    return true;
}

// North digits count from the bottom. In a 4000-pixel square, northDigit 0 starts at row 3600 and
// 9 at row 0. eastDigit 3 starts at column 1200.
void CutTile(const QImage& square, int eastDigit, int northDigit, std::vector<uint8_t>& tile)
{
    RgbBytes(square, kTilePixels * eastDigit, square.height() - kTilePixels * (northDigit + 1), kTilePixels,
             kTilePixels, tile);
}
