// Drawing with QPainter into an RGB picture (no antialiasing for the shorelines and lines, so that
// their colours stay exact): the land in one colour, then the ground painted from the heights over
// exactly that colour, so that water always lies over the terrain; islets pixel by pixel, and the
// start picture's heading antialiased over a halo.
#include "render/SquareRenderer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/MapGeometry.h"
#include "render/OsmLayers.h"
#include "render/RgbBytes.h"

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

// A painter that draws the shorelines' shapes (lattice pixels at 25 m) into the view's picture.
void ToView(QPainter& p, const RenderView& view)
{
    p.translate(-view.left, -view.top);
    if (!view.AtTileScale())
        p.scale(kMetresPerPixel / view.metresPerPixel, kMetresPerPixel / view.metresPerPixel);
}

// The view's rectangle in lattice pixels at 25 m, where the shapes and features are.
QRectF TileScaleArea(const RenderView& view)
{
    const double f = view.metresPerPixel / kMetresPerPixel;
    return QRectF(view.left * f, view.top * f, view.width * f, view.height * f);
}

// Whole pixels a kilometre at this scale, 0 when it is not a whole number.
int KilometrePixels(double metresPerPixel)
{
    const double k = 1000 / metresPerPixel;
    return k == std::floor(k) ? static_cast<int>(k) : 0;
}

int Remainder(long a, int b) { return static_cast<int>(((a % b) + b) % b); }

} // namespace

namespace {

// Lines of the grid every spacing metres at a scale where they do not fall on whole pixels: the
// lattice column that holds each line's easting and the row that holds its northing.
void DrawGridLines(const RenderView& view, QImage& image, double spacing, uint32_t colour)
{
    const QRgb rgb = 0xFF000000u | colour;
    const double m = view.metresPerPixel;
    std::vector<int> columns;
    for (double e = std::ceil(view.left * m / spacing) * spacing; e < (view.left + view.width) * m; e += spacing) {
        const int x = MapFrame::LatticeColumn(e, m) - view.left;
        if (x >= 0 && x < image.width())
            columns.push_back(x);
    }
    const double south = kGridTopMetres - (view.top + view.height) * m, north = kGridTopMetres - view.top * m;
    for (double n = std::ceil(south / spacing) * spacing; n <= north; n += spacing) {
        const int y = MapFrame::LatticeRow(n, m) - view.top;
        if (y >= 0 && y < image.height()) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(row, row + image.width(), rgb);
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x : columns)
            row[x] = rgb;
    }
}

} // namespace

void DrawGrid(const RenderView& view, QImage& image)
{
    const int step = KilometrePixels(view.metresPerPixel);
    if (step == 0 || step < 4) {
        // Kilometres that are no whole number of pixels, or the overview scales' 10 km and
        // 100 km grid, thin and light.
        const double spacing = GridSpacing(view.metresPerPixel);
        DrawGridLines(view, image, spacing, spacing == 1000 ? Style::kGrid : Style::kCoarseGrid);
        return;
    }
    const QRgb gridRgb = 0xFF000000u | Style::kGrid;
    const int firstColumn = Remainder(-static_cast<long>(view.left), step);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (Remainder(static_cast<long>(view.top) + y + 1, step) == 0) {
            std::fill(row, row + image.width(), gridRgb);
            continue;
        }
        for (int x = firstColumn; x < image.width(); x += step)
            row[x] = gridRgb;
    }
}

void FillSeaAndGrid(const RenderView& view, QImage& image)
{
    if (image.width() != view.width || image.height() != view.height || image.format() != QImage::Format_RGB32)
        image = QImage(view.width, view.height, QImage::Format_RGB32);
    image.fill(Colour(Style::kSea));
    DrawGrid(view, image);
}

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
        s.bounds = s.points.boundingRect().adjusted(-2, -2, 2, 2);
        rivers_.push_back(std::move(s));
    }
    RenderView tile;
    tile.width = tile.height = kTilePixels;
    QImage sea;
    FillSeaAndGrid(tile, sea);
    CutTile(sea, 0, 0, seaTile_);
}

CSquareRenderer::InView CSquareRenderer::Select(const RenderView& view) const
{
    InView shown;
    const QRectF area = TileScaleArea(view);
    const QRectF near = area.adjusted(-8, -8, 8, 8);
    for (const Shape& s : rings_) {
        if (s.bounds.intersects(area))
            shown.rings.push_back(&s);
    }
    for (const Shape& s : rivers_) {
        if (s.bounds.intersects(area))
            shown.rivers.push_back(&s);
    }
    for (const SummitPixel& m : features_.summits) {
        if (near.contains(m.column, m.row))
            shown.summits.push_back(&m);
    }
    for (const MapLabel& l : features_.labels) {
        if (l.box.intersects(area))
            shown.labels.push_back(&l);
    }
    return shown;
}

