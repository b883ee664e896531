// Areas are filled into a mask one kind at a time and then toned pixel by pixel, so that
// overlapping polygons of one kind tone once and water keeps its colour. Lines are drawn with
// QPainter without antialiasing: casings of every road first, then the fills, so that roads
// meeting at a junction join cleanly.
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
#include <set>
#include <utility>

#include "map/MapFrame.h"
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

// Fills every area of one kind into the mask (cleared first); returns the rectangle it touched.
QRect FillMask(const OsmSquare& osm, OsmKind kind, const OsmView& view, double minimumArea, bool antialiased,
               QImage& mask)
{
    mask.fill(0);
    QRectF touched;
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, antialiased);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QRectF all(0, 0, mask.width(), mask.height());
    for (const OsmFeature& f : osm.features) {
        if (f.kind != kind)
            continue;
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        double largest = 0;
        for (const auto& ring : f.parts) {
            if (ring.size() < 3)
                continue;
            largest = std::max(largest, std::fabs(RingArea(ring)));
            path.addPolygon(Polyline(ring, view));
            path.closeSubpath();
        }
        if (largest < minimumArea || path.isEmpty())
            continue;
        const QRectF box = path.boundingRect() & all;
        if (box.isEmpty())
            continue;
        p.drawPath(path);
        touched |= box;
    }
    return touched.toAlignedRect().adjusted(-1, -1, 1, 1) & mask.rect();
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

void DrawOsmAreas(const OsmSquare& osm, const OsmView& view, OsmScale scale, QImage& image,
                  const std::vector<uint32_t>& water, const QRect& within)
{
    QImage mask(image.size(), QImage::Format_Grayscale8);
    // At the views' scales the mask holds each pixel's cover, and the tone is blended by it.
    const bool blended = scale == OsmScale::View;
    // Marsh marks lie on the lattice, so that neighbouring views continue them.
    const long latticeLeft = std::lround(-view.originX);
    const long latticeTop = std::lround(kGridTopMetres / view.metresPerPixel - view.originY);
    for (const AreaStyle& a : kAreas) {
        double minimumArea = 0;
        if (!AreaShows(a.kind, scale, view.metresPerPixel, minimumArea))
            continue;
        if (std::none_of(osm.features.begin(), osm.features.end(), [&](const OsmFeature& f) { return f.kind == a.kind; }))
            continue;
        QRect r = FillMask(osm, a.kind, view, minimumArea, blended, mask);
        if (!within.isNull())
            r &= within;
        const bool marsh = a.kind == OsmKind::Wetland &&
                           (scale == OsmScale::Tile || (blended && view.metresPerPixel <= kMetresPerPixel));
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const uchar* m = mask.constScanLine(y);
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            const long ly = blended ? latticeTop + y : y;
            for (int x = r.left(); x <= r.right(); ++x) {
                if (blended ? m[x] == 0 : m[x] < 128)
                    continue;
                const uint32_t c = row[x] & 0xFFFFFFu;
                if (std::find(water.begin(), water.end(), c) != water.end())
                    continue;
                uint32_t out = a.fillsWater ? a.tone : Toned(c, a.tone);
                // Marsh: short blue strokes, three pixels long, on every sixth row.
                const long lx = blended ? latticeLeft + x : x;
                if (marsh && ly % 6 == 0 && (lx + (ly / 6 % 2) * 3) % 6 < 3 && m[x] >= 128)
                    out = OsmStyle::kWetlandMark;
                if (blended && m[x] < 255)
                    out = Mix(c, out, m[x] / 255.0);
                row[x] = 0xFF000000u | out;
            }
        }
    }
}

void DrawOsmWaterways(const OsmSquare& osm, const OsmView& view, OsmScale scale, QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, scale == OsmScale::View);
    const QRectF visible(0, 0, image.width(), image.height());
    // Streams first, so that rivers lie over their mouths.
    for (OsmKind kind : {OsmKind::Drain, OsmKind::Stream, OsmKind::Canal, OsmKind::River}) {
        for (const OsmFeature& f : osm.features) {
            if (f.kind != kind)
                continue;
            const LineStyle s = StyleOf(kind, f.flags, scale, view.metresPerPixel);
            if (s.width > 0)
                StrokeParts(p, f, view, LinePen(s.width, s.colour, s.dashes), visible);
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
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, scale == OsmScale::View);
        const QRectF visible(0, 0, image.width(), image.height());
        for (bool bridges : {false, true}) {
            auto drawn = [&](const OsmFeature& f, OsmKind kind) {
                return f.kind == kind && IsBridge(f) == bridges && (!IsTunnel(f) || bridges);
            };
            for (OsmKind kind : order) {
                const LineStyle s = StyleOf(kind, 0, scale, view.metresPerPixel);
                if (s.width <= 0 || s.casingWidth <= 0)
                    continue;
                const QPen pen = LinePen(s.casingWidth, s.casing, {});
                for (const OsmFeature& f : osm.features) {
                    if (drawn(f, kind))
                        StrokeParts(p, f, view, pen, visible);
                }
            }
            for (OsmKind kind : order) {
                const LineStyle s = StyleOf(kind, 0, scale, view.metresPerPixel);
                if (s.width <= 0)
                    continue;
                const QPen pen = LinePen(s.width, s.colour, s.dashes);
                for (const OsmFeature& f : osm.features) {
                    if (drawn(f, kind))
                        StrokeParts(p, f, view, pen, visible);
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
                const QPen pen = LinePen(scale == OsmScale::View ? std::max(1.0, s.width / 2) : 1.0, s.casingWidth > 0 ? s.casing : s.colour, {3, 2});
                for (const OsmFeature& f : osm.features) {
                    if (f.kind == kind && IsTunnel(f) && !IsBridge(f))
                        StrokeParts(p, f, view, pen, visible);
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
    OsmSquare out;
    for (const OsmFeature& f : osm.features) {
        if (!ShowsAtScale(f, m))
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
    // top of the grid.
    const double block = 10000 / view.metresPerPixel;
    const OsmView at = ViewOf(view);
    std::set<std::pair<long, long>> wet;
    for (const OsmFeature& f : osm.features) {
        if (!IsWaterway(f.kind))
            continue;
        for (const auto& part : f.parts) {
            std::pair<long, long> last(LONG_MIN, LONG_MIN); // neighbouring points mostly share a square
            for (const OsmPoint& pt : part) {
                const QPointF p = at.At(pt);
                const std::pair<long, long> key(static_cast<long>(std::floor((p.x() + view.left) / block)),
                                                static_cast<long>(std::floor((p.y() + view.top) / block)));
                if (key != last)
                    wet.insert(key);
                last = key;
            }
        }
    }
    std::vector<QRect> dry;
    const long firstColumn = static_cast<long>(std::floor(view.left / block));
    const long lastColumn = static_cast<long>(std::floor((view.left + view.width - 1) / block));
    const long firstRow = static_cast<long>(std::floor(view.top / block));
    const long lastRow = static_cast<long>(std::floor((view.top + view.height - 1) / block));
    for (long tx = firstColumn; tx <= lastColumn; ++tx) {
        for (long ty = firstRow; ty <= lastRow; ++ty) {
            if (wet.count({tx, ty}) != 0)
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
