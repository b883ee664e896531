// gmt blockmedian + gmt surface in km (raw metres with duplicate points gave a flat, wrong
// surface), then our own hillshade, tint and land mask.
#include "Relief.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "RunCommand.h"
#include "grid/NationalGrid.h"

namespace {

const double kLeftKm = -kReliefLeft * kReliefMetresPerPixel / 1000.0;
const double kRightKm = (kReliefWidth - kReliefLeft) * kReliefMetresPerPixel / 1000.0;
const double kBottomKm = -(kReliefBottom - 1) * kReliefMetresPerPixel / 1000.0;
const double kTopKm = (kReliefHeight - kReliefBottom + 1) * kReliefMetresPerPixel / 1000.0;

std::string Region()
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "-R%g/%g/%g/%g", kLeftKm, kRightKm, kBottomKm, kTopKm);
    return buf;
}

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

} // namespace

std::vector<ElevationPoint> ElevationPoints(const std::vector<HillInput>& hills, const CoastData& coast)
{
    std::vector<ElevationPoint> pts;
    for (const HillInput& h : hills) {
        pts.push_back({h.east / 1000.0, h.north / 1000.0, static_cast<double>(h.metres)});
        if (h.hasCol)
            pts.push_back({h.colEast / 1000.0, h.colNorth / 1000.0, h.colHeight});
    }
    // The coast at 0 m, a point every 500 m along it.
    for (const ShorePiece& r : coast.rings) {
        if (r.level != 1)
            continue;
        double carried = 0;
        for (size_t i = 1; i < r.points.size(); ++i) {
            const GeoPoint& a = r.points[i - 1];
            const GeoPoint& b = r.points[i];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            double t = carried;
            while (t < len) {
                const double x = (a.x + (b.x - a.x) * t / len) / 1000.0;
                const double y = (a.y + (b.y - a.y) * t / len) / 1000.0;
                if (x > kLeftKm && x < kRightKm && y > kBottomKm && y < kTopKm)
                    pts.push_back({x, y, 0.0});
                t += 500;
            }
            carried = t - len;
        }
    }
    return pts;
}

unsigned HypsometricTint(double metres)
{
    struct Stop {
        double m;
        int r, g, b;
    };
    static const Stop stops[] = {
        {0, 148, 190, 118},   {100, 176, 206, 134}, {250, 214, 222, 156}, {450, 228, 208, 152},
        {650, 204, 174, 124}, {900, 172, 138, 102}, {1150, 152, 124, 112}, {1350, 246, 244, 242},
    };
    const size_t n = sizeof stops / sizeof stops[0];
    if (metres <= stops[0].m)
        return static_cast<unsigned>(stops[0].r << 16 | stops[0].g << 8 | stops[0].b);
    for (size_t i = 1; i < n; ++i) {
        if (metres <= stops[i].m) {
            const double t = (metres - stops[i - 1].m) / (stops[i].m - stops[i - 1].m);
            auto mix = [&](int a, int b) { return static_cast<unsigned>(std::lround(a + (b - a) * t)); };
            return mix(stops[i - 1].r, stops[i].r) << 16 | mix(stops[i - 1].g, stops[i].g) << 8 |
                   mix(stops[i - 1].b, stops[i].b);
        }
    }
    return static_cast<unsigned>(stops[n - 1].r << 16 | stops[n - 1].g << 8 | stops[n - 1].b);
}

