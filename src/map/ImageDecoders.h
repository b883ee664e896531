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
