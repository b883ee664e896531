// Draws the map in colour for a view of the grid: the ground (tinted, shaded and contoured from
// the height model), water, the OpenStreetMap layers, the 1 km grid and islets under summits in
// the water; no text (the program names hills and places live), but for the features' labels of
// the start picture. The builder draws a 100 km square at a time (4000 x 4000 pixels at 25 m a
// pixel) and cuts it into its tiles.
#pragma once
#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "OsmExtract.h"
#include "render/HeightWindow.h"
#include "render/MapFeatures.h"
#include "render/OsmLayers.h"
#include "render/RenderView.h"
#include "render/Shores.h"
#include "render/Style.h"
#include "render/Terrain.h"

class CSquareRenderer {
public:
    // Every summit that the shorelines leave in the water (sea stacks, skerries, islets in lochs too
    // small for GSHHG) is drawn standing on a small islet of land.
    // Reads a rectangle of the height model (as CHeightModel::Read does).
    using HeightReader = std::function<bool(int column, int row, int columns, int rows, HeightWindow& out,
                                            std::string& error)>;

    // heights: the model the ground is drawn from; without it (or where it has no heights) the
    // land stays plain.
    CSquareRenderer(const CoastData& coast, const MapFeatures& features, HeightReader heights);

    // Draws the view into a picture of its size. Returns false when nothing but sea lies in it
    // (the picture then holds sea and grid lines only, made without drawing). A failed read of
    // the heights leaves its message in error and the land plain.
    // probes: lattice pixels (column, row) whose ground is tested; onLand gets, for each, whether
    // the shorelines put land (not sea or lake) under it, before islets, grid and labels are drawn.
    // osm: the view's OpenStreetMap extract, drawn over the ground (woods, towns, streams, roads,
    // paths, railways); its waterways take the place of the shorelines' rivers in every 10 km
    // square where it has any. Without it the view is drawn from the other sources alone.
    bool Draw(const RenderView& view, QImage& image, std::string& error,
              const std::vector<std::pair<int, int>>& probes = {}, std::vector<bool>* onLand = nullptr,
              const OsmSquare* osm = nullptr) const;

    // The 100 km square whose top-left lattice pixel at 25 m is (left, top), as Draw does it.
    bool Render(int left, int top, QImage& image, std::string& error,
                const std::vector<std::pair<int, int>>& probes = {}, std::vector<bool>* onLand = nullptr,
                const OsmSquare* osm = nullptr) const;

    // A 400 x 400 tile of open sea with its grid lines, as CutTile gives it.
    const std::vector<uint8_t>& SeaTile() const { return seaTile_; }

    // What of the shorelines and features a view shows.
    struct Shape {
        int level;
        QPolygonF points; // lattice pixels at 25 m
        QRectF bounds;
    };
    struct InView {
        std::vector<const Shape*> rings, rivers;
        std::vector<const SummitPixel*> summits;
        std::vector<const MapLabel*> labels;
        bool Empty() const { return rings.empty() && rivers.empty() && summits.empty() && labels.empty(); }
    };
    InView Select(const RenderView& view) const;

    // The stages of Draw, in its order; each draws onto the view's picture.
    // Sea, then the shorelines' land and water (plain colours).
    static void DrawShorelines(const RenderView& view, const InView& shown, QImage& image);
    // The ground painted from the heights over the plain land, at any scale (TerrainAt's contours
    // and shading); returns the heights it used, empty when none.
    GroundHeights DrawGround(const RenderView& view, const InView& shown, QImage& image, std::string& error) const;
    // The shorelines' rivers, outside the 10 km squares where the extract has waterways.
    static void DrawShorelineRivers(const RenderView& view, const InView& shown, const OsmSquare* osm,
                                    QImage& image);
    // The extract's areas, the shorelines' rivers (outside the 10 km squares where whole, the
    // view's whole extract, has waterways) and the extract's lines, at the scale given.
    static void DrawOsmLayers(const RenderView& view, const InView& shown, const OsmSquare* osm, OsmScale scale,
                              const OsmSquare* whole, QImage& image);
    // Round islets under the summits that the shorelines leave in the water.
    void DrawIslets(const RenderView& view, const std::vector<const SummitPixel*>& wetSummits, QImage& image) const;
    // Height figures on the index contours, clear of the summits and the labels.
    static void DrawHeightFigures(const RenderView& view, const InView& shown, const GroundHeights& ground,
                                  const OsmSquare* osm, QImage& image);
    // The labels' texts over their halos.
    static void DrawLabels(const RenderView& view, const InView& shown, QImage& image);

    // The heights of the view's pixels with one more on every side, read from the model (in
    // bands of rows for coarse pixels); empty when there are none or a read fails.
    GroundHeights ViewGround(const RenderView& view, std::string& error) const;

private:
    GroundHeights DrawGroundAtScale(const RenderView& view, QImage& image, std::string& error) const;
    void DrawIsletsAtScale(const RenderView& view, const std::vector<const SummitPixel*>& wetSummits,
                           QImage& image) const;

    std::vector<Shape> rings_;
    std::vector<Shape> rivers_;
    const MapFeatures& features_;
    HeightReader heights_;
    std::vector<uint8_t> seaTile_;
};

// The grid of the view, one pixel wide: the lattice's columns that begin at a whole kilometre east
// and its rows that end at a whole kilometre north where kilometres lie at least four pixels
// apart (at other scales the columns and rows that hold the lines); coarser, the 10 km or
// 100 km grid in a lighter colour (GridSpacing).
void DrawGrid(const RenderView& view, QImage& image);

// Makes the picture the view's size, filled with sea, with the grid over it.
void FillSeaAndGrid(const RenderView& view, QImage& image);

// Copies the tile of 10 km digits (east, north) out of a rendered square: 400 x 400 pixels of
// red, green and blue bytes, rows from the top.
void CutTile(const QImage& square, int eastDigit, int northDigit, std::vector<uint8_t>& tile);
