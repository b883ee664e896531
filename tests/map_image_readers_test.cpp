// The image readers on files that test their limits: TIFF strips and tiles that fail to decode on
// every reading path, claimed sizes beyond any picture or beyond what the file holds, alpha kept
// alike whatever the storage, the old 12-byte BMP header, and palette indices beyond the palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tiffio.h>

#include "MapFixtures.h"
#include "PixelChecks.h"
#include "TempDir.h"
#include "map/CImage.h"
#include "map/CImagePixels.h"

using namespace fixtures;

namespace {

uint32_t Colour(int x, int y) { return Rgb((x * 29 + y * 3) & 0xFF, (y * 17 + 5) & 0xFF, (x * y + 11) & 0xFF); }

// How a test TIFF stores its samples.
struct Layout {
    bool tiled = false;
    bool separate = false;     // one plane per sample
    int bits = 8;              // per sample: 8 or 16
    int samples = 3;           // 1 grey, 3 RGB, 4 RGB and unassociated alpha
    uint16_t compression = COMPRESSION_ADOBE_DEFLATE;
    int rowsPerStrip = 8;
};

// The sample values of pixel (x, y): red, green, blue of colour (grey: red), then alpha.
uint32_t SampleOf(const ColourAt& colour, int alpha, int x, int y, int sample)
{
    const uint32_t c = colour(x, y);
    const uint32_t v = sample == 0 ? Red(c) : sample == 1 ? Green(c) : sample == 2 ? Blue(c) : uint32_t(alpha);
    return v;
}

bool WriteLayoutTiff(const std::string& path, int width, int height, const Layout& l, const ColourAt& colour,
                     int alpha = 0x40)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
    if (l.samples == 4) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const int planes = l.separate ? l.samples : 1;
    const int perPixel = l.separate ? 1 : l.samples;
    const int bytes = l.bits / 8;
    // Fills a block of w x h pixels from (x0, y0) of one plane; pixels beyond the picture stay 0.
    auto fill = [&](std::vector<uint8_t>& buffer, int x0, int y0, int w, int h, int plane) {
        std::fill(buffer.begin(), buffer.end(), 0);
        for (int y = 0; y < h && y0 + y < height; ++y)
            for (int x = 0; x < w && x0 + x < width; ++x)
                for (int s = 0; s < perPixel; ++s) {
                    const uint32_t v = SampleOf(colour, alpha, x0 + x, y0 + y, l.separate ? plane : s);
                    uint8_t* p = &buffer[(size_t(y * w + x) * perPixel + size_t(s)) * size_t(bytes)];
                    if (bytes == 2) {
                        const uint16_t wide = uint16_t(v * 257);
                        std::memcpy(p, &wide, 2);
                    } else {
                        *p = uint8_t(v);
                    }
                }
    };
    bool ok = true;
    if (l.tiled) {
        const int side = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, side);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, side);
        std::vector<uint8_t> tile(size_t(side * side * perPixel * bytes));
        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; y < height; y += side)
                for (int x = 0; x < width; x += side) {
                    fill(tile, x, y, side, side, plane);
                    ok = ok && TIFFWriteTile(tif, tile.data(), uint32_t(x), uint32_t(y), 0, uint16_t(plane)) >= 0;
                }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(l.rowsPerStrip));
        std::vector<uint8_t> row(size_t(width * perPixel * bytes));
        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; y < height; ++y) {
                fill(row, 0, y, width, 1, plane);
                ok = ok && TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(plane)) >= 0;
            }
    }
    TIFFClose(tif);
    return ok;
}

// Where the first and the last strip or tile of a TIFF file lie.
std::pair<uint64_t, uint64_t> ChunkOffsets(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr)
        return {0, 0};
    uint64_t* offsets = nullptr;
    const bool tiled = TIFFIsTiled(tif) != 0;
    TIFFGetField(tif, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets);
    const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    const std::pair<uint64_t, uint64_t> result = offsets != nullptr ? std::make_pair(offsets[0], offsets[count - 1])
                                                                    : std::make_pair(uint64_t(0), uint64_t(0));
    TIFFClose(tif);
    return result;
}

