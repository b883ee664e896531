// Greedy label placement in priority order (cities, towns, ... hamlets), each label trying a few
// positions around its point and taking the first that is free, clear of every summit.
#include "Labels.h"

#include <QFontMetricsF>
#include <algorithm>
#include <unordered_map>

#include "MapGeometry.h"

QFont LabelFont(LabelKind kind)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    switch (kind) {
    case LabelKind::City: f.setPixelSize(20); f.setBold(true); break;
    case LabelKind::Town: f.setPixelSize(15); f.setBold(true); break;
    case LabelKind::Village: f.setPixelSize(12); break;
    case LabelKind::Hamlet: f.setPixelSize(11); break;
    case LabelKind::OtherPlace: f.setPixelSize(10); f.setItalic(true); break;
    case LabelKind::MunroHill: f.setPixelSize(12); f.setBold(true); break;
    case LabelKind::MajorHill: f.setPixelSize(11); f.setBold(true); break;
    case LabelKind::MinorHill: f.setPixelSize(10); break;
    case LabelKind::Heading: f.setPixelSize(30); f.setBold(true); break;
    }
    return f;
}

unsigned LabelColour(LabelKind kind)
{
    switch (kind) {
    case LabelKind::MunroHill:
    case LabelKind::MajorHill:
    case LabelKind::MinorHill: return Style::kHillText;
    default: return Style::kPlaceText;
    }
}

const MarkerShape& ShapeOf(bool major)
{
    static const MarkerShape kMajor{-4, {0, 1, 1, 2, 2, 3, 3, 4}, true};
    static const MarkerShape kMinor{-2, {0, 1, 1, 2}, false};
    return major ? kMajor : kMinor;
}

namespace {

class CFreeSpace {
public:
    bool Free(const QRectF& r) const
    {
        bool free = true;
        Visit(r, [&](const std::vector<QRectF>& cell) {
            for (const QRectF& o : cell) {
                if (o.intersects(r)) {
                    free = false;
                    return;
                }
            }
        });
        return free;
    }
    void Take(const QRectF& r)
    {
        const int x0 = Cell(r.left()), x1 = Cell(r.right()), y0 = Cell(r.top()), y1 = Cell(r.bottom());
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x)
                cells_[Key(x, y)].push_back(r);
        }
    }

private:
    static constexpr double kCell = 128;
    static int Cell(double v) { return static_cast<int>(std::floor(v / kCell)); }
    static long long Key(int x, int y) { return (static_cast<long long>(y) << 32) ^ static_cast<unsigned>(x); }
    template <typename F>
    void Visit(const QRectF& r, F f) const
    {
        const int x0 = Cell(r.left()), x1 = Cell(r.right()), y0 = Cell(r.top()), y1 = Cell(r.bottom());
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const auto it = cells_.find(Key(x, y));
                if (it != cells_.end())
                    f(it->second);
            }
        }
    }
    std::unordered_map<long long, std::vector<QRectF>> cells_;
};

struct Candidate {
    int priority;
    double order; // within a priority: smaller first
    LabelKind kind;
    QString text;
    double cx, cy; // the point, global pixels (pixel centre for hills)
    int markerHalf; // 0 for places
};

int MarkerOrder(HillClass c)
{
    switch (c) {
    case HillClass::Other: return 0;
    case HillClass::Marilyn: return 1;
    case HillClass::GrahamDonald: return 2;
    case HillClass::Corbett: return 3;
    case HillClass::Munro: return 4;
    }
    return 0;
}

} // namespace

