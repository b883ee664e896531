// The map's style in one place: the plain colours (sea, land, water, the grid, the dark text over
// its white halo), the OpenStreetMap layers' colours, and what the map shows at each scale: the
// contours' interval, which classes of line and area show and how wide. The grid's spacing, which
// the grid's numbers follow too, is GridSpacing beside the map's scales (map/MapFrame.h).
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "OsmExtract.h"

// 0xRRGGBB.
namespace Style {
constexpr uint32_t kSea = 0xA9CFEA;
constexpr uint32_t kLand = 0xEEF2DC;
constexpr uint32_t kLake = 0x8DBDE6;
constexpr uint32_t kRiver = 0x3C7FD0;
constexpr uint32_t kGrid = 0x3F6FE8;
constexpr uint32_t kText = 0x141414;  // dark text: the start picture's heading, the legend's names
constexpr uint32_t kHalo = 0xFFFFFF;
// The 10 km and 100 km grid of the overview scales: thin and light.
constexpr uint32_t kCoarseGrid = 0x9DB4EE;
} // namespace Style

// 0xRRGGBB. Areas multiply the ground under them by their tone, so that the shading and the
// contours show through.
namespace OsmStyle {
constexpr uint32_t kWoodTone = 0xA6D28E;
constexpr uint32_t kWetlandTone = 0xD2E6E2;
constexpr uint32_t kWetlandMark = 0x4F86C6;
constexpr uint32_t kBuiltUpTone = 0xF0C8B0;
constexpr uint32_t kIndustrialTone = 0xDAC8D8;
constexpr uint32_t kCasing = 0x3A3A3A;
constexpr uint32_t kMotorwayCasing = 0x1C3B78;
constexpr uint32_t kMotorway = 0x3F7FD6;
constexpr uint32_t kTrunk = 0x2E9B4C;
constexpr uint32_t kPrimary = 0xE03A3A;
constexpr uint32_t kSecondary = 0xEE9B3C;
constexpr uint32_t kTertiary = 0xF8E05C;
constexpr uint32_t kMinor = 0xFFFFFF;
constexpr uint32_t kMinorCasing = 0x7A7A7A;
constexpr uint32_t kService = 0x9A9A9A;
constexpr uint32_t kTrack = 0x4A3A2A;
constexpr uint32_t kPath = 0xD0203A;
constexpr uint32_t kRail = 0x111111;
constexpr uint32_t kReliefRail = 0x505050;
// Streams and drains lighter than the rivers, so that they stand apart from the blue grid.
constexpr uint32_t kStream = 0x58A6E2;
constexpr uint32_t kParking = 0x2B5FB8;
constexpr uint32_t kStation = 0xD0203A;
} // namespace OsmStyle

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