// Size and every pixel of a loaded picture.
void ExpectPicture(CImage& image, int width, int height, const ColourAt& colour)
{
    ASSERT_EQ(image.GetWidth(), width);
    ASSERT_EQ(image.GetHeight(), height);
    ExpectPixels(image, width, height, colour);
}

TEST(ImageReadersTest, AStripOrTileThatFailsToDecodeFailsThePictureOnEveryPath)
{
    auto grey = [](int x, int y) { const int v = (x * 7 + y) & 0xFF; return Rgb(v, v, v); };
    struct PathCase {
        const char* name;
        Layout layout;
        ColourAt colour;
    };
    Layout tiles, planes, wide, rows;
    tiles.tiled = true;
    planes.separate = true;
    wide.bits = 16, wide.samples = 1;
    const std::vector<PathCase> cases = {
        {"contiguous strips, read row by row", rows, Colour},
        {"tiles", tiles, Colour},
        {"separate planes", planes, Colour},
        {"16-bit grey strips", wide, grey},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "a.tif";
        ASSERT_TRUE(WriteLayoutTiff(path, 37, 29, c.layout, c.colour));
        CImage intact;
        ASSERT_EQ(intact.Load(path), kImageOk);
        ExpectPicture(intact, 37, 29, c.colour);

        const std::string good = TempDir::Read(path);
        const auto [first, last] = ChunkOffsets(path);
        ASSERT_GT(first, 0u);
        for (uint64_t at : {first, last}) {
            SCOPED_TRACE(at == first ? "first chunk" : "last chunk");
            std::string bad = good;
            for (uint64_t i = at; i < at + 6 && i < bad.size(); ++i)
                bad[size_t(i)] = char(0xFF);  // no longer a deflate stream
            TempDir::Write(path, bad);
            CImage image;
            EXPECT_EQ(image.Load(path), kImageFailed);
            EXPECT_TRUE(image.IsNull());
        }
    }
}

TEST(ImageReadersTest, UnassociatedAlphaKeepsTheStoredColoursWhateverTheStorage)
{
    Layout strips, tiles, planes;
    strips.samples = tiles.samples = planes.samples = 4;
    tiles.tiled = true;
    planes.separate = true;
    for (const auto& [name, layout] : std::vector<std::pair<const char*, Layout>>{
             {"strips", strips}, {"tiles", tiles}, {"separate planes", planes}}) {
        SCOPED_TRACE(name);
        TempDir dir;
        ASSERT_TRUE(WriteLayoutTiff(dir / "a.tif", 21, 18, layout, Colour, 0x40));
        CImage image;
        ASSERT_EQ(image.Load(dir / "a.tif"), kImageOk);
        ASSERT_EQ(image.GetBPP(), 32);
        ExpectPicture(image, 21, 18, Colour);
        EXPECT_EQ(image.GetBits()[3], 0x40);  // the alpha stays beside the colour
    }
}

