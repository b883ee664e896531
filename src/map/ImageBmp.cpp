// Our own BMP reader: uncompressed pictures at 1, 4, 8, 16, 24 and 32 bits with any of the usual
// information headers. Every size is checked against the bytes at hand before anything is copied.
#include <cstring>

#include "map/ImageDecoders.h"

namespace {

uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

constexpr uint32_t kRgb = 0;        // uncompressed
constexpr uint32_t kBitFields = 3;  // uncompressed, channels given by masks
constexpr uint32_t kAlphaBitFields = 6;

// One colour channel described by a mask: where it lies and how to widen it to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    explicit Channel(uint32_t m) : mask(m)
    {
        if (mask == 0)
            return;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        max = mask >> shift;
    }
    uint32_t Value(uint32_t pixel) const
    {
        if (max == 0)
            return 0;
        return static_cast<uint32_t>(uint64_t((pixel & mask) >> shift) * 255 / max);
    }
};

// Whether every pixel of rows at 1, 4 or 8 bits names one of the first `entries` colours.
bool IndicesWithin(const unsigned char* pixels, int64_t width, int64_t rows, int64_t rowBytes, int bits,
                   int64_t entries)
{
    for (int64_t r = 0; r < rows; ++r) {
        const unsigned char* row = pixels + r * rowBytes;
        for (int64_t x = 0; x < width; ++x) {
            int64_t index = 0;
            switch (bits) {
            case 8: index = row[x]; break;
            case 4: index = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F; break;
            default: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
            }
            if (index >= entries)
                return false;
        }
    }
    return true;
}

} // namespace

uint32_t ImageDecoder::DecodeBmp(CImage& image, const unsigned char* d, std::size_t n)
{
    if (n < 14 + 12)
        return kImageFailed;
    const int64_t size = static_cast<int64_t>(n);
    const int64_t offset = U32(d + 10);
    const int64_t infoSize = U32(d + 14);
    int64_t width = 0, height = 0, paletteAt = 0;
    int bits = 0, entrySize = 4;
    uint32_t compression = kRgb, coloursUsed = 0;
    if (infoSize == 12) {  // the old core header: width and height unsigned, rows always bottom-up
        width = U16(d + 18);
        height = U16(d + 20);
        bits = U16(d + 24);
        entrySize = 3;
        paletteAt = 26;
    } else if (infoSize >= 40 && 14 + infoSize <= size) {
        width = static_cast<int32_t>(U32(d + 18));
        height = static_cast<int32_t>(U32(d + 22));
        bits = U16(d + 28);
        compression = U32(d + 30);
        coloursUsed = U32(d + 46);
        paletteAt = 14 + infoSize;
    } else {
        return kImageFailed;
    }

    uint32_t masks[3] = {0, 0, 0};  // red, green, blue
    if (compression == kBitFields || compression == kAlphaBitFields) {
        if (14 + 40 + 12 > size)
            return kImageFailed;
        masks[0] = U32(d + 54);
        masks[1] = U32(d + 58);
        masks[2] = U32(d + 62);
        if (infoSize == 40)
            paletteAt += compression == kAlphaBitFields ? 16 : 12;
    } else if (compression != kRgb) {
        return kImageFailed;  // run-length, JPEG or PNG data: not supported
    }

    const bool bottomUp = height > 0;
    const int64_t rows = bottomUp ? height : -height;
    if (width <= 0 || rows <= 0 || bits <= 0)
        return kImageFailed;
    // Damage first, whatever size is claimed: the rows must lie in the file. Then the size.
    const int64_t rowBytes = (width * bits + 31) / 32 * 4;
    if (offset < 14 + 12 || offset > size || rows > (size - offset) / rowBytes)
        return kImageFailed;
    if (const uint32_t checked = CheckPictureSize(width, rows); checked != kImageOk)
        return checked;
    const unsigned char* pixels = d + offset;

    // Rows copied whole from the file need no zeroing; converted rows leave their padding zero.
    auto allocate = [&](int depth, bool zeroed = false) {
        return Allocate(image, int(width), int(rows), depth, bottomUp, zeroed);
    };
    // The buffer's first byte: the first stored row, as in the file.
    auto bufferStart = [&]() {
        return bottomUp ? image.GetBits() + std::ptrdiff_t(rows - 1) * image.GetPitch() : image.GetBits();
    };

    switch (bits) {
    case 1:
    case 4:
    case 8: {
        if (compression != kRgb)
            return kImageFailed;
        const int64_t maxEntries = int64_t(1) << bits;
        int64_t entries = coloursUsed == 0 || coloursUsed > maxEntries ? maxEntries : coloursUsed;
        // The colour table ends where the pixels begin.
        if (offset >= paletteAt && paletteAt + entries * entrySize > offset)
            entries = (offset - paletteAt) / entrySize;
        if (entries == 0 || paletteAt + entries * entrySize > size)
            return kImageFailed;
        // A pixel naming a colour beyond the table makes the file unreadable, as it does a TIFF
        // whose colour map is short.
        if (entries < maxEntries && !IndicesWithin(pixels, width, rows, rowBytes, bits, entries))
            return kImageFailed;
        if (!allocate(bits))
            return kImageOutOfMemory;
        std::vector<uint8_t>& colours = Colours(image);
        colours.assign(static_cast<std::size_t>(4 * maxEntries), 0);
        for (int64_t i = 0; i < entries; ++i)
            std::memcpy(colours.data() + 4 * i, d + paletteAt + i * entrySize, 3);
        std::memcpy(bufferStart(), pixels, static_cast<std::size_t>(rowBytes * rows));
        return kImageOk;
    }
    case 24:
        if (compression != kRgb)
            return kImageFailed;
        if (!allocate(24))
            return kImageOutOfMemory;
        std::memcpy(bufferStart(), pixels, static_cast<std::size_t>(rowBytes * rows));
        return kImageOk;
    case 16:
    case 32: {
        const bool standard = compression == kRgb ||
                              (bits == 16 && masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F) ||
                              (bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
        if (standard) {  // 5-5-5 words, or blue, green, red and a fourth byte: kept as they are
            if (!allocate(bits))
                return kImageOutOfMemory;
            std::memcpy(bufferStart(), pixels, static_cast<std::size_t>(rowBytes * rows));
            return kImageOk;
        }
        // Other channel masks: widened to 24 bits (from 16) or to blue, green, red, 0 (from 32).
        const int depth = bits == 16 ? 24 : 32;
        if (!allocate(depth, true))
            return kImageOutOfMemory;
        const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
        uint8_t* out = bufferStart();
        const int64_t outRowBytes = image.GetPitch() < 0 ? -int64_t(image.GetPitch()) : image.GetPitch();
        for (int64_t r = 0; r < rows; ++r) {
            const unsigned char* in = pixels + r * rowBytes;
            uint8_t* o = out + r * outRowBytes;
            for (int64_t x = 0; x < width; ++x) {
                const uint32_t v = bits == 16 ? U16(in + 2 * x) : U32(in + 4 * x);
                uint8_t* p = o + (depth / 8) * x;
                p[0] = uint8_t(blue.Value(v));
                p[1] = uint8_t(green.Value(v));
                p[2] = uint8_t(red.Value(v));
            }
        }
        return kImageOk;
    }
    default: return kImageFailed;
    }
}
