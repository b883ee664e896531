// libtiff over a growing memory buffer (TIFFClientOpen), so that identical tiles are encoded once.
#include "TiffWriter.h"

#include <algorithm>
#include <cstring>
#include <tiffio.h>

namespace {

// The libtiff handle for an in-memory file: the caller's output buffer and the current read/write
// offset into it.
struct MemFile {
    std::vector<uint8_t>* data;
    toff_t pos = 0;
};

// Copies from the offset up to the buffer's end and returns the number of bytes copied, or 0 at or
// past the end.
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t size)
{
    auto* m = static_cast<MemFile*>(h);
    if (m->pos >= m->data->size())
        return 0;
    const tmsize_t n = std::min<tmsize_t>(size, static_cast<tmsize_t>(m->data->size() - m->pos));
    std::memcpy(buf, m->data->data() + m->pos, static_cast<size_t>(n));
    m->pos += static_cast<toff_t>(n);
    return n;
}

// Writes at the offset, first growing the buffer to fit; after a seek past the end, the gap fills
// with zero bytes because resize value-initialises them.
tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t size)
{
    auto* m = static_cast<MemFile*>(h);
    const size_t end = static_cast<size_t>(m->pos) + static_cast<size_t>(size);
    if (end > m->data->size())
        m->data->resize(end);
    std::memcpy(m->data->data() + m->pos, buf, static_cast<size_t>(size));
    m->pos = end;
    return size;
}

// SEEK_SET keeps base 0; the new offset is returned and may lie past the end, which the next
// MemWrite then fills.
toff_t MemSeek(thandle_t h, toff_t off, int whence)
{
    auto* m = static_cast<MemFile*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = m->pos;
    else if (whence == SEEK_END)
        base = m->data->size();
    m->pos = base + off;
    return m->pos;
}

int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->data->size(); }
// Returning 0 tells libtiff that the file cannot be memory-mapped, so it reads through MemRead
// instead.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

// Drops libtiff warnings only; errors still go to libtiff's own error handler.
void Quiet(const char*, const char*, va_list) {}

TIFF* OpenMemory(MemFile& mem)
{
    // libtiff's warning handler is process-wide, so every encode sets the same one again.
    TIFFSetWarningHandler(Quiet);
    return TIFFClientOpen("memory", "w", &mem, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
}

// Each row goes through a copy: with a predictor, libtiff differences the row in place.
bool WriteRows(TIFF* tif, const uint8_t* data, int height, size_t rowBytes)
{
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < height; ++y) {
        std::memcpy(row.data(), data + static_cast<size_t>(y) * rowBytes, rowBytes);
        if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0)
            return false;
    }
    return true;
}

void SetLayout(TIFF* tif, int width, int height, int bits, int samples, int photometric)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
}

} // namespace

// Writes an 8-bit palette TIFF of width x height indices into out, replacing its contents; returns
// false if libtiff cannot open the memory file or any row fails.
bool EncodePaletteTiff(const uint8_t* indices, int width, int height, const std::array<uint32_t, 256>& palette,
                       std::vector<uint8_t>& out)
{
    out.clear();
    MemFile mem{&out};
    TIFF* tif = OpenMemory(mem);
    if (tif == nullptr)
        return false;
    uint16_t r[256], g[256], b[256];
    for (int i = 0; i < 256; ++i) {
        // TIFF colour maps are 16-bit; multiplying by 257 maps 0..255 onto 0..65535, so 0xFF
        // becomes 0xFFFF.
        r[i] = static_cast<uint16_t>(((palette[i] >> 16) & 0xFF) * 257);
        g[i] = static_cast<uint16_t>(((palette[i] >> 8) & 0xFF) * 257);
        b[i] = static_cast<uint16_t>((palette[i] & 0xFF) * 257);
    }
    SetLayout(tif, width, height, 8, 1, PHOTOMETRIC_PALETTE);
    // Zstandard at its strongest: a third smaller than LZW on shaded ground, and quicker to read.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ZSTD);
    TIFFSetField(tif, TIFFTAG_ZSTD_LEVEL, 19);
    // Up to 400 rows make one strip; taller pictures are cut into 64-row strips, so 1,000 rows
    // give 15 strips of 64 rows and one of 40.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height <= 400 ? height : 64));
    TIFFSetField(tif, TIFFTAG_COLORMAP, r, g, b);
    const bool ok = WriteRows(tif, indices, height, static_cast<size_t>(width));
    // TIFFClose flushes the remaining data and the directory into out, so out holds the whole file
    // only after it.
    TIFFClose(tif);
    return ok;
}