TEST(ImageReadersTest, SizesBeyondAnyPictureOrBeyondWhatTheFileHoldsAreRefused)
{
    TempDir dir;
    // One grey level over 2000 x 2000 pixels in one deflate strip: about as far as deflate shrinks.
    Layout flat;
    flat.samples = 1;
    flat.rowsPerStrip = 2000;
    ASSERT_TRUE(WriteLayoutTiff(dir / "flat.tif", 2000, 2000, flat, [](int, int) { return Rgb(90, 90, 90); }));
    Layout plain;
    plain.compression = COMPRESSION_NONE;
    ASSERT_TRUE(WriteLayoutTiff(dir / "plain.tif", 300, 7, plain, Colour));  // samples fill the file exactly

    struct SizeCase {
        const char* name;
        std::string bytes;
        uint32_t code;
    };
    const std::vector<SizeCase> cases = {
        // Damage is judged before size: a header that the file cannot back is damaged, however
        // many pixels it claims.
        {"TIFF of 16,000 x 16,000 in 130 bytes", ClaimingTiff(16000, 16000), kImageFailed},
        {"TIFF of 45,000 x 1,000 in 130 bytes", ClaimingTiff(45000, 1000), kImageFailed},
        {"1-bit BMP of 8,000 x 6,000 cut to its headers", MakeBmp(8000, 6000, 1, {0, 0xFFFFFF}).substr(0, 70),
         kImageFailed},
        {"16-bit deflate TIFF of 7,000 x 5,000 in 130 bytes", ClaimingTiff(7000, 5000, 16, COMPRESSION_ADOBE_DEFLATE, 16),
         kImageFailed},
        {"uncompressed TIFF of 400 x 400 in 130 bytes", ClaimingTiff(400, 400), kImageFailed},
        {"1-bit BMP of 8,000 x 6,000", MakeBmp(8000, 6000, 1, {0, 0xFFFFFF}), kImageOutOfMemory},
        {"one grey level deflated", TempDir::Read(dir / "flat.tif"), kImageOk},
        {"uncompressed TIFF, samples to the last byte", TempDir::Read(dir / "plain.tif"), kImageOk},
        {"BMP of 2 x 40,000", MakeBmp(2, 40000, 24), kImageOk},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image;
        EXPECT_EQ(image.LoadFromMemory(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
                  c.code);
        EXPECT_EQ(image.IsNull(), c.code != kImageOk);
    }
}

TEST(ImageReadersTest, OldBmpHeaderHeightsAreUnsignedAndRowsBottomUp)
{
    struct CoreCase {
        const char* name;
        int width, height, bits;
        std::vector<uint32_t> palette;
    };
    std::vector<uint32_t> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(Rgb(i, 255 - i, i / 2));
    const std::vector<CoreCase> cases = {
        {"24 bits, 2 x 40,000", 2, 40000, 24, {}},
        {"24 bits, 3 x 32,768", 3, 32768, 24, {}},
        {"8 bits, 5 x 3", 5, 3, 8, palette},
    };
    for (const CoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bmp = CoreBmp(c.width, c.height, c.bits, c.palette);
        // The first stored row is the bottom one, the last stored row the top one.
        const size_t offset = Get32(bmp, 10), rowBytes = size_t(RowBytes(c.width, c.bits));
        const size_t bottom = offset, top = offset + rowBytes * size_t(c.height - 1);
        uint32_t topColour = Rgb(1, 2, 3), bottomColour = Rgb(200, 100, 50);
        if (c.bits == 8) {
            bmp[top] = char(7), bmp[bottom] = char(250);
            topColour = palette[7], bottomColour = palette[250];
        } else {
            bmp[top] = char(Blue(topColour)), bmp[top + 1] = char(Green(topColour)), bmp[top + 2] = char(Red(topColour));
            bmp[bottom] = char(Blue(bottomColour)), bmp[bottom + 1] = char(Green(bottomColour)),
            bmp[bottom + 2] = char(Red(bottomColour));
        }
        CImage image;
        ASSERT_EQ(image.LoadFromMemory(reinterpret_cast<const unsigned char*>(bmp.data()), bmp.size()), kImageOk);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_LT(image.GetPitch(), 0);
        CImagePixels pixels(image);
        EXPECT_EQ(pixels.ReadPixel(0, 0), topColour);
        EXPECT_EQ(pixels.ReadPixel(0, c.height - 1), bottomColour);
    }
}

// Sets the count of one entry of a little-endian TIFF's first directory.
void SetTagCount(std::string& tiff, uint16_t tag, uint32_t count)
{
    const size_t ifd = Get32(tiff, 4);
    const size_t entries = uint8_t(tiff[ifd]) | (uint8_t(tiff[ifd + 1]) << 8);
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = ifd + 2 + 12 * i;
        if ((uint8_t(tiff[at]) | (uint8_t(tiff[at + 1]) << 8)) == tag)
            Put32(tiff, at + 4, count);
    }
}

// Sets the value of a one-number entry (SHORT or LONG) of a little-endian TIFF's first directory.
void SetTagValue(std::string& tiff, uint16_t tag, uint32_t value)
{
    const size_t ifd = Get32(tiff, 4);
    const size_t entries = uint8_t(tiff[ifd]) | (uint8_t(tiff[ifd + 1]) << 8);
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = ifd + 2 + 12 * i;
        if ((uint8_t(tiff[at]) | (uint8_t(tiff[at + 1]) << 8)) != tag)
            continue;
        if ((uint8_t(tiff[at + 2]) | (uint8_t(tiff[at + 3]) << 8)) == TIFF_SHORT)
            Put16(tiff, at + 8, uint16_t(value));
        else
            Put32(tiff, at + 8, value);
    }
}

