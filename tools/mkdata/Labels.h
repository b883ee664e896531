// What the builder still needs of the hills and names: where the summits fall (islets under the
// summits that the shorelines leave in the water, and room kept there for the markers that the
// program draws live), and the start picture's one text, its square reference at its centre.
// The tiles themselves carry no text: the program draws the hill and place names live.
#pragma once
#include <QFont>
#include <QRectF>
#include <QString>
#include <vector>

#include "Inputs.h"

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

// The summit pixels of the hills, and no labels.
MapFeatures SummitFeatures(const std::vector<HillInput>& hills);

// The heading's lettering: large and bold.
QFont HeadingFont();
// A heading centred on a point given in National Grid metres. Needs a QGuiApplication (fonts).
MapLabel HeadingLabel(const QString& text, double east, double north);
