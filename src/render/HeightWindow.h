// The height model as the map's ground reads it: OS Terrain 50 in whole metres, one sample every
// 50 m on the National Grid. Sample (column c, row r) of the whole model covers eastings 50c to
// 50c + 50 and northings 1,230,000 - 50(r + 1) to 1,230,000 - 50r; row 0 is the northern edge. A
// sample stands for the height at its centre.
#pragma once
#include <cstdint>
#include <vector>

constexpr int kHeightSpacing = 50;            // metres between samples
constexpr double kHeightTopNorthing = 1230000; // northern edge of row 0
constexpr int kHeightColumns = 13200;          // 660 km
constexpr int kHeightRows = 24600;             // 1,230 km
constexpr int16_t kNoHeight = -32768;          // no data: beyond the model, the Isle of Man

// A rectangle of samples, in whole-model indices.
struct HeightWindow {
    int firstColumn = 0;
    int firstRow = 0;
    int columns = 0;
    int rows = 0;
    std::vector<int16_t> metres; // rows from the north; kNoHeight where the model has none

    // The sample at whole-model indices; kNoHeight outside the window.
    int16_t At(int column, int row) const
    {
        column -= firstColumn;
        row -= firstRow;
        if (column < 0 || row < 0 || column >= columns || row >= rows)
            return kNoHeight;
        return metres[static_cast<size_t>(row) * columns + column];
    }
};
