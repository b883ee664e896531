// Areas are filled into a mask one kind at a time and then toned pixel by pixel, so that
// overlapping polygons of one kind tone once and water keeps its colour. Lines are drawn casings
// of every road first, then the fills, so that roads meeting at a junction join cleanly. On the
// tiles and the relief map both are drawn with QPainter without antialiasing; in the views they
// are antialiased through the coverage raster (CoverageRaster.h).
#include "render/OsmLayers.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "map/MapFrame.h"
#include "render/CoverageRaster.h"
#include "render/Terrain.h"

namespace {

QColor Colour(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb)); }

bool IsWaterway(OsmKind k) { return k >= OsmKind::River && k <= OsmKind::Drain; }
bool IsRoad(OsmKind k) { return k <= OsmKind::Service; }
bool IsTunnel(const OsmFeature& f) { return (f.flags & kOsmTunnel) != 0; }
bool IsBridge(const OsmFeature& f) { return (f.flags & kOsmBridge) != 0; }

const LineClass* ClassOf(OsmKind kind)
{
    for (const LineClass& c : ScaleStyle::kLines) {
        if (c.kind == kind)
            return &c;
    }
    return nullptr;
}

// The look of a line at the tiles' scale, as the style's table gives it.
LineStyle TileStyle(const LineClass& c, uint8_t flags)
{
    LineStyle s{c.width, c.colour, c.casingWidth, c.casing, {}};
    if (c.dash > 0)
        s.dashes = {c.dash, c.gap};
    if ((c.kind == OsmKind::Stream || c.kind == OsmKind::Drain) && (flags & kOsmIntermittent) != 0)
        s.dashes = {ScaleStyle::kIntermittentDash, ScaleStyle::kIntermittentGap};
    return s;
}

LineStyle StyleOf(OsmKind kind, uint8_t flags, OsmScale scale, double metresPerPixel)
{
    using namespace OsmStyle;
    if (scale == OsmScale::Relief) {
        switch (kind) {
        case OsmKind::Motorway: return {1, kMotorway, 0, 0, {}};
        case OsmKind::Rail: return {1, kReliefRail, 0, 0, {}};
        default: return {};
        }
    }
    const LineClass* c = ClassOf(kind);
    if (c == nullptr)
        return {};
    LineStyle s = TileStyle(*c, flags);
    if (scale == OsmScale::Tile)
        return s;
    if (metresPerPixel > c->coarsest)
        return {};
    // Wider at finer scales, thinner at coarser; the casing's margin grows more gently.
    const double f = ScaleStyle::LineWidthFactor(metresPerPixel);
    s.width = std::max(ScaleStyle::kThinnest, c->width * f);
    if (c->casingWidth > 0 && metresPerPixel <= ScaleStyle::kCasingsUpTo)
        s.casingWidth = s.width + (c->casingWidth - c->width) * (f > 1 ? std::sqrt(f) : f);
    else
        s.casingWidth = 0;
    return s;
}

QPolygonF Polyline(const std::vector<OsmPoint>& part, const OsmView& view)
{
    QPolygonF poly;
    poly.reserve(static_cast<int>(part.size()));
    for (const OsmPoint& p : part)
        poly.append(view.At(p));
    return poly;
}

QPen LinePen(double width, uint32_t colour, const std::vector<double>& dashes)
{
    QPen pen(Colour(colour));
    pen.setWidthF(width);
    if (dashes.empty()) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    } else {
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setDashPattern(QVector<qreal>(dashes.begin(), dashes.end()));
    }
    return pen;
}

void StrokeParts(QPainter& p, const OsmFeature& f, const OsmView& view, const QPen& pen, const QRectF& visible)
{
    p.setPen(pen);
    for (const auto& part : f.parts) {
        if (part.size() < 2)
            continue;
        const QPolygonF poly = Polyline(part, view);
        const double reach = std::max(4.0, pen.widthF() + 2);
        if (poly.boundingRect().adjusted(-reach, -reach, reach, reach).intersects(visible))
            p.drawPolyline(poly);
    }
}

// This thread's coverage raster for a picture of the image's size, clear: kept from one drawing to
// the next, since a view's three stages and the next view of the same size want the same, and
// making one clears a cell for every pixel.
CCoverageRaster& RasterFor(const QImage& image)
{
    thread_local std::unique_ptr<CCoverageRaster> raster;
    if (raster == nullptr || raster->Width() != image.width() || raster->Height() != image.height())
        raster = std::make_unique<CCoverageRaster>(image.width(), image.height());
    return *raster;
}

