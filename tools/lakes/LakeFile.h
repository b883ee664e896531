// The committed lake file: one line per lake ("L LEVEL CELLS EASTING NORTHING STEPS") followed
// by one line per island of it ("I EASTING NORTHING STEPS"). Outlines start at a corner of the
// model's cells, in National Grid metres, and step one cell (E, S, W or N) per letter. Lines
// starting with # are comments.
#pragma once
#include <string>
#include <vector>

#include "LakeFinder.h"

// Where the grid's cells lie on the National Grid.
struct LakeFrame {
    int spacing = 50;     // metres per cell
    int west = 0;         // easting of the grid's western edge
    int top = 1230000;    // northing of its northern edge
};

std::string FormatLakes(const std::vector<Lake>& lakes, const LakeFrame& frame);
bool WriteLakeFile(const std::string& path, const std::vector<Lake>& lakes, const LakeFrame& frame, std::string& error);

// An outline as read back: its corners in National Grid metres, closed (first == last).
using MetreRing = std::vector<std::pair<double, double>>;

struct LakeOutlines {
    int level = 0; // decimetres
    int cells = 0;
    MetreRing shore;
    std::vector<MetreRing> islands;
};

// Reads the text of a lake file. False, with the line in error, when a line is malformed or an
// outline does not close.
bool ParseLakes(const std::string& text, int spacing, std::vector<LakeOutlines>& lakes, std::string& error);
