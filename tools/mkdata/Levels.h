// The levels of the data folder (render/LevelTiles.h): the whole map at each coarse scale, drawn
// by the renderer square by square as the builder goes, each 100 km square drawing the lattice
// pixels whose centres lie in it (so that squares meet without a seam or an overlap where 100 km
// is no whole number of pixels), put together into the levels' tiles in memory; a tile is
// written as soon as every square it shows has been drawn, so that few tiles wait at a time.
#pragma once
#include <QImage>
#include <QRect>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "OsmExtract.h"
#include "render/LevelTiles.h"

class CSquareRenderer;

// The lattice pixels at metresPerPixel whose centres lie in the 100 km square with that cell
// index: eastings from its western edge up to its eastern one (the western edge included),
// northings likewise from its southern edge.
QRect SquareLatticePixels(int cell, int metresPerPixel);

// The extract as the levels draw it at a scale: lines and rings thinned to what shows, the points
// within a fraction of a pixel of the line through their neighbours left out (the painter would
// spend most of its time joining them at the coarse scales). A ring keeps at least three points.
OsmSquare ThinnedFor(const OsmSquare& osm, double metresPerPixel);

class CLevelBuilder {
public:
    // squares: the 100 km squares the levels show (the others are sea), each to be drawn once with
    // DrawSquare; dataFolder: where Levels/ goes. The renderer must outlive this.
    CLevelBuilder(const CSquareRenderer& renderer, std::string dataFolder, const std::vector<std::string>& squares);

    // Removes the levels of an earlier build and makes the folders. False with a message.
    bool Prepare(std::string& error);
    // Draws one of the squares at every level (osm: its extract, or null) and writes the tiles it
    // completes. Any thread may call it. False with the first message (a tile not written, the
    // heights not read); the square's other pixels are still drawn.
    bool DrawSquare(const std::string& letters, const OsmSquare* osm, std::string& error);

    int TilesWritten() const { return written_; }

private:
    using Key = std::tuple<int, int, int>; // level, column, row
    struct Waiting {
        QImage pixels;
        int squaresLeft = 0;
    };
    // Copies the view's picture into the tiles it covers; writes those now complete.
    bool Place(int level, const QRect& lattice, const QImage* piece, std::string& error);
    bool WriteTile(const Key& key, const QImage& pixels, std::string& error);

    const CSquareRenderer& renderer_;
    const std::string folder_;
    std::mutex mutex_;
    std::map<Key, Waiting> waiting_;
    int written_ = 0;
};