// Draws within the box (in pixels, clipped to the picture) alone, so that a shape's cells lie close.
void WindowOver(CCoverageRaster& raster, double left, double top, double right, double bottom)
{
    const double l = std::clamp(std::floor(left), 0.0, double(raster.Width()));
    const double t = std::clamp(std::floor(top), 0.0, double(raster.Height()));
    const double r = std::clamp(std::ceil(right), 0.0, double(raster.Width()));
    const double b = std::clamp(std::ceil(bottom), 0.0, double(raster.Height()));
    raster.Window(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t));
}

// Lays a colour over a picture's pixels by the covers the raster swept.
void PaintCovers(CCoverageRaster& raster, CCoverageRaster::Rule rule, uint32_t colour, QImage& image)
{
    raster.Sweep(rule, [&](int y, int x, const uint8_t* covers, int n) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y)) + x;
        for (int i = 0; i < n; ++i) {
            if (covers[i] == 255)
                row[i] = 0xFF000000u | colour;
            else if (covers[i] != 0)
                row[i] = 0xFF000000u | MixCover(row[i] & 0xFFFFFFu, colour, covers[i]);
        }
    });
}

// Draws the extract's lines into a picture: on the tiles and the relief map with QPainter in
// whole pixels, as they always were; in the views antialiased through the coverage raster, since
// a view holds thousands of short lines and QPainter's stroke costs several times their pixels.
class LineDrawer {
public:
    LineDrawer(QImage& image, OsmScale scale) : image_(image), visible_(0, 0, image.width(), image.height())
    {
        if (scale == OsmScale::View)
            raster_ = &RasterFor(image);
        else
            painter_ = std::make_unique<QPainter>(&image);
    }

    void Draw(const OsmFeature& f, const OsmView& view, double width, uint32_t colour,
              const std::vector<double>& dashes)
    {
        if (painter_ != nullptr) {
            StrokeParts(*painter_, f, view, LinePen(width, colour, dashes), visible_);
            return;
        }
        const double reach = std::max(4.0, width + 2);
        for (const auto& part : f.parts) {
            if (part.size() < 2)
                continue;
            xy_.clear();
            double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
            for (const OsmPoint& pt : part) {
                const QPointF at = view.At(pt);
                xy_.push_back(at.x());
                xy_.push_back(at.y());
                left = std::min(left, at.x());
                right = std::max(right, at.x());
                top = std::min(top, at.y());
                bottom = std::max(bottom, at.y());
            }
            if (right < -reach || left > image_.width() + reach || bottom < -reach || top > image_.height() + reach)
                continue;
            WindowOver(*raster_, left - reach, top - reach, right + reach, bottom + reach);
            raster_->Stroke(xy_.data(), static_cast<int>(part.size()), width, dashes);
            PaintCovers(*raster_, CCoverageRaster::Rule::NonZero, colour, image_);
        }
    }

private:
    QImage& image_;
    QRectF visible_;
    std::unique_ptr<QPainter> painter_;
    CCoverageRaster* raster_ = nullptr;
    std::vector<double> xy_;
};

// Signed area of a ring in square metres.
double RingArea(const std::vector<OsmPoint>& ring)
{
    double a = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const OsmPoint& p = ring[i];
        const OsmPoint& q = ring[(i + 1) % n];
        a += static_cast<double>(p.east) * q.north - static_cast<double>(q.east) * p.north;
    }
    return a / 2;
}

// Even-odd inside test over all the rings of an area.
bool InsideArea(const OsmFeature& f, double east, double north)
{
    bool inside = false;
    for (const auto& ring : f.parts) {
        for (size_t i = 0, n = ring.size(), j = n - 1; i < n; j = i++) {
            const double xi = ring[i].east, yi = ring[i].north, xj = ring[j].east, yj = ring[j].north;
            if ((yi > north) != (yj > north) && east < (xj - xi) * (north - yi) / (yj - yi) + xi)
                inside = !inside;
        }
    }
    return inside;
}

// Multiplies a colour by a tone, channel by channel.
uint32_t Toned(uint32_t c, uint32_t tone)
{
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const uint32_t a = (c >> shift) & 0xFF, b = (tone >> shift) & 0xFF;
        out |= ((a * b + 127) / 255) << shift;
    }
    return out;
}

// The outlines of every area of one kind at least minimumArea large that reach into the picture
// (each area's rings in the picture's pixels), and the rectangle of the picture they reach.
struct KindOutlines {
    std::vector<std::vector<QPolygonF>> areas;
    QRect touched;
};

KindOutlines OutlinesOf(const OsmSquare& osm, OsmKind kind, const OsmView& view, double minimumArea,
                        const QRect& picture)
{
    KindOutlines out;
    QRectF touched;
    const QRectF all(picture);
    for (const OsmFeature& f : osm.features) {
        if (f.kind != kind)
            continue;
        std::vector<QPolygonF> rings;
        QRectF box;
        double largest = 0;
        for (const auto& ring : f.parts) {
            if (ring.size() < 3)
                continue;
            largest = std::max(largest, std::fabs(RingArea(ring)));
            rings.push_back(Polyline(ring, view));
            box |= rings.back().boundingRect();
        }
        if (largest < minimumArea || rings.empty())
            continue;
        box &= all;
        if (box.isEmpty())
            continue;
        out.areas.push_back(std::move(rings));
        touched |= box;
    }
    out.touched = touched.toAlignedRect().adjusted(-1, -1, 1, 1) & picture;
    return out;
}

