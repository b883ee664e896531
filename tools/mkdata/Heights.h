// The making of the height extract (render/HeightModel.h reads it) from the source model.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/HeightModel.h"

// The extract's folder inside the builder's inputs folder.
std::string HeightExtractFolder(const std::string& inputs);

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
