// The printed page's map source: the one spot where the page is tied to the live renderer.
#include "print/qt/PageMapSource.h"

MapDrawing OpenPageMap(const std::string& dataFolder, std::string& error)
{
    // Until the live renderer is part of the program, the page shows plain sea under its grid.
    (void)dataFolder;
    (void)error;
    return [](const RenderView&, QImage& image, std::string&) {
        image.fill(QColor::fromRgb(0xFFA9CFEA));
        return true;
    };
}