// The columns of each row of a picture that a mask covers (first > last: none).
using RowSpans = std::vector<std::pair<int, int>>;

// Fills the outlines into the mask, cleared first within the rectangle they touch: a byte of
// cover a pixel, 255 inside. In whole pixels with QPainter (the tiles and the relief map, as they
// always were), else antialiased through the coverage raster, each area over those before it.
// Gives each row's covered columns (with QPainter, the rectangle's).
RowSpans FillMask(const KindOutlines& outlines, CCoverageRaster* raster, QImage& mask)
{
    RowSpans spans(static_cast<size_t>(mask.height()), {INT_MAX, -1});
    const QRect& r = outlines.touched;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memset(mask.scanLine(y) + r.left(), 0, static_cast<size_t>(r.width()));
    if (raster == nullptr) {
        QPainter p(&mask);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (const std::vector<QPolygonF>& rings : outlines.areas) {
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (const QPolygonF& ring : rings) {
                path.addPolygon(ring);
                path.closeSubpath();
            }
            p.drawPath(path);
        }
        for (int y = r.top(); y <= r.bottom(); ++y)
            spans[static_cast<size_t>(y)] = {r.left(), r.right()};
        return spans;
    }
    std::vector<double> xy, simple;
    for (const std::vector<QPolygonF>& rings : outlines.areas) {
        QRectF box;
        for (const QPolygonF& ring : rings)
            box |= ring.boundingRect();
        WindowOver(*raster, box.left() - 1, box.top() - 1, box.right() + 1, box.bottom() + 1);
        for (const QPolygonF& ring : rings) {
            xy.clear();
            for (const QPointF& pt : ring) {
                xy.push_back(pt.x());
                xy.push_back(pt.y());
            }
            CCoverageRaster::Simplify(xy.data(), static_cast<int>(ring.size()), 0.1, simple);
            raster->Polygon(simple.data(), static_cast<int>(simple.size() / 2));
        }
        raster->Sweep(CCoverageRaster::Rule::EvenOdd, [&](int y, int x, const uint8_t* covers, int n) {
            uchar* m = mask.scanLine(y) + x;
            for (int i = 0; i < n; ++i)
                m[i] = static_cast<uchar>(m[i] + (covers[i] * (255 - m[i]) + 127) / 255);
            auto& span = spans[static_cast<size_t>(y)];
            span = {std::min(span.first, x), std::max(span.second, x + n - 1)};
        });
    }
    return spans;
}

struct AreaStyle {
    OsmKind kind;
    uint32_t tone;     // multiplied into the ground
    bool fillsWater;   // painted in the lake colour instead
};

const AreaStyle kAreas[] = {
    {OsmKind::Wood, OsmStyle::kWoodTone, false},
    {OsmKind::Wetland, OsmStyle::kWetlandTone, false},
    {OsmKind::Industrial, OsmStyle::kIndustrialTone, false},
    {OsmKind::BuiltUp, OsmStyle::kBuiltUpTone, false},
    {OsmKind::Water, Style::kLake, true},
};

void PutSymbol(QImage& image, int cx, int cy, const char* const* rows, int height,
               const std::array<std::pair<char, uint32_t>, 3>& inks)
{
    for (int dy = 0; dy < height; ++dy) {
        const int y = cy - height / 2 + dy;
        if (y < 0 || y >= image.height())
            continue;
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const char* r = rows[dy];
        const int width = static_cast<int>(std::strlen(r));
        for (int dx = 0; dx < width; ++dx) {
            const int x = cx - width / 2 + dx;
            if (x < 0 || x >= image.width())
                continue;
            for (const auto& ink : inks) {
                if (ink.first == r[dx])
                    row[x] = 0xFF000000u | ink.second;
            }
        }
    }
}

// A blue square with a white P.
const char* const kParkingRows[] = {"BBBBBBB", "BBWWBBB", "BBWBWBB", "BBWWBBB", "BBWBBBB", "BBWBBBB", "BBBBBBB"};
// A red disc ringed in black.
const char* const kStationRows[] = {".KKK.", "KRRRK", "KRRRK", "KRRRK", ".KKK."};

