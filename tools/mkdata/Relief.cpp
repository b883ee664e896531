// The land, lakes and sea from the shorelines; the ground painted over the land from the model,
// read a band at a time; then the 100 km squares.
#include "Relief.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/OsmLayers.h"
#include "render/Style.h"
#include "render/RgbBytes.h"
#include "render/Terrain.h"
#include "grid/NationalGrid.h"

namespace {

QPointF ReliefPoint(double east, double north)
{
    return QPointF(east / kReliefMetresPerPixel + kReliefLeft,
                   kReliefHeight + 1 - kReliefBottom - north / kReliefMetresPerPixel);
}

// Ireland, France, the Faroes and the Channel Islands: land with no hill of the table on it, so no
// heights either, that is large or lies outside the grid. Drawn plain rather than as lowland.
bool IsForeignLand(const ShorePiece& ring, const std::vector<HillInput>& hills)
{
    double area = 0;
    double minX = 1e12, maxX = -1e12, minY = 1e12, maxY = -1e12;
    for (size_t i = 0; i + 1 < ring.points.size(); ++i) {
        const GeoPoint& a = ring.points[i];
        const GeoPoint& b = ring.points[i + 1];
        area += a.x * b.y - b.x * a.y;
        minX = std::min(minX, a.x);
        maxX = std::max(maxX, a.x);
        minY = std::min(minY, a.y);
        maxY = std::max(maxY, a.y);
    }
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const bool outside = cx < 0 || cx > 700000 || cy < 0 || cy > 1300000;
    if (std::fabs(area) / 2 < 1e10 && !outside) // 10,000 square km
        return false;
    QPolygonF poly;
    for (const GeoPoint& g : ring.points)
        poly.append(QPointF(g.x, g.y));
    for (const HillInput& h : hills) {
        if (h.east >= minX && h.east <= maxX && h.north >= minY && h.north <= maxY &&
            poly.containsPoint(QPointF(h.east, h.north), Qt::OddEvenFill))
            return false;
    }
    return true;
}

// The extract's layers that read at this scale, square by square, so that only one square's
// extract is in memory at a time.
bool DrawReliefOsm(const OsmSquareLoader& load, QImage& pic, std::string& error)
{
    OsmView view;
    view.metresPerPixel = kReliefMetresPerPixel;
    view.originX = kReliefLeft;
    view.originY = kReliefHeight + 1 - kReliefBottom;
    for (int cell = 0; cell < kSquareCells; ++cell) {
        if (g_SquareLetters[cell][0] == ' ' || g_SquareLetters[cell][0] == '\0')
            continue;
        OsmSquare square;
        if (!load(g_SquareLetters[cell], square, error))
            return false;
        if (square.features.empty())
            continue;
        const double e = static_cast<double>(SquareFalseEastingMetres(cell));
        const double n = static_cast<double>(SquareFalseNorthingMetres(cell));
        const QPointF sw = view.At({static_cast<int32_t>(e), static_cast<int32_t>(n)});
        const QPointF ne = view.At({static_cast<int32_t>(e + 100000), static_cast<int32_t>(n + 100000)});
        const QRect own(QPoint(static_cast<int>(std::floor(sw.x())), static_cast<int>(std::floor(ne.y()))),
                        QPoint(static_cast<int>(std::floor(ne.x())) - 1, static_cast<int>(std::floor(sw.y())) - 1));
        DrawOsmAreas(square, view, OsmScale::Relief, pic, {kReliefSea, kReliefLake, kReliefForeignLand}, own);
        DrawOsmWays(square, view, OsmScale::Relief, pic);
    }
    return true;
}

} // namespace

