// Finds lakes and reservoirs in a height model that holds water flat at its level: regions of
// one constant value, big enough to matter, enclosed by higher ground, clear of the sea and of
// the model's edge. Each lake comes out as outlines along the cells' edges (a chain of unit
// steps), its islands as further outlines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A grid of heights, rows from the north, in whatever unit the model stores (decimetres here).
struct HeightGrid {
    int columns = 0;
    int rows = 0;
    std::vector<int16_t> values;
    int16_t At(int column, int row) const { return values[static_cast<size_t>(row) * columns + column]; }
};

constexpr int16_t kNoData = -32768;

struct LakeRules {
    int minCells = 12;         // smallest lake kept, in cells of the grid (12 cells of 50 m = 3 ha)
    int maxCells = 400000;     // bigger flat regions are the sea (1,000 km² at 50 m)
    int seaLevel = 0;          // cells at or below this level, joined to no data, are the sea
    int maxOutletCells = 4;    // lower cells around a lake allowed for its outflows
    double maxOutletShare = 0.06; // ... or this share of the ring of cells around it, if more
    double maxFlatShoreShare = 1.0 / 3; // most land beside water slopes; fields beside fields do not
    int nearCells = 6;         // the ground within this many cells (300 m) ...
    int minNearRise = 15;      // ... must rise this much above the water (1.5 m) over a tenth of it
};

// An outline along the cells' edges: starts at corner (x, y) (the top-left corner of cell
// (x, y)) and takes one step of one cell per letter: E, S, W or N (rows grow southwards). The
// water lies to the right of the direction of travel, so a lake's outer outline runs clockwise
// on the map and an island's anticlockwise.
struct Outline {
    int x = 0;
    int y = 0;
    std::string steps;
};

struct Lake {
    int level = 0;  // the water's value in the grid
    int cells = 0;  // cells of water (islands not counted)
    Outline shore;
    std::vector<Outline> islands;
};

// Why flat regions were not taken as lakes, for the report of a run.
struct LakeCounts {
    long flatRegions = 0;  // regions of two cells or more at one level
    long tooSmall = 0;
    long sea = 0;          // touching the sea, no data or the model's edge, or too big
    long open = 0;         // not enclosed by higher ground
    long flatLand = 0;     // in flat land: fields, valley floors
    long strips = 0;       // nothing left of them after taking off strips one or two cells wide
};

std::vector<Lake> FindLakes(const HeightGrid& grid, const LakeRules& rules, LakeCounts* counts = nullptr);

// The corners an outline visits, first corner repeated at the end.
std::vector<std::pair<int, int>> OutlineCorners(const Outline& o);