// Car parks with three or more others within a kilometre: a town's, not a walker's.
std::vector<bool> CrowdedCarParks(const std::vector<OsmPoint>& parks)
{
    std::vector<size_t> order(parks.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return parks[a].east < parks[b].east; });
    constexpr int64_t kNear = 1000;
    std::vector<int> neighbours(parks.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) {
        const OsmPoint& a = parks[order[i]];
        for (size_t j = i + 1; j < order.size() && parks[order[j]].east - a.east <= kNear; ++j) {
            const OsmPoint& b = parks[order[j]];
            const int64_t de = b.east - a.east, dn = b.north - a.north;
            if (de * de + dn * dn <= kNear * kNear) {
                ++neighbours[order[i]];
                ++neighbours[order[j]];
            }
        }
    }
    std::vector<bool> crowded(parks.size());
    for (size_t i = 0; i < parks.size(); ++i)
        crowded[i] = neighbours[i] >= 3;
    return crowded;
}

void DrawPoints(const OsmSquare& osm, const OsmView& view, QImage& image, bool carParks, bool stations)
{
    if (!carParks && !stations)
        return;
    std::vector<const OsmFeature*> builtUp;
    std::vector<OsmPoint> parks;
    for (const OsmFeature& f : osm.features) {
        if (f.kind == OsmKind::BuiltUp)
            builtUp.push_back(&f);
        if (f.kind == OsmKind::Parking && !f.parts.empty() && !f.parts[0].empty())
            parks.push_back(f.parts[0][0]);
    }
    const std::vector<bool> crowded = CrowdedCarParks(parks);
    size_t park = 0;
    std::vector<QPoint> drawn;
    for (const OsmFeature& f : osm.features) {
        if ((f.kind != OsmKind::Parking && f.kind != OsmKind::Station) || f.parts.empty() || f.parts[0].empty())
            continue;
        const OsmPoint& at = f.parts[0][0];
        const bool inCrowd = f.kind == OsmKind::Parking && crowded[park++];
        const QPointF p = view.At(at);
        const QPoint c(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
        if (c.x() < -4 || c.y() < -4 || c.x() >= image.width() + 4 || c.y() >= image.height() + 4)
            continue;
        if (f.kind == OsmKind::Station) {
            if (!stations)
                continue;
            PutSymbol(image, c.x(), c.y(), kStationRows, 5,
                      {{{'K', OsmStyle::kRail}, {'R', OsmStyle::kStation}, {'.', 0}}});
            continue;
        }
        // Car parks where walkers start, not every car park of a town, and never two crowded.
        if (inCrowd || !carParks)
            continue;
        if (std::any_of(builtUp.begin(), builtUp.end(),
                        [&](const OsmFeature* b) { return InsideArea(*b, at.east, at.north); }))
            continue;
        if (std::any_of(drawn.begin(), drawn.end(),
                        [&](const QPoint& d) { return std::abs(d.x() - c.x()) < 10 && std::abs(d.y() - c.y()) < 10; }))
            continue;
        drawn.push_back(c);
        PutSymbol(image, c.x(), c.y(), kParkingRows, 7,
                  {{{'B', OsmStyle::kParking}, {'W', 0xFFFFFF}, {'.', 0}}});
    }
}

} // namespace

bool LoadSquareExtract(const std::string& folder, const std::string& letters, OsmSquare& out, bool& present,
                       std::string& error)
{
    out.features.clear();
    const std::string path = folder + "/" + OsmSquareFileName(letters);
    std::error_code ec;
    present = std::filesystem::exists(path, ec);
    if (!present)
        return true;
    std::string why;
    if (ReadOsmSquare(path, out, why))
        return true;
    error = "the OpenStreetMap extract cannot be read: " + why; // why names the file
    present = false;
    return false;
}

OsmView ViewOf(const RenderView& view)
{
    OsmView v;
    v.metresPerPixel = view.metresPerPixel;
    v.originX = -view.left;
    v.originY = kGridTopMetres / view.metresPerPixel - view.top;
    return v;
}

OsmView SquareView(int left, int top) { return ViewOf(RenderView::Square(left, top)); }

namespace {

// Whether areas of a kind show at the scale, and the smallest that does (square metres).
bool AreaShows(OsmKind kind, OsmScale scale, double metresPerPixel, double& minimumArea)
{
    minimumArea = 0;
    if (scale == OsmScale::Tile)
        return true;
    if (scale == OsmScale::Relief) {
        // On the relief map only built-up areas of two pixels or more (half a square km) show.
        minimumArea = 5e5;
        return kind == OsmKind::BuiltUp;
    }
    for (const ScaleStyle::AreaClass& a : ScaleStyle::kAreas) {
        if (a.kind != kind)
            continue;
        if (metresPerPixel > 25)
            minimumArea = a.smallestPixels * metresPerPixel * metresPerPixel;
        return metresPerPixel <= a.coarsest;
    }
    return false;
}

} // namespace

