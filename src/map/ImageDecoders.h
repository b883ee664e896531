// The two file decoders behind CImage::Load: TIFF through libtiff, BMP by our own reader.
#pragma once
#include <cstddef>
#include <cstdint>

#include "map/CImage.h"

struct ImageDecoder {
    // Each returns kImageOk, kImageFailed or kImageOutOfMemory; on failure the image is empty.
    static uint32_t DecodeTiff(CImage& image, const unsigned char* data, std::size_t size);
    static uint32_t DecodeBmp(CImage& image, const unsigned char* data, std::size_t size);

    // Access for the decoders to the picture they fill.
    static bool Allocate(CImage& image, int width, int height, int bitsPerPixel, bool bottomUp, bool zeroed)
    {
        return image.Allocate(width, height, bitsPerPixel, bottomUp, zeroed);
    }
    static std::vector<uint8_t>& Colours(CImage& image) { return image.colours_; }
};

// Pictures larger than this many bytes of pixels are refused as a memory failure, so that a
// corrupt header cannot make the program claim gigabytes.
constexpr int64_t kMaxImageBytes = int64_t(1) << 30;

// The most pixels a picture may have: those of the largest picture the program reads, the start
// picture of 4000 x 4000 (tiles are 400 x 400, the relief map 1622 x 2950). A header claiming more
// is refused before anything is allocated, as a memory failure: a small file must not cost
// hundreds of megabytes.
constexpr int64_t kMaxImagePixels = int64_t(4000) * 4000;

// Whether a picture's claimed size may be decoded, judged before anything is allocated:
// kImageFailed for a size that is no picture (zero or negative), kImageOutOfMemory for more
// pixels than any picture the program uses, kImageOk otherwise.
inline uint32_t CheckPictureSize(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        return kImageFailed;
    if (width > kMaxImagePixels || height > kMaxImagePixels || width * height > kMaxImagePixels)
        return kImageOutOfMemory;
    return kImageOk;
}
