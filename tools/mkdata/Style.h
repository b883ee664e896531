// The map's colours, and the 256-colour palette that keeps the compiled-in start picture small
// (the tiles themselves are RGB).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

// 0xRRGGBB.
namespace Style {
constexpr uint32_t kSea = 0xA9CFEA;
constexpr uint32_t kLand = 0xEEF2DC;
constexpr uint32_t kLake = 0x8DBDE6;
constexpr uint32_t kRiver = 0x3C7FD0;
constexpr uint32_t kGrid = 0x3F6FE8;
constexpr uint32_t kText = 0x141414;  // dark text: the start picture's heading, the legend's names
constexpr uint32_t kHalo = 0xFFFFFF;
} // namespace Style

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
