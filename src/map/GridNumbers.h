// The grid's numbers along the map's four edges, so that a walker reads a reference off the map:
// each grid line the map draws is numbered where it meets an edge with the two figures walkers'
// maps use (its kilometres within the 100 km square), small, on a white rim, centred on the line.
// Where the map draws the 1 km grid every kilometre line is numbered; at the overview scales that
// draw the 10 km grid its lines carry their kilometres ("30", "40"); where only the 100 km grid is
// drawn (every line would read "00") nothing is written.
#pragma once
#include <string>
#include <vector>

#include "map/LabelPlacement.h"
#include "map/MapFrame.h"

class HillPainter;
struct HillText;

struct GridNumber {
    bool easting = true;  // an easting line's number (top and bottom edges) or a northing line's
    int line = 0;         // the line's pixel column (an easting) or row (a northing) on the picture
    long metres = 0;      // the line's full easting or northing
    std::string text;     // its two figures
    LabelBox box;         // the text's box with its rim, y from the top
};

// The spacing of the lines that are numbered at a scale, metres; 0 when none are.
double GridNumberSpacing(double metresPerPixel);

// The numbers of the lines of the frame's grid, along the top, the left, the bottom and the right
// edge in that order. A number that would stand partly off the picture, on one of the boxes to keep
// clear (the legend, the attribution, the scale bar) or on a number laid out before it is left out.
// Lines off the National Grid carry no number.
std::vector<GridNumber> LayOutGridNumbers(const MapFrame& frame, HillPainter& painter,
                                          const std::vector<LabelBox>& keepClear);

// The texts that draw the numbers.
void AddGridNumberTexts(const std::vector<GridNumber>& numbers, std::vector<HillText>& texts);
