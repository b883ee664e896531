// TIFF reading through libtiff, from a file image in memory. Palette and grey pictures at 1, 4 and
// 8 bits keep their depth and colour table; 8-bit RGB becomes 24 bits and RGB with a fourth sample
// 32 bits; anything else libtiff can decode comes through its RGBA reader as 32 bits. libtiff's
// warnings and errors are kept quiet: a failure is reported by the result code alone. Damage libtiff
// only reports (an error, or a warning about the pixel data) refuses the file.
#include <cstdarg>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>
#include <tiffio.h>

#include "map/ImageDecoders.h"

namespace {

// ---- keeping libtiff quiet -------------------------------------------------------------------
// Handlers of our own handles answer every warning and error themselves. A few libtiff paths still
// report through the process-wide handlers; those are dropped while this thread decodes and
// passed on to the previous handlers otherwise, so other users of libtiff keep their messages.
thread_local int t_decoding = 0;
// Errors and warnings libtiff reported while this thread decodes. Some damage (a cut JPEG tile,
// CCITT data that is no picture) is only reported, the strip still counting as read: any error
// refuses the file, and so does any warning once the directory has been read, since from then on
// warnings come from the codecs about the pixel data itself (a JPEG stream that ends early, a
// fax line of the wrong length).
thread_local int t_errors = 0;
thread_local int t_warnings = 0;
TIFFErrorHandler g_previousError = nullptr;
TIFFErrorHandler g_previousWarning = nullptr;

void QuietError(const char* module, const char* format, va_list args)
{
    if (t_decoding != 0)
        ++t_errors;
    else if (g_previousError != nullptr)
        g_previousError(module, format, args);
}

void QuietWarning(const char* module, const char* format, va_list args)
{
    if (t_decoding != 0)
        ++t_warnings;
    else if (g_previousWarning != nullptr)
        g_previousWarning(module, format, args);
}

int CountError(TIFF*, void*, const char*, const char*, va_list)
{
    ++t_errors;
    return 1;
}

int CountWarning(TIFF*, void*, const char*, const char*, va_list)
{
    ++t_warnings;
    return 1;
}

void InstallQuietHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_previousError = TIFFSetErrorHandler(QuietError);
        g_previousWarning = TIFFSetWarningHandler(QuietWarning);
    });
}

struct DecodingScope {
    DecodingScope()
    {
        ++t_decoding;
        t_errors = 0;
        t_warnings = 0;
    }
    ~DecodingScope() { --t_decoding; }
};

// ---- a file image in memory as a libtiff stream ------------------------------------------------
struct MemoryStream {
    const unsigned char* data;
    toff_t size;
    toff_t position;
};

tmsize_t StreamRead(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* s = static_cast<MemoryStream*>(handle);
    if (count <= 0 || s->position >= s->size)
        return 0;
    const toff_t available = s->size - s->position;
    const toff_t n = static_cast<toff_t>(count) < available ? static_cast<toff_t>(count) : available;
    std::memcpy(buffer, s->data + s->position, static_cast<std::size_t>(n));
    s->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t StreamWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t StreamSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* s = static_cast<MemoryStream*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = s->position;
    else if (whence == SEEK_END)
        base = s->size;
    const toff_t target = base + offset;
    if (target < base)  // wrapped around
        return static_cast<toff_t>(-1);
    s->position = target;
    return target;
}

int StreamClose(thandle_t) { return 0; }
toff_t StreamSize(thandle_t handle) { return static_cast<MemoryStream*>(handle)->size; }

int StreamMap(thandle_t handle, void** base, toff_t* size)
{
    auto* s = static_cast<MemoryStream*>(handle);
    *base = const_cast<unsigned char*>(s->data);
    *size = s->size;
    return 1;
}

void StreamUnmap(thandle_t, void*, toff_t) {}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// ---- decoding ---------------------------------------------------------------------------------

