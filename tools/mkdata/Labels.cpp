// Summit pixels from the hills' metres, and the start picture's heading centred on its point.
#include "Labels.h"

#include <QFontMetricsF>
#include <cmath>

#include "render/MapGeometry.h"

MapFeatures SummitFeatures(const std::vector<HillInput>& hills)
{
    MapFeatures out;
    out.summits.reserve(hills.size());
    for (const HillInput& h : hills)
        out.summits.push_back(SummitAt(h.east, h.north, h.metres));
    return out;
}

MapLabel HeadingLabel(const QString& text, double east, double north)
{
    const QFontMetricsF fm(HeadingFont());
    const double pad = kHaloWidth / 2 + 0.5;
    const double w = fm.horizontalAdvance(text) + 2 * pad;
    const double h = fm.ascent() + fm.descent() + 2 * pad;
    // Whole pixels keep the text the same in every square it crosses.
    const QRectF box(std::round(GlobalX(east) - w / 2), std::round(GlobalY(north) - h / 2), std::ceil(w), std::ceil(h));
    MapLabel label;
    label.text = text;
    label.x = box.left() + pad;
    label.baseline = box.top() + pad + fm.ascent();
    label.box = box;
    return label;
}
