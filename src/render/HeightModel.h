// The height model the map's ground is drawn from (its samples as render/HeightWindow.h lays them
// out), read from the compact extract: one TIFF per 100 km square holding data (named by its
// letters, "NN.tif"), each 2000 x 2000 signed 16-bit whole metres with kNoHeight where there is
// no data, and an index (squares.txt) naming the squares, one a line. A square not in the index
// has no data. The builder writes the extract (tools/mkdata/Heights.h) and copies it into the
// data folder, where the program draws its views at every scale from it.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "render/HeightWindow.h"

constexpr int kHeightSquareSamples = 2000; // samples along a side of a 100 km square
constexpr const char* kHeightIndexName = "squares.txt";

class CHeightModel {
public:
    // folder: the extract (the project's data/terrain50). False, with a message in error, when
    // it is missing or cannot be read.
    bool Open(const std::string& folder, std::string& error);

    // Reads the samples of the rectangle [firstColumn, firstColumn + columns) x
    // [firstRow, firstRow + rows) of the whole model. Samples beyond the model, or in squares
    // the extract holds no data for, are kNoHeight. Safe to call from several threads at once.
    bool Read(int firstColumn, int firstRow, int columns, int rows, HeightWindow& out, std::string& error) const;

    // The most memory the cache of decoded blocks may hold (96 MB unless changed).
    void SetCacheLimit(size_t bytes);

    struct Impl;

private:
    std::string folder_;
    // The squares' files and a bounded cache of decoded blocks, shared by copies of the model.
    std::shared_ptr<Impl> impl_;
};

// Whole-model indices of the north-west sample of a 100 km square (negative, or beyond the
// model, where the square reaches past its edges). False when the letters name no square.
bool HeightSquareOrigin(const std::string& letters, int& firstColumn, int& firstRow);
