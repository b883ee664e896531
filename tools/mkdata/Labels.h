// The map's features from the builder's inputs: the summits of the hill extract, and the start
// picture's one text, its square reference at its centre. The tiles themselves carry no text:
// the program draws the hill and place names live.
#pragma once
#include <QString>
#include <vector>

#include "Inputs.h"
#include "render/MapFeatures.h"

// The summit pixels of the hills, and no labels.
MapFeatures SummitFeatures(const std::vector<HillInput>& hills);

// A heading centred on a point given in National Grid metres. Needs a QGuiApplication (fonts).
MapLabel HeadingLabel(const QString& text, double east, double north);
