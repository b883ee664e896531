// Image files: TIFF and BMP reading at every depth, pixel reads and writes, failures that must not
// crash or print, creating, scaling and saving as BMP.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "FakeShell.h"
#include "MapFixtures.h"
#include "PixelChecks.h"
#include "TempDir.h"
#include "map/CImage.h"
#include "map/CImagePixels.h"
#include "map/CMyBitMap.h"
#include "platform/Resources.h"

using namespace fixtures;

namespace {

// Gives every pixel a colour whose three channels change at different rates with x and y, so
// swapped channels, rows or columns show up as wrong values; for example, Pattern(1, 2) is Rgb(39,
// 25, 15). The last channel is ((x ^ y) * 5) & 0xFF, because * binds tighter than &.
uint32_t Pattern(int x, int y) { return Rgb((x * 37 + y) & 0xFF, (y * 11 + 3) & 0xFF, (x ^ y) * 5 & 0xFF); }

// Builds a table whose entries all differ as long as entries is at most 256, because the middle
// channel is 255 - i. A read that picks the wrong index therefore gives the wrong colour; for
// example, entry 1 is Rgb(60, 254, 3).
std::vector<uint32_t> DistinctPalette(int entries)
{
    std::vector<uint32_t> p;
    for (int i = 0; i < entries; ++i)
        p.push_back(Rgb((i * 53 + 7) & 0xFF, (255 - i) & 0xFF, (i * 3) & 0xFF));
    return p;
}

TEST(CImageTest, TiffFilesLoadAtTheirDepthWithEveryPixelRight)
{
    // One row of the table: the file's size, the depth the loaded image must report, a writer that
    // makes the file at a path, and the colour ReadPixel must return at each (x, y).
    struct TiffCase {
        const char* name;
        int width, height, expectedBits;
        std::function<bool(const std::string&)> write;
        ColourAt colour;
    };
    const auto pal1 = DistinctPalette(2), pal4 = DistinctPalette(16), pal8 = DistinctPalette(256);
    // The index functions use only whole-number arithmetic, so the writer and the expected colour
    // agree on every pixel without storing a copy of the image.
    auto index1 = [](int x, int y) { return (x / 3 + y) % 2; };
    auto index4 = [](int x, int y) { return (x + 2 * y) % 16; };
    auto index8 = [](int x, int y) { return (x * 7 + y * 13) % 256; };
    auto grey = [](int x, int y) { return (x * 9 + y * 4) % 256; };
    // The 16-bit grey case expects 32 bits and the 8-bit grey value repeated in all three
    // channels, because such a file is read through the RGBA path and not at its own depth.
    const std::vector<TiffCase> cases = {
        {"palette 1 bit, width not a multiple of 8", 21, 5, 1,
         [&](const std::string& p) { return WritePaletteTiff(p, 21, 5, 1, pal1, index1); },
         [&](int x, int y) { return pal1[size_t(index1(x, y))]; }},
        {"palette 4 bits, odd width", 13, 6, 4,
         [&](const std::string& p) { return WritePaletteTiff(p, 13, 6, 4, pal4, index4); },
         [&](int x, int y) { return pal4[size_t(index4(x, y))]; }},
        {"palette 8 bits", 30, 9, 8,
         [&](const std::string& p) { return WritePaletteTiff(p, 30, 9, 8, pal8, index8); },
         [&](int x, int y) { return pal8[size_t(index8(x, y))]; }},
        {"RGB 24 bits, rows not a multiple of 4 bytes", 7, 5, 24,
         [](const std::string& p) { return WriteRgbTiff(p, 7, 5, Pattern); }, Pattern},
        {"RGB 24 bits LZW", 40, 33, 24,
         [](const std::string& p) { return WriteRgbTiff(p, 40, 33, Pattern, 3, COMPRESSION_LZW); }, Pattern},
        {"RGB 24 bits Deflate, one strip", 40, 33, 24,
         [](const std::string& p) { return WriteRgbTiff(p, 40, 33, Pattern, 3, COMPRESSION_ADOBE_DEFLATE, 0, 33); },
         Pattern},
        {"RGB 24 bits PackBits", 40, 10, 24,
         [](const std::string& p) { return WriteRgbTiff(p, 40, 10, Pattern, 3, COMPRESSION_PACKBITS); }, Pattern},
        {"RGBA 32 bits", 9, 4, 32, [](const std::string& p) { return WriteRgbTiff(p, 9, 4, Pattern, 4); }, Pattern},
        {"grey 16 bits, through the RGBA reader", 11, 3, 32,
         [&](const std::string& p) { return WriteGrey16Tiff(p, 11, 3, grey); },
         [&](int x, int y) { return Rgb(grey(x, y), grey(x, y), grey(x, y)); }},
    };
    // Each case gets its own TempDir, so a file left by one case cannot be loaded by the next. An
    // ASSERT failure inside the loop ends the whole test, not just that case.
    for (const TiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "tile.tif";
        ASSERT_TRUE(c.write(path));
        CImage image;
        ASSERT_EQ(image.Load(path), kImageOk);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_EQ(image.GetBPP(), c.expectedBits);
        ExpectPixels(image, c.width, c.height, c.colour);
    }
}

TEST(CImageTest, TiledTiffComesThroughTheRgbaReader)
{
    TempDir dir;
    const std::string path = dir / "tiled.tif";
    // The tiled file is written directly with libtiff because the helper writers only make strip
    // layouts.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const int w = 20, h = 18;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // With 16 by 16 tiles, a 20 by 18 image needs a 2 by 2 grid of tiles. The right and bottom
    // tiles hang past the image, and the reader must crop them.
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    std::vector<uint8_t> tile(16 * 16 * 3);
    for (int ty = 0; ty < h; ty += 16)
        for (int tx = 0; tx < w; tx += 16) {
            // Every tile is filled in full, including the part beyond the image edge, so any of
            // that padding that leaks into the loaded image shows up as a wrong pixel.
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const uint32_t c = Pattern(tx + x, ty + y);
                    uint8_t* p = &tile[size_t(y * 16 + x) * 3];
                    p[0] = Red(c), p[1] = Green(c), p[2] = Blue(c);
                }
            // TIFFWriteTile takes the pixel coordinates of the tile's top-left corner, not a tile
            // number.
            TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0);
        }
    TIFFClose(tif);
    CImage image;
    ASSERT_EQ(image.Load(path), kImageOk);
    // A tiled file always comes out at 32 bits because it goes through the RGBA reader.
    EXPECT_EQ(image.GetBPP(), 32);
    ExpectPixels(image, w, h, Pattern);
}

