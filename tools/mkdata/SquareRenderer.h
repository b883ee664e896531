// Renders one 100 km square of the map (4000 x 4000 pixels at 25 m per pixel) in colour: the
// ground (tinted, shaded and contoured from the height model), water, the OpenStreetMap layers,
// the 1 km grid, islets under summits in the water and the labels that touch it.
#pragma once
#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Coast.h"
#include "Heights.h"
#include "Labels.h"
#include "OsmExtract.h"
#include "Style.h"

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

    // Renders the square whose top-left global pixel is (left, top) into a 4000 x 4000 picture.
    // Returns false when nothing but sea lies in it (the picture then holds sea and grid lines
    // only, made without drawing). A failed read of the heights leaves its message in error
    // and the land plain.
    // probes: global pixels (column, row) whose ground is tested; onLand gets, for each, whether
    // the shorelines put land (not sea or lake) under it, before islets, grid, markers and labels
    // are drawn.
    // osm: the square's OpenStreetMap extract, drawn over the ground (woods, towns, streams, roads,
    // paths, railways); its waterways take the place of the shorelines' rivers in every 10 km tile
    // where it has any. Without it the square is drawn from the other sources alone.
    bool Render(int left, int top, QImage& image, std::string& error,
                const std::vector<std::pair<int, int>>& probes = {}, std::vector<bool>* onLand = nullptr,
                const OsmSquare* osm = nullptr) const;

    // A 400 x 400 tile of open sea with its grid lines, as CutTile gives it.
    const std::vector<uint8_t>& SeaTile() const { return seaTile_; }

private:
    struct Shape {
        int level;
        QPolygonF points; // global pixels
        QRectF bounds;
    };
    std::vector<Shape> rings_;
    std::vector<Shape> rivers_;
    const MapFeatures& features_;
    HeightReader heights_;
    std::vector<uint8_t> seaTile_;
};

// Copies the tile of 10 km digits (east, north) out of a rendered square: 400 x 400 pixels of
// red, green and blue bytes, rows from the top.
void CutTile(const QImage& square, int eastDigit, int northDigit, std::vector<uint8_t>& tile);
