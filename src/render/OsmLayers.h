// The walker's layers of the map from the OpenStreetMap extract: woods, wetland, built-up areas
// and water as tones over the shaded ground; streams and rivers; tracks, footpaths, roads by
// class with casings and railways; car parks and stations. On the tiles drawn in whole pixels,
// without antialiasing, so that every symbol keeps its exact colour; antialiased in the views.
#pragma once
#include <QImage>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

#include "OsmExtract.h"
#include "render/RenderView.h"
#include "render/Style.h"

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
// trunk roads crowd the lowlands at that scale); at any other scale what Style.h's ScaleStyle
// shows at the view's metres a pixel, antialiased, with parts far below a pixel thinned away.
enum class OsmScale { Tile, Relief, View };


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

// The part of the extract a picture of this size shows at the view's scale (OsmScale::View):
// the features whose classes show there and that reach within margin pixels of the picture,
// their points thinned to steps of a few tenths of a pixel. Car parks keep their neighbours
// within a kilometre of the picture, so that two neighbouring views judge a car park alike.
OsmSquare OsmInView(const OsmSquare& osm, const OsmView& view, int width, int height, double margin = 16);

// The kinds of the extract that a view drawn at this scale uses: those that show there, and every
// waterway (the renderer tells by them where the shorelines' rivers stand in). Every kind at the
// tiles' scale and finer.
OsmKindSet OsmKindsUsedAt(double metresPerPixel);

// How a line of that kind and flags is drawn at a scale in a view (OsmScale::View); zero width when
// it does not show there. The side-by-side comparison gives another renderer the same look.
LineStyle OsmViewLineStyle(OsmKind kind, uint8_t flags, double metresPerPixel);

// Every colour the lines and symbols are drawn in, for what must keep clear of them (the
// contour figures).
std::vector<uint32_t> OsmSymbolColours();

// The 10 km squares of the grid that the view shows (as rectangles of its picture) in which the
// extract has no waterway: there the shorelines' rivers are drawn instead.
std::vector<QRect> TilesWithoutWaterways(const OsmSquare& osm, const RenderView& view);

// The legend of the map's symbols, drawn at the tiles' scale with the same functions, each
// sample shown enlarged beside its name.
QImage DrawMapLegend();