TEST(CImageTest, FourthSampleOfA32BitTiffIsKept)
{
    TempDir dir;
    // The seventh argument is the value written into the fourth sample of every pixel.
    ASSERT_TRUE(WriteRgbTiff(dir / "a.tif", 3, 2, Pattern, 4, COMPRESSION_NONE, 0x9C));
    CImage image;
    ASSERT_EQ(image.Load(dir / "a.tif"), kImageOk);
    EXPECT_EQ(image.GetBits()[3], 0x9C);
    CImagePixels pixels(image);
    // The colour is given with red in the low byte and stored in blue, green, red order, so
    // 0x000000FF puts 0xFF in byte 2. The check on byte 3 shows that WritePixel leaves the fourth
    // byte alone.
    pixels.WritePixel(0, 0, 0x000000FF);
    EXPECT_EQ(image.GetBits()[0], 0x00);
    EXPECT_EQ(image.GetBits()[2], 0xFF);
    EXPECT_EQ(image.GetBits()[3], 0x9C);
}

TEST(CImageTest, BrokenFilesFailWithTheirCodeAndPrintNothing)
{
    TempDir dir;
    ASSERT_TRUE(WriteRgbTiff(dir / "good.tif", 64, 64, Pattern));
    const std::string good = TempDir::Read(dir / "good.tif");
    // The NUL is appended on its own line because a string built from a literal would stop at it.
    // "II*\0" is the little-endian TIFF signature, so the bytes after it are parsed as a
    // directory.
    std::string garbage = "II*";
    garbage += '\0';
    for (int i = 0; i < 500; ++i)
        garbage += char((i * 7919) & 0xFF);
    // Offset 30 is the compression field of the 40-byte info header that follows the 14-byte file
    // header. Setting it to 1 marks the pixels as 8-bit run-length encoded.
    std::string rle = MakeBmp(4, 4, 8, DistinctPalette(256));
    Put32(rle, 30, 1);
    // Halving the file keeps the headers intact, so the loader sees a valid header and must notice
    // that the pixel data runs out.
    std::string shortBmp = MakeBmp(40, 40, 24);
    shortBmp.resize(shortBmp.size() / 2);

    struct BrokenCase {
        const char* name;
        std::string bytes;
        uint32_t code;
    };
    // Every case must fail with the generic code. None may report success with a partly filled
    // image.
    const std::vector<BrokenCase> cases = {
        {"empty file", "", kImageFailed},
        {"text", "not a picture at all", kImageFailed},
        {"TIFF signature and garbage", garbage, kImageFailed},
        {"TIFF cut in half", good.substr(0, good.size() / 2), kImageFailed},
        {"TIFF whose strips lie beyond the file", ClaimingTiff(64, 64), kImageFailed},
        {"TIFF claiming billions of pixels in a few bytes", ClaimingTiff(50000, 50000), kImageFailed},
        {"BMP signature only", "BM", kImageFailed},
        {"BMP run-length compressed", rle, kImageFailed},
        {"BMP cut in half", shortBmp, kImageFailed},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir::Write(dir / "broken", c.bytes);
        CImage image;
        // Stderr is captured across each load, so a message printed by the loader or by libtiff
        // fails the case.
        testing::internal::CaptureStderr();
        const uint32_t code = image.Load(dir / "broken");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(code, c.code);
        // A failed load must leave the image empty, not half built.
        EXPECT_TRUE(image.IsNull());
    }
    // A file that cannot be had carries the system's code; a pipe is neither waited on nor read.
    CImage image;
    // The expected codes put the system's errno value under a 0x8007 prefix, as the EISDIR and
    // ENAMETOOLONG notes on the next lines show.
    EXPECT_EQ(image.Load(dir / "missing.tif"), 0x80070002u);
    EXPECT_EQ(image.Load(dir.path()), 0x80070015u);  // a folder: EISDIR
    // A FIFO named like a TIFF would block a plain open-and-read until a writer appeared, so this
    // line checks that Load rejects it without waiting.
    ASSERT_EQ(::mkfifo((dir / "pipe.tif").c_str(), 0600), 0);
    EXPECT_EQ(image.Load(dir / "pipe.tif"), kImageFailed);
    // A 5000-character name is longer than the system allows for a path component, so the open
    // fails before anything is read.
    EXPECT_EQ(image.Load(std::string(5000, 'x')), 0x80070024u);  // ENAMETOOLONG
}