void CSquareRenderer::DrawShorelines(const RenderView& view, const InView& shown, QImage& image)
{
    image = QImage(view.width, view.height, QImage::Format_RGB32);
    image.fill(Colour(Style::kSea));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    ToView(p, view);
    p.setPen(Qt::NoPen);
    for (const Shape* s : shown.rings) {
        p.setBrush(Colour(s->level % 2 == 1 ? Style::kLand : Style::kLake));
        p.drawPolygon(s->points, Qt::OddEvenFill);
    }
}

GroundHeights CSquareRenderer::DrawGround(const RenderView& view, const InView& shown, QImage& image,
                                          std::string& error) const
{
    // The ground, with one pixel more on every side for the slopes at the edges.
    GroundHeights ground;
    if (!heights_ || shown.rings.empty())
        return ground;
    if (!view.AtTileScale())
        return DrawGroundAtScale(view, image, error);
    const int left = view.left, top = view.top;
    int column = 0, row = 0, columns = 0, rows = 0;
    ModelWindowFor(left - 1, top - 1, view.width + 2, view.height + 2, column, row, columns, rows);
    HeightWindow window;
    if (heights_(column, row, columns, rows, window, error)) {
        ground = PixelHeights(window, left - 1, top - 1, view.width + 2, view.height + 2);
        PaintGround(ground, 1, image, Style::kLand, GroundStyle());
    }
    return ground;
}

GroundHeights CSquareRenderer::ViewGround(const RenderView& view, std::string& error) const
{
    // One pixel more on every side, for the slopes at the edges. Coarse pixels are read in bands
    // of rows, so that no read holds more than a few million samples.
    const double m = view.metresPerPixel;
    const int left = view.left - 1, top = view.top - 1, width = view.width + 2, height = view.height + 2;
    const double samplesPerRow = width * std::max(1.0, m / kHeightSpacing) * std::max(1.0, m / kHeightSpacing);
    const int band = m < kHeightSpacing ? height : std::max(1, static_cast<int>(4e6 / samplesPerRow));
    GroundHeights ground;
    for (int y0 = 0; y0 < height; y0 += band) {
        const int rowsHere = std::min(band, height - y0);
        int column = 0, row = 0, columns = 0, rows = 0;
        ModelWindowForView(m, left, top + y0, width, rowsHere, column, row, columns, rows);
        HeightWindow window;
        window.firstColumn = column;
        window.firstRow = row;
        if (columns > 0 && rows > 0 && !heights_(column, row, columns, rows, window, error))
            return {};
        GroundHeights part = ViewHeights(window, m, left, top + y0, width, rowsHere);
        if (y0 == 0 && rowsHere == height)
            return part;
        if (y0 == 0) {
            ground = part;
            ground.top = top;
            ground.height = height;
            ground.metres.assign(static_cast<size_t>(width) * height, NAN);
        }
        std::copy(part.metres.begin(), part.metres.end(), ground.metres.begin() + static_cast<std::ptrdiff_t>(y0) * width);
    }
    return ground;
}

GroundHeights CSquareRenderer::DrawGroundAtScale(const RenderView& view, QImage& image, std::string& error) const
{
    GroundHeights ground = ViewGround(view, error);
    if (ground.metres.empty())
        return ground;
    const TerrainStyle t = TerrainAt(view.metresPerPixel);
    GroundStyle style;
    style.exaggeration = t.exaggeration;
    style.contours = t.interval > 0;
    style.interval = t.interval;
    style.indexInterval = t.indexInterval;
    style.width = t.width;
    style.indexWidth = t.indexWidth;
    style.antialiased = true;
    PaintGround(ground, 1, image, Style::kLand, style);
    return ground;
}

