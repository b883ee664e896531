// Fuzz target: the whole of Find on arbitrary search text, over the real hill table and gazetteer,
// on a map three tiles wide with no tile files; then a double-click on a line of the results.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "search/Find.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    // One window for the whole run, as in the program: each search starts from where the last left
    // the map. The map is two tiles wide and only a few pixels high, which keeps compositions cheap.
    static FuzzShell shell;
    static MapView view(shell);
    static const bool composed = [] {
        view.SetFolders(ScratchFolder() + "/nodata/", ScratchFolder());
        view.mapBitmap.SetShell(&shell);
        view.MapWidth = 801;
        view.MapHeight = 3;
        view.ComposeTileMap("NN", 1, 6);
        return true;
    }();
    (void)composed;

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