// The colour map of a palette picture as blue, green, red, 0 entries. Maps written with 8-bit
// values instead of 16-bit ones (all values below 256) are taken as they are.
void PaletteFromColourMap(std::vector<uint8_t>& colours, const uint16_t* r, const uint16_t* g, const uint16_t* b,
                          int entries)
{
    bool eightBit = true;
    for (int i = 0; i < entries; ++i) {
        if (r[i] > 255 || g[i] > 255 || b[i] > 255)
            eightBit = false;
    }
    colours.assign(static_cast<std::size_t>(4 * entries), 0);
    for (int i = 0; i < entries; ++i) {
        const int shift = eightBit ? 0 : 8;
        colours[4 * i] = uint8_t(b[i] >> shift);
        colours[4 * i + 1] = uint8_t(g[i] >> shift);
        colours[4 * i + 2] = uint8_t(r[i] >> shift);
    }
}

void GreyPalette(std::vector<uint8_t>& colours, int bits, bool whiteIsZero)
{
    const int entries = 1 << bits;
    colours.assign(static_cast<std::size_t>(4 * entries), 0);
    for (int i = 0; i < entries; ++i) {
        int level = i * 255 / (entries - 1);
        if (whiteIsZero)
            level = 255 - level;
        colours[4 * i] = colours[4 * i + 1] = colours[4 * i + 2] = uint8_t(level);
    }
}

// Any picture libtiff can turn into RGBA, as 32 bits (blue, green, red, alpha).
uint32_t DecodeThroughRgba(CImage& image, TIFF* tif, uint32_t width, uint32_t height)
{
    // Colours with unassociated alpha are the true colours: they are kept as stored, as rows read
    // straight into place keep them, instead of being multiplied by their alpha. Told that the
    // alpha is associated, the RGBA reader takes the samples as they are.
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount > 0 &&
        extraKinds != nullptr && extraKinds[0] == EXTRASAMPLE_UNASSALPHA) {
        std::vector<uint16_t> kinds(extraKinds, extraKinds + extraCount);
        kinds[0] = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, extraCount, kinds.data());
    }
    char message[1024];
    if (!TIFFRGBAImageOK(tif, message))
        return kImageFailed;
    if (int64_t(width) * height * 4 > kMaxImageBytes)
        return kImageOutOfMemory;
    // Not zeroed: the reader fills every pixel of a picture it reads whole, and a damaged one is
    // refused, so no page is touched before its strip has decoded.
    if (!ImageDecoder::Allocate(image, int(width), int(height), 32, false, false))
        return kImageOutOfMemory;
    // Rows of 32-bit pixels have no padding, so the picture is one raster of width x height words.
    // A strip or tile that fails to decode fails the whole picture, as a row that fails does.
    uint32_t* raster = reinterpret_cast<uint32_t*>(image.GetBits());
    if (!TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 1))
        return kImageFailed;
    // Words hold red in the low byte: in memory red, green, blue, alpha. Swap red and blue.
    uint8_t* p = image.GetBits();
    const std::size_t count = std::size_t(width) * height;
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        const uint8_t red = p[0];
        p[0] = p[2];
        p[2] = red;
    }
    return kImageOk;
}

// Red and blue change places in each pixel of a row (RGB samples to the bitmap's blue, green, red).
void SwapRedAndBlue(uint8_t* p, uint32_t width, int step)
{
    for (uint32_t x = 0; x < width; ++x, p += step) {
        const uint8_t red = p[0];
        p[0] = p[2];
        p[2] = red;
    }
}