// Follows the same path as the palette encoder, but with three bytes per pixel, a horizontal
// predictor and a lighter Zstandard level.
bool EncodeRgbTiff(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& out)
{
    out.clear();
    MemFile mem{&out};
    TIFF* tif = OpenMemory(mem);
    if (tif == nullptr)
        return false;
    SetLayout(tif, width, height, 8, 3, PHOTOMETRIC_RGB);
    // Zstandard over horizontal differences: of the lossless codecs libtiff has, it packs shaded
    // ground smallest but for far slower settings, and it decodes fastest. A tile is one strip.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ZSTD);
    TIFFSetField(tif, TIFFTAG_ZSTD_LEVEL, 6);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height <= 400 ? height : 64));
    const bool ok = WriteRows(tif, rgb, height, static_cast<size_t>(width) * 3);
    TIFFClose(tif);
    return ok;
}

// The compression is set first and checked, so a codec that this libtiff lacks fails before any
// samples are written.
bool EncodeInt16Tiff(const int16_t* samples, int width, int height, const Int16TiffForm& form,
                     std::vector<uint8_t>& out)
{
    out.clear();
    MemFile mem{&out};
    TIFF* tif = OpenMemory(mem);
    if (tif == nullptr)
        return false;
    SetLayout(tif, width, height, 16, 1, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT);
    if (TIFFSetField(tif, TIFFTAG_COMPRESSION, form.compression) != 1) {
        TIFFClose(tif);
        return false;
    }
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Only the matching codec's level tag is set; any other codec keeps libtiff's defaults.
    if (form.compression == COMPRESSION_LZMA)
        TIFFSetField(tif, TIFFTAG_LZMAPRESET, 6); // an 8 MB window: more only costs memory
    else if (form.compression == COMPRESSION_ZSTD)
        TIFFSetField(tif, TIFFTAG_ZSTD_LEVEL, 19);
    else if (form.compression == COMPRESSION_ADOBE_DEFLATE || form.compression == COMPRESSION_DEFLATE)
        TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 12);
    bool ok = true;
    // A positive tile size gives a tiled TIFF, otherwise strips; each tile is filled from samples
    // and written whole, and the loops stop at the first failed tile.
    if (form.tile > 0) {
        const int t = form.tile;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, static_cast<uint32_t>(t));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, static_cast<uint32_t>(t));
        std::vector<int16_t> tile(static_cast<size_t>(t) * t);
        for (int y = 0; ok && y < height; y += t) {
            for (int x = 0; ok && x < width; x += t) {
                // Edge tiles are padded by repeating the last sample, which compresses to little.
                for (int r = 0; r < t; ++r) {
                    // Rows and columns past the picture clamp to the last one: with tile 16 and
                    // width 20, the second tile's columns 20..31 all repeat column 19.
                    const int sy = std::min(y + r, height - 1);
                    for (int c = 0; c < t; ++c)
                        tile[static_cast<size_t>(r) * t + c] =
                            samples[static_cast<size_t>(sy) * width + std::min(x + c, width - 1)];
                }
                ok = TIFFWriteTile(tif, tile.data(), static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, 0) >= 0;
            }
        }
    } else {
        // A stripRows of 0 or less makes the whole picture a single strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(form.stripRows > 0 ? form.stripRows : height));
        // Rows go through WriteRows as raw bytes, two per sample, so each row is copied before the
        // predictor differences it.
        ok = WriteRows(tif, reinterpret_cast<const uint8_t*>(samples), height, static_cast<size_t>(width) * 2);
    }
    TIFFClose(tif);
    return ok;
}