namespace {

// How one kind's areas change the pixels under them.
struct AreaToning {
    uint32_t tone;
    bool fillsWater;
    bool blended;  // by each pixel's cover (the views); else whole pixels at half cover and more
    bool marsh;
    long latticeLeft, latticeTop;  // where the picture's pixels stand on the scale's lattice
    const std::vector<uint32_t>* water;
};

// Tones the pixels x0..x1 of one row of the picture under one row of the mask.
void ToneRow(const AreaToning& t, const uchar* mask, QRgb* row, int x0, int x1, int y)
{
    const long ly = t.blended ? t.latticeTop + y : y;
    // Marsh: short blue strokes, three pixels long, on every sixth row.
    const bool marshRow = t.marsh && ly % 6 == 0;
    const std::vector<uint32_t>& water = *t.water;
    for (int x = x0; x <= x1; ++x) {
        // Most of a picture lies outside any one kind's areas: pass eight bare pixels at a time.
        if ((x & 7) == 0 && x + 8 <= x1 + 1) {
            uint64_t eight;
            std::memcpy(&eight, mask + x, sizeof eight);
            if (eight == 0) {
                x += 7;
                continue;
            }
        }
        const int cover = mask[x];
        if (t.blended ? cover == 0 : cover < 128)
            continue;
        const uint32_t c = row[x] & 0xFFFFFFu;
        if (std::find(water.begin(), water.end(), c) != water.end())
            continue;
        uint32_t out = t.fillsWater ? t.tone : Toned(c, t.tone);
        const long lx = t.blended ? t.latticeLeft + x : x;
        if (marshRow && (lx + (ly / 6 % 2) * 3) % 6 < 3 && cover >= 128)
            out = OsmStyle::kWetlandMark;
        if (t.blended && cover < 255)
            out = MixCover(c, out, cover);
        row[x] = 0xFF000000u | out;
    }
}

} // namespace

void DrawOsmAreas(const OsmSquare& osm, const OsmView& view, OsmScale scale, QImage& image,
                  const std::vector<uint32_t>& water, const QRect& within)
{
    QImage mask;
    CCoverageRaster* raster = nullptr;
    AreaToning t{};
    // At the views' scales the mask holds each pixel's cover, and the tone is blended by it.
    t.blended = scale == OsmScale::View;
    // Marsh marks lie on the lattice, so that neighbouring views continue them.
    t.latticeLeft = std::lround(-view.originX);
    t.latticeTop = std::lround(kGridTopMetres / view.metresPerPixel - view.originY);
    t.water = &water;
    for (const AreaStyle& a : kAreas) {
        double minimumArea = 0;
        if (!AreaShows(a.kind, scale, view.metresPerPixel, minimumArea))
            continue;
        const KindOutlines outlines = OutlinesOf(osm, a.kind, view, minimumArea, image.rect());
        if (outlines.areas.empty())
            continue;
        if (mask.isNull()) {
            mask = QImage(image.size(), QImage::Format_Grayscale8);
            if (t.blended)
                raster = &RasterFor(image);
        }
        const RowSpans spans = FillMask(outlines, raster, mask);
        QRect r = outlines.touched;
        if (!within.isNull())
            r &= within;
        t.tone = a.tone;
        t.fillsWater = a.fillsWater;
        t.marsh = a.kind == OsmKind::Wetland &&
                  (scale == OsmScale::Tile || (t.blended && view.metresPerPixel <= kMetresPerPixel));
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto& span = spans[static_cast<size_t>(y)];
            const int from = std::max(r.left(), span.first), to = std::min(r.right(), span.second);
            if (from <= to)
                ToneRow(t, mask.constScanLine(y), reinterpret_cast<QRgb*>(image.scanLine(y)), from, to, y);
        }
    }
}

void DrawOsmWaterways(const OsmSquare& osm, const OsmView& view, OsmScale scale, QImage& image)
{
    LineDrawer lines(image, scale);
    // Streams first, so that rivers lie over their mouths.
    for (OsmKind kind : {OsmKind::Drain, OsmKind::Stream, OsmKind::Canal, OsmKind::River}) {
        // Those that flow all year and those that dry up differ in their dashes alone.
        const LineStyle flowing = StyleOf(kind, 0, scale, view.metresPerPixel);
        const LineStyle drying = StyleOf(kind, kOsmIntermittent, scale, view.metresPerPixel);
        if (flowing.width <= 0)
            continue;
        for (const OsmFeature& f : osm.features) {
            if (f.kind != kind)
                continue;
            const LineStyle& s = (f.flags & kOsmIntermittent) != 0 ? drying : flowing;
            lines.Draw(f, view, s.width, s.colour, s.dashes);
        }
    }
}

