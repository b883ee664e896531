// The data folder's two ways of drawing the map away from the tiles' scale, opened as the ground
// drawer's sources: the detail for the finer scales, the overview pictures for the coarser. A
// folder without one of them (made by an older builder) leaves those scales undrawable, with the
// reason the walker is told.
#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "render/GroundDrawer.h"
#include "render/LevelTiles.h"
#include "render/LiveMap.h"

class CMapSources {
public:
    // Opens what dataFolder (ending in "/") holds and hands it to drawer. The sources must outlive
    // the drawer's use of them.
    void Open(const std::string& dataFolder, CGroundDrawer& drawer);

private:
    CLiveMap live_;
    CLevelTiles levels_;
    std::mutex levelsMutex_;  // the overview pictures' reader serves one thread at a time
};
