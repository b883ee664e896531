// Direct pixel reads and writes on one loaded CImage, as COLORREF values (red in the low byte).
// The colour table is copied once per accessor; no pixel access calls anything else.
#pragma once
#include <cstdint>
#include <memory>

#include "map/CImage.h"

class CImagePixels {
public:
    // The image must stay loaded and outlive the accessor.
    explicit CImagePixels(CImage& image);
    CImagePixels(const CImagePixels&) = delete;
    CImagePixels& operator=(const CImagePixels&) = delete;

    // The colour of pixel (x, y), x from the left and y from the top as displayed. At 16 bits the
    // 5-bit values come unscaled (0..31): WidenFiveBitChannels turns them into a colour to show.
    // 0 outside the picture or at an unknown depth.
#if defined(__GNUC__)
    __attribute__((always_inline))
#endif
    inline uint32_t ReadPixel(int x, int y) const;
    // Stores a colour; at 16 bits each 8-bit channel reduced to its top five bits, at 8 bits or
    // fewer the nearest colour of the table. Outside the picture, or at an unknown depth, nothing
    // changes.
    void WritePixel(int x, int y, uint32_t colour);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }

private:
    uint32_t PaletteColour(unsigned index) const
    {
        const uint8_t* e = palette_.get() + 4 * index;
        return e[2] | (uint32_t(e[1]) << 8) | (uint32_t(e[0]) << 16);
    }

    CImage& image_;
    int32_t width_;
    int32_t height_;
    int32_t bitsPerPixel_;
    int32_t stride_;
    std::unique_ptr<uint8_t[]> palette_;  // 2^bits entries of blue, green, red, reserved; at 1, 4, 8 bits
    uint8_t* top_;
};

// A colour read from a 5-5-5 picture (channels 0..31) widened to 8-bit channels for display:
// each 5-bit value v becomes v << 3 | v >> 2, so that 31 is full brightness (255).
inline uint32_t WidenFiveBitChannels(uint32_t colour)
{
    const uint32_t fives = colour & 0x001F1F1F;
    return (fives << 3) | ((fives >> 2) & 0x00070707);
}

inline uint32_t CImagePixels::ReadPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const uint8_t* row = top_ + static_cast<std::ptrdiff_t>(y) * stride_;
    switch (bitsPerPixel_) {
    case 24: {
        const uint8_t* p = row + 3 * x;
        return p[2] | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
    }
    case 32: {
        const uint8_t* p = row + 4 * x;
        return p[2] | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
    }
    case 8: return PaletteColour(row[x]);
    case 4: return PaletteColour(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
    case 1: return PaletteColour((row[x / 8] >> (7 - x % 8)) & 1);
    case 16: {
        const unsigned word = row[2 * x] | (unsigned(row[2 * x + 1]) << 8);
        return ((word >> 10) & 0x1F) | (((word >> 5) & 0x1F) << 8) | ((word & 0x1F) << 16);
    }
    default: return 0;
    }
}
