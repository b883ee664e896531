// The built-in gazetteer (generated at build time from data/places.csv) and its per-square index.
#pragma once
#include <cstdint>

#include "grid/NationalGrid.h"

// The kind of a place, as the gazetteer names it; the map letters each kind differently.
enum class PlaceKind : int8_t { City, Town, Village, Hamlet, OtherSettlement };

struct PlaceRecord {
    const char* name;     // e.g. "Abbey Village"; UTF-8
    const char* county;   // in capitals, e.g. "LANCASHIRE COUNTY"
    const char* gridRef;  // six-figure reference, e.g. "SD643224"
    int32_t east;         // National Grid easting and northing in whole metres
    int32_t north;
    PlaceKind kind;
};

// Sorted by name, comma, county (capitals as small letters, accents as their plain letter),
// ended by a record whose name is empty.
extern const PlaceRecord g_Places[];

// Indices into g_Places grouped by the 100 km square the place lies in (by its metres), in table
// order within a square: the square of cell index c holds g_PlacesBySquare[g_SquareFirstPlace[c]]
// up to g_PlacesBySquare[g_SquareFirstPlace[c + 1]].
extern const int32_t g_PlacesBySquare[];
extern const int32_t g_SquareFirstPlace[kSquareCells + 1];