void CSquareRenderer::DrawShorelineRivers(const RenderView& view, const InView& shown, const OsmSquare* osm,
                                          QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (osm != nullptr) {
        QRegion dry;
        for (const QRect& r : TilesWithoutWaterways(*osm, view))
            dry += r;
        p.setClipRegion(dry);
    }
    ToView(p, view);
    // Away from the tiles' scale the widths are the view's pixels, as the extract's lines are.
    const bool atTiles = view.AtTileScale();
    const double factor = atTiles ? 1 : ScaleStyle::LineWidthFactor(view.metresPerPixel);
    if (!atTiles)
        p.setRenderHint(QPainter::Antialiasing, true);
    for (const Shape* s : shown.rivers) {
        if (!atTiles && s->level > 2 && view.metresPerPixel > 100)
            continue; // the overview maps keep the large rivers only
        QPen pen(Colour(Style::kRiver));
        pen.setWidthF(s->level <= 2 ? 2.0 : 1.0);
        if (!atTiles) {
            pen.setWidthF(std::max(ScaleStyle::kThinnest, pen.widthF() * factor));
            pen.setCosmetic(true);
        }
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(s->points);
    }
}

void CSquareRenderer::DrawIslets(const RenderView& view, const std::vector<const SummitPixel*>& wetSummits,
                                 QImage& image) const
{
    if (!view.AtTileScale()) {
        DrawIsletsAtScale(view, wetSummits, image);
        return;
    }
    // A round 5 x 5 pixels in the tint of the summit's height, or plain land where there is no
    // height model.
    const int half[5] = {1, 2, 2, 2, 1};
    for (const SummitPixel* m : wetSummits) {
        const int cx = m->column - view.left, cy = m->row - view.top;
        const QRgb ground = 0xFF000000u | (heights_ ? GroundTint(m->metres) : Style::kLand);
        for (int dy = -2; dy <= 2; ++dy) {
            const int y = cy + dy;
            if (y < 0 || y >= view.height)
                continue;
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            const int h = half[dy + 2];
            for (int x = std::max(0, cx - h); x <= std::min(view.width - 1, cx + h); ++x)
                row[x] = ground;
        }
    }
}

namespace {

QPointF SummitInView(const RenderView& view, const SummitPixel& m)
{
    // The centre of the summit's 25 m pixel, in the view's pixels.
    const double f = kMetresPerPixel / view.metresPerPixel;
    return QPointF((m.column + 0.5) * f - view.left, (m.row + 0.5) * f - view.top);
}

} // namespace

void CSquareRenderer::DrawIsletsAtScale(const RenderView& view, const std::vector<const SummitPixel*>& wetSummits,
                                        QImage& image) const
{
    // Round, 125 m across as on the tiles, never under a pixel and a half across.
    const double radius = std::max(1.5, 62.5 / view.metresPerPixel);
    for (const SummitPixel* m : wetSummits) {
        const QPointF c = SummitInView(view, *m);
        const QRgb ground = 0xFF000000u | (heights_ ? GroundTint(m->metres) : Style::kLand);
        const int y0 = std::max(0, static_cast<int>(std::floor(c.y() - radius)));
        const int y1 = std::min(view.height - 1, static_cast<int>(std::ceil(c.y() + radius)));
        for (int y = y0; y <= y1; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            const double dy = y + 0.5 - c.y();
            const int x0 = std::max(0, static_cast<int>(std::floor(c.x() - radius)));
            const int x1 = std::min(view.width - 1, static_cast<int>(std::ceil(c.x() + radius)));
            for (int x = x0; x <= x1; ++x) {
                const double dx = x + 0.5 - c.x();
                if (dx * dx + dy * dy <= radius * radius)
                    row[x] = ground;
            }
        }
    }
}

void CSquareRenderer::DrawHeightFigures(const RenderView& view, const InView& shown, const GroundHeights& ground,
                                        const OsmSquare* osm, QImage& image)
{
    // Clear of the summits (where the program draws its markers) and of the heading.
    if (ground.metres.empty())
        return;
    const TerrainStyle style = TerrainAt(view.metresPerPixel);
    if (!style.figures || style.interval == 0)
        return;
    std::vector<QRectF> obstacles;
    for (const SummitPixel* m : shown.summits) {
        if (view.AtTileScale()) {
            obstacles.emplace_back(m->column - view.left - 6, m->row - view.top - 8, 13, 14);
        } else {
            const QPointF c = SummitInView(view, *m);
            obstacles.emplace_back(c.x() - 6.5, c.y() - 8.5, 13, 14);
        }
    }
    for (const MapLabel* l : shown.labels)
        obstacles.push_back(l->box.translated(-view.left, -view.top));
    std::vector<uint32_t> notGround = {Style::kLand, Style::kSea, Style::kLake, Style::kRiver};
    if (osm != nullptr) {
        const std::vector<uint32_t> symbols = OsmSymbolColours();
        notGround.insert(notGround.end(), symbols.begin(), symbols.end());
    }
    DrawContourFigures(PlaceContourFigures(ground, 1, image, notGround, obstacles, style.indexInterval), image);
}

