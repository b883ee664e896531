// Fuzz target: reading a picture file of arbitrary bytes (TIFF through libtiff, or BMP), then
// reading every pixel, scaling it and saving it as a BMP that the map bitmap loads back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "map/CImage.h"
#include "map/CImagePixels.h"
#include "map/CMyBitMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CImage image;
    const uint32_t code = image.LoadFromMemory(data, size);
    if (code != kImageOk && code != kImageFailed && code != kImageOutOfMemory)
        std::abort();
    if (code != kImageOk) {
        if (!image.IsNull())
            std::abort();
        return 0;
    }
    const int bits = image.GetBPP();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        std::abort();
    uint32_t sum = 0;
    {
        CImagePixels pixels(image);
        for (int y = 0; y < image.GetHeight() && y < 512; ++y)
            for (int x = 0; x < image.GetWidth() && x < 512; ++x)
                sum += pixels.ReadPixel(x, y);
        pixels.WritePixel(0, 0, sum);
    }
    CImage small;
    if (!small.Create(17, 9, 32) || !image.StretchBlt(small, 0, 0, 17, 9))
        std::abort();
    // A small picture is written and read back through the map bitmap.
    if (int64_t(image.GetWidth()) * image.GetHeight() <= 512 * 512) {
        const std::string path = ScratchFolder() + "/copy.bmp";
        if (image.Save(path) != kImageOk)
            std::abort();
        FuzzShell shell;
        CMyBitMap bitmap(&shell);
        bitmap.LoadFromFile(path);
        if (!bitmap.HasImage() || shell.messages != 0)
            std::abort();
    }
    return 0;
}