TEST(CImageTest, BmpFilesLoadAtEveryDepthTopRowFirst)
{
    struct BmpCase {
        const char* name;
        int width, height, bits;
        std::vector<uint32_t> palette;
        std::function<uint32_t(int, int)> raw;  // what is stored
        ColourAt colour;                        // what ReadPixel must give
    };
    const auto pal2 = DistinctPalette(2), pal16 = DistinctPalette(16), pal256 = DistinctPalette(256);
    // Only 15 bits are used, so the top bit of each 16-bit word stays clear, matching the 5-5-5
    // layout.
    auto word = [](int x, int y) { return uint32_t((x * 1237 + y * 311) & 0x7FFF); };
    const std::vector<BmpCase> cases = {
        {"1 bit", 19, 3, 1, pal2, [](int x, int y) { return uint32_t((x + y) % 2); },
         [&](int x, int y) { return pal2[size_t((x + y) % 2)]; }},
        {"4 bits", 5, 4, 4, pal16, [](int x, int y) { return uint32_t((x * 3 + y) % 16); },
         [&](int x, int y) { return pal16[size_t((x * 3 + y) % 16)]; }},
        {"8 bits", 6, 3, 8, pal256, [](int x, int y) { return uint32_t((x * 41 + y) % 256); },
         [&](int x, int y) { return pal256[size_t((x * 41 + y) % 256)]; }},
        {"16 bits 5-5-5, unscaled", 3, 3, 16, {}, word,
         [&](int x, int y) {
             // The expected colour puts bits 10 to 14 in the low (red) byte, bits 5 to 9 in green
             // and bits 0 to 4 in blue, without widening them; for example, 0x7FFF reads as
             // 0x001F1F1F.
             const uint32_t w = word(x, y);
             return ((w >> 10) & 31) | (((w >> 5) & 31) << 8) | ((w & 31) << 16);
         }},
        {"24 bits bottom-up", 5, 4, 24, {}, Pattern, Pattern},
        {"24 bits top-down", 5, -4, 24, {}, Pattern, Pattern},
        {"32 bits", 3, 2, 32, {}, Pattern, Pattern},
    };
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A negative height is the BMP way of marking rows stored top row first, so the row count
        // is its absolute value.
        const int rows = c.height < 0 ? -c.height : c.height;
        std::string bmp = MakeBmp(c.width, c.height, c.bits, c.palette);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < c.width; ++x)
                SetBmpPixel(bmp, x, y, c.raw(x, y));
        TempDir dir;
        TempDir::Write(dir / "a.bmp", bmp);
        CImage image;
        ASSERT_EQ(image.Load(dir / "a.bmp"), kImageOk);
        EXPECT_EQ(image.GetBPP(), c.bits);
        // A bottom-up file must load with a negative pitch and a top-down file with a positive
        // one, which shows that rows are addressed in place and not flipped.
        EXPECT_EQ(image.GetPitch() < 0, c.height > 0);
        ExpectPixels(image, c.width, rows, c.colour);
        // The same bytes in memory give the same picture.
        CImage fromMemory;
        // The same bytes loaded from memory must give the same pixels, so both entry points are
        // checked on every depth.
        ASSERT_EQ(fromMemory.LoadFromMemory(reinterpret_cast<const unsigned char*>(bmp.data()), bmp.size()), kImageOk);
        ExpectPixels(fromMemory, c.width, rows, c.colour);
    }
}

