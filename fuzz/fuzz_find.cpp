// Fuzz target: the whole of Find on arbitrary search text, over the real hill table and gazetteer,
// on a map two tiles wide with no tile files; then a double-click on a line of the results.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "search/Find.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    FuzzShell shell;
    MapView view(shell);
    view.SetFolders(ScratchFolder() + "/nodata/", ScratchFolder());
    view.mapBitmap.SetShell(&shell);
    view.MapWidth = 801;
    view.MapHeight = 401;
    view.ComposeTileMap("NN", 1, 6);

    shell.searchBox.assign(reinterpret_cast<const char*>(data), size);
    Find(view);
    const int count = view.results.Count();
    if (count != static_cast<int>(shell.resultLines.size()) && count > 0)
        std::abort();
    if (count > 0) {
        const int chosen = static_cast<int>(size % static_cast<size_t>(count + 2)) - 1;  // -1 .. count
        OnResultChosen(view, chosen);
    }
    return 0;
}
