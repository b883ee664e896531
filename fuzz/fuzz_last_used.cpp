// Fuzz target: the last-used file reader on a file of arbitrary bytes, and the square taken from
// the word it reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "grid/NationalGrid.h"
#include "map/LastUsedSquare.h"
#include "map/MapView.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput("BrackwoldLastUsed.txt", data, size);
    std::string text;
    if (!ReadLastUsedSquare(path, text))
        std::abort();  // the file exists and is readable
    if (text.size() > kLastUsedTextLimit)
        std::abort();
    std::string letters;
    int east = -1, north = -1;
    SquareFromText(text, letters, east, north);
    // Each piece holds at most three characters, so both digits lie between 0 and 9.
    if (letters.size() > 2 || east < 0 || east > 9 || north < 0 || north > 9)
        std::abort();

    // The map starts from a named square whatever the file holds; composing it on a one-pixel map
    // rewrites the file, which then reads back as the square's own text.
    SquareFromText(StartSquareText(text), letters, east, north);
    if (!IsNamedSquare(letters))
        std::abort();
    FuzzShell shell;
    MapView view(shell);
    view.SetFolders(ScratchFolder() + "/nodata/", ScratchFolder());
    view.MapWidth = 1;
    view.MapHeight = 1;
    view.ComposeTileMap(letters, east, north);
    std::string again;
    if (!ReadLastUsedSquare(ScratchFolder() + "/BrackwoldLastUsed.txt", again) ||
        again != letters + FormatText("%03d%03d", east * 100, north * 100))
        std::abort();
    return 0;
}
