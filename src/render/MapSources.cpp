// The ground drawer's sources from a data folder.
#include "render/MapSources.h"

void CMapSources::Open(const std::string& dataFolder, CGroundDrawer& drawer)
{
    std::string error;
    if (live_.Open(dataFolder, error)) {
        drawer.SetFine([this](const RenderView& view, QImage& image, std::string& why) {
            return live_.Draw(view, image, why);
        }, "");
    } else {
        drawer.SetFine({}, error);
    }
    error.clear();
    if (levels_.Open(dataFolder, error)) {
        drawer.SetCoarse([this](const RenderView& view, QImage& image, std::string& why) {
            std::lock_guard<std::mutex> lock(levelsMutex_);
            return levels_.Draw(view, image, why);
        }, "");
    } else {
        drawer.SetCoarse({}, error);
    }
}
