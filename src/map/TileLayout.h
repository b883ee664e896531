// One tile position of the map: which 10 km square it shows.
#pragma once
#include <cstdint>

struct TileCell {
    char letters[3];     // the 100 km square's letters, or empty for a tile that shows no square
    int32_t eastDigit;   // 0..9
    int32_t northDigit;  // 0..9
};