void CSquareRenderer::DrawLabels(const RenderView& view, const InView& shown, QImage& image)
{
    if (shown.labels.empty())
        return;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(-view.left, -view.top);
    QPen halo(Colour(Style::kHalo));
    halo.setWidthF(kHaloWidth);
    halo.setJoinStyle(Qt::RoundJoin);
    halo.setCapStyle(Qt::RoundCap);
    const QFont font = HeadingFont();
    for (const MapLabel* l : shown.labels) {
        QPainterPath path;
        path.addText(QPointF(l->x, l->baseline), font, l->text);
        p.strokePath(path, halo);
        p.setFont(font);
        p.setPen(Colour(Style::kText));
        p.drawText(QPointF(l->x, l->baseline), l->text);
    }
}

bool CSquareRenderer::Draw(const RenderView& view, QImage& image, std::string& error,
                           const std::vector<std::pair<int, int>>& probes, std::vector<bool>* onLand,
                           const OsmSquare* osm) const
{
    if (onLand != nullptr)
        onLand->assign(probes.size(), false);
    InView shown = Select(view);
    if (shown.Empty()) {
        FillSeaAndGrid(view, image);
        return false;
    }
    DrawShorelines(view, shown, image);

    // What the shorelines alone put under a pixel, before the ground is painted over the land.
    const QRgb land = 0xFF000000u | Style::kLand;
    auto shorelineLand = [&](int column, int row) {
        const int x = column - view.left, y = row - view.top;
        return x >= 0 && y >= 0 && x < view.width && y < view.height && image.pixel(x, y) == land;
    };
    if (onLand != nullptr) {
        for (size_t i = 0; i < probes.size(); ++i)
            (*onLand)[i] = shorelineLand(probes[i].first, probes[i].second);
    }
    // Islets go under the summits that the shorelines leave in the water, decided before the
    // ground is painted, so that no summit on tinted land gets one.
    std::vector<const SummitPixel*> wetSummits;
    for (const SummitPixel* m : shown.summits) {
        int x = m->column - view.left, y = m->row - view.top;
        if (!view.AtTileScale()) {
            const QPointF c = SummitInView(view, *m);
            x = static_cast<int>(std::floor(c.x()));
            y = static_cast<int>(std::floor(c.y()));
        }
        if (x >= 0 && y >= 0 && x < view.width && y < view.height && !shorelineLand(x + view.left, y + view.top))
            wetSummits.push_back(m);
    }
    if (!view.AtTileScale())
        shown.labels.clear(); // the start picture's heading belongs to the tiles' scale

    const GroundHeights ground = DrawGround(view, shown, image, error);
    if (view.AtTileScale())
        DrawOsmLayers(view, shown, osm, OsmScale::Tile, osm, image);
    else if (osm != nullptr) {
        const OsmSquare inView = OsmInView(*osm, ViewOf(view), view.width, view.height);
        DrawOsmLayers(view, shown, &inView, OsmScale::View, osm, image);
    } else {
        DrawOsmLayers(view, shown, nullptr, OsmScale::View, nullptr, image);
    }
    DrawIslets(view, wetSummits, image);
    DrawGrid(view, image);
    DrawHeightFigures(view, shown, ground, osm, image);
    DrawLabels(view, shown, image);
    return true;
}

void CSquareRenderer::DrawOsmLayers(const RenderView& view, const InView& shown, const OsmSquare* osm,
                                    OsmScale scale, const OsmSquare* whole, QImage& image)
{
    const OsmView at = ViewOf(view);
    if (osm != nullptr)
        DrawOsmAreas(*osm, at, scale, image, {Style::kSea, Style::kLake});
    DrawShorelineRivers(view, shown, whole, image);
    if (osm != nullptr) {
        DrawOsmWaterways(*osm, at, scale, image);
        DrawOsmWays(*osm, at, scale, image);
    }
}

bool CSquareRenderer::Render(int left, int top, QImage& image, std::string& error,
                             const std::vector<std::pair<int, int>>& probes, std::vector<bool>* onLand,
                             const OsmSquare* osm) const
{
    return Draw(RenderView::Square(left, top), image, error, probes, onLand, osm);
}

void CutTile(const QImage& square, int eastDigit, int northDigit, std::vector<uint8_t>& tile)
{
    RgbBytes(square, kTilePixels * eastDigit, square.height() - kTilePixels * (northDigit + 1), kTilePixels,
             kTilePixels, tile);
}
