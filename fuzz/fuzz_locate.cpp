// Fuzz target: LocateGridRef on arbitrary text, over maps of a few sizes (one tile, cut edges,
// several tiles) composed at an origin that the input also chooses. The shell never sleeps.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "map/MapView.h"
#include "map/StartPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const int sizes[][2] = {{1, 1}, {399, 401}, {801, 3}, {1203, 802}};
    static const char* const origins[] = {"NN", "HP", "SV", "NA", "TV", "", "ZZ", "JM"};
    const int* mapSize = sizes[data[0] % 4];
    const char* origin = origins[(data[0] / 4) % 8];
    const int eastDigit = data[1] % 10, northDigit = (data[1] / 10) % 10;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    FuzzShell shell;
    MapView view(shell);
    view.SetFolders(ScratchFolder() + "/nodata/", ScratchFolder());
    view.mapBitmap.SetShell(&shell);
    view.MapWidth = mapSize[0];
    view.MapHeight = mapSize[1];
    if (data[0] & 0x80)  // half the time the first composition starts from no map bitmap at all
        view.mapBitmap.CreateBlank(view.MapWidth, view.MapHeight, BackgroundColour);
    view.ComposeTileMap(origin, eastDigit, northDigit);
    const bool located = view.LocateGridRef(text);
    // Only a text of eight characters or more can be a reference.
    if (located && text.size() < 8)
        std::abort();
    if (view.TileLayout.empty())
        std::abort();
    return 0;
}