TEST(CImagePixelsTest, ReadAndWriteFollowTheBitLayoutOfEachDepth)
{
    // At 1 bit, x = 9 is bit 6 of the row's second byte; at 4 bits x = 0 is the high nibble.
    std::string one = MakeBmp(16, 1, 1, {0x000000, 0xFFFFFF});
    // StoredRow gives the file offset of a row's first byte. The byte 0x40 sets only bit 6 of the
    // second byte, and the leftmost pixel is the most significant bit, so bit 6 of byte 1 is x =
    // 9.
    one[size_t(StoredRow(one, 0)) + 1] = char(0x40);
    CImage oneBit;
    ASSERT_EQ(oneBit.LoadFromMemory(reinterpret_cast<const unsigned char*>(one.data()), one.size()), kImageOk);
    CImagePixels onePixels(oneBit);
    EXPECT_EQ(onePixels.ReadPixel(9, 0), 0xFFFFFFu);
    EXPECT_EQ(onePixels.ReadPixel(8, 0), 0u);
    EXPECT_EQ(onePixels.ReadPixel(10, 0), 0u);

    std::string four = MakeBmp(2, 1, 4, DistinctPalette(16));
    // In 0x3A the high nibble 3 belongs to x = 0 and the low nibble 0xA (index 10) to x = 1.
    four[size_t(StoredRow(four, 0))] = char(0x3A);
    CImage fourBit;
    ASSERT_EQ(fourBit.LoadFromMemory(reinterpret_cast<const unsigned char*>(four.data()), four.size()), kImageOk);
    CImagePixels fourPixels(fourBit);
    EXPECT_EQ(fourPixels.ReadPixel(0, 0), DistinctPalette(16)[3]);
    EXPECT_EQ(fourPixels.ReadPixel(1, 0), DistinctPalette(16)[10]);
    // Writing stores the nearest colour of the table; the other nibble keeps its value.
    fourPixels.WritePixel(1, 0, DistinctPalette(16)[5] + 0x010101);
    EXPECT_EQ(fourBit.GetBits()[0], 0x35);

    // At 16 bits the word 0x7FFF reads as 0x001F1F1F: the 5-bit values as stored.
    std::string sixteen = MakeBmp(2, 1, 16);
    // Put16 stores the word little-endian at the first pixel of the row.
    Put16(sixteen, StoredRow(sixteen, 0), 0x7FFF);
    CImage words;
    ASSERT_EQ(words.LoadFromMemory(reinterpret_cast<const unsigned char*>(sixteen.data()), sixteen.size()), kImageOk);
    CImagePixels wordPixels(words);
    EXPECT_EQ(wordPixels.ReadPixel(0, 0), 0x001F1F1Fu);
}