void DrawOsmWays(const OsmSquare& osm, const OsmView& view, OsmScale scale, QImage& image)
{
    // From the bottom up: paths and tracks, then every road's casing, then the fills from the
    // minor roads to the motorways, then railways; features on bridges do it all again on top.
    const OsmKind order[] = {OsmKind::Steps,     OsmKind::Path,     OsmKind::Bridleway, OsmKind::Track,
                             OsmKind::Service,   OsmKind::Minor,    OsmKind::Tertiary,  OsmKind::Secondary,
                             OsmKind::Primary,   OsmKind::Trunk,    OsmKind::Motorway,  OsmKind::Rail};
    {
        LineDrawer lines(image, scale);
        for (bool bridges : {false, true}) {
            auto drawn = [&](const OsmFeature& f, OsmKind kind) {
                return f.kind == kind && IsBridge(f) == bridges && (!IsTunnel(f) || bridges);
            };
            for (OsmKind kind : order) {
                const LineStyle s = StyleOf(kind, 0, scale, view.metresPerPixel);
                if (s.width <= 0 || s.casingWidth <= 0)
                    continue;
                for (const OsmFeature& f : osm.features) {
                    if (drawn(f, kind))
                        lines.Draw(f, view, s.casingWidth, s.casing, {});
                }
            }
            for (OsmKind kind : order) {
                const LineStyle s = StyleOf(kind, 0, scale, view.metresPerPixel);
                if (s.width <= 0)
                    continue;
                for (const OsmFeature& f : osm.features) {
                    if (drawn(f, kind))
                        lines.Draw(f, view, s.width, s.colour, s.dashes);
                }
            }
            if (bridges || scale == OsmScale::Relief)
                continue;
            // Roads and railways in tunnels: a fine dashed line of their casing, under the rest
            // of the bridges' pass but over the open roads.
            for (OsmKind kind : order) {
                if (!IsRoad(kind) && kind != OsmKind::Rail)
                    continue;
                const LineStyle s = StyleOf(kind, 0, scale, view.metresPerPixel);
                if (s.width <= 0)
                    continue;
                const double width = scale == OsmScale::View ? std::max(1.0, s.width / 2) : 1.0;
                const uint32_t colour = s.casingWidth > 0 ? s.casing : s.colour;
                for (const OsmFeature& f : osm.features) {
                    if (f.kind == kind && IsTunnel(f) && !IsBridge(f))
                        lines.Draw(f, view, width, colour, {3, 2});
                }
            }
        }
    }
    if (scale == OsmScale::Tile)
        DrawPoints(osm, view, image, true, true);
    else if (scale == OsmScale::View)
        DrawPoints(osm, view, image, view.metresPerPixel <= ScaleStyle::kCarParksUpTo,
                   view.metresPerPixel <= ScaleStyle::kStationsUpTo);
}

namespace {

// Whether a feature of this kind shows at the view's scale at all.
bool ShowsAtScale(const OsmFeature& f, double metresPerPixel)
{
    switch (ShapeOf(f.kind)) {
    case OsmShape::Line: return StyleOf(f.kind, f.flags, OsmScale::View, metresPerPixel).width > 0;
    case OsmShape::Area: {
        double minimumArea = 0;
        return AreaShows(f.kind, OsmScale::View, metresPerPixel, minimumArea);
    }
    case OsmShape::Point:
        return metresPerPixel <= (f.kind == OsmKind::Parking ? ScaleStyle::kCarParksUpTo : ScaleStyle::kStationsUpTo);
    }
    return false;
}

} // namespace

OsmKindSet OsmKindsUsedAt(double metresPerPixel)
{
    if (metresPerPixel <= kMetresPerPixel)
        return kAllOsmKinds;
    OsmKindSet kinds = 0;
    for (int k = 0; k < kOsmKindCount; ++k) {
        OsmFeature f;
        f.kind = static_cast<OsmKind>(k);
        // Line styles differ by the flags in their dashes alone, never in whether they show.
        if (IsWaterway(f.kind) || ShowsAtScale(f, metresPerPixel))
            kinds |= OsmKindBit(f.kind);
    }
    return kinds;
}

namespace {

struct Box {
    double west, south, east, north;
    bool Meets(const std::vector<OsmPoint>& part) const
    {
        int32_t w = INT32_MAX, s = INT32_MAX, e = INT32_MIN, n = INT32_MIN;
        for (const OsmPoint& p : part) {
            w = std::min(w, p.east);
            e = std::max(e, p.east);
            s = std::min(s, p.north);
            n = std::max(n, p.north);
        }
        return !part.empty() && e >= west && w <= east && n >= south && s <= north;
    }
};

// The part without the points that lie closer than step to the last one kept; its ends stay.
std::vector<OsmPoint> Thinned(const std::vector<OsmPoint>& part, double step)
{
    if (part.size() <= 2 || step < 1)
        return part;
    std::vector<OsmPoint> out;
    out.reserve(part.size());
    out.push_back(part.front());
    const double step2 = step * step;
    for (size_t i = 1; i + 1 < part.size(); ++i) {
        const double de = part[i].east - out.back().east, dn = part[i].north - out.back().north;
        if (de * de + dn * dn >= step2)
            out.push_back(part[i]);
    }
    out.push_back(part.back());
    return out;
}

} // namespace

