// Comparing every pixel of a loaded picture with what a fixture says it must be.
#pragma once
#include <gtest/gtest.h>

#include "MapFixtures.h"
#include "map/CImage.h"
#include "map/CImagePixels.h"

namespace fixtures {

// Reads every pixel of the width x height picture and reports the first few that differ.
inline void ExpectPixels(CImage& image, int width, int height, const ColourAt& expected)
{
    CImagePixels pixels(image);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels.ReadPixel(x, y) != expected(x, y) && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixels.ReadPixel(x, y)
                              << " instead of " << expected(x, y);
    EXPECT_EQ(wrong, 0);
}

} // namespace fixtures
