// The height model the map's ground is drawn from (its samples as render/HeightWindow.h lays them
// out), read from the project's compact extract (data/terrain50), and the extract's making.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/HeightWindow.h"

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

// ---------------------------------------------------------------------------------------------
// The extract: one TIFF per 100 km square holding data (named by its letters, "NN.tif"), each
// 2000 x 2000 signed 16-bit whole metres with kNoHeight where there is no data, and an index
// (squares.txt) naming the squares, one a line. A square not in the index has no data.

constexpr int kHeightSquareSamples = 2000; // samples along a side of a 100 km square
constexpr const char* kHeightIndexName = "squares.txt";

// The extract's folder inside the builder's inputs folder.
std::string HeightExtractFolder(const std::string& inputs);

// Whole-model indices of the north-west sample of a 100 km square (negative, or beyond the
// model, where the square reaches past its edges). False when the letters name no square.
bool HeightSquareOrigin(const std::string& letters, int& firstColumn, int& firstRow);

// Decimetres to the nearest whole metre, halves away from zero; kNoHeight stays kNoHeight.
int16_t MetresFromDecimetres(int16_t decimetres);

enum class HeightCodec { Deflate, Lzma, Zstd };

// How the square files are laid out and compressed. The default is the extract's own form;
// the others are there to compare sizes and read speeds.
struct HeightFileForm {
    HeightCodec codec = HeightCodec::Lzma;
    int tile = 1008;     // side of the square tiles (four to a square); 0 for strips
    int stripRows = 0;   // rows per strip when tile is 0
};

// Writes one square's 2000 x 2000 samples (rows from the north) as a TIFF of the form.
bool WriteHeightSquare(const std::string& path, const std::vector<int16_t>& metres, const HeightFileForm& form,
                       std::string& error);

// Reads decimetres of the source model: the rectangle of whole-model indices into out (rows from
// the north), kNoHeight beyond the source.
using DecimetreReader =
    std::function<bool(int firstColumn, int firstRow, int columns, int rows, std::vector<int16_t>& out,
                       std::string& error)>;

// Makes the extract in folder from the decimetre model: every named square (or only those in
// `only`, when not empty) holding at least one sample is written, then the index. Squares are
// written by `jobs` threads; the result does not depend on their number.
bool MakeHeightExtract(const DecimetreReader& source, const std::string& folder, const HeightFileForm& form,
                       const std::vector<std::string>& only, int jobs, std::vector<std::string>& written,
                       std::string& error);
