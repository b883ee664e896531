// Picture fixtures for the map tests: TIFF files written with libtiff and BMP files built byte by
// byte, with pixels given by a function, so that a test can say what every pixel must be.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <tiffio.h>
#include <vector>

namespace fixtures {

using ColourAt = std::function<uint32_t(int x, int y)>;  // a COLORREF for pixel (x, y) from the top
using IndexAt = std::function<int(int x, int y)>;

inline uint8_t Red(uint32_t c) { return uint8_t(c); }
inline uint8_t Green(uint32_t c) { return uint8_t(c >> 8); }
inline uint8_t Blue(uint32_t c) { return uint8_t(c >> 16); }
inline uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

// Writes a contiguous 8-bit RGB TIFF (3 samples) or RGB with a fourth sample (4 samples).
inline bool WriteRgbTiff(const std::string& path, int width, int height, const ColourAt& colour, int samples = 3,
                         uint16_t compression = COMPRESSION_NONE, int fourth = 0x55, int rowsPerStrip = 16)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
    if (samples == 4) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    std::vector<uint8_t> row(size_t(width) * samples);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            uint8_t* p = &row[size_t(x) * samples];
            p[0] = Red(c);
            p[1] = Green(c);
            p[2] = Blue(c);
            if (samples == 4)
                p[3] = uint8_t(fourth);
        }
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// Writes a palette TIFF at 1, 4 or 8 bits; palette holds COLORREFs (2^bits entries).
inline bool WritePaletteTiff(const std::string& path, int width, int height, int bits,
                             const std::vector<uint32_t>& palette, const IndexAt& index)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    const size_t entries = size_t(1) << bits;
    std::vector<uint16_t> r(entries, 0), g(entries, 0), b(entries, 0);
    for (size_t i = 0; i < entries && i < palette.size(); ++i) {
        r[i] = uint16_t(Red(palette[i]) * 257);
        g[i] = uint16_t(Green(palette[i]) * 257);
        b[i] = uint16_t(Blue(palette[i]) * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    std::vector<uint8_t> row((size_t(width) * bits + 7) / 8);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < width; ++x) {
            const unsigned v = unsigned(index(x, y)) & ((1u << bits) - 1);
            if (bits == 8)
                row[size_t(x)] = uint8_t(v);
            else if (bits == 4)
                row[size_t(x) / 2] |= uint8_t(x % 2 == 0 ? v << 4 : v);
            else
                row[size_t(x) / 8] |= uint8_t(v << (7 - x % 8));
        }
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// Writes a 16-bit grey TIFF; level gives 0..255 and is stored as level x 257.
inline bool WriteGrey16Tiff(const std::string& path, int width, int height, const IndexAt& level)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    std::vector<uint16_t> row(static_cast<size_t>(width));
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = uint16_t((level(x, y) & 0xFF) * 257);
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

inline void Put16(std::string& s, size_t at, uint32_t v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
inline uint32_t Get32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}

inline int RowBytes(int width, int bits) { return ((width * bits + 7) / 8 + 3) / 4 * 4; }

// A hand-made little-endian grey TIFF claiming width x height: one strip of stripBytes bytes
// (width x height unless given) at byte 110, while the file ends at byte 130.
inline std::string ClaimingTiff(uint32_t width, uint32_t height, uint16_t bits = 8,
                                uint16_t compression = COMPRESSION_NONE, uint32_t stripBytes = 0)
{
    std::string s(8 + 2 + 8 * 12 + 4 + 16, '\0');
    s[0] = 'I', s[1] = 'I', s[2] = 42;
    Put32(s, 4, 8);
    Put16(s, 8, 8);
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    const Entry entries[] = {{256, 4, width},  {257, 4, height}, {258, 3, bits},   {259, 3, compression},
                             {262, 3, 1},      {273, 4, 110},    {278, 4, height},
                             {279, 4, stripBytes != 0 ? stripBytes : width * height}};
    size_t at = 10;
    for (const Entry& e : entries) {
        Put16(s, at, e.tag);
        Put16(s, at + 2, e.type);
        Put32(s, at + 4, 1);
        if (e.type == 3)
            Put16(s, at + 8, e.value);
        else
            Put32(s, at + 8, e.value);
        at += 12;
    }
    return s;
}

// A BMP with the old 12-byte information header: width and height as unsigned 16-bit numbers,
// colour table entries of three bytes (blue, green, red), rows bottom-up and zero.
inline std::string CoreBmp(int width, int height, int bits, const std::vector<uint32_t>& palette = {})
{
    const size_t offset = 26 + 3 * palette.size();
    std::string s(offset + size_t(RowBytes(width, bits)) * size_t(height), '\0');
    s[0] = 'B', s[1] = 'M';
    Put32(s, 2, uint32_t(s.size()));
    Put32(s, 10, uint32_t(offset));
    Put32(s, 14, 12);
    Put16(s, 18, uint32_t(width));
    Put16(s, 20, uint32_t(height));
    Put16(s, 22, 1);
    Put16(s, 24, uint32_t(bits));
    for (size_t i = 0; i < palette.size(); ++i) {
        s[26 + 3 * i] = char(Blue(palette[i]));
        s[26 + 3 * i + 1] = char(Green(palette[i]));
        s[26 + 3 * i + 2] = char(Red(palette[i]));
    }
    return s;
}

// An uncompressed BMP (14 + 40 header bytes, colour table of `palette`, then rows bottom-up, or
// top-down when height is negative). Every pixel byte is filled with `fill`; the reserved header
// fields carry recognisable values so that a byte-for-byte comparison sees them.
inline std::string MakeBmp(int width, int height, int bits, const std::vector<uint32_t>& palette = {},
                           uint8_t fill = 0)
{
    const int rows = height < 0 ? -height : height;
    const size_t offset = 54 + 4 * palette.size();
    const size_t size = offset + size_t(RowBytes(width, bits)) * size_t(rows);
    std::string s(size, char(fill));
    std::fill(s.begin(), s.begin() + long(offset), '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put32(s, 2, uint32_t(size));
    Put16(s, 6, 0x1234);
    Put16(s, 8, 0xABCD);
    Put32(s, 10, uint32_t(offset));
    Put32(s, 14, 40);
    Put32(s, 18, uint32_t(width));
    Put32(s, 22, uint32_t(height));
    Put16(s, 26, 1);
    Put16(s, 28, uint32_t(bits));
    Put32(s, 34, uint32_t(size - offset));
    Put32(s, 38, 3780);
    Put32(s, 42, 3780);
    Put32(s, 46, uint32_t(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
        s[54 + 4 * i] = char(Blue(palette[i]));
        s[54 + 4 * i + 1] = char(Green(palette[i]));
        s[54 + 4 * i + 2] = char(Red(palette[i]));
    }
    return s;
}

// Byte position of the start of stored row `stored` (0 = first row in the file).
inline size_t StoredRow(const std::string& bmp, int stored)
{
    const uint32_t offset = Get32(bmp, 10);
    const int width = int(Get32(bmp, 18));
    const int bits = uint8_t(bmp[28]) | (uint8_t(bmp[29]) << 8);
    return offset + size_t(RowBytes(width, bits)) * size_t(stored);
}

// Sets the raw value of pixel (x, y from the top as displayed) in a BMP made by MakeBmp: a palette
// index at 1, 4, 8 bits, a word at 16 bits, a COLORREF at 24 and 32 bits (the fourth byte kept).
inline void SetBmpPixel(std::string& bmp, int x, int y, uint32_t value)
{
    const int width = int(Get32(bmp, 18));
    const int height = int(Get32(bmp, 22));
    const int bits = uint8_t(bmp[28]) | (uint8_t(bmp[29]) << 8);
    const int stored = height > 0 ? height - 1 - y : y;
    (void)width;
    const size_t row = StoredRow(bmp, stored);
    switch (bits) {
    case 1: {
        char& b = bmp[row + size_t(x) / 8];
        const int mask = 0x80 >> (x % 8);
        b = char(value ? (uint8_t(b) | mask) : (uint8_t(b) & ~mask));
        break;
    }
    case 4: {
        char& b = bmp[row + size_t(x) / 2];
        b = char(x % 2 == 0 ? ((uint8_t(b) & 0x0F) | ((value & 0xF) << 4)) : ((uint8_t(b) & 0xF0) | (value & 0xF)));
        break;
    }
    case 8: bmp[row + size_t(x)] = char(value); break;
    case 16: Put16(bmp, row + 2 * size_t(x), value); break;
    default: {
        const size_t at = row + size_t(bits / 8) * size_t(x);
        bmp[at] = char(Blue(value));
        bmp[at + 1] = char(Green(value));
        bmp[at + 2] = char(Red(value));
    }
    }
}

} // namespace fixtures