// Mix(a, b, cover / 255.0) in whole numbers, for the loops over every pixel of a picture: the
// same colour, since (b - a) * cover / 255 never falls halfway between two whole numbers.
inline uint32_t MixCover(uint32_t a, uint32_t b, int cover)
{
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        const int d = (cb - ca) * cover;
        out |= static_cast<uint32_t>(ca + (d >= 0 ? (d + 127) / 255 : -((127 - d) / 255))) << shift;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// What each scale shows. The tiles' scale (25 m a pixel) is the reference: finer scales draw
// the lines wider and the contours closer, as the large-scale walkers' maps do; coarser scales
// generalise as the overview maps do, down to motorways, main roads, railways, towns, large
// waters and the relief at 400 m a pixel and beyond.

// How a line is drawn: its fill, and a casing (wider, drawn first) when casingWidth > 0. Widths
// in pixels.
struct LineStyle {
    double width = 0; // 0: not drawn at this scale
    uint32_t colour = 0;
    double casingWidth = 0;
    uint32_t casing = 0;
    std::vector<double> dashes; // in units of the width; empty for a solid line
};

// One class of line: its look at the tiles' scale and the coarsest scale (metres a pixel) that
// shows it.
struct LineClass {
    OsmKind kind;
    double width;
    uint32_t colour;
    double casingWidth;
    uint32_t casing;
    double dash, gap; // 0, 0: solid
    double coarsest;
};

namespace ScaleStyle {
// Roads, paths, railways and waterways. Casings give way to plain lines coarser than 50 m a
// pixel; footpaths, tracks and service roads only show at 25 m a pixel and finer, streams to
// 50 m, canals to 200 m; at 1600 m a pixel only the motorways are left.
inline const LineClass kLines[] = {
    {OsmKind::Motorway, 3, OsmStyle::kMotorway, 5, OsmStyle::kMotorwayCasing, 0, 0, 1e9},
    {OsmKind::Trunk, 3, OsmStyle::kTrunk, 5, OsmStyle::kCasing, 0, 0, 800},
    {OsmKind::Primary, 3, OsmStyle::kPrimary, 5, OsmStyle::kCasing, 0, 0, 400},
    {OsmKind::Secondary, 2, OsmStyle::kSecondary, 4, OsmStyle::kCasing, 0, 0, 200},
    {OsmKind::Tertiary, 2, OsmStyle::kTertiary, 4, OsmStyle::kCasing, 0, 0, 100},
    {OsmKind::Minor, 1, OsmStyle::kMinor, 3, OsmStyle::kMinorCasing, 0, 0, 50},
    {OsmKind::Service, 1, OsmStyle::kService, 0, 0, 0, 0, 25},
    {OsmKind::Track, 1, OsmStyle::kTrack, 0, 0, 5, 2, 25},
    {OsmKind::Bridleway, 1, OsmStyle::kPath, 0, 0, 5, 2, 25},
    {OsmKind::Path, 1, OsmStyle::kPath, 0, 0, 2, 2, 25},
    {OsmKind::Steps, 1, OsmStyle::kPath, 0, 0, 2, 2, 25},
    {OsmKind::Rail, 2, OsmStyle::kRail, 0, 0, 0, 0, 800},
    {OsmKind::River, 2, Style::kRiver, 0, 0, 0, 0, 800},
    {OsmKind::Canal, 2, Style::kRiver, 0, 0, 0, 0, 200},
    {OsmKind::Stream, 1, OsmStyle::kStream, 0, 0, 0, 0, 50},
    {OsmKind::Drain, 1, OsmStyle::kStream, 0, 0, 0, 0, 50},
};
// Streams that dry up in summer are dashed, as OS maps show them.
constexpr double kIntermittentDash = 3, kIntermittentGap = 2;

// How much wider than at the tiles' scale a line is drawn at a finer scale: by the cube root of
// the magnification (twice as wide at 3.125 m a pixel), so that paths stay readable and roads do
// not swamp the ground; at coarser scales thinner, never under kThinnest pixels.
inline double LineWidthFactor(double metresPerPixel)
{
    return std::pow(25.0 / metresPerPixel, metresPerPixel < 25 ? 1.0 / 3 : 0.3);
}
constexpr double kThinnest = 0.8;
// Casings are drawn at this scale and finer (metres a pixel); coarser, roads are plain lines.
constexpr double kCasingsUpTo = 50;
// Car parks at this scale and finer, stations at kStationsUpTo and finer.
constexpr double kCarParksUpTo = 25;
constexpr double kStationsUpTo = 50;

// Areas: the coarsest scale that shows a kind and, coarser than the tiles, the smallest area
// that shows in square pixels (small woods and ponds drop out of the overview maps).
struct AreaClass {
    OsmKind kind;
    double coarsest;
    double smallestPixels;
};
inline const AreaClass kAreas[] = {
    {OsmKind::Wood, 800, 40},    {OsmKind::Wetland, 100, 40}, {OsmKind::Industrial, 100, 12},
    {OsmKind::BuiltUp, 1e9, 4},  {OsmKind::Water, 1e9, 6},
};

// Parts of lines and rings finer than this (pixels) are thinned away before drawing.
constexpr double kThinning = 0.4;
} // namespace ScaleStyle

// The ground at a scale: the contours (interval 0: none) and the figures on the index contours.
struct TerrainStyle {
    int interval = 20;       // metres between contours
    int indexInterval = 100; // heavier contours, the ones that carry figures
    double width = 1.2;      // pixels: ordinary contours
    double indexWidth = 1.6; // index contours
    bool figures = true;     // height figures on the index contours
    double exaggeration = 1.6; // of the slopes, for the hill shading
};

// Walkers' maps: 10 m contours with 50 m index contours at the large scales, 20 m at the tiles'
// scale, 50 m from 50 to 100 m a pixel, 100 m at 200, none coarser (the shading and tints alone).
// The shading grows stronger as the relief flattens with coarser pixels.
inline TerrainStyle TerrainAt(double metresPerPixel)
{
    TerrainStyle s;
    if (metresPerPixel < 25) {
        s.interval = 10;
        s.indexInterval = 50;
        s.width = 1.0;
        s.indexWidth = 1.7;
        s.exaggeration = 1.4;
    } else if (metresPerPixel > 25) {
        s.figures = false;
        s.exaggeration = 1.6 * std::pow(metresPerPixel / 25, 1.0 / 3);
        s.width = 0.9;
        s.indexWidth = 1.3;
        if (metresPerPixel <= 100) {
            s.interval = 50;
            s.indexInterval = 250;
        } else if (metresPerPixel <= 200) {
            s.interval = 100;
            s.indexInterval = 500;
        } else {
            s.interval = 0;
        }
    }
    return s;
}
