// Fuzz target: the map bitmap on a file of arbitrary bytes: loading, a pixel store at every
// position and just outside, and saving. Whatever the headers claim, nothing is read or written
// outside the held file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "map/CMyBitMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput("Brackwoldmap.bmp", data, size);
    FuzzShell shell;
    CMyBitMap bitmap(&shell);
    bitmap.LoadFromFile(path);
    if (!bitmap.HasImage()) {
        if (shell.messages != 1)
            std::abort();  // a refused file is always reported, once
        return 0;
    }
    const int width = bitmap.width < 300 ? bitmap.width : 300;
    const int height = bitmap.height < 300 ? bitmap.height : 300;
    for (int y = -1; y <= height; ++y)
        for (int x = -1; x <= width; ++x)
            bitmap.PutPixel(x, y, uint32_t(x * 131 + y));
    bitmap.SaveToFile(ScratchFolder() + "/saved.bmp");
    if (shell.messages != 0)
        std::abort();
    return 0;
}