// The same at 24 bits, four pixels (three 32-bit words) at a time: every tile of the map passes
// through here.
void SwapRedAndBlue24(uint8_t* p, uint32_t width)
{
    uint32_t x = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; x + 4 <= width; x += 4, p += 12) {
        uint32_t w[3];
        std::memcpy(w, p, sizeof w);
        // In memory: r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3; wanted: b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3.
        const uint32_t out[3] = {
            ((w[0] >> 16) & 0xFFu) | (w[0] & 0xFF00u) | ((w[0] & 0xFFu) << 16) | (((w[1] >> 8) & 0xFFu) << 24),
            (w[1] & 0xFFu) | (((w[0] >> 24) & 0xFFu) << 8) | ((w[2] & 0xFFu) << 16) | (w[1] & 0xFF000000u),
            ((w[1] >> 16) & 0xFFu) | (((w[2] >> 24) & 0xFFu) << 8) | (w[2] & 0x00FF0000u) | (((w[2] >> 8) & 0xFFu) << 24),
        };
        std::memcpy(p, out, sizeof out);
    }
#endif
    SwapRedAndBlue(p, width - x, 3);
}

// Whether a file of fileBytes bytes could hold the samples of a width x height picture: no
// compression shrinks its data by more than so much. Schemes without a known bound are not judged
// here; the limit on pixels still holds for them.
bool PlausibleForFile(uint32_t width, uint32_t height, uint16_t bits, uint16_t samples, uint16_t compression,
                      std::size_t fileBytes)
{
    const double rowBytes = double((uint64_t(width) * bits * samples + 7) / 8);
    const double decoded = rowBytes * height;
    const double file = double(fileBytes);
    switch (compression) {
    case COMPRESSION_NONE: return decoded <= file;
    case COMPRESSION_PACKBITS: return decoded <= 64 * file;   // two bytes repeat one 128 times
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return decoded <= 1100 * file;  // deflate's limit is about 1032 to 1
    case COMPRESSION_LZW: return decoded <= 1400 * file;      // codes up to 12 bits, table cleared when full
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: return decoded <= 1000 * file;    // a few bits per flat block of 64 pixels
    case COMPRESSION_ZSTD: return decoded <= 33000 * file;    // a block of 128 KiB repeating one byte in 4 bytes
    case COMPRESSION_LZMA: return decoded <= 8000 * file;     // a 273-byte repeat costs a third of a bit at best
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return double(height) <= 8 * file;  // one bit can stand for a whole line
    default: return true;
    }
}

uint32_t Little32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// The width and height a WebP file image says it holds; false when it is no WebP file image.
bool WebpSize(const unsigned char* p, uint64_t bytes, uint32_t& width, uint32_t& height)
{
    if (bytes < 30 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WEBP", 4) != 0)
        return false;
    const unsigned char* chunk = p + 12;
    const unsigned char* body = p + 20;
    if (std::memcmp(chunk, "VP8L", 4) == 0 && body[0] == 0x2F) {  // lossless: 14 bits each, minus one
        const uint32_t v = Little32(body + 1);
        width = (v & 0x3FFF) + 1;
        height = ((v >> 14) & 0x3FFF) + 1;
        return true;
    }
    if (std::memcmp(chunk, "VP8 ", 4) == 0 && body[3] == 0x9D && body[4] == 0x01 && body[5] == 0x2A) {  // lossy
        width = (body[6] | (body[7] << 8)) & 0x3FFF;
        height = (body[8] | (body[9] << 8)) & 0x3FFF;
        return true;
    }
    if (std::memcmp(chunk, "VP8X", 4) == 0) {  // extended: the canvas, 24 bits each, minus one
        width = (body[4] | (body[5] << 8) | (uint32_t(body[6]) << 16)) + 1;
        height = (body[7] | (body[8] << 8) | (uint32_t(body[9]) << 16)) + 1;
        return true;
    }
    return false;
}

// WebP shrinks a flat picture of any size to a few bytes, so no ratio bounds it; instead every
// strip or tile must be a WebP file image lying in the file whose size is that of its piece of the
// picture, as the decoder will demand.
bool WebpPiecesFit(TIFF* tif, uint32_t width, uint32_t height, const unsigned char* data, std::size_t fileBytes)
{
    const bool tiled = TIFFIsTiled(tif) != 0;
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (pieces == 0 || uint64_t(pieces) * 30 > fileBytes)  // each one is at least a WebP header
        return false;
    uint32_t pieceWidth = width, pieceHeight = 0, rowsPerStrip = height;
    if (tiled) {
        if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &pieceWidth) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &pieceHeight))
            return false;
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        if (rowsPerStrip == 0)
            return false;
    }
    for (uint32_t i = 0; i < pieces; ++i) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &error);
        const uint64_t bytes = TIFFGetStrileByteCountWithErr(tif, i, &error);
        if (error != 0 || offset > fileBytes || bytes > fileBytes - offset)
            return false;
        if (!tiled) {
            const uint64_t first = uint64_t(i % ((height + rowsPerStrip - 1) / rowsPerStrip)) * rowsPerStrip;
            pieceHeight = uint32_t(std::min<uint64_t>(rowsPerStrip, height - first));
        }
        uint32_t w = 0, h = 0;
        if (!WebpSize(data + offset, bytes, w, h) || w != pieceWidth || h != pieceHeight)
            return false;
    }
    return true;
}

