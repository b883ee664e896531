// CImagePixels: the accessor's set-up (size, depth, stride, colour table copy) and pixel writes.
#include "map/CImagePixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

CImagePixels::CImagePixels(CImage& image)
    : image_(image),
      width_(image.GetWidth()),
      height_(image.GetHeight()),
      bitsPerPixel_(image.GetBPP()),
      stride_(((image.GetWidth() * image.GetBPP() + 31) & ~31) / 8),
      top_(image.GetBits())
{
    // The stride is recomputed from width and depth, rounded up to 32 bits as in CImage::Allocate,
    // and takes the sign of the image's pitch.
    if (image.GetPitch() < 0)
        stride_ = -stride_;
    // An empty image gets zero size, so every read and write falls outside the picture and touches
    // nothing.
    if (top_ == nullptr)
        width_ = height_ = 0;
    if (bitsPerPixel_ == 1 || bitsPerPixel_ == 4 || bitsPerPixel_ == 8) {
        const std::size_t entries = std::size_t(1) << bitsPerPixel_;
        // The table is zero-filled, then filled from the image's table. A shorter table leaves
        // black entries; a longer one is cut at 2^bits.
        palette_.reset(new uint8_t[4 * entries]());
        const std::vector<uint8_t>& table = image.ColorTable();
        std::memcpy(palette_.get(), table.data(), std::min(table.size(), 4 * entries));
    }
}

void CImagePixels::WritePixel(int x, int y, uint32_t colour)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t* row = top_ + static_cast<std::ptrdiff_t>(y) * stride_;
    // The colour is a COLORREF, with red in the low byte and blue in the third.
    const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    switch (bitsPerPixel_) {
    case 24:
    case 32: {
        uint8_t* p = row + (bitsPerPixel_ / 8) * x;
        p[0] = uint8_t(blue);
        p[1] = uint8_t(green);
        p[2] = uint8_t(red);
        return;
    }
    case 16: {
        // Five bits a channel: the top five of each 8-bit channel, none spilling into the next.
        const uint32_t word = ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
        row[2 * x] = uint8_t(word);
        row[2 * x + 1] = uint8_t(word >> 8);
        return;
    }
    case 1:
    case 4:
    case 8: break;
    default: return;
    }
    // At 8 bits or fewer the nearest colour of the table is stored.
    const unsigned entries = 1u << bitsPerPixel_;
    unsigned best = 0;
    uint32_t bestDistance = UINT32_MAX;
    // Squared distance over blue, green and red, at most 3 * 255 * 255, which fits. Strict
    // less-than keeps the lowest index on ties.
    for (unsigned i = 0; i < entries; ++i) {
        const uint8_t* e = palette_.get() + 4 * i;
        const int db = int(e[0]) - int(blue), dg = int(e[1]) - int(green), dr = int(e[2]) - int(red);
        const uint32_t distance = uint32_t(db * db + dg * dg + dr * dr);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    switch (bitsPerPixel_) {
    case 8: row[x] = uint8_t(best); break;
    case 4: {
        uint8_t& b = row[x / 2];
        // An even x is the high nibble, and the other nibble is kept.
        b = x % 2 == 0 ? uint8_t((b & 0x0F) | (best << 4)) : uint8_t((b & 0xF0) | best);
        break;
    }
    default: {
        // The leftmost pixel is the top bit of each byte.
        const uint8_t mask = uint8_t(0x80u >> (x % 8));
        row[x / 8] = best != 0 ? uint8_t(row[x / 8] | mask) : uint8_t(row[x / 8] & ~mask);
        break;
    }
    }
}