bool BuildRelief(const std::vector<HillInput>& hills, const CoastData& coast, const std::string& workFolder,
                 std::vector<unsigned char>& rgb, std::string& error)
{
    const std::string ptsPath = workFolder + "/elevation.txt";
    const std::string medianPath = workFolder + "/elevation-median.txt";
    const std::string gridPath = workFolder + "/elevation.nc";
    const std::string rawPath = workFolder + "/elevation.bin";
    {
        std::ofstream out(ptsPath);
        char line[96];
        for (const ElevationPoint& p : ElevationPoints(hills, coast)) {
            std::snprintf(line, sizeof line, "%.4f %.4f %.1f\n", p.x, p.y, p.z);
            out << line;
        }
        if (!out) {
            error = "cannot write " + ptsPath;
            return false;
        }
    }
    // The surface is solved on a 1 km grid (a quarter of the work of 500 m, and as honest for
    // summits and cols that lie kilometres apart), then sampled bilinearly to the picture's 500 m.
    const std::string region = Region();
    const std::string coarsePath = workFolder + "/elevation-1km.nc";
    if (!RunCommand({"gmt", "blockmedian", ptsPath, region, "-I1", "-r", "--GMT_HISTORY=false"}, workFolder, medianPath,
                    error) ||
        !RunCommand({"gmt", "surface", medianPath, region, "-I1", "-r", "-T0.25", "-C1", "-G" + coarsePath,
                     "--GMT_HISTORY=false"},
                    workFolder, "", error) ||
        !RunCommand({"gmt", "grdsample", coarsePath, region, "-I0.5", "-r", "-G" + gridPath, "--GMT_HISTORY=false"},
                    workFolder, "", error) ||
        !RunCommand({"gmt", "grd2xyz", gridPath, "-ZTLf", "--GMT_HISTORY=false"}, workFolder, rawPath, error))
        return false;

    const size_t count = static_cast<size_t>(kReliefWidth) * kReliefHeight;
    std::vector<float> z(count);
    {
        std::ifstream in(rawPath, std::ios::binary);
        in.read(reinterpret_cast<char*>(z.data()), static_cast<std::streamsize>(count * sizeof(float)));
        if (in.gcount() != static_cast<std::streamsize>(count * sizeof(float))) {
            error = "gmt gave an elevation grid of the wrong size";
            return false;
        }
    }
    for (float& v : z) {
        if (!(v > 0))
            v = 0;
    }

    // Land, lakes and sea from the shorelines.
    QImage mask(kReliefWidth, kReliefHeight, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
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
                const int value = level % 2 == 0 ? 128 : (level == 1 && IsForeignLand(r, hills) ? 64 : 255);
                p.setBrush(QColor(value, value, value));
                p.drawPolygon(poly, Qt::OddEvenFill);
            }
        }
    }

    rgb.assign(count * 3, 0);
    const double exaggeration = 4.0;
    const double lx = -0.5, ly = 0.5, lz = std::sqrt(0.5); // light from the north-west, 45 degrees up
    for (int y = 0; y < kReliefHeight; ++y) {
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < kReliefWidth; ++x) {
            unsigned c;
            if (m[x] == 0) {
                c = kReliefSea;
            } else if (m[x] < 100) {
                c = kReliefForeignLand;
            } else if (m[x] < 200) {
                c = kReliefLake;
            } else {
                auto at = [&](int xx, int yy) {
                    xx = std::clamp(xx, 0, kReliefWidth - 1);
                    yy = std::clamp(yy, 0, kReliefHeight - 1);
                    return static_cast<double>(z[static_cast<size_t>(yy) * kReliefWidth + xx]);
                };
                const double h = at(x, y);
                const double dzdx = (at(x + 1, y) - at(x - 1, y)) / (2.0 * kReliefMetresPerPixel) * exaggeration;
                const double dzdy = (at(x, y - 1) - at(x, y + 1)) / (2.0 * kReliefMetresPerPixel) * exaggeration;
                const double len = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1);
                const double shade = (-dzdx * lx - dzdy * ly + lz) / len; // flat ground gives lz
                const double f = std::clamp(0.45 + 0.55 * shade / lz, 0.45, 1.2);
                const unsigned t = HypsometricTint(h);
                auto ch = [&](int shift) {
                    return static_cast<unsigned>(std::clamp(std::lround(((t >> shift) & 0xFF) * f), 0L, 255L));
                };
                c = ch(16) << 16 | ch(8) << 8 | ch(0);
            }
            unsigned char* o = rgb.data() + (static_cast<size_t>(y) * kReliefWidth + x) * 3;
            o[0] = static_cast<unsigned char>(c >> 16);
            o[1] = static_cast<unsigned char>(c >> 8);
            o[2] = static_cast<unsigned char>(c);
        }
    }

    // The 100 km squares, lightly, with their letters.
    QImage pic(rgb.data(), kReliefWidth, kReliefHeight, kReliefWidth * 3, QImage::Format_RGB888);
    {
        QPainter p(&pic);
        p.setPen(QPen(QColor(120, 140, 170), 1));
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
    return true;
}
