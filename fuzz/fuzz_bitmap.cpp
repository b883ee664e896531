// Fuzz target: CMyBitMap::LoadFromFile on a file of arbitrary bytes, then pixel stores all over
// the picture and beyond its edges, and SaveToFile. A load followed by a save without stores must
// give back the file's bytes up to the size its header names.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "map/CMyBitMap.h"

namespace {

std::string ReadBack(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzShell shell;
    const std::string in = WriteInput("in.bmp", data, size);
    const std::string out = ScratchFolder() + "/out.bmp";
    ::unlink(out.c_str());

    CMyBitMap bitmap(&shell);
    bitmap.LoadFromFile(in);
    if (!bitmap.HasImage())
        return 0;
    if (bitmap.Size() > size)
        std::abort();

    bitmap.SaveToFile(out);
    const std::string saved = ReadBack(out);
    if (saved.size() != bitmap.Size() || std::memcmp(saved.data(), data, saved.size()) != 0)
        std::abort();

    // Every pixel of a small picture, a sampled grid of a large one, and positions off every edge.
    const int64_t w = bitmap.width, h = bitmap.height < 0 ? -int64_t(bitmap.height) : bitmap.height;
    const int64_t stepX = w > 512 ? w / 512 : 1, stepY = h > 512 ? h / 512 : 1;
    uint32_t colour = 0x00A1B2C3;
    for (int64_t y = -1; y <= h; y += stepY) {
        for (int64_t x = -1; x <= w; x += stepX) {
            bitmap.PutPixel(static_cast<int>(x), static_cast<int>(y), colour);
            colour = colour * 1103515245u + 12345u;
        }
        int bits = 0, rowWidth = 0;
        if (uint8_t* row = bitmap.RowPointer(static_cast<int>(y), bits, rowWidth))
            std::memset(row, 0x5A, (static_cast<size_t>(bits) * static_cast<size_t>(rowWidth) + 7) / 8);
    }
    const int extremes[] = {INT_MIN, INT_MIN + 1, -1, 0, INT_MAX - 1, INT_MAX};
    for (int x : extremes) {
        for (int y : extremes) {
            bitmap.PutPixel(x, y, 0x00FFFFFF);
            int bits = 0, rowWidth = 0;
            if (uint8_t* row = bitmap.RowPointer(y, bits, rowWidth))
                std::memset(row, 0xA5, (static_cast<size_t>(bits) * static_cast<size_t>(rowWidth) + 7) / 8);
        }
    }
    bitmap.SaveToFile(out);
    if (ReadBack(out).size() != bitmap.Size())
        std::abort();
    return 0;
}