MapFeatures PlaceFeatures(const std::vector<HillInput>& hills, const std::vector<PlaceInput>& places,
                          const std::vector<ExtraLabel>& extras)
{
    MapFeatures out;
    CFreeSpace space;
    std::vector<Candidate> candidates;

    // The summits: no label and no marker of their own on the tiles (the program draws the hills
    // live over them), but no place label covers one.
    for (const HillInput& h : hills) {
        MapMarker m;
        m.column = PixelColumn(h.east);
        m.row = PixelRow(h.north);
        m.hillClass = h.hillClass;
        out.markers.push_back(m);
        const MarkerShape& s = ShapeOf(m.Major());
        const int half = s.half.back();
        space.Take(QRectF(m.column - half, m.row + s.top, 2 * half + 1, static_cast<double>(s.half.size())));
    }
    std::stable_sort(out.markers.begin(), out.markers.end(),
                     [](const MapMarker& a, const MapMarker& b) { return MarkerOrder(a.hillClass) < MarkerOrder(b.hillClass); });

    for (const PlaceInput& p : places) {
        Candidate c;
        switch (p.type) {
        case PlaceType::City: c.priority = 0; c.kind = LabelKind::City; break;
        case PlaceType::Town: c.priority = 1; c.kind = LabelKind::Town; break;
        case PlaceType::Village: c.priority = 6; c.kind = LabelKind::Village; break;
        case PlaceType::Hamlet: c.priority = 8; c.kind = LabelKind::Hamlet; break;
        case PlaceType::Other: c.priority = 9; c.kind = LabelKind::OtherPlace; break;
        }
        c.order = 0;
        c.text = QString::fromStdString(p.name);
        c.cx = GlobalX(p.east);
        c.cy = GlobalY(p.north);
        c.markerHalf = 0;
        candidates.push_back(c);
    }
    for (const ExtraLabel& e : extras) {
        Candidate c;
        c.priority = -1;
        c.order = 0;
        c.kind = LabelKind::Heading;
        c.text = e.text;
        c.cx = GlobalX(e.east);
        c.cy = GlobalY(e.north);
        c.markerHalf = 0;
        candidates.push_back(c);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
    });

    // Measuring is the slow part: one metrics object per kind.
    std::unordered_map<int, QFontMetricsF> metrics;
    for (LabelKind k : {LabelKind::City, LabelKind::Town, LabelKind::Village, LabelKind::Hamlet, LabelKind::OtherPlace,
                        LabelKind::MajorHill, LabelKind::MunroHill, LabelKind::MinorHill, LabelKind::Heading})
        metrics.emplace(static_cast<int>(k), QFontMetricsF(LabelFont(k)));

    const double pad = kHaloWidth / 2 + 0.5;
    for (const Candidate& c : candidates) {
        const QFontMetricsF& fm = metrics.at(static_cast<int>(c.kind));
        const double w = fm.horizontalAdvance(c.text) + 2 * pad;
        const double h = fm.ascent() + fm.descent() + 2 * pad;
        std::vector<QPointF> tops; // top-left corners to try, in order
        if (c.markerHalf > 0) {
            const double m = c.markerHalf;
            tops.emplace_back(c.cx + m + 1.5, c.cy - h / 2);
            tops.emplace_back(c.cx - m - 1.5 - w, c.cy - h / 2);
            tops.emplace_back(c.cx - w / 2, c.cy - m - 1.5 - h);
            tops.emplace_back(c.cx - w / 2, c.cy + m + 1.5);
            tops.emplace_back(c.cx + m, c.cy - m - h);
            tops.emplace_back(c.cx + m, c.cy + m);
            tops.emplace_back(c.cx - m - w, c.cy - m - h);
            tops.emplace_back(c.cx - m - w, c.cy + m);
        } else {
            tops.emplace_back(c.cx - w / 2, c.cy - h / 2);
            tops.emplace_back(c.cx - w / 2, c.cy - h);
            tops.emplace_back(c.cx - w / 2, c.cy);
            tops.emplace_back(c.cx + 2, c.cy - h / 2);
            tops.emplace_back(c.cx - 2 - w, c.cy - h / 2);
        }
        bool placed = false;
        for (const QPointF& t : tops) {
            // Whole pixels keep the text identical in every square it crosses.
            const QRectF box(std::round(t.x()), std::round(t.y()), std::ceil(w), std::ceil(h));
            if (!space.Free(box))
                continue;
            space.Take(box);
            MapLabel l;
            l.text = c.text;
            l.kind = c.kind;
            l.x = box.left() + pad;
            l.baseline = box.top() + pad + fm.ascent();
            l.box = box;
            out.labels.push_back(l);
            placed = true;
            break;
        }
        if (!placed) {
            if (c.markerHalf > 0)
                ++out.hillLabelsDropped;
            else if (c.kind != LabelKind::Heading)
                ++out.placeLabelsDropped;
        }
    }
    return out;
}
