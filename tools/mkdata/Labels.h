// The summit markers and the text labels of the whole country, placed once so that a label
// runs on across tile edges and no label covers a marker or another label.
#pragma once
#include <QFont>
#include <QRectF>
#include <QString>
#include <vector>

#include "Inputs.h"

enum class LabelKind { City, Town, Village, Hamlet, OtherPlace, MajorHill, MunroHill, MinorHill, Heading };

struct MapMarker {
    int column = 0, row = 0; // global pixel of the summit
    HillClass hillClass = HillClass::Other;
    bool Major() const { return hillClass != HillClass::Other; }
};

struct MapLabel {
    QString text;
    LabelKind kind = LabelKind::Village;
    double x = 0, baseline = 0; // where the text starts, global pixels
    QRectF box;                 // the text with its halo, global pixels
};

// An extra label centred on a point, placed before everything else (the start picture's
// square text).
struct ExtraLabel {
    QString text;
    double east = 0, north = 0;
};

struct MapFeatures {
    std::vector<MapMarker> markers; // drawn in this order, the most notable last
    std::vector<MapLabel> labels;
    int hillLabelsDropped = 0, placeLabelsDropped = 0;
};

QFont LabelFont(LabelKind kind);
unsigned LabelColour(LabelKind kind);
constexpr double kHaloWidth = 3.0;

// The markers' pixel shapes: for each row offset from the summit row, the half-width.
struct MarkerShape {
    int top;             // first row offset (negative: above the summit)
    std::vector<int> half;
    bool outlined;
};
const MarkerShape& ShapeOf(bool major);

// Places every label. Needs a QGuiApplication (fonts).
MapFeatures PlaceFeatures(const std::vector<HillInput>& hills, const std::vector<PlaceInput>& places,
                          const std::vector<ExtraLabel>& extras);