// A palette index with no colour in the table makes the file unreadable, in both readers.
TEST(ImageReadersTest, PaletteIndicesBeyondThePaletteAreRefusedInBothReaders)
{
    const std::vector<uint32_t> four = {Rgb(10, 20, 30), Rgb(40, 50, 60), Rgb(70, 80, 90), Rgb(100, 110, 120)};
    std::vector<uint32_t> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(Rgb(i * 16, 0, 255 - i * 16));
    // An 8-bit picture whose table says four colours are used, with its pixels set to index.
    auto eightBit = [&](int index) {
        std::string s = MakeBmp(3, 2, 8, four);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                SetBmpPixel(s, x, y, uint32_t((x + y) % 4));
        SetBmpPixel(s, 2, 1, uint32_t(index));
        return s;
    };
    // A 4-bit picture using two colours.
    auto fourBit = [&](int index) {
        std::string s = MakeBmp(3, 1, 4, {four[0], four[1]});
        SetBmpPixel(s, 1, 0, uint32_t(index));
        return s;
    };
    // An 8-bit picture that names no count of colours, whose table ends after 16 entries where
    // its pixels begin.
    auto shortTable = [&](int index) {
        std::string s = MakeBmp(2, 2, 8, sixteen);
        Put32(s, 46, 0);
        SetBmpPixel(s, 0, 0, uint32_t(index));
        return s;
    };
    TempDir dir;
    ASSERT_TRUE(WritePaletteTiff(dir / "p.tif", 5, 3, 4, sixteen, [](int x, int y) { return x + y; }));
    std::string tiff = TempDir::Read(dir / "p.tif");
    const std::string fullTiff = tiff;
    SetTagCount(tiff, TIFFTAG_COLORMAP, 3 * 4);  // a table of 4 colours for 4-bit indices

    struct PaletteCase {
        const char* name;
        std::string bytes;
        uint32_t code;
    };
    const std::vector<PaletteCase> cases = {
        {"8 bits, four colours, index 3", eightBit(3), kImageOk},
        {"8 bits, four colours, index 4", eightBit(4), kImageFailed},
        {"8 bits, four colours, index 255", eightBit(255), kImageFailed},
        {"4 bits, two colours, index 1", fourBit(1), kImageOk},
        {"4 bits, two colours, index 15", fourBit(15), kImageFailed},
        {"table ended by the pixels, index 15", shortTable(15), kImageOk},
        {"table ended by the pixels, index 16", shortTable(16), kImageFailed},
        {"TIFF with its full colour map", fullTiff, kImageOk},
        {"TIFF colour map shorter than its indices", tiff, kImageFailed},
    };
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image;
        EXPECT_EQ(image.LoadFromMemory(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
                  c.code);
    }
    // Accepted pictures show the colours of their own table.
    CImage image;
    const std::string good = shortTable(15);
    ASSERT_EQ(image.LoadFromMemory(reinterpret_cast<const unsigned char*>(good.data()), good.size()), kImageOk);
    CImagePixels pixels(image);
    EXPECT_EQ(pixels.ReadPixel(0, 0), sixteen[15]);
}

// A grey TIFF of one level, width x height in one strip, written a row at a time.
bool WriteFlatTiff(const std::string& path, uint32_t width, uint32_t height, uint16_t compression)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    const std::vector<uint8_t> row(width, 90);
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y)
        ok = TIFFWriteScanline(tif, const_cast<uint8_t*>(row.data()), y, 0) >= 0;
    TIFFClose(tif);
    return ok;
}