// A 16-bit write stores the top five bits of each 8-bit channel, each in its own five bits of the
// word, and a pixel read, widened and written again keeps its word.
TEST(CImagePixelsTest, SixteenBitWritesStoreFiveBitChannels)
{
    struct WordCase {
        uint32_t colour;
        unsigned word;
    };
    // In the last case, red 0x40 >> 3 = 8 goes to bits 10 to 14, green 0x80 >> 3 = 16 to bits 5 to
    // 9, and blue 0xC0 >> 3 = 24 to bits 0 to 4, so the word is 0x2218. Channel values of 7 or
    // less drop out entirely.
    const std::vector<WordCase> cases = {
        {0x00FFFFFF, 0x7FFF}, {0x000000FF, 0x7C00},  // white; red alone
        {0x0000FF00, 0x03E0}, {0x00FF0000, 0x001F},  // green alone; blue alone leaves green clear
        {0x00080808, 0x0421}, {0x00070707, 0x0000},  // the lowest step of each channel; below it
        {0x00C08040, (0x40 >> 3 << 10) | (0x80 >> 3 << 5) | (0xC0 >> 3)},
    };
    std::string bmp = MakeBmp(1, 1, 16);
    CImage image;
    ASSERT_EQ(image.LoadFromMemory(reinterpret_cast<const unsigned char*>(bmp.data()), bmp.size()), kImageOk);
    CImagePixels pixels(image);
    // Reads the stored word little-endian from the first two bytes of the only pixel.
    auto word = [&image] { return unsigned(image.GetBits()[0] | (image.GetBits()[1] << 8)); };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        // Starting each write from 0x8080 sets the top bit and some channel bits, so the check
        // proves that the write replaces the whole word.
        image.GetBits()[0] = image.GetBits()[1] = 0x80;  // the unused top bit is cleared too
        pixels.WritePixel(0, 0, c.colour);
        EXPECT_EQ(word(), c.word);
    }
    for (unsigned w : {0x0000u, 0x7FFFu, 0x4210u, 0x1234u, 0x6B5Au, 0x001Fu}) {
        SCOPED_TRACE(testing::Message() << std::hex << w);
        image.GetBits()[0] = uint8_t(w), image.GetBits()[1] = uint8_t(w >> 8);
        // ReadPixel gives the raw 5-bit values, and WidenFiveBitChannels turns them back into a
        // full colour. Writing that colour must give back exactly the starting word.
        pixels.WritePixel(0, 0, WidenFiveBitChannels(pixels.ReadPixel(0, 0)));
        EXPECT_EQ(word(), w);
    }
}

