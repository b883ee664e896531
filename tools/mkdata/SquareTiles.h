// One 100 km square made into its hundred 10 km tiles: rendered, cut and written as TIFF files.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QImage>

#include "OsmExtract.h"

class CSquareRenderer;

// The file of the tile of 10 km digits (east, north) in a square: "NN_100_700.tif".
std::string TileName(const std::string& letters, int eastDigit, int northDigit);

// The global pixel of a named square's top-left corner.
void SquareCorner(const std::string& letters, int& left, int& top);

class CSquareTiles {
public:
    // Tiles go into folder. The renderer is shared by every thread and must outlive this.
    CSquareTiles(const CSquareRenderer& renderer, std::string folder);

    // Renders the square with its OpenStreetMap extract (null for none) and writes its 100 tiles
    // (open sea as the renderer's sea tile, encoded once). probes and onLand as in
    // CSquareRenderer::Render. One object per thread: it keeps its picture and buffers from
    // square to square.
    bool Write(const std::string& letters, const OsmSquare* osm, const std::vector<std::pair<int, int>>& probes,
               std::vector<bool>& onLand, std::string& error);

private:
    const CSquareRenderer& renderer_;
    const std::string folder_;
    std::vector<uint8_t> seaBytes_;
    QImage picture_;
    std::vector<uint8_t> tile_, bytes_;
};
