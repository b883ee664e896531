// The map's colours and the one fixed 256-colour palette of every tile, with the quantiser
// that turns a rendered RGB picture into palette indices.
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
constexpr uint32_t kMarkerOutline = 0x2A2420;
constexpr uint32_t kMunro = 0xD81E2C;
constexpr uint32_t kCorbett = 0x8E2DB4;
constexpr uint32_t kGrahamDonald = 0xE8780A;
constexpr uint32_t kMarilyn = 0x1E8C3A;
constexpr uint32_t kOtherHill = 0x7A5A3C;
constexpr uint32_t kHillText = 0x4A2A10;
constexpr uint32_t kPlaceText = 0x141414;
constexpr uint32_t kHalo = 0xFFFFFF;
} // namespace Style

// The marker class of a hill, its most notable list.
enum class HillClass { Munro, Corbett, GrahamDonald, Marilyn, Other };
uint32_t HillClassColour(HillClass c);

class CPalette {
public:
    CPalette();
    // The style's colours and blends, then up to the rest of the 256 entries from ground (the
    // most frequent first) in place of the colour cube.
    explicit CPalette(const std::vector<uint32_t>& ground);
    // 256 entries, 0xRRGGBB.
    const std::array<uint32_t, 256>& Colours() const { return colours_; }
    // Index of a colour: the exact entry for every colour of the style, the nearest entry for
    // the blends that smooth text edges.
    uint8_t IndexOf(uint32_t rgb) const { return lut_[Cell(rgb)]; }
    // Exact index of a style colour; -1 when the colour is not in the palette.
    int ExactIndex(uint32_t rgb) const;

private:
    // 5 bits of each channel: 32,768 cells.
    static uint32_t Cell(uint32_t rgb) { return ((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x3E0) | ((rgb >> 3) & 0x1F); }
    std::array<uint32_t, 256> colours_{};
    std::vector<uint8_t> lut_;
};
