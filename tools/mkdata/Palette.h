// The 256-colour palette that keeps the compiled-in start picture small (the tiles themselves
// are RGB), and the picture's colours counted and mapped onto it.
#pragma once
#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

#include "render/Style.h"

class CPalette {
public:
    CPalette();
    // The style's colours and blends, then up to the rest of the 256 entries from ground (the
    // most frequent first) in place of the colour cube.
    explicit CPalette(const std::vector<uint32_t>& ground);
    // 256 entries, 0xRRGGBB.
    const std::array<uint32_t, 256>& Colours() const { return colours_; }
    // Index of a colour: the exact entry for every colour of the style, the nearest entry for
    // the blends that smooth the heading's edges.
    uint8_t IndexOf(uint32_t rgb) const { return lut_[Cell(rgb)]; }
    // Exact index of a style colour; -1 when the colour is not in the palette.
    int ExactIndex(uint32_t rgb) const;

private:
    // 5 bits of each channel: 32,768 cells.
    static uint32_t Cell(uint32_t rgb) { return ((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x3E0) | ((rgb >> 3) & 0x1F); }
    std::array<uint32_t, 256> colours_{};
    std::vector<uint8_t> lut_;
};

// The mean colours (0xRRGGBB) of the most common of the picture's colours, taken 5 bits a
// channel, the most common first.
std::vector<uint32_t> FrequentColours(const QImage& image, size_t count);

// The palette index of every pixel of an RGB32 picture, rows from the top.
void Quantise(const QImage& image, const CPalette& palette, std::vector<uint8_t>& indices);
