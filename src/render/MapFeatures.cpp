// The lettering of the map's own texts, and the summits' pixels.
#include "render/MapFeatures.h"

#include "data/HillTable.h"
#include "lists/HillLists.h"
#include "render/MapGeometry.h"

QFont HeadingFont()
{
    // The style hint lets Qt pick another sans-serif face where DejaVu Sans is not installed.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(30);
    f.setBold(true);
    return f;
}

// Easting 1000 m gives column floor(1000 / 25) = 40; the row counts down from the grid's top.
SummitPixel SummitAt(double east, double north, int metres) { return {PixelColumn(east), PixelRow(north), metres}; }

MapFeatures BuiltInSummits()
{
    MapFeatures out;
    // The table ends at a record numbered 0; hills whose position SummitMetres cannot give are
    // left out.
    for (const HillRecord* h = g_Hills; h->number != 0; ++h) {
        int64_t east = 0, north = 0;
        if (SummitMetres(*h, east, north))
            out.summits.push_back(SummitAt(static_cast<double>(east), static_cast<double>(north), h->heightMetres));
    }
    return out;
}
