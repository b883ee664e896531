// What the map draws from the hills and names besides the ground: the summits (islets under those
// that the shorelines leave in the water, room kept for the markers the program draws live) and
// texts over a halo (the start picture's heading).
#pragma once
#include <QFont>
#include <QRectF>
#include <QString>
#include <vector>

// The global pixel of a summit and the hill's height.
struct SummitPixel {
    int column = 0, row = 0;
    int metres = 0;
};

// A text drawn over a halo: where it starts, its baseline and its box with the halo (global pixels).
struct MapLabel {
    QString text;
    double x = 0, baseline = 0;
    QRectF box;
};

struct MapFeatures {
    std::vector<SummitPixel> summits;
    std::vector<MapLabel> labels;  // none on the tiles; the start picture's heading
};

constexpr double kHaloWidth = 3.0;

// The summit pixel of a hill standing at (east, north), National Grid metres, metres high.
SummitPixel SummitAt(double east, double north, int metres);
// The summits of the program's built-in hill table (the builder's hill extract made into code),
// for the islets of the views the program draws itself.
MapFeatures BuiltInSummits();

// The heading's lettering: large and bold.
QFont HeadingFont();
