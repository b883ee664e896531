// The relief map of the whole National Grid at 500 m per pixel: the ground of the tiles (height
// tints and hill shading, without contours) from the mean heights of the model in each pixel.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Coast.h"
#include "Heights.h"
#include "Inputs.h"
#include "OsmExtract.h"

// Easting 0 lies 111 pixels from the left edge and northing 0 lies 175 pixels above the bottom
// edge; the picture covers eastings 0 to 700 km and northings 0 to 1,300 km with that margin on
// every side.
constexpr int kReliefMetresPerPixel = 500;
constexpr int kReliefLeft = 111;
constexpr int kReliefBottom = 175;
constexpr int kReliefWidth = 700000 / kReliefMetresPerPixel + 2 * kReliefLeft;     // 1622
constexpr int kReliefHeight = 1300000 / kReliefMetresPerPixel + 2 * kReliefBottom; // 2950

// Pixel column and row (from the top) that cover a point, the same rule the climbed-hills
// marks use: x = E / 500 + 111, y = H - N / 500 - 175.
inline int ReliefColumn(double east) { return static_cast<int>(east) / kReliefMetresPerPixel + kReliefLeft; }
inline int ReliefRow(double north)
{
    return kReliefHeight - static_cast<int>(north) / kReliefMetresPerPixel - kReliefBottom;
}

// The relief map's water, 0xRRGGBB.
constexpr unsigned kReliefSea = 0xCFE4F5;
constexpr unsigned kReliefLake = 0x96C3EB;
constexpr unsigned kReliefForeignLand = 0xE2E0D6; // land beyond Great Britain

// Reads the OpenStreetMap extract of one 100 km square (by its letters): true with no features
// where there is none, false with a message for a damaged one.
using OsmSquareLoader = std::function<bool(const std::string& letters, OsmSquare& out, std::string& error)>;

// Builds the picture as RGB bytes (rows from the top). With osm, the larger built-up areas,
// motorways and railways of the extract are drawn over the ground, and the map carries their
// attribution in its bottom-right corner.
bool BuildRelief(const CHeightModel& heights, const std::vector<HillInput>& hills, const CoastData& coast,
                 const OsmSquareLoader& osm, std::vector<uint8_t>& rgb, std::string& error);
