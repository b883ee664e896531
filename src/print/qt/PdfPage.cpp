// The printed page drawn with Qt and written as a PDF.
#include "print/qt/PdfPage.h"

#include <QBuffer>
#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QTransform>
#include <QPdfWriter>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "data/HillTable.h"
#include "data/PlaceTable.h"
#include "lists/HillLists.h"
#include "map/LabelLayer.h"
#include "map/LabelPlacement.h"
#include "map/TrackLayer.h"
#include "platform/SafeFiles.h"
#include "render/OsmLayers.h"
#include "route/RouteEditor.h"
#include "render/Style.h"

namespace {

// Sizes on paper, in millimetres and points.
constexpr double kGridLineMm = 0.12;
constexpr double kNeatLineMm = 0.3;
constexpr double kMarkerMm = 2.4;       // the summit triangle's height; its centroid is the summit
constexpr double kTrackMm = 0.7;
constexpr double kRoutePointMm = 1.0;   // the radius of a route's point
// Font sizes in points for the grid numbers, the square letters, the small footer texts and the
// key's texts.
constexpr double kNumberPt = 7.0;
constexpr double kLetterPt = 16.0;
constexpr double kSmallPt = 6.0;
constexpr double kKeyPt = 6.5;
constexpr double kLabelUnit = 0.1;      // label boxes are placed in tenths of a millimetre

// Written wrapped across the bottom of the footer by PaintFootnotes.
inline const char* const kAttributions =
    "\xC2\xA9 OpenStreetMap contributors. Contains OS data \xC2\xA9 Crown copyright and database right "
    "(OS OpenData, OS Terrain 50 heights). Hills: The Database of British and Irish Hills v18.4 (CC BY 4.0).";

// A colour given as 0xRRGGBB, made fully opaque.
QColor Rgb(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb)); }
// A colour whose low byte is red, then green, then blue, the reverse of Rgb's order.
QColor ColorRef(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Every text on the page uses this family; the sans-serif hint lets Qt choose a similar face where
// it is not installed.
QFont Font(double points, bool bold = false, bool italic = false)
{
    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

// Millimetres to the device's dots.
struct Sheet {
    QPainter& p;
    double d;
    QPointF At(double x, double y) const { return QPointF(x * d, y * d); }
    QRectF Box(double x, double y, double w, double h) const { return QRectF(x * d, y * d, w * d, h * d); }
    QRectF Box(const RectMm& r) const { return Box(r.x, r.y, r.w, r.h); }
    QPen Pen(const QColor& colour, double widthMm, Qt::PenStyle style = Qt::SolidLine) const
    {
        // Flat caps and mitred joins keep the ends of lines and the corners of rectangles at the
        // millimetres given.
        QPen pen(colour, widthMm * d, style, Qt::FlatCap, Qt::MiterJoin);
        return pen;
    }
    // Writes text with its box's alignment point at (x, y) mm.
    void Write(double x, double y, const QString& text, const QFont& font, int align, const QColor& colour = Qt::black,
               bool halo = false) const
    {
        p.setFont(font);
        const QFontMetricsF metrics(font, p.device());
        const double w = metrics.horizontalAdvance(text), h = metrics.height();
        // Only the horizontal centre and right flags, and the vertical centre and bottom flags,
        // move the box; with any other flags, left and top stay at (x, y).
        double left = x * d, top = y * d;
        if (align & Qt::AlignHCenter)
            left -= w / 2;
        else if (align & Qt::AlignRight)
            left -= w;
        if (align & Qt::AlignVCenter)
            top -= h / 2;
        else if (align & Qt::AlignBottom)
            top -= h;
        // drawText at a point takes that point as the baseline, so the box's top is moved down by
        // the ascent.
        const QPointF base(left, top + metrics.ascent());
        // The halo is a white outline 0.4 mm wide, stroked before the text is filled over it, so
        // the lettering reads over the map.
        if (halo) {
            // A path's text is sized for the screen: scaled to the device's lettering.
            QPainterPath path;
            path.addText(0, 0, font, text);
            const double screenW = QFontMetricsF(font).horizontalAdvance(text);
            const double ratio = screenW > 0 ? w / screenW : 1.0;
            path = QTransform().translate(base.x(), base.y()).scale(ratio, ratio).map(path);
            p.strokePath(path, QPen(Qt::white, 0.4 * d, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        p.setPen(colour);
        p.drawText(base, text);
    }
    QSizeF Measure(const QString& text, const QFont& font) const
    {
        // Measured against the painter's device, as Write measures, then divided back into
        // millimetres.
        const QFontMetricsF metrics(font, p.device());
        return QSizeF(metrics.horizontalAdvance(text) / d, metrics.height() / d);
    }
};

void PaintGrid(const Sheet& paper, const PageLayout& layout)
{
    // The lines run across the whole map, and PaintPage's clip keeps them inside it. The neat line
    // is drawn last, unfilled, over the grid and the picture's edges.
    const RectMm& m = layout.map;
    paper.p.setPen(paper.Pen(Rgb(Style::kGrid), kGridLineMm));
    for (const GridLine& line : layout.eastings)
        paper.p.drawLine(paper.At(line.positionMm, m.y), paper.At(line.positionMm, m.Bottom()));
    for (const GridLine& line : layout.northings)
        paper.p.drawLine(paper.At(m.x, line.positionMm), paper.At(m.Right(), line.positionMm));
    paper.p.setPen(paper.Pen(Qt::black, kNeatLineMm));
    paper.p.setBrush(Qt::NoBrush);
    paper.p.drawRect(paper.Box(m));
}

// The two figures at both ends of every grid line, in the collar, and the square letters.
void PaintGridNumbers(const Sheet& paper, const PageLayout& layout)
{
    const RectMm& m = layout.map;
    // Each number is centred in the collar, half the collar's width outside the map's edge, at
    // both ends of its line.
    const double c = layout.collarMm;
    const QFont font = Font(kNumberPt);
    for (const GridLine& line : layout.eastings) {
        paper.Write(line.positionMm, m.y - c / 2, Text(line.number), font, Qt::AlignCenter);
        paper.Write(line.positionMm, m.Bottom() + c / 2, Text(line.number), font, Qt::AlignCenter);
    }
    for (const GridLine& line : layout.northings) {
        paper.Write(m.x - c / 2, line.positionMm, Text(line.number), font, Qt::AlignCenter);
        paper.Write(m.Right() + c / 2, line.positionMm, Text(line.number), font, Qt::AlignCenter);
    }
    // The square letters are large, bold and blue, with a white halo so they read over the map.
    for (const SquareMark& square : layout.squares)
        paper.Write(square.xMm, square.yMm, Text(square.letters), Font(kLetterPt, true), Qt::AlignCenter,
                    QColor(0x2E, 0x55, 0xC0), true);
}

void PaintTrack(const Sheet& paper, const PageLayout& layout, const PageContent& content)
{
    paper.p.setPen(QPen(ColorRef(kTrackColour), kTrackMm * paper.d, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Each line of the track is drawn on its own, so no stroke joins the end of one line to the
    // start of the next. A line of one point is a dot of the pen's width, and an empty line draws
    // nothing.
    for (const auto& line : content.track) {
        QPolygonF polygon;
        for (const GridMetres& point : line) {
            double x = 0, y = 0;
            layout.PageOf(point.easting, point.northing, x, y);
            polygon << paper.At(x, y);
        }
        if (polygon.size() == 1)
            paper.p.drawPoint(polygon.front());
        else
            paper.p.drawPolyline(polygon);
    }
}

// A route's point: the first filled with the route's colour, the others white, ringed in black.
void PaintRoutePoint(const Sheet& paper, double x, double y, bool first)
{
    paper.p.setPen(paper.Pen(Qt::black, 0.25));
    paper.p.setBrush(first ? ColorRef(kRouteColour) : QColor(Qt::white));
    paper.p.drawEllipse(paper.At(x, y), kRoutePointMm * paper.d, kRoutePointMm * paper.d);
}

// The planned route over the track: its line in the route's colour, then its points.
void PaintRoute(const Sheet& paper, const PageLayout& layout, const PageContent& content)
{
    // The route's line needs at least two points. Its points are painted afterwards so they sit
    // over the line, the first in the route's colour.
    QPolygonF polygon;
    for (const GridMetres& point : content.route) {
        double x = 0, y = 0;
        layout.PageOf(point.easting, point.northing, x, y);
        polygon << paper.At(x, y);
    }
    paper.p.setPen(QPen(ColorRef(kRouteColour), kTrackMm * paper.d, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    paper.p.setBrush(Qt::NoBrush);
    if (polygon.size() > 1)
        paper.p.drawPolyline(polygon);
    for (size_t i = 0; i < content.routePoints.size(); ++i) {
        double x = 0, y = 0;
        layout.PageOf(content.routePoints[i].easting, content.routePoints[i].northing, x, y);
        PaintRoutePoint(paper, x, y, i == 0);
    }
}

void PaintMarker(const Sheet& paper, double x, double y, bool climbed)
{
    // An equilateral triangle of height h with its centroid on the summit: the apex 2h/3 above,
    // the base h/3 below, and half the base h/√3 each way. With h = 2.4 mm the apex is 1.6 mm up,
    // the base 0.8 mm down and 1.39 mm to each side.
    const double h = kMarkerMm, half = h / std::sqrt(3.0);
    QPolygonF triangle;
    triangle << paper.At(x, y - 2 * h / 3) << paper.At(x + half, y + h / 3) << paper.At(x - half, y + h / 3);
    paper.p.setPen(paper.Pen(ColorRef(kHillInk), 0.2));
    paper.p.setBrush(ColorRef(climbed ? kClimbedFill : kUnclimbedFill));
    paper.p.drawPolygon(triangle);
}

// A hill or place to be labelled: its point on the page in millimetres and, for a hill, its number
// and whether it was climbed.
struct PageItem {
    double x = 0, y = 0;  // mm
    bool hill = false, climbed = false;
    int number = 0;
    QString text;
    QFont font;
};

QFont PlaceFont(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::City: return Font(10.0, true);
    case PlaceKind::Town: return Font(8.5, true);
    case PlaceKind::Village: return Font(7.0);
    case PlaceKind::Hamlet: return Font(6.0);
    // Any other kind of place gets small italic lettering.
    default: return Font(6.0, false, true);
    }
}

// The hills and places on the map, in order of importance, placed on paper.
std::vector<PageItem> ItemsOnPage(const PageLayout& layout, const PageContent& content)
{
    std::vector<PageItem> out;
    // Neither hills nor places are shown, so nothing is looked up.
    if (content.hills == kNoHills && !content.places)
        return out;
    // Each lattice pixel is 25.4 / 300, about 0.085 mm, and adding half a pixel puts the item at
    // its pixel's centre.
    const double pixelMm = 25.4 / kPrintDpi;
    for (const LabelLayer::Item& item :
         LabelLayer::ItemsInView(layout.Frame(), content.hills, content.places, ResultItem{}, content.climbedDates)) {
        PageItem page;
        page.x = layout.map.x + (item.x + 0.5) * pixelMm;
        page.y = layout.map.y + (item.y + 0.5) * pixelMm;
        if (item.what.kind == ResultItem::Hill) {
            const HillRecord& hill = g_Hills[item.what.index];
            page.hill = true;
            page.climbed = item.climbed;
            page.number = hill.number;
            page.text = Text(LabelLayer::LabelText(hill.name, hill.heightMetres));
            page.font = Font(6.0);
        } else {
            const PlaceRecord& place = g_Places[item.what.index];
            page.text = Text(place.name);
            page.font = PlaceFont(place.kind);
        }
        out.push_back(page);
    }
    return out;
}

// Millimetres to the placer's tenths, rounded: 12.34 mm gives 123.
int Units(double mm) { return static_cast<int>(std::lround(mm / kLabelUnit)); }

void PaintHillsAndPlaces(const Sheet& paper, const PageLayout& layout, const PageContent& content,
                         PagePlacement& placement)
{
    const std::vector<PageItem> items = ItemsOnPage(layout, content);
    std::vector<LabelRequest> requests;
    std::vector<LabelBox> symbols, markers;
    // Requests are measured in tenths from the map's top-left corner, and the placer is bounded by
    // the map's own width and height.
    const int ox = Units(layout.map.x), oy = Units(layout.map.y);
    for (const PageItem& item : items) {
        const QSizeF size = paper.Measure(item.text, item.font);
        LabelRequest r;
        r.x = Units(item.x) - ox;
        r.y = Units(item.y) - oy;
        r.anchor = item.hill ? LabelAnchor::Marker : LabelAnchor::Point;
        r.width = Units(size.width());
        r.height = Units(size.height());
        // The placer's slots stand around its own marker's box; the gap keeps them off the larger
        // triangle drawn on paper, whose box no label may cover.
        r.gap = item.hill ? Units(kMarkerMm * 2 / 3) - kMarkerUp + 1 : 0;
        requests.push_back(r);
        if (item.hill) {
            symbols.push_back(MarkerBox(r.x, r.y));
            const int half = Units(kMarkerMm / std::sqrt(3.0));
            // The box of the triangle as drawn on paper, in tenths. With the 2.4 mm marker it is
            // 14 either side of the summit plus the summit's own column, so 29 wide, and 25 high
            // from 16 above the summit.
            markers.push_back({r.x - half, r.y - Units(kMarkerMm * 2 / 3), 2 * half + 1, Units(kMarkerMm) + 1});
        }
    }
    // Only the labels PlaceLabels returns are written. Each one names, by its request's index, the
    // item it belongs to.
    const std::vector<PlacedLabel> placed =
        PlaceLabels(requests, markers, Units(layout.map.w), Units(layout.map.h), 0, symbols);
    // All markers go down before any label, so labels and their halos are written over the
    // triangles. Each marker's number and place are recorded in placement.
    for (const PageItem& item : items) {
        if (!item.hill)
            continue;
        PaintMarker(paper, item.x, item.y, item.climbed);
        placement.markers.push_back({item.number, item.x, item.y});
    }
    for (const PlacedLabel& label : placed) {
        const PageItem& item = items[static_cast<size_t>(label.request)];
        const double x = layout.map.x + label.box.x * kLabelUnit, y = layout.map.y + label.box.y * kLabelUnit;
        paper.Write(x, y, item.text, item.font, Qt::AlignLeft | Qt::AlignTop, Rgb(Style::kText), true);
        // placement keeps the text of each label written.
        placement.labels.push_back(item.text.toStdString());
    }
}

void PaintTitle(const Sheet& paper, const PageLayout& layout, const PageContent& content)
{
    // The title goes at the band's left, and the scale and paper at its right, both centred on the
    // band's middle height.
    const RectMm& t = layout.title;
    paper.Write(t.x, t.y + t.h / 2, Text(content.title), Font(13.0, true), Qt::AlignLeft | Qt::AlignVCenter);
    const std::string right = ScaleText(layout.request.scale) + "   " + PaperText(layout.request.paper,
                                                                                layout.request.landscape);
    paper.Write(t.Right(), t.y + t.h / 2, Text(right), Font(8.0), Qt::AlignRight | Qt::AlignVCenter);
}

// The scale bar with kilometre divisions, the scale in words and grid north; returns the right edge.
double PaintScale(const Sheet& paper, const PageLayout& layout)
{
    const RectMm& f = layout.footer;
    // The bar starts 2 mm in from the footer's left and 4 mm down. Each kilometre is kilometreMm
    // long, alternately black and white, and numbered at its left end, with "2 km" under the far
    // end.
    const double x0 = f.x + 2, y0 = f.y + 4, barH = 1.6, km = layout.kilometreMm;
    paper.p.setPen(paper.Pen(Qt::black, 0.2));
    for (int k = 0; k < layout.scaleBarKm; ++k) {
        paper.p.setBrush(k % 2 == 0 ? QColor(Qt::black) : QColor(Qt::white));
        paper.p.drawRect(paper.Box(x0 + k * km, y0, km, barH));
        paper.Write(x0 + k * km, y0 + barH + 0.5, QString::number(k), Font(kSmallPt), Qt::AlignHCenter | Qt::AlignTop);
    }
    const double end = x0 + layout.scaleBarKm * km;
    paper.Write(end, y0 + barH + 0.5, QString::number(layout.scaleBarKm) + " km", Font(kSmallPt),
                Qt::AlignHCenter | Qt::AlignTop);
    const QString words = Text("Scale " + ScaleText(layout.request.scale) + ": " +
                               (layout.request.scale == 25000 ? "4 cm" : "2 cm") +
                               " to 1 km; grid squares are 1 km");
    paper.Write(x0, y0 + barH + 4.5, words, Font(kKeyPt), Qt::AlignLeft | Qt::AlignTop);
    // Grid north: an arrow up the page, parallel to the grid's eastings, right of the bar and its words.
    const double ax = std::max(end, x0 + paper.Measure(words, Font(kKeyPt)).width()) + 9, top = f.y + 1.5, bottom = f.y + 12;
    paper.p.setPen(paper.Pen(Qt::black, 0.3));
    paper.p.drawLine(paper.At(ax, top + 1.5), paper.At(ax, bottom));
    QPolygonF head;
    head << paper.At(ax, top) << paper.At(ax + 1.2, top + 2.5) << paper.At(ax - 1.2, top + 2.5);
    paper.p.setBrush(Qt::black);
    paper.p.drawPolygon(head);
    paper.Write(ax, bottom + 0.5, "Grid north", Font(kSmallPt), Qt::AlignHCenter | Qt::AlignTop);
    return ax + 8;
}

struct KeyEntry {
    const char* text;
    std::function<void(const Sheet&, double x, double y)> sample;  // a 6 x 3 mm sample at (x, y)
};

std::vector<KeyEntry> KeyEntries(const PageContent& content)
{
    // A casing of 0xFFFFFFFF means none. A cased line is drawn first 0.3 mm wider in the casing
    // colour, which leaves 0.15 mm of casing showing on each side.
    auto line = [](uint32_t rgb, double width, Qt::PenStyle style, uint32_t casing = 0xFFFFFFFF) {
        return [=](const Sheet& p, double x, double y) {
            if (casing != 0xFFFFFFFF) {
                p.p.setPen(p.Pen(Rgb(casing), width + 0.3));
                p.p.drawLine(p.At(x, y + 1.5), p.At(x + 6, y + 1.5));
            }
            p.p.setPen(p.Pen(Rgb(rgb), width, style));
            p.p.drawLine(p.At(x, y + 1.5), p.At(x + 6, y + 1.5));
        };
    };
    // An area's sample is a block 6 by 2.4 mm in its fill, edged in thin grey.
    auto area = [](uint32_t rgb) {
        return [=](const Sheet& p, double x, double y) {
            p.p.setPen(p.Pen(QColor(0x80, 0x80, 0x80), 0.1));
            p.p.setBrush(Rgb(rgb));
            p.p.drawRect(p.Box(x, y + 0.3, 6, 2.4));
        };
    };
    std::vector<KeyEntry> entries;
    // Samples for summits, the track and the route are listed when the content has them; the
    // entries from the path on are always listed.
    if (content.hills != kNoHills) {
        entries.push_back({"Summit climbed", [](const Sheet& p, double x, double y) { PaintMarker(p, x + 3, y + 1.7, true); }});
        entries.push_back({"Summit not yet climbed",
                           [](const Sheet& p, double x, double y) { PaintMarker(p, x + 3, y + 1.7, false); }});
    }
    if (!content.track.empty())
        entries.push_back({"Your track", line(0xC800DC, kTrackMm, Qt::SolidLine)});
    if (!content.route.empty() || !content.routePoints.empty())
        entries.push_back({"Planned route", [](const Sheet& p, double x, double y) {
                               p.p.setPen(QPen(ColorRef(kRouteColour), kTrackMm * p.d, Qt::SolidLine, Qt::RoundCap));
                               p.p.drawLine(p.At(x, y + 1.5), p.At(x + 6, y + 1.5));
                               PaintRoutePoint(p, x + 3, y + 1.5, false);
                           }});
    entries.push_back({"Path", line(OsmStyle::kPath, 0.35, Qt::DashLine)});
    entries.push_back({"Track", line(OsmStyle::kTrack, 0.35, Qt::DashLine)});
    entries.push_back({"Minor road", line(OsmStyle::kMinor, 0.6, Qt::SolidLine, OsmStyle::kMinorCasing)});
    entries.push_back({"Main road", line(OsmStyle::kPrimary, 0.7, Qt::SolidLine, OsmStyle::kCasing)});
    entries.push_back({"Railway", line(OsmStyle::kRail, 0.4, Qt::SolidLine)});
    entries.push_back({"Stream", line(OsmStyle::kStream, 0.35, Qt::SolidLine)});
    entries.push_back({"Woodland", area(OsmStyle::kWoodTone)});
    entries.push_back({"Lake", area(Style::kLake)});
    entries.push_back({"Sea", area(Style::kSea)});
    entries.push_back({"1 km grid", line(Style::kGrid, 0.2, Qt::SolidLine)});
    return entries;
}

void PaintKey(const Sheet& paper, const PageLayout& layout, const PageContent& content, double left,
              PagePlacement& placement)
{
    const RectMm& f = layout.footer;
    const std::vector<KeyEntry> entries = KeyEntries(content);
    // Each row is 3.4 mm high, and the sample takes 7.5 mm before the text begins.
    const double rowH = 3.4, sampleW = 7.5, spacing = 3.0;
    const size_t rows = 5;
    // Columns of five entries, each as wide as its longest text, while they fit.
    double x = left;
    for (size_t first = 0; first < entries.size(); first += rows) {
        const size_t end = std::min(entries.size(), first + rows);
        double textW = 0;
        for (size_t i = first; i < end; ++i)
            textW = std::max(textW, paper.Measure(entries[i].text, Font(kKeyPt)).width());
        // A column that would run past the footer's right edge ends the key, so it and every later
        // entry are left out. Only the entries written are recorded in placement.
        if (x + sampleW + textW > f.Right())
            break;
        for (size_t i = first; i < end; ++i) {
            const double y = f.y + 1 + static_cast<double>(i - first) * rowH;
            entries[i].sample(paper, x, y);
            // The text is centred on the sample's middle, 1.5 mm down its row.
            paper.Write(x + sampleW, y + 1.5, entries[i].text, Font(kKeyPt), Qt::AlignLeft | Qt::AlignVCenter);
            placement.keyEntries.push_back(entries[i].text);
        }
        x += sampleW + textW + spacing;
    }
}

void PaintFootnotes(const Sheet& paper, const PageLayout& layout, const PageContent& content)
{
    const RectMm& f = layout.footer;
    const std::string corners = "Corners: NW " + layout.cornerNW + "   NE " + layout.cornerNE + "   SW " +
                                layout.cornerSW + "   SE " + layout.cornerSE;
    // The corners at the left and the date at the right share a line whose bottom is 8.5 mm above
    // the footer's foot, clear of the 7.5 mm attribution box below it.
    paper.Write(f.x, f.Bottom() - 8.5, Text(corners), Font(kSmallPt), Qt::AlignLeft | Qt::AlignBottom);
    paper.Write(f.Right(), f.Bottom() - 8.5, Text("Printed " + content.date), Font(kSmallPt),
                Qt::AlignRight | Qt::AlignBottom);
    // The attributions, wrapped to the footer's width.
    paper.p.setFont(Font(5.5));
    paper.p.setPen(Qt::black);
    paper.p.drawText(paper.Box(f.x, f.Bottom() - 7.5, f.w, 7.5), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                     Text(kAttributions));
}

} // namespace

std::string PageDate()
{
    // The day, the month's full name and the four-figure year, in British English whatever the
    // system's locale.
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(QDate::currentDate(), "d MMMM yyyy").toStdString();
}

bool DrawPageMap(const PageLayout& layout, const MapDrawing& drawing, QImage& map, std::string& error)
{
    const RenderView view = RenderView::Of(layout.Frame());
    map = QImage(view.width, view.height, QImage::Format_RGB32);
    if (map.isNull()) {
        error = "There is not enough memory for the page's map.";
        return false;
    }
    // Sea colour goes down first, so any pixel a drawing leaves untouched reads as sea.
    map.fill(Rgb(Style::kSea));
    // The page's map is drawn as bands of the lattice, one a processor, straight into its rows.
    const int bands = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    std::vector<std::string> errors(static_cast<size_t>(bands));
    // char rather than bool: std::vector<bool> packs its values into shared bits, so threads
    // setting their own entries at once would race. With char, each band writes only its own byte,
    // just as it writes only its own error string.
    std::vector<char> drawn(static_cast<size_t>(bands), 0);
    auto drawBand = [&](int band) {
        // Integer division shares out the rows with none left over or drawn twice: with 2600 rows
        // and 8 bands, band 0 takes rows 0 to 324 and band 1 rows 325 to 649.
        const int top = view.height * band / bands, bottom = view.height * (band + 1) / bands;
        RenderView part = view;
        part.top = view.top + top;
        part.height = bottom - top;
        // A band with no rows, as happens when there are fewer rows than bands, counts as drawn.
        if (part.height <= 0) {
            drawn[static_cast<size_t>(band)] = 1;
            return;
        }
        // An image over map's own memory, using map's stride, so the drawing writes its band's
        // rows straight into the page's map without a copy.
        QImage rows(map.scanLine(top), view.width, part.height, static_cast<qsizetype>(map.bytesPerLine()),
                    QImage::Format_RGB32);
        const uchar* const start = rows.constBits();
        drawn[static_cast<size_t>(band)] = drawing(part, rows, errors[static_cast<size_t>(band)]);
        // A drawing that made a picture of its own gives its rows back.
        if (rows.constBits() != start && rows.width() == view.width && rows.height() == part.height) {
            const QImage rgb = rows.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < part.height; ++y)
                std::memcpy(map.scanLine(top + y), rgb.constScanLine(y), static_cast<size_t>(view.width) * 4);
        }
    };
    std::vector<std::thread> threads;
    for (int band = 1; band < bands; ++band)
        threads.emplace_back(drawBand, band);
    // Band 0 is drawn on the calling thread while the others run, and all threads are joined
    // before any result is read.
    drawBand(0);
    for (std::thread& t : threads)
        t.join();
    // The first failing band, in band order, supplies the message.
    for (int band = 0; band < bands; ++band) {
        if (!drawn[static_cast<size_t>(band)]) {
            error = errors[static_cast<size_t>(band)];
            return false;
        }
    }
    return true;
}

PagePlacement PaintPage(QPainter& painter, double dotsPerMm, const PageLayout& layout, const QImage& map,
                        const PageContent& content)
{
    // placement records what was actually drawn: the markers, the labels and the key's entries.
    PagePlacement placement;
    const Sheet paper{painter, dotsPerMm};
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The picture is drawn into the map rectangle, which LayOutPage sized to hold its pixels at
    // 300 dpi.
    painter.drawImage(paper.Box(layout.map), map);
    painter.save();
    // Everything drawn on the map is clipped to its rectangle, so the track, route and labels stop
    // at the neat line. The clip also hides the grid numbers during this first PaintGridNumbers,
    // because they lie in the collar.
    painter.setClipRect(paper.Box(layout.map));
    PaintGrid(paper, layout);
    PaintTrack(paper, layout, content);
    PaintRoute(paper, layout, content);
    PaintHillsAndPlaces(paper, layout, content, placement);
    PaintGridNumbers(paper, layout);  // the square letters, inside the map
    painter.restore();
    // After restore the clip is gone, so the numbers in the collar now show.
    PaintGridNumbers(paper, layout);  // the numbers, in the collar outside the clip
    PaintTitle(paper, layout, content);
    // The key begins where the scale block and its north arrow end.
    const double keyLeft = PaintScale(paper, layout);
    PaintKey(paper, layout, content, keyLeft, placement);
    PaintFootnotes(paper, layout, content);
    return placement;
}

QByteArray PagePdf(const PageLayout& layout, const QImage& map, const PageContent& content)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // The writer's resolution of 300 dots per inch matches the dotsPerMm handed to PaintPage.
        // Zero margins make the page's millimetres count from the paper's corner.
        writer.setResolution(static_cast<int>(kPrintDpi));
        writer.setCreator("Brackwold");
        writer.setTitle(Text(content.title));
        const QPageSize size(layout.request.paper == Paper::A3 ? QPageSize::A3 : QPageSize::A4);
        writer.setPageLayout(QPageLayout(size, layout.request.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        PaintPage(painter, kPrintDpi / 25.4, layout, map, content);
    }
    return bytes;
}

bool WritePagePdf(const std::string& path, bool replace, const PageLayout& layout, const PageContent& content,
                  const MapDrawing& drawing, std::string& error)
{
    std::error_code ec;
    // The existence check comes before the costly map drawing. An error while checking counts as
    // the file not existing.
    if (!replace && std::filesystem::exists(path, ec)) {
        error = path + " already exists.";
        return false;
    }
    QImage map;
    if (!DrawPageMap(layout, drawing, map, error))
        return false;
    // The whole PDF is built in memory before ReplaceFileContent is called, so a failure while
    // drawing the map returns before any file is written.
    const QByteArray pdf = PagePdf(layout, map, content);
    int code = 0;
    const ReplaceResult result =
        ReplaceFileContent(path, std::string_view(pdf.constData(), static_cast<size_t>(pdf.size())), code);
    if (result == ReplaceResult::Ok)
        return true;
    // code is the system error number when the write gave one; without one, a plain message is
    // used.
    error = "Cannot write " + path + ": " + (code != 0 ? std::strerror(code) : "the file cannot be written") + ".";
    return false;
}