TEST(CImagePixelsTest, WritesOutsideThePictureChangeNothing)
{
    CImage image;
    ASSERT_TRUE(image.Create(3, 2, 32));
    const int bytes = 3 * 4 * 2;
    // A created image is bottom-up, so GetBits() points to the top row, which is last in memory.
    // With a pitch of -12 (3 pixels × 4 bytes, no padding), GetBits() + GetPitch() is the start of
    // the 24-byte buffer.
    std::vector<uint8_t> before(image.GetBits() + image.GetPitch(), image.GetBits() + image.GetPitch() + bytes);
    CImagePixels pixels(image);
    // The points lie one step past the right, top, left and bottom edges, plus one far outside.
    // Each write must be dropped, not clamped onto an edge pixel.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{3, 0}, {0, -1}, {-1, 0}, {0, 2}, {1000, 1000}})
        pixels.WritePixel(x, y, 0xFFFFFF);
    std::vector<uint8_t> after(image.GetBits() + image.GetPitch(), image.GetBits() + image.GetPitch() + bytes);
    EXPECT_EQ(before, after);
}

TEST(CImageTest, CreateWriteAndSaveGiveABmpThatTheMapBitmapReads)
{
    TempDir dir;
    CImage image;
    ASSERT_TRUE(image.Create(5, 3, 32));
    EXPECT_LT(image.GetPitch(), 0);  // rows bottom-up, as a created bitmap is
    {
        CImagePixels pixels(image);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                pixels.WritePixel(x, y, Pattern(x, y));
    }
    ASSERT_EQ(image.Save(dir / "a.bmp"), kImageOk);
    const std::string bytes = TempDir::Read(dir / "a.bmp");
    // The expected size is 14 + 40 header bytes plus 5 × 4 × 3 = 60 pixel bytes, which is 114. A
    // 32-bit row of 20 bytes is already a multiple of 4, so no padding is added.
    ASSERT_EQ(bytes.size(), 14u + 40 + 5 * 4 * 3);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // Offset 2 holds the total file size, offset 10 the start of the pixel data, and offset 14 the
    // size of the info header.
    EXPECT_EQ(Get32(bytes, 2), bytes.size());
    EXPECT_EQ(Get32(bytes, 10), 54u);
    EXPECT_EQ(Get32(bytes, 14), 40u);
    EXPECT_EQ(Get32(bytes, 30), 0u);  // uncompressed
    // The bottom row comes first: pixel (0, 2) as displayed is the first pixel stored.
    EXPECT_EQ(uint8_t(bytes[54]), Blue(Pattern(0, 2)));
    EXPECT_EQ(uint8_t(bytes[56]), Red(Pattern(0, 2)));

    // FakeShell collects any message the map bitmap would show, so an empty list means the saved
    // file loaded without complaint.
    FakeShell shell;
    CMyBitMap bitmap(&shell);
    bitmap.LoadFromFile(dir / "a.bmp");
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_EQ(bitmap.width, 5);
    EXPECT_EQ(bitmap.height, 3);

    // 24-bit and palette pictures with padded rows survive a save and a load.
    const auto palette = DistinctPalette(16);
    // At a width of 7, a 4-bit row holds 3.5 bytes of pixels padded to 4, and a 24-bit row holds
    // 21 bytes padded to 24. Both saves must therefore write padding that the loader skips.
    ASSERT_TRUE(WritePaletteTiff(dir / "p.tif", 7, 3, 4, palette, [](int x, int y) { return (x + y) % 16; }));
    ASSERT_TRUE(WriteRgbTiff(dir / "c.tif", 7, 3, Pattern));
    for (const char* name : {"p.tif", "c.tif"}) {
        SCOPED_TRACE(name);
        CImage original, again;
        ASSERT_EQ(original.Load(dir / name), kImageOk);
        ASSERT_EQ(original.Save(dir / "copy.bmp"), kImageOk);
        ASSERT_EQ(again.Load(dir / "copy.bmp"), kImageOk);
        EXPECT_EQ(again.GetBPP(), original.GetBPP());
        // The expected colours come from the original image, so the round trip must keep the
        // depth, the palette and every pixel.
        CImagePixels want(original);
        ExpectPixels(again, 7, 3, [&](int x, int y) { return want.ReadPixel(x, y); });
    }
}

