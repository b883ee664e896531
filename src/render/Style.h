// The map's plain colours: sea, land, water, the grid and the dark text over its white halo.
#pragma once
#include <cmath>
#include <cstdint>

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

// The colour a fraction t of the way from a to b (0xRRGGBB), each channel rounded.
inline uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}