// The photometric value stored in the current directory itself, before libtiff's own corrections;
// false when the directory holds none or cannot be read.
bool StoredPhotometric(TIFF* tif, const unsigned char* data, std::size_t size, uint16_t& value)
{
    const bool little = data[0] == 'I';
    const bool big = (little ? data[2] : data[3]) == 43;  // BigTIFF
    auto number = [&](uint64_t at, int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(data[at + uint64_t(little ? i : bytes - 1 - i)]) << (8 * i);
        return v;
    };
    const uint64_t directory = TIFFCurrentDirOffset(tif);
    const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
    if (directory > size || size - directory < uint64_t(countBytes))
        return false;
    const uint64_t entries = number(directory, countBytes);
    const uint64_t first = directory + uint64_t(countBytes);
    if (entries > (size - first) / uint64_t(entryBytes))
        return false;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t at = first + i * uint64_t(entryBytes);
        if (number(at, 2) != TIFFTAG_PHOTOMETRIC)
            continue;
        const uint64_t type = number(at + 2, 2);
        const uint64_t valueAt = at + (big ? 12 : 8);
        if (type == TIFF_SHORT)
            value = uint16_t(number(valueAt, 2));
        else if (type == TIFF_LONG)
            value = uint16_t(std::min<uint64_t>(number(valueAt, 4), 0xFFFF));
        else
            return false;
        return true;
    }
    return false;
}

// What the first directory says of the picture.
struct TiffHeader {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    uint16_t photometric = 0, compression = COMPRESSION_NONE;
    bool havePhotometric = false;
};

// Whether the header is damaged: a size the file cannot back (refused before anything is
// allocated), or a palette picture whose colour map libtiff had to drop as too short for its
// indices, which would otherwise be shown as the grey levels of its indices.
bool HeaderIsDamaged(TIFF* tif, const TiffHeader& h, const unsigned char* data, std::size_t fileBytes)
{
    if (!PlausibleForFile(h.width, h.height, h.bits, h.samples, h.compression, fileBytes))
        return true;
    if (h.compression == COMPRESSION_WEBP && !WebpPiecesFit(tif, h.width, h.height, data, fileBytes))
        return true;
    uint16_t stored = 0;
    return StoredPhotometric(tif, data, fileBytes, stored) && stored == PHOTOMETRIC_PALETTE &&
           (!h.havePhotometric || h.photometric != PHOTOMETRIC_PALETTE);
}