TEST(CImageTest, SaveNeverFollowsAPlantedLink)
{
    TempDir dir;
    TempDir::Write(dir / "victim", "keep me");
    // out.bmp is a symbolic link to a file that must not change. Save has to refuse the path
    // rather than write through the link.
    ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "out.bmp").c_str()), 0);
    CImage image;
    ASSERT_TRUE(image.Create(2, 2, 32));
    EXPECT_EQ(image.Save(dir / "out.bmp"), kImageFailed);
    EXPECT_EQ(TempDir::Read(dir / "victim"), "keep me");
}

TEST(CImageTest, StretchBltRepeatsAndDropsRowsAndColumnsWithoutBlending)
{
    CImage source;
    ASSERT_TRUE(source.Create(5, 3, 24));
    {
        CImagePixels pixels(source);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                pixels.WritePixel(x, y, Pattern(x, y));
    }
    struct Size {
        int w, h;
    };
    for (Size to : {Size{10, 6}, Size{2, 2}, Size{7, 3}, Size{5, 3}, Size{1, 7}}) {
        SCOPED_TRACE(std::to_string(to.w) + "x" + std::to_string(to.h));
        CImage dest;
        ASSERT_TRUE(dest.Create(to.w, to.h, 32));
        ASSERT_TRUE(source.StretchBlt(dest, 0, 0, to.w, to.h));
        // Each destination pixel takes the source pixel at x × 5 / w and y × 3 / h, rounded down.
        // For 10 by 6, x = 3 reads column 15 / 10 = 1, so each column appears twice. For 2 by 2,
        // (1, 1) reads source (2, 1).
        ExpectPixels(dest, to.w, to.h, [&](int x, int y) { return Pattern(x * 5 / to.w, y * 3 / to.h); });
    }
}

TEST(CImageTest, StretchBltShowsPaletteAndFiveBitPicturesInTheirTrueColours)
{
    const auto palette = DistinctPalette(16);
    std::string four = MakeBmp(3, 2, 4, palette);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            SetBmpPixel(four, x, y, uint32_t(x + 3 * y));
    CImage source;
    ASSERT_EQ(source.LoadFromMemory(reinterpret_cast<const unsigned char*>(four.data()), four.size()), kImageOk);
    CImage dest;
    ASSERT_TRUE(dest.Create(6, 4, 32));
    ASSERT_TRUE(source.StretchBlt(dest, 0, 0, 6, 4));
    // Doubling 3 by 2 to 6 by 4 means each source pixel fills a 2 by 2 block. The expected colour
    // is the palette entry, not the raw index.
    ExpectPixels(dest, 6, 4, [&](int x, int y) { return palette[size_t(x / 2 + 3 * (y / 2))]; });

    // 5-bit channels are widened to full brightness: 0x7FFF is white, 0x4210 mid grey.
    std::string words = MakeBmp(2, 1, 16);
    SetBmpPixel(words, 0, 0, 0x7FFF);
    SetBmpPixel(words, 1, 0, 0x4210);
    // Reloading source replaces its earlier 4-bit picture. Only the two pixels of row 0 in dest
    // are overwritten and then checked.
    ASSERT_EQ(source.LoadFromMemory(reinterpret_cast<const unsigned char*>(words.data()), words.size()), kImageOk);
    ASSERT_TRUE(source.StretchBlt(dest, 0, 0, 2, 1));
    CImagePixels pixels(dest);
    EXPECT_EQ(pixels.ReadPixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(pixels.ReadPixel(1, 0), 0x00848484u);
}

TEST(CImageTest, AttachTakesTheBuiltInPicturesAndFailsForAMissingOne)
{
    CImage image;
    // A name that is not embedded must fail and leave the image empty.
    EXPECT_FALSE(image.Attach("no-such-picture.tif"));
    EXPECT_TRUE(image.IsNull());
    for (const char* name : {"start.tif", "stamp.bmp"}) {
        SCOPED_TRACE(name);
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        // A picture that is not embedded is skipped, so the test passes whichever built-in
        // pictures are present.
        if (!FindEmbeddedFile(name, data, size))
            continue;  // the program carries no such picture
        CImage picture;
        ASSERT_TRUE(picture.Attach(name));
        EXPECT_GT(picture.GetWidth(), 0);
        EXPECT_GT(picture.GetHeight(), 0);
    }
}

} // namespace

