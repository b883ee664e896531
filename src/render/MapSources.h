// The data folder's two ways of drawing the map away from the tiles' scale, opened as the ground
// drawer's sources: the detail for the finer scales, the overview pictures for the coarser. A
// folder without one of them (made by an older builder) leaves those scales undrawable, with the
// reason the walker is told.
#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "render/GroundDrawer.h"
#include "render/LevelTiles.h"
#include "render/LiveMap.h"

// The window's memory for the map's caches, about 160 MB in all, so that the program stays well
// under 400 MB resident wherever the walker goes, drawings of new ground under way included: the
// drawn pieces of a few views (a 1920 x 905 view is some 45 pieces, 12 MB), the extracts of the
// squares around the views (those being drawn with counted; one dense square alone may pass the
// bound), the decoded heights of a few squares (8 MB each) and the overview tiles of a few views.
constexpr size_t kGroundCacheBytes = size_t(48) << 20;
constexpr size_t kExtractCacheBytes = size_t(48) << 20;
constexpr size_t kHeightsCacheBytes = size_t(48) << 20;
constexpr size_t kLevelsCacheBytes = size_t(16) << 20;

class CMapSources {
public:
    // Opens what dataFolder (ending in "/") holds and hands it to drawer, bounding the drawer's
    // cache and the sources' caches as above. The sources must outlive the drawer's use of them.
    void Open(const std::string& dataFolder, CGroundDrawer& drawer);

private:
    CLiveMap live_;
    CLevelTiles levels_{kLevelsCacheBytes};
    std::mutex levelsMutex_;  // the overview pictures' reader serves one thread at a time
};
