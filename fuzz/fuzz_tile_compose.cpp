// Fuzz target: a map composition whose one tile file holds arbitrary bytes, painted into a map
// two tiles wide and high whose edges cut the tiles, from a map bitmap of the map's size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "FuzzSupport.h"
#include "map/MapView.h"
#include "map/StartPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string data_folder = [] {
        const std::string folder = ScratchFolder() + "/data";
        ::mkdir(folder.c_str(), 0700);
        ::mkdir((folder + "/10kSquaresOutput").c_str(), 0700);
        return folder + "/";
    }();
    WriteInput("data/10kSquaresOutput/NN_100_600.tif", data, size);

    FuzzShell shell;
    MapView view(shell);
    view.SetFolders(data_folder, ScratchFolder());
    view.mapBitmap.SetShell(&shell);
    view.MapWidth = 601;
    view.MapHeight = 433;
    if (!view.mapBitmap.CreateBlank(view.MapWidth, view.MapHeight, BackgroundColour))
        std::abort();
    view.ComposeTileMap("NN", 1, 6);
    if (view.TileLayout.size() != 4)
        std::abort();
    return 0;
}