namespace {

// Damaged copies of good files (cut short at many lengths, bytes overwritten) must load or fail
// cleanly; a picture that loads must be readable in full. Run under the sanitizers this finds
// any read or write outside a buffer.
TEST(CImageTest, DamagedFilesNeverCrash)
{
    TempDir dir;
    ASSERT_TRUE(WritePaletteTiff(dir / "p.tif", 37, 11, 4, DistinctPalette(16), [](int x, int y) { return x ^ y; }));
    // The last argument of 7 rows per strip splits the 20 rows into three LZW strips, so damage
    // can land in any one of them.
    ASSERT_TRUE(WriteRgbTiff(dir / "l.tif", 30, 20, Pattern, 3, COMPRESSION_LZW, 0, 7));
    ASSERT_TRUE(WriteRgbTiff(dir / "a.tif", 9, 9, Pattern, 4));
    std::string bmp = MakeBmp(13, 5, 8, DistinctPalette(256), 0x42);
    std::vector<std::string> originals = {TempDir::Read(dir / "p.tif"), TempDir::Read(dir / "l.tif"),
                                          TempDir::Read(dir / "a.tif"), bmp};
    // A fixed seed makes the same damage happen on every run, so a failure can be reproduced.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        // This is a linear congruential step. Shifting right by 8 drops the low bits, which repeat
        // with a short period.
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    testing::internal::CaptureStderr();
    int loaded = 0, failed = 0;
    for (const std::string& original : originals) {
        std::vector<std::string> damaged;
        // The step of 1 + size / 40 gives about forty cut lengths from empty up to one byte short
        // of the whole file.
        for (size_t length = 0; length < original.size(); length += 1 + original.size() / 40)
            damaged.push_back(original.substr(0, length));
        for (int i = 0; i < 60; ++i) {
            std::string copy = original;
            // Copy i has 1 + i % 4 bytes overwritten, so between one and four bytes. Each byte
            // uses two draws: one for the position and one for the value.
            for (int k = 0; k < 1 + i % 4; ++k)
                copy[next() % copy.size()] = char(next());
            damaged.push_back(copy);
        }
        for (const std::string& bytes : damaged) {
            CImage image;
            const uint32_t code =
                image.LoadFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            // The only codes allowed are success, the generic failure and out of memory. Any other
            // code, such as a system error, fails at once.
            ASSERT_TRUE(code == kImageOk || code == kImageFailed || code == kImageOutOfMemory);
            if (code != kImageOk) {
                EXPECT_TRUE(image.IsNull());
                ++failed;
                continue;
            }
            ++loaded;
            CImagePixels pixels(image);
            uint32_t sum = 0;
            // Reads are capped at 200 by 200 so that a damaged header declaring a huge size still
            // loads in bounded time. The sum keeps the reads from being dropped as unused.
            for (int y = 0; y < image.GetHeight() && y < 200; ++y)
                for (int x = 0; x < image.GetWidth() && x < 200; ++x)
                    sum += pixels.ReadPixel(x, y);
            (void)sum;
        }
    }
    // Stderr is captured across every damaged load, so a single printed line from any of them
    // fails the test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Both counts must be above zero: the damage must break some files yet leave some loadable, so
    // both the failure path and the pixel reads are exercised.
    EXPECT_GT(failed, 0);
    EXPECT_GT(loaded, 0);
}

} // namespace