bool BuildRelief(const CHeightModel& heights, const std::vector<HillInput>& hills, const CoastData& coast,
                 const OsmSquareLoader& osm, std::vector<uint8_t>& rgb, std::string& error)
{
    // Land, lakes and sea from the shorelines; the land in the tiles' land colour, which the
    // ground then paints over wherever the model has heights.
    QImage pic(kReliefWidth, kReliefHeight, QImage::Format_RGB32);
    pic.fill(QColor::fromRgb(0xFF000000u | kReliefSea));
    {
        QPainter p(&pic);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        for (int level = 1; level <= 4; ++level) {
            for (const ShorePiece& r : coast.rings) {
                if (r.level != level)
                    continue;
                QPolygonF poly;
                poly.reserve(static_cast<int>(r.points.size()));
                for (const GeoPoint& g : r.points)
                    poly.append(ReliefPoint(g.x, g.y));
                const unsigned colour = level % 2 == 0 ? kReliefLake
                                        : (level == 1 && IsForeignLand(r, hills) ? kReliefForeignLand : Style::kLand);
                p.setBrush(QColor::fromRgb(0xFF000000u | colour));
                p.drawPolygon(poly, Qt::OddEvenFill);
            }
        }
    }

    // Mean heights of the 10 x 10 samples under each pixel, with a margin of one pixel. Pixel
    // column x starts at sample column 10 (x - 111); pixel row y at sample row 10 y - 3160.
    constexpr int kFactor = kReliefMetresPerPixel / kHeightSpacing;
    const int firstRowOfPicture = (static_cast<int>(kHeightTopNorthing) -
                                   (kReliefHeight - kReliefBottom + 1) * kReliefMetresPerPixel) /
                                  kHeightSpacing;
    GroundHeights grid;
    grid.width = kReliefWidth + 2;
    grid.height = kReliefHeight + 2;
    grid.metresPerPixel = kReliefMetresPerPixel;
    grid.metres.assign(static_cast<size_t>(grid.width) * grid.height, NAN);
    const int modelLeft = kReliefLeft; // the picture column of sample column 0
    const int modelWidth = kHeightColumns / kFactor;
    const int modelTop = -firstRowOfPicture / kFactor;
    const int modelHeight = kHeightRows / kFactor;
    constexpr int kBand = 100;
    for (int y0 = 0; y0 < modelHeight; y0 += kBand) {
        const int rows = std::min(kBand, modelHeight - y0);
        HeightWindow window;
        if (!heights.Read(0, y0 * kFactor, kHeightColumns, rows * kFactor, window, error))
            return false;
        const GroundHeights band = BlockHeights(window, 0, y0 * kFactor, modelWidth, rows, kFactor);
        for (int y = 0; y < rows; ++y) {
            std::copy(band.metres.begin() + static_cast<std::ptrdiff_t>(y) * modelWidth,
                      band.metres.begin() + static_cast<std::ptrdiff_t>(y + 1) * modelWidth,
                      grid.metres.begin() +
                          static_cast<std::ptrdiff_t>(modelTop + y0 + y + 1) * grid.width + modelLeft + 1);
        }
    }
    GroundStyle style;
    style.exaggeration = 4.0;
    style.contours = false;
    PaintGround(grid, 1, pic, Style::kLand, style);
    if (osm && !DrawReliefOsm(osm, pic, error))
        return false;

    // The 100 km squares, lightly, with their letters.
    {
        QPainter p(&pic);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(14);
        p.setFont(f);
        for (int cell = 0; cell < kSquareCells; ++cell) {
            if (g_SquareLetters[cell][0] == ' ')
                continue;
            const double e = static_cast<double>(SquareFalseEastingMetres(cell));
            const double n = static_cast<double>(SquareFalseNorthingMetres(cell));
            const QPointF sw = ReliefPoint(e, n), ne = ReliefPoint(e + 100000, n + 100000);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QColor(120, 140, 170));
            p.drawRect(QRectF(sw.x(), ne.y(), ne.x() - sw.x(), sw.y() - ne.y()));
            p.setRenderHint(QPainter::TextAntialiasing, true);
            p.setPen(QColor(70, 90, 120));
            p.drawText(QPointF(sw.x() + 4, ne.y() + 17), QString::fromLatin1(g_SquareLetters[cell], 2));
        }
    }
    if (osm) {
        QPainter p(&pic);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        p.setFont(f);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(QColor(70, 90, 120));
        p.drawText(QRect(0, 0, kReliefWidth - 8, kReliefHeight - 6), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Towns and motorways \u00A9 OpenStreetMap contributors; railways: Network Rail, OGL"));
    }
    RgbBytes(pic, 0, 0, kReliefWidth, kReliefHeight, rgb);
    return true;
}
