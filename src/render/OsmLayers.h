// The walker's layers of the map from the OpenStreetMap extract: woods, wetland, built-up areas
// and water as tones over the shaded ground; streams and rivers; tracks, footpaths, roads by
// class with casings and railways; car parks and stations. Drawn in whole pixels, without
// antialiasing, so that every symbol keeps its exact colour.
#pragma once
#include <QImage>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

#include "OsmExtract.h"
#include "render/RenderView.h"

// Where a National Grid point lands in a picture: x = east / metresPerPixel + originX,
// y = originY - north / metresPerPixel.
struct OsmView {
    double metresPerPixel = 25;
    double originX = 0, originY = 0;
    QPointF At(const OsmPoint& p) const
    {
        return QPointF(p.east / metresPerPixel + originX, originY - p.north / metresPerPixel);
    }
};

// Reads the extract of the square with these letters from folder (data/osm). Without a file for
// the square (an area the extract leaves out) present is false and the result true; a damaged or
// cut file gives false and an error naming it.
bool LoadSquareExtract(const std::string& folder, const std::string& letters, OsmSquare& out, bool& present,
                       std::string& error);

// Where the grid's points land in the picture of a view.
OsmView ViewOf(const RenderView& view);

// The view of the 100 km square whose top-left global 25 m pixel is (left, top).
OsmView SquareView(int left, int top);

// How much of the extract a picture shows: everything on the tiles; on the relief map only what
// reads at 500 m a pixel (motorways, railways in grey, built-up areas of half a square km or more:
// trunk roads crowd the lowlands at that scale).
enum class OsmScale { Tile, Relief };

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

// The three steps of the drawing, in the order the renderer calls them between its own.
// Areas, over the painted ground and before any line: tones on woods, wetland, built-up and
// industrial land (never on the colours in water), then water areas in the lake colour. Only
// within the rectangle when one is given (the square's own pixels, where its neighbours' extracts
// overlap it).
void DrawOsmAreas(const OsmSquare& osm, const OsmView& view, OsmScale scale, QImage& image,
                  const std::vector<uint32_t>& water, const QRect& within = QRect());
// Streams, rivers, canals and drains.
void DrawOsmWaterways(const OsmSquare& osm, const OsmView& view, OsmScale scale, QImage& image);
// Tracks and paths, then roads (casings under fills, minor classes under major), railways,
// bridges over all of them, and last the car parks (outside built-up areas) and stations.
void DrawOsmWays(const OsmSquare& osm, const OsmView& view, OsmScale scale, QImage& image);

// Every colour the lines and symbols are drawn in, for what must keep clear of them (the
// contour figures).
std::vector<uint32_t> OsmSymbolColours();

// The 10 km squares of the grid that the view shows (as rectangles of its picture) in which the
// extract has no waterway: there the shorelines' rivers are drawn instead.
std::vector<QRect> TilesWithoutWaterways(const OsmSquare& osm, const RenderView& view);

// The legend of the map's symbols, drawn at the tiles' scale with the same functions, each
// sample shown enlarged beside its name.
QImage DrawMapLegend();
