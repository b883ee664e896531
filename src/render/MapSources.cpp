// The ground drawer's sources from a data folder.
#include "render/MapSources.h"

#include <algorithm>
#include <thread>

void CMapSources::Open(const std::string& dataFolder, CGroundDrawer& drawer)
{
    drawer.SetCacheLimit(kGroundCacheBytes);
    live_.SetCacheLimit(kExtractCacheBytes);
    live_.SetHeightsCacheLimit(kHeightsCacheBytes);
    // The drawer draws in two bands at once: each band's parts share half the cores.
    live_.SetPartsAtOnce(std::max(1u, std::thread::hardware_concurrency() / 2));
    std::string error;
    if (live_.Open(dataFolder, error)) {
        drawer.SetFine([this](const RenderView& view, QImage& image, std::string& why) {
            return live_.Draw(view, image, why);
        }, "");
    } else {
        drawer.SetFine({}, error);
    }
    // The coarse scales from their pictures, where the folder has them; the scales between the
    // tiles' and the pictures' (50 m a pixel) live from the detail.
    const bool live = error.empty();
    const std::string liveWhy = error;
    error.clear();
    const bool levels = levels_.Open(dataFolder, error);
    if (!levels && !live) {
        drawer.SetCoarse({}, error);
        return;
    }
    drawer.SetCoarse([this, levels, live, liveWhy](const RenderView& view, QImage& image, std::string& why) {
        if (levels && levels_.Has(view.metresPerPixel)) {
            std::lock_guard<std::mutex> lock(levelsMutex_);
            return levels_.Draw(view, image, why);
        }
        if (!live) {
            why = liveWhy;
            return false;
        }
        return live_.Draw(view, image, why);
    }, "");
}
