// The map at the coarse scales (50 to 1600 m a pixel), drawn once by the builder and stored as
// pictures: for each scale M a folder <data folder>/Levels/<M>/ of 400 x 400 tiles of the grid-wide
// lattice at that scale, named "<column>_<row>.tif" by the tile's place on the lattice (tile
// (C, R) holds lattice columns 400C to 400C + 399 and rows 400R to 400R + 399), in the form of
// the 10 km tiles (24-bit RGB TIFF). Tiles of open sea are left out: their pixels are the sea and
// the grid that FillSeaAndGrid draws, which the reader puts wherever a tile is missing.
#pragma once
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "render/RenderView.h"

// The scales that have levels, metres a pixel: the map's scales from 100 m a pixel out. The next
// scale coarser than the tiles', 50 m, is drawn live from the detail as the closer ones are: its
// pictures would take more room than all the other levels together.
inline constexpr int kLevelScales[] = {100, 200, 400, 800, 1600};
constexpr int kLevelCount = static_cast<int>(sizeof kLevelScales / sizeof kLevelScales[0]);
// Pixels a side of a level's tile.
constexpr int kLevelTilePixels = 400;

// The index of the level at that scale in kLevelScales, or -1 when it has none.
int LevelIndex(double metresPerPixel);
// The folder of the levels in a data folder, and of the level at one scale.
std::string LevelsFolder(const std::string& dataFolder);
std::string LevelFolder(const std::string& dataFolder, int metresPerPixel);
// The file name of tile (column, row) of a level: "12_31.tif".
std::string LevelTileName(int column, int row);
// The tile of the lattice that holds a lattice column or row (also left of or above the grid).
inline int LevelTileOf(int latticePixel)
{
    return latticePixel >= 0 ? latticePixel / kLevelTilePixels : -((-latticePixel - 1) / kLevelTilePixels) - 1;
}

// Composes views at the levels' scales from their tiles, keeping the tiles it has read in a cache
// of bounded size. One object serves one thread.
class CLevelTiles {
public:
    // cacheBytes: the most bytes of decoded tiles kept (one tile is 640 KB).
    explicit CLevelTiles(size_t cacheBytes = size_t(96) << 20);

    // Looks for the levels in the data folder. False with a plain message when it has none (a
    // folder built before the builder drew them).
    bool Open(const std::string& dataFolder, std::string& error);
    // Whether the open folder has the level of that scale.
    bool Has(double metresPerPixel) const;
    // Draws the view (at a scale Has) into a picture of its size (RGB32), missing tiles as sea.
    // False with a message when the scale has no level (the picture then holds sea alone), or when
    // a tile is met for the first time that cannot be read: it is drawn as sea, now and later,
    // without another message.
    bool Draw(const RenderView& view, QImage& image, std::string& error);

private:
    using Key = std::tuple<int, int, int>; // level, column, row
    struct Kept {
        QImage pixels;
        std::list<Key>::iterator use;
    };
    // The tile's pixels when the cache holds them (now the most recently used), else null.
    const QImage* Cached(const Key& key);
    // Puts a read tile in the cache, dropping the least recently used beyond the bound.
    void Keep(const Key& key, QImage pixels);

    std::string folder_;
    bool levels_[kLevelCount] = {};
    size_t cacheBytes_, usedBytes_ = 0;
    std::map<Key, Kept> cache_;
    std::list<Key> uses_;   // most recent first
    std::set<Key> absent_;  // tiles missing or damaged, never looked for again
};