uint32_t LoadBytes(CImage& image, const std::string& bytes)
{
    return image.LoadFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The largest picture the program reads is the start picture of 4000 x 4000 pixels: one pixel more
// is refused before anything is allocated, however well the file is made.
TEST(ImageReadersTest, ThePixelCapIsTheLargestPictureTheProgramReads)
{
    struct CapCase {
        const char* name;
        uint32_t width, height;
        uint32_t code;
    };
    const std::vector<CapCase> cases = {
        {"4000 x 4000", 4000, 4000, kImageOk},
        {"4001 x 4000", 4001, 4000, kImageOutOfMemory},
        {"4000 x 4001", 4000, 4001, kImageOutOfMemory},
        {"16,000,000 x 1", 16000000, 1, kImageOk},
        {"16,000,001 x 1", 16000001, 1, kImageOutOfMemory},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(WriteFlatTiff(dir / "flat.tif", c.width, c.height, COMPRESSION_ADOBE_DEFLATE));
        CImage tiff;
        EXPECT_EQ(LoadBytes(tiff, TempDir::Read(dir / "flat.tif")), c.code);
        if (c.code == kImageOk) {
            EXPECT_EQ(tiff.GetWidth(), int(c.width));
            EXPECT_EQ(CImagePixels(tiff).ReadPixel(int(c.width) - 1, int(c.height) - 1), Rgb(90, 90, 90));
        }
        CImage bmp;
        EXPECT_EQ(LoadBytes(bmp, MakeBmp(int(c.width), int(c.height), 1, {0, 0xFFFFFF})), c.code);
    }
}

// Every compression with a bound on how far it shrinks its data is judged against the file's
// size, the program's own tiles' ZSTD among them; WebP, which has none, by the size each strip's
// own header gives.
TEST(ImageReadersTest, HeaderLiesAreFoundForEveryCompressionTheTilesMayUse)
{
    struct LieCase {
        const char* name;
        uint16_t compression;
    };
    const std::vector<LieCase> cases = {
        {"ZSTD", COMPRESSION_ZSTD},
        {"LZMA", COMPRESSION_LZMA},
        {"WebP", COMPRESSION_WEBP},
    };
    for (const LieCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!TIFFIsCODECConfigured(c.compression))
            continue;
        // A few bytes of strip claiming 7,000 x 7,000 pixels: damaged, not too large.
        CImage lying;
        EXPECT_EQ(LoadBytes(lying, ClaimingTiff(7000, 7000, 8, c.compression, 16)), kImageFailed);
        EXPECT_EQ(LoadBytes(lying, ClaimingTiff(3000, 3000, 8, c.compression, 16)), kImageFailed);
        if (c.compression == COMPRESSION_WEBP)
            continue;  // WebP takes pictures of 3 or 4 samples only
        // One grey level as far as each compression shrinks it is no lie.
        TempDir dir;
        ASSERT_TRUE(WriteFlatTiff(dir / "flat.tif", 4000, 4000, c.compression));
        CImage flat;
        EXPECT_EQ(LoadBytes(flat, TempDir::Read(dir / "flat.tif")), kImageOk);
    }
    // A WebP strip whose picture is not the strip's size.
    if (TIFFIsCODECConfigured(COMPRESSION_WEBP)) {
        TempDir dir;
        ASSERT_TRUE(WriteRgbTiff(dir / "w.tif", 64, 48, Colour, 3, COMPRESSION_WEBP, 0, 16));
        std::string bytes = TempDir::Read(dir / "w.tif");
        CImage good;
        ASSERT_EQ(LoadBytes(good, bytes), kImageOk);
        EXPECT_EQ(good.GetHeight(), 48);
        SetTagValue(bytes, TIFFTAG_IMAGELENGTH, 3000);
        SetTagValue(bytes, TIFFTAG_ROWSPERSTRIP, 1000);
        CImage lying;
        EXPECT_EQ(LoadBytes(lying, bytes), kImageFailed);
    }
}

// A 1-bit picture of stripes, CCITT group 4 coded in one strip.
bool WriteG4Tiff(const std::string& path, uint32_t width, uint32_t height)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<uint8_t> row((width + 7) / 8);
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t((y * 13 + i * 31) & 0xF0);
        ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// Element `index` of a one-entry array (SHORT or LONG, held in the entry or at its offset) of a
