// The map's plain colours: sea, land, water, the grid and the dark text over its white halo.
#pragma once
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
