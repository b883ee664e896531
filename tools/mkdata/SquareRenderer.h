// Renders one 100 km square of the map (4000 x 4000 pixels at 25 m per pixel) into palette
// indices: ground, rivers, the 1 km grid, summit markers and the labels that touch it.
#pragma once
#include <QPolygonF>
#include <QRectF>
#include <cstdint>
#include <utility>
#include <vector>

#include "Coast.h"
#include "Labels.h"
#include "Style.h"

class CSquareRenderer {
public:
    // Every summit that the shorelines leave in the water (sea stacks, skerries, islets in lochs too
    // small for GSHHG) is drawn standing on a small islet of land.
    CSquareRenderer(const CoastData& coast, const MapFeatures& features, const CPalette& palette);

    // Renders the square whose top-left global pixel is (left, top) into 4000 x 4000 indices,
    // rows from the top. Returns false when nothing but sea lies in it (the indices then hold
    // sea and grid lines only, made without drawing).
    // probes: global pixels (column, row) whose ground is tested; onLand gets, for each, whether
    // the shorelines put land (not sea or lake) under it, before islets, grid, markers and labels
    // are drawn.
    bool Render(int left, int top, std::vector<uint8_t>& indices,
                const std::vector<std::pair<int, int>>& probes = {}, std::vector<bool>* onLand = nullptr) const;

    // The indices of a 400 x 400 tile of open sea with its grid lines.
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
    const CPalette& palette_;
    std::vector<uint8_t> seaTile_;
};

// Copies the tile of 10 km digits (east, north) out of a rendered square.
void CutTile(const std::vector<uint8_t>& square, int eastDigit, int northDigit, std::vector<uint8_t>& tile);
