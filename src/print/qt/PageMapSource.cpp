// The printed page's map source: the one spot where the page is tied to the live renderer.
#include "print/qt/PageMapSource.h"

#include <memory>

#include "render/LiveMap.h"

MapDrawing OpenPageMap(const std::string& dataFolder, std::string& error)
{
    auto live = std::make_shared<CLiveMap>();
    if (!live->Open(dataFolder, error))
        return {};
    return [live](const RenderView& view, QImage& image, std::string& drawError) {
        return live->Draw(view, image, drawError);
    };
}
