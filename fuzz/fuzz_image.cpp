// Fuzz target: CImage::Load on a file of arbitrary bytes (TIFF or BMP), then ReadPixel over the
// whole picture, WritePixel on its corners and beyond them, and a BMP save that CMyBitMap reads back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "map/CImage.h"
#include "map/CImagePixels.h"
#include "map/CMyBitMap.h"

uint32_t g_pixelSum = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = WriteInput(size >= 2 && data[0] == 'B' && data[1] == 'M' ? "in.bmp" : "in.tif", data, size);
    CImage image;
    const uint32_t result = image.Load(in);
    if (result != kImageOk) {
        if (result != kImageFailed && result != kImageOutOfMemory)
            std::abort();
        return 0;
    }
    const int bpp = image.GetBPP();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        std::abort();
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0 || image.GetBits() == nullptr)
        std::abort();

    CImagePixels pixels(image);
    const int w = pixels.Width(), h = pixels.Height();
    // Every pixel up to 16 million of them; beyond that every row is still visited, sampled across.
    const int64_t area = int64_t(w) * h;
    const int stepX = area > (int64_t(1) << 24) ? static_cast<int>(area >> 24) + 1 : 1;
    uint32_t sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += stepX)
            sum += pixels.ReadPixel(x, y);
    g_pixelSum += sum;  // keeps the reads from being optimised away
    const int xs[] = {-1, 0, w - 1, w}, ys[] = {-1, 0, h - 1, h};
    for (int x : xs)
        for (int y : ys) {
            pixels.WritePixel(x, y, 0x00123456);
            (void)pixels.ReadPixel(x, y);
        }

    // A small picture is saved as a BMP, which the map bitmap must accept as it is at every depth
    // its pixel stores write, and refuse with one message at 16 bits, where they write nothing.
    if (area <= 1 << 20) {
        const std::string out = ScratchFolder() + "/saved.bmp";
        ::unlink(out.c_str());
        if (image.Save(out) != kImageOk)
            std::abort();
        FuzzShell shell;
        CMyBitMap bitmap(&shell);
        bitmap.LoadFromFile(out);
        if (bpp == 16) {
            if (bitmap.HasImage() || shell.messages != 1)
                std::abort();
        } else if (!bitmap.HasImage() || shell.messages != 0 || bitmap.width != w) {
            std::abort();
        }
    }
    return 0;
}
