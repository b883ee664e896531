// Composition onto the map bitmap that start-up writes (24 bits per pixel, rows copied whole) gives
// the same picture as onto a 32-bit bitmap, and leaves the row padding alone.
#include <gtest/gtest.h>

#include "MapViewFixture.h"
#include "map/StartPicture.h"

namespace {

using namespace fixtures;

uint32_t PixelOf(const std::string& bmp, int x, int y)
{
    const int bits = uint8_t(bmp[28]) | (uint8_t(bmp[29]) << 8);
    const size_t at = StoredRow(bmp, int(Get32(bmp, 22)) - 1 - y) + size_t(bits / 8) * size_t(x);
    return uint8_t(bmp[at + 2]) | (uint32_t(uint8_t(bmp[at + 1])) << 8) | (uint32_t(uint8_t(bmp[at])) << 16);
}

uint32_t TileColour(int x, int y) { return Rgb((x * 7 + y) & 255, (x * 3 + y * 5) & 255, (x ^ y) & 255); }
uint32_t OtherColour(int x, int y) { return Rgb((x + 40) & 255, (y * 2) & 255, (x * y) & 255); }

class MapComposeDepth : public MapViewTest {};

TEST_F(MapComposeDepth, TheStartPictureMapTakesTilesAsA32BitMapDoes)
{
    // 901 pixels wide: two whole tiles, then one column of a third that also fills the row padding's
    // neighbour; rows of 2703 bytes padded to 2704.
    const int width = 901, height = 500;
    ASSERT_TRUE(WriteRgbTiff(TilePath("NN", 1, 6), 400, 400, TileColour));
    ASSERT_TRUE(WriteRgbTiff(TilePath("NN", 2, 6), 400, 400, OtherColour, 4));   // 32-bit tile
    ASSERT_TRUE(WriteRgbTiff(TilePath("NN", 3, 6), 400, 400, TileColour));
    ASSERT_TRUE(WriteRgbTiff(TilePath("NN", 1, 7), 400, 400, OtherColour));

    view.MapWidth = width;
    view.MapHeight = height;
    WriteStartPicture(view);
    const std::string start = TempDir::Read(view.MapBitmapPath);
    ASSERT_EQ(uint8_t(start[28]), 24);
    view.ComposeTileMap("NN", 1, 6);
    const std::string narrow = TempDir::Read(view.MapBitmapPath);
    ASSERT_EQ(narrow.size(), start.size());

    SetMapSize(width, height);
    view.ComposeTileMap("NN", 1, 6);
    const std::string wide = TempDir::Read(view.MapBitmapPath);
    ASSERT_EQ(uint8_t(wide[28]), 32);
    EXPECT_EQ(shell.messages.size(), 4u);   // NN_200_700 and NN_300_700 are missing, in each composition

    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Cells whose tile is missing keep what each bitmap held before; compare only painted ones.
            const int h = height - y, column = x / 400, row = h / 400;
            const bool painted = (row == 0) || (row == 1 && column == 0);
            if (painted && PixelOf(narrow, x, y) != PixelOf(wide, x, y) && ++wrong <= 5)
                ADD_FAILURE() << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(PixelOf(narrow, 900, height - 399), TileColour(100, 0));   // third tile, its column 100
    EXPECT_EQ(PixelOf(narrow, 400, height - 1), OtherColour(0, 398));

    // The padding byte after the last pixel of each row is what the start picture held.
    const size_t rowBytes = size_t(RowBytes(width, 24));
    for (int stored = 0; stored < height; ++stored) {
        const size_t pad = StoredRow(narrow, stored) + rowBytes - 1;
        ASSERT_EQ(narrow[pad], start[pad]) << stored;
    }
}

} // namespace
