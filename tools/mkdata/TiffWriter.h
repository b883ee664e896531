// Encodes TIFF pictures with libtiff into memory: 8-bit palette pictures (the start
// picture) and 24-bit RGB pictures (the tiles, the relief map; with the horizontal predictor),
// Zstandard-compressed, and signed 16-bit height grids.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The encoded pictures are written with WriteFileAtomically, the program's one atomic write.
#include "platform/SafeFiles.h"

// Rows top to bottom, width * height indices. The palette holds 0xRRGGBB.
bool EncodePaletteTiff(const uint8_t* indices, int width, int height, const std::array<uint32_t, 256>& palette,
                       std::vector<uint8_t>& out);

// Rows top to bottom, 3 bytes (R, G, B) per pixel.
bool EncodeRgbTiff(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& out);

// Signed 16-bit samples, one band, with horizontal differencing: compression is a libtiff
// COMPRESSION_ code (Deflate, LZMA or ZSTD, at strong settings); tiles of tile x tile
// samples, or strips of stripRows rows when tile is 0.
struct Int16TiffForm {
    int compression = 0;
    int tile = 0;
    int stripRows = 0;
};
bool EncodeInt16Tiff(const int16_t* samples, int width, int height, const Int16TiffForm& form,
                     std::vector<uint8_t>& out);
