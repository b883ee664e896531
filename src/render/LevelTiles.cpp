// Reading the levels: each tile through CImage (the program's TIFF reader), turned into an RGB32
// picture and kept in a cache that forgets the least recently used tiles beyond its bound. The
// tiles a view lacks are read on this thread and helpers on the other cores.
#include "render/LevelTiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "map/CImage.h"
#include "platform/OnCores.h"
#include "render/SquareRenderer.h"

namespace {

// A tile is 400 x 400 pixels of 4 bytes each, 640,000 bytes, which is the fixed charge Keep counts
// for every tile.
constexpr size_t kTileBytes = size_t(kLevelTilePixels) * kLevelTilePixels * 4;

// A read tile, or why not.
struct TileRead {
    QImage pixels;
    // result is CImage's code. readable is true only when the load succeeded and ToRgb32 accepted
    // the picture, so kImageOk with readable false means the wrong form or size.
    uint32_t result = kImageOk;
    bool readable = false;
};

// The 24-bit picture as RGB32; false for any other form or size.
bool ToRgb32(const CImage& image, QImage& out)
{
    if (image.GetWidth() != kLevelTilePixels || image.GetHeight() != kLevelTilePixels || image.GetBPP() != 24)
        return false;
    out = QImage(kLevelTilePixels, kLevelTilePixels, QImage::Format_RGB32);
    for (int y = 0; y < kLevelTilePixels; ++y) {
        // Rows step by the pitch, which may be wider than 1,200 bytes. Each pixel's three bytes
        // are taken as blue, green and red, and given full alpha.
        const uint8_t* p = image.GetBits() + static_cast<ptrdiff_t>(y) * image.GetPitch();
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < kLevelTilePixels; ++x, p += 3)
            row[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    return true;
}

TileRead ReadTile(const std::string& path)
{
    // Uses only its own objects, so OnCores can run it for several tiles at once.
    TileRead read;
    CImage image;
    read.result = image.Load(path);
    read.readable = read.result == kImageOk && ToRgb32(image, read.pixels);
    return read;
}

} // namespace

int LevelIndex(double metresPerPixel)
{
    for (int i = 0; i < kLevelCount; ++i) {
        // Needs an exact match: a scale between two levels, such as 150, has no level and gives
        // -1.
        if (metresPerPixel == kLevelScales[i])
            return i;
    }
    return -1;
}

std::string LevelsFolder(const std::string& dataFolder) { return dataFolder + "/Levels"; }

std::string LevelFolder(const std::string& dataFolder, int metresPerPixel)
{
    return LevelsFolder(dataFolder) + "/" + std::to_string(metresPerPixel);
}

std::string LevelTileName(int column, int row)
{
    // The buffer has room for two full ints and the suffix; negative places give names such as
    // "-1_3.tif".
    char name[48];
    std::snprintf(name, sizeof name, "%d_%d.tif", column, row);
    return name;
}

CLevelTiles::CLevelTiles(size_t cacheBytes) : cacheBytes_(cacheBytes) {}

bool CLevelTiles::Open(const std::string& dataFolder, std::string& error)
{
    folder_ = dataFolder;
    // The caches and the set of absent tiles belong to the previous folder and are dropped.
    cache_.clear();
    uses_.clear();
    absent_.clear();
    usedBytes_ = 0;
    std::error_code ec;
    bool any = false;
    for (int i = 0; i < kLevelCount; ++i) {
        // The error_code form makes a failing check read as a missing level instead of throwing.
        levels_[i] = std::filesystem::is_directory(LevelFolder(dataFolder, kLevelScales[i]), ec);
        any = any || levels_[i];
    }
    // Open succeeds when any one level exists; Draw then reports the missing ones, scale by scale.
    if (!any) {
        error = "The map data in " + dataFolder +
                " has no pictures of the map zoomed out: it was built by an older brackwold-mkdata. "
                "Build it again to see the coarse scales.";
    }
    return any;
}

bool CLevelTiles::Has(double metresPerPixel) const
{
    const int level = LevelIndex(metresPerPixel);
    // The -1 check keeps levels_ from being indexed out of range.
    return level >= 0 && levels_[level];
}

void CLevelTiles::Keep(const Key& key, QImage pixels)
{
    // Expects a key that is not already cached, which Draw ensures by keeping only tiles it has
    // just read. A duplicate would leave two entries for it in uses_.
    uses_.push_front(key);
    cache_[key] = Kept{std::move(pixels), uses_.begin()};
    usedBytes_ += kTileBytes;
    // Eviction never drops the tile just added, so a bound below one tile still holds one.
    while (usedBytes_ > cacheBytes_ && uses_.size() > 1) {
        cache_.erase(uses_.back());
        uses_.pop_back();
        usedBytes_ -= kTileBytes;
    }
}

const QImage* CLevelTiles::Cached(const Key& key)
{
    const auto found = cache_.find(key);
    if (found == cache_.end())
        return nullptr;
    // Moving the key to the front of uses_ marks it most recent; the returned pointer stays valid
    // until Keep erases that entry.
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return &found->second.pixels;
}

bool CLevelTiles::Draw(const RenderView& view, QImage& image, std::string& error)
{
    // Sea and grid are drawn first, so missing tiles and the early error return still leave a
    // whole picture.
    FillSeaAndGrid(view, image);
    const int level = LevelIndex(view.metresPerPixel);
    if (level < 0 || !levels_[level]) {
        char scale[32];
        std::snprintf(scale, sizeof scale, "%g", view.metresPerPixel);
        error = std::string("The map has no pictures at ") + scale + " m a pixel.";
        return false;
    }
    if (view.width <= 0 || view.height <= 0)
        return true;
    // LevelTileOf rounds down for negative pixels too: a view at left -50 that is 500 wide spans
    // tiles -1 to 1.
    const int firstColumn = LevelTileOf(view.left), lastColumn = LevelTileOf(view.left + view.width - 1);
    const int firstRow = LevelTileOf(view.top), lastRow = LevelTileOf(view.top + view.height - 1);

    // The tiles of the view: those in the cache, and the others read at once on every core.
    std::vector<std::pair<Key, const QImage*>> shown;
    std::vector<Key> wanted;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            // Tiles in absent_ are neither read nor drawn, so they stay as the sea painted first.
            const Key key{level, c, r};
            if (const QImage* kept = Cached(key))
                shown.emplace_back(key, kept);
            else if (absent_.count(key) == 0)
                wanted.push_back(key);
        }
    }
    const std::string folder = LevelFolder(folder_, kLevelScales[level]);
    // Sized before the helpers start, so each helper writes only its own slot and the pointers
    // taken below stay valid.
    std::vector<TileRead> reads(wanted.size());
    OnCores(wanted.size(), [&](size_t i) {
        reads[i] = ReadTile(folder + "/" + LevelTileName(std::get<1>(wanted[i]), std::get<2>(wanted[i])));
    });
    std::string problems;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (reads[i].readable) {
            shown.emplace_back(wanted[i], &reads[i].pixels);
            continue;
        }
        // Recorded before the cause is checked, so a damaged tile is reported only the first time
        // it is met.
        absent_.insert(wanted[i]);
        // A missing tile is open sea; any other failure is a damaged file, said once.
        if (reads[i].result == ImageCodeFromSystem(ENOENT))
            continue;
        char code[16];
        std::snprintf(code, sizeof code, "0x%x", reads[i].result);
        problems += std::string(problems.empty() ? "" : "\n") + "The map picture " + folder + "/" +
                    LevelTileName(std::get<1>(wanted[i]), std::get<2>(wanted[i])) + " cannot be read (" +
                    (reads[i].result == kImageOk ? std::string("it is not a 400 x 400 RGB picture") : code) +
                    "); it is drawn as sea.";
    }

    // Each tile's part of the view, row by row.
    for (const auto& [key, tile] : shown) {
        const int c = std::get<1>(key), r = std::get<2>(key);
        // The view's columns that this tile covers. Example: view.left 350 with tile column 1
        // gives x0 = 400, read from the tile's column 0 and written at the picture's column 50.
        const int x0 = std::max(view.left, c * kLevelTilePixels);
        const int x1 = std::min(view.left + view.width, (c + 1) * kLevelTilePixels);
        const int y0 = std::max(view.top, r * kLevelTilePixels);
        const int y1 = std::min(view.top + view.height, (r + 1) * kLevelTilePixels);
        for (int y = y0; y < y1; ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(tile->constScanLine(y - r * kLevelTilePixels)) +
                               (x0 - c * kLevelTilePixels);
            QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(y - view.top)) + (x0 - view.left);
            std::memcpy(to, from, static_cast<size_t>(x1 - x0) * sizeof(QRgb));
        }
    }
    // Kept once drawn, so that a small cache cannot drop a tile this view still shows.
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (reads[i].readable)
            Keep(wanted[i], std::move(reads[i].pixels));
    }
    if (!problems.empty()) {
        // The picture is complete even here; false only carries the messages.
        error = problems;
        return false;
    }
    return true;
}