uint32_t DecodeOpen(CImage& image, TIFF* tif, const unsigned char* data, std::size_t fileBytes)
{
    TiffHeader h;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &h.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h.height) ||
        h.width == 0 || h.height == 0)
        return kImageFailed;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &h.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &h.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &h.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &h.orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &h.compression);
    h.havePhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &h.photometric) != 0;
    // Damage is judged before size, so that a damaged file is reported as damaged whatever size
    // it claims.
    if (HeaderIsDamaged(tif, h, data, fileBytes))
        return kImageFailed;
    if (const uint32_t size = CheckPictureSize(h.width, h.height); size != kImageOk)
        return size;
    const uint32_t width = h.width, height = h.height;
    const uint16_t bits = h.bits, samples = h.samples, planar = h.planar, orientation = h.orientation;
    const uint16_t photometric = h.photometric;
    const bool havePhotometric = h.havePhotometric;

    // Which depth the rows can be read straight into; 0: through the RGBA reader.
    int depth = 0;
    const bool plain = havePhotometric && !TIFFIsTiled(tif) && planar == PLANARCONFIG_CONTIG &&
                       orientation == ORIENTATION_TOPLEFT;
    if (plain) {
        if ((photometric == PHOTOMETRIC_PALETTE || photometric == PHOTOMETRIC_MINISBLACK ||
             photometric == PHOTOMETRIC_MINISWHITE) &&
            samples == 1 && (bits == 1 || bits == 4 || bits == 8))
            depth = bits;
        else if (photometric == PHOTOMETRIC_RGB && bits == 8 && samples == 3)
            depth = 24;
        else if (photometric == PHOTOMETRIC_RGB && bits == 8 && samples == 4)
            depth = 32;
    }
    if (depth == 0)
        return DecodeThroughRgba(image, tif, width, height);

    std::vector<uint8_t> colours;
    if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || r == nullptr || g == nullptr || b == nullptr)
            return kImageFailed;
        PaletteFromColourMap(colours, r, g, b, 1 << bits);
    } else if (depth <= 8) {
        GreyPalette(colours, bits, photometric == PHOTOMETRIC_MINISWHITE);
    }

    const uint64_t lineBytes = (uint64_t(width) * bits * samples + 7) / 8;
    if (TIFFScanlineSize64(tif) != lineBytes)
        return DecodeThroughRgba(image, tif, width, height);
    if (int64_t((uint64_t(width) * depth + 31) / 32 * 4) * height > kMaxImageBytes)
        return kImageOutOfMemory;
    if (!ImageDecoder::Allocate(image, int(width), int(height), depth, false, false))
        return kImageOutOfMemory;
    ImageDecoder::Colours(image) = std::move(colours);

    // Decode each row straight into its place; 8-bit RGB samples are then put in BMP order.
    uint8_t* row = image.GetBits();
    const int pitch = image.GetPitch();
    for (uint32_t y = 0; y < height; ++y, row += pitch) {
        if (TIFFReadScanline(tif, row, y, 0) < 0)
            return kImageFailed;
        std::memset(row + lineBytes, 0, static_cast<std::size_t>(pitch) - lineBytes);  // row padding
        if (depth == 24)
            SwapRedAndBlue24(row, width);
        else if (depth == 32)
            SwapRedAndBlue(row, width, 4);
    }
    return kImageOk;
}

} // namespace

uint32_t ImageDecoder::DecodeTiff(CImage& image, const unsigned char* data, std::size_t size)
{
    InstallQuietHandlers();
    DecodingScope quiet;
    MemoryStream stream{data, static_cast<toff_t>(size), 0};

    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return kImageOutOfMemory;
    TIFFOpenOptionsSetErrorHandlerExtR(options, CountError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, CountWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, 256 * 1024 * 1024);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("image", "r", &stream, StreamRead, StreamWrite,
                                                            StreamSeek, StreamClose, StreamSize, StreamMap,
                                                            StreamUnmap, options));
    TIFFOpenOptionsFree(options);
    if (!tif || t_errors != 0)
        return kImageFailed;
    const int directoryWarnings = t_warnings;  // unknown tags and the like: no harm to the pixels
    const uint32_t result = DecodeOpen(image, tif.get(), data, size);
    return result == kImageOk && (t_errors != 0 || t_warnings != directoryWarnings) ? kImageFailed : result;
}