OsmSquare OsmInView(const OsmSquare& osm, const OsmView& view, int width, int height, double margin)
{
    const double m = view.metresPerPixel;
    const Box box{(-margin - view.originX) * m, (view.originY - height - margin) * m,
                  (width + margin - view.originX) * m, (view.originY + margin) * m};
    // Car parks are judged by their neighbours within a kilometre.
    const Box parks{box.west - 1000, box.south - 1000, box.east + 1000, box.north + 1000};
    const double step = ScaleStyle::kThinning * m;
    // Whether a kind shows hangs on the kind alone, never on the flags: asked once a kind.
    bool shows[kOsmKindCount];
    for (int k = 0; k < kOsmKindCount; ++k) {
        OsmFeature probe;
        probe.kind = static_cast<OsmKind>(k);
        shows[k] = ShowsAtScale(probe, m);
    }
    OsmSquare out;
    for (const OsmFeature& f : osm.features) {
        if (!shows[static_cast<int>(f.kind)])
            continue;
        const OsmShape shape = ShapeOf(f.kind);
        if (shape == OsmShape::Point) {
            if (!f.parts.empty() && (f.kind == OsmKind::Parking ? parks : box).Meets(f.parts[0]))
                out.features.push_back(f);
            continue;
        }
        OsmFeature kept;
        kept.kind = f.kind;
        kept.flags = f.flags;
        if (shape == OsmShape::Area) {
            // Every ring or none, so that the holes stay with their outlines.
            if (std::none_of(f.parts.begin(), f.parts.end(), [&](const auto& ring) { return box.Meets(ring); }))
                continue;
            for (const auto& ring : f.parts) {
                std::vector<OsmPoint> t = Thinned(ring, step);
                if (t.size() >= 3)
                    kept.parts.push_back(std::move(t));
            }
        } else {
            for (const auto& part : f.parts) {
                if (part.size() >= 2 && box.Meets(part))
                    kept.parts.push_back(Thinned(part, step));
            }
        }
        if (!kept.parts.empty())
            out.features.push_back(std::move(kept));
    }
    return out;
}

LineStyle OsmViewLineStyle(OsmKind kind, uint8_t flags, double metresPerPixel)
{
    return StyleOf(kind, flags, OsmScale::View, metresPerPixel);
}

std::vector<uint32_t> OsmSymbolColours()
{
    using namespace OsmStyle;
    return {kCasing,     kMotorwayCasing, kMotorway, kTrunk,   kPrimary, kSecondary, kTertiary, kMinor,
            kMinorCasing, kService,       kTrack,    kPath,    kRail,    kStream,    kParking,  kStation,
            kWetlandMark};
}

std::vector<QRect> TilesWithoutWaterways(const OsmSquare& osm, const RenderView& view)
{
    // 10 km squares as blocks of the lattice, (column, row) counted from easting 0 and from the
    // top of the grid. Only the blocks the view shows are looked for, and the search ends as soon
    // as each of them has a waterway, as most have.
    const double block = 10000 / view.metresPerPixel;
    const OsmView at = ViewOf(view);
    const long firstColumn = static_cast<long>(std::floor(view.left / block));
    const long lastColumn = static_cast<long>(std::floor((view.left + view.width - 1) / block));
    const long firstRow = static_cast<long>(std::floor(view.top / block));
    const long lastRow = static_cast<long>(std::floor((view.top + view.height - 1) / block));
    const long columns = lastColumn - firstColumn + 1, rows = lastRow - firstRow + 1;
    std::vector<bool> wet(static_cast<size_t>(columns * rows), false);
    long dryLeft = columns * rows;
    for (const OsmFeature& f : osm.features) {
        if (!IsWaterway(f.kind))
            continue;
        for (const auto& part : f.parts) {
            for (const OsmPoint& pt : part) {
                const QPointF p = at.At(pt);
                const long column = static_cast<long>(std::floor((p.x() + view.left) / block)) - firstColumn;
                const long row = static_cast<long>(std::floor((p.y() + view.top) / block)) - firstRow;
                if (column < 0 || column >= columns || row < 0 || row >= rows)
                    continue;
                const size_t i = static_cast<size_t>(row * columns + column);
                if (wet[i])
                    continue;
                wet[i] = true;
                if (--dryLeft == 0)
                    return {};
            }
        }
    }
    std::vector<QRect> dry;
    for (long tx = firstColumn; tx <= lastColumn; ++tx) {
        for (long ty = firstRow; ty <= lastRow; ++ty) {
            if (wet[static_cast<size_t>((ty - firstRow) * columns + (tx - firstColumn))])
                continue;
            const int x0 = static_cast<int>(std::lround(tx * block)) - view.left;
            const int y0 = static_cast<int>(std::lround(ty * block)) - view.top;
            const int x1 = static_cast<int>(std::lround((tx + 1) * block)) - view.left;
            const int y1 = static_cast<int>(std::lround((ty + 1) * block)) - view.top;
            dry.emplace_back(x0, y0, x1 - x0, y1 - y0);
        }
    }
    return dry;
}