// little-endian TIFF's first directory; the directory entry is found by its tag.
size_t TagElementAt(const std::string& tiff, uint16_t tag, uint32_t index, bool& isShort)
{
    const size_t ifd = Get32(tiff, 4);
    const size_t entries = uint8_t(tiff[ifd]) | (uint8_t(tiff[ifd + 1]) << 8);
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = ifd + 2 + 12 * i;
        if ((uint8_t(tiff[at]) | (uint8_t(tiff[at + 1]) << 8)) != tag)
            continue;
        isShort = (uint8_t(tiff[at + 2]) | (uint8_t(tiff[at + 3]) << 8)) == TIFF_SHORT;
        const size_t width = isShort ? 2 : 4;
        const size_t count = Get32(tiff, at + 4);
        const size_t base = count * width <= 4 ? at + 8 : Get32(tiff, at + 8);
        return base + width * index;
    }
    return 0;
}

// Damage that libtiff only reports, reading the strip all the same, refuses the file: a colour
// map too short for 8-bit indices (libtiff drops it and calls the picture grey), CCITT data that is
// no picture, JPEG tiles cut short.
TEST(ImageReadersTest, DamageThatLibtiffOnlyReportsRefusesTheFile)
{
    TempDir dir;
    std::vector<uint32_t> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back(Rgb(i, 255 - i, 7));
    ASSERT_TRUE(WritePaletteTiff(dir / "p8.tif", 5, 3, 8, colours, [](int x, int y) { return x + 10 * y; }));
    const std::string palette = TempDir::Read(dir / "p8.tif");
    std::string shortMap = palette;
    SetTagCount(shortMap, TIFFTAG_COLORMAP, 3 * 16);  // 16 colours for 8-bit indices

    ASSERT_TRUE(WriteG4Tiff(dir / "g4.tif", 256, 256));
    const std::string fax = TempDir::Read(dir / "g4.tif");
    std::string noise = fax;
    {
        bool isShort = false;
        const size_t offset = Get32(noise, TagElementAt(noise, TIFFTAG_STRIPOFFSETS, 0, isShort));
        const size_t countAt = TagElementAt(noise, TIFFTAG_STRIPBYTECOUNTS, 0, isShort);
        const size_t bytes = isShort ? size_t(uint8_t(noise[countAt]) | (uint8_t(noise[countAt + 1]) << 8))
                                     : size_t(Get32(noise, countAt));
        uint32_t x = 12345;
        for (size_t i = 0; i < bytes; ++i) {
            x = x * 1103515245u + 12345u;
            noise[offset + i] = char(x >> 16);
        }
    }

    Layout jpegTiles;
    jpegTiles.tiled = true;
    jpegTiles.compression = COMPRESSION_JPEG;
    ASSERT_TRUE(WriteLayoutTiff(dir / "j.tif", 48, 32, jpegTiles, Colour));
    const std::string jpeg = TempDir::Read(dir / "j.tif");
    std::string cutJpeg = jpeg;
    {
        // The last tile's stream ends at half its length.
        bool isShort = false;
        const uint32_t last = 3 * 2 - 1;
        const size_t countAt = TagElementAt(cutJpeg, TIFFTAG_TILEBYTECOUNTS, last, isShort);
        if (isShort)
            Put16(cutJpeg, countAt, uint16_t((uint8_t(cutJpeg[countAt]) | (uint8_t(cutJpeg[countAt + 1]) << 8)) / 2));
        else
            Put32(cutJpeg, countAt, Get32(cutJpeg, countAt) / 2);
    }

    struct ReportedCase {
        const char* name;
        std::string bytes;
        uint32_t code;
    };
    const std::vector<ReportedCase> cases = {
        {"8-bit palette, whole colour map", palette, kImageOk},
        {"8-bit palette, colour map of 16", shortMap, kImageFailed},
        {"CCITT group 4", fax, kImageOk},
        {"CCITT group 4 of noise", noise, kImageFailed},
        {"JPEG tiles", jpeg, kImageOk},
        {"JPEG tiles, the last one cut short", cutJpeg, kImageFailed},
    };
    for (const ReportedCase& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image;
        EXPECT_EQ(LoadBytes(image, c.bytes), c.code);
        EXPECT_EQ(image.IsNull(), c.code != kImageOk);
    }
}

} // namespace