namespace {

// One sample of the legend: its name and what it shows, on a strip of 1 km by 300 m.
struct LegendEntry {
    const char* name;
    OsmKind kind;
    uint8_t flags;
    bool area;
};

OsmFeature SampleFeature(OsmKind kind, uint8_t flags, bool area)
{
    OsmFeature f;
    f.kind = kind;
    f.flags = flags;
    if (kind == OsmKind::Parking || kind == OsmKind::Station)
        f.parts = {{{500, 150}}};
    else if (area)
        f.parts = {{{50, 25}, {950, 25}, {950, 275}, {50, 275}}};
    else
        f.parts = {{{40, 150}, {960, 150}}};
    return f;
}

} // namespace

QImage DrawMapLegend()
{
    const LegendEntry entries[] = {
        {"Motorway", OsmKind::Motorway, 0, false},
        {"Trunk road", OsmKind::Trunk, 0, false},
        {"Main road", OsmKind::Primary, 0, false},
        {"Secondary road", OsmKind::Secondary, 0, false},
        {"Minor road", OsmKind::Tertiary, 0, false},
        {"Other road, street", OsmKind::Minor, 0, false},
        {"Service road, drive", OsmKind::Service, 0, false},
        {"Road in a tunnel", OsmKind::Primary, 1, false},
        {"Track", OsmKind::Track, 0, false},
        {"Bridleway, byway", OsmKind::Bridleway, 0, false},
        {"Footpath, steps", OsmKind::Path, 0, false},
        {"Railway", OsmKind::Rail, 0, false},
        {"Railway station", OsmKind::Station, 0, false},
        {"River, canal", OsmKind::River, 0, false},
        {"Stream, drain", OsmKind::Stream, 0, false},
        {"Stream that dries up", OsmKind::Stream, kOsmIntermittent, false},
        {"Lake, reservoir, pond", OsmKind::Water, 0, true},
        {"Wood", OsmKind::Wood, 0, true},
        {"Marsh, bog", OsmKind::Wetland, 0, true},
        {"Built-up area", OsmKind::BuiltUp, 0, true},
        {"Industrial area", OsmKind::Industrial, 0, true},
        {"Car park", OsmKind::Parking, 0, false},
    };
    constexpr int kSampleW = 40, kSampleH = 12, kZoom = 3;
    constexpr int kRowH = kSampleH * kZoom + 8, kColumnW = kSampleW * kZoom + 200, kMargin = 12;
    const int count = static_cast<int>(std::size(entries));
    const int perColumn = (count + 1) / 2;
    QImage legend(2 * kColumnW + kMargin, perColumn * kRowH + 2 * kMargin, QImage::Format_RGB32);
    legend.fill(Qt::white);
    QPainter p(&legend);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    p.setFont(font);
    // The ground of every sample: low, gently sloping land, as most of the map shows it.
    const uint32_t ground = GroundTint(120);
    for (int i = 0; i < count; ++i) {
        const LegendEntry& e = entries[i];
        QImage sample(kSampleW, kSampleH, QImage::Format_RGB32);
        sample.fill(Colour(ground));
        OsmSquare osm;
        osm.features.push_back(SampleFeature(e.kind, e.flags, e.area));
        OsmView view;
        view.originY = kSampleH + 0.5; // metres from the bottom-left corner, lines through pixel centres
        DrawOsmAreas(osm, view, OsmScale::Tile, sample, {Style::kSea});
        DrawOsmWaterways(osm, view, OsmScale::Tile, sample);
        DrawOsmWays(osm, view, OsmScale::Tile, sample);
        const int x = kMargin + (i / perColumn) * kColumnW, y = kMargin + (i % perColumn) * kRowH;
        p.drawImage(QRect(x, y, kSampleW * kZoom, kSampleH * kZoom), sample);
        p.setPen(QColor(0x90, 0x90, 0x90));
        p.drawRect(QRect(x - 1, y - 1, kSampleW * kZoom + 1, kSampleH * kZoom + 1));
        p.setPen(Colour(Style::kText));
        p.drawText(QRect(x + kSampleW * kZoom + 10, y, kColumnW - kSampleW * kZoom - 10, kSampleH * kZoom),
                   Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(e.name));
    }
    return legend;
}
