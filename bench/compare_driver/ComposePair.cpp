// Composition: ComposeTileMap of a 1920 x 905 map (15 tiles of 400 x 400) to the BMP file, against
// GDAL (gdalbuildvrt, then gdal_translate -of BMP of the same tiles and window).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Compare.h"

#if BRACKWOLD_COMPARE_COMPOSE
#include <cmath>
#include <tiffio.h>
#include <unistd.h>

#include "FakeShell.h"
#include "map/MapView.h"
#include "map/StartPicture.h"

namespace {

constexpr int kMapWidth = 1920;
constexpr int kMapHeight = 905;
constexpr int kEastFirst = 1, kNorthFirst = 6;   // origin NN 1 6: columns NN1..NN5, rows NN6..NN8

std::string TileName(int e, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "NN_%03d_%03d", e * 100, n * 100);
    return name;
}

// A tile that compresses like a map: land in bands of height with contour lines, water, roads and
// grid lines, written as the map-data builder writes its tiles (RGB, Zstandard with the horizontal
// predictor, the whole tile in one strip).
std::string MakeTile(int e, int n, const std::string& path)
{
    std::vector<uint8_t> rgb(400 * 400 * 3);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            const double gx = (e * 400 + x) / 180.0, gy = (n * 400 + (399 - y)) / 210.0;
            const double height = 300 + 250 * std::sin(gx) * std::cos(gy * 1.3) + 120 * std::sin(gx * 2.7 + gy);
            const int band = static_cast<int>(height / 50);
            uint8_t r = static_cast<uint8_t>(150 + band * 9), g = static_cast<uint8_t>(200 - band * 7), b = 120;
            const double frac = height / 50 - band;
            if (height < 120) {
                r = 160; g = 200; b = 240;   // water
            } else if (frac < 0.06) {
                r = 170; g = 120; b = 60;    // contour
            }
            if ((e * 400 + x + (n * 400 + y) / 3) % 257 < 3) {
                r = 220; g = 40; b = 40;     // road
            }
            if (x % 40 == 0 || y % 40 == 0) {
                r = 100; g = 100; b = 200;   // kilometre grid
            }
            uint8_t* p = &rgb[static_cast<size_t>(y * 400 + x) * 3];
            p[0] = r; p[1] = g; p[2] = b;
        }
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        throw std::runtime_error("cannot write " + path);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 400u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 400u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ZSTD);
    TIFFSetField(tif, TIFFTAG_ZSTD_LEVEL, 6);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 400u);
    for (uint32_t y = 0; y < 400; ++y)
        if (TIFFWriteScanline(tif, &rgb[y * 400 * 3], y, 0) < 0) {
            TIFFClose(tif);
            throw std::runtime_error("cannot write " + path);
        }
    TIFFClose(tif);
    return path;
}

// Reads and decodes every strip of the tile, appending the decoded bytes.
void DecodeTileInto(const std::string& path, std::string& out)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr)
        throw std::runtime_error("cannot read " + path);
    const tmsize_t stripBytes = TIFFStripSize(tif);
    const uint32_t strips = TIFFNumberOfStrips(tif);
    for (uint32_t s = 0; s < strips; ++s) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(stripBytes));
        const tmsize_t n = TIFFReadEncodedStrip(tif, s, out.data() + at, stripBytes);
        if (n < 0) {
            TIFFClose(tif);
            throw std::runtime_error("cannot decode " + path);
        }
        out.resize(at + static_cast<size_t>(n));
    }
    TIFFClose(tif);
}

// The colour (red, green, blue) of pixel (x, y from the top) of an uncompressed bottom-up BMP.
uint32_t BmpPixel(const std::string& bmp, int x, int y)
{
    auto read32 = [&bmp](size_t at) {
        uint32_t v;
        std::memcpy(&v, bmp.data() + at, 4);
        return v;
    };
    const uint32_t offset = read32(10);
    const int32_t width = static_cast<int32_t>(read32(18)), height = static_cast<int32_t>(read32(22));
    const int bits = static_cast<uint8_t>(bmp[28]) | static_cast<uint8_t>(bmp[29]) << 8;
    const size_t row = (static_cast<size_t>(bits) * static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t at = offset + row * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x * bits / 8);
    if (at + 3 > bmp.size())
        throw std::runtime_error("BMP too short");
    const auto* p = reinterpret_cast<const uint8_t*>(bmp.data() + at);
    return p[2] | p[1] << 8 | p[0] << 16;
}

} // namespace

std::vector<CompareRow> CompareCompose(const CompareOptions& options)
{
    const bool haveGdal = HaveProgram("gdalbuildvrt") && HaveProgram("gdal_translate");
    const std::string data = options.work + "/compose/data/";
    const std::string temp = options.work + "/compose/temp";
    const std::string tiles = data + "10kSquaresOutput/";
    MakeFolders(tiles);
    MakeFolders(temp);

    // The 15 tiles: the builder's own when a data folder with them was given, else generated. Each
    // gets a world file (25 m pixels, the tile's place on the National Grid) for GDAL's mosaic.
    std::vector<std::string> tilePaths;
    bool builderTiles = !options.tiles.empty();
    for (int n = kNorthFirst; n < kNorthFirst + 3; ++n)
        for (int e = kEastFirst; e < kEastFirst + 5; ++e) {
            const std::string path = tiles + TileName(e, n) + ".tif";
            const std::string given = options.tiles + "/10kSquaresOutput/" + TileName(e, n) + ".tif";
            builderTiles = builderTiles && ::access(given.c_str(), R_OK) == 0;
            tilePaths.push_back(path);
        }
    for (int n = kNorthFirst; n < kNorthFirst + 3; ++n)
        for (int e = kEastFirst; e < kEastFirst + 5; ++e) {
            const std::string path = tiles + TileName(e, n) + ".tif";
            if (builderTiles)
                WriteWholeFile(path, ReadWholeFile(options.tiles + "/10kSquaresOutput/" + TileName(e, n) + ".tif"));
            else
                MakeTile(e, n, path);
            char world[160];
            std::snprintf(world, sizeof world, "25\n0\n0\n-25\n%.1f\n%.1f\n", 200000 + e * 10000 + 12.5,
                          700000 + n * 10000 + 10000 - 12.5);
            WriteWholeFile(tiles + TileName(e, n) + ".tfw", world);
        }

    ::setenv("TEMP", temp.c_str(), 1);
    FakeShell shell;
    MapView view(shell);
    view.MapWidth = kMapWidth;
    view.MapHeight = kMapHeight;
    view.SetFolders(data, temp);
    view.mapBitmap.SetShell(&shell);
    WriteStartPicture(view);   // the map bitmap as start-up leaves it
    view.ComposeTileMap("NN", kEastFirst, kNorthFirst);
    if (!shell.messages.empty())
        throw std::runtime_error("ComposeTileMap said: " + shell.messages.front().text);

    const std::string vrt = options.work + "/compose/gdal.vrt";
    const std::string gdalBmp = options.work + "/compose/gdal.bmp";
    std::vector<std::string> buildVrt = {"gdalbuildvrt", "-q", vrt};
    buildVrt.insert(buildVrt.end(), tilePaths.begin(), tilePaths.end());
    // Picture row y shows height 905 - y; the mosaic's top line is height 1199, so row y is mosaic row 294 + y.
    const std::vector<std::string> translate = {"gdal_translate", "-q", "-of", "BMP", "-srcwin", "0",
                                                std::to_string(3 * 400 - 1 - kMapHeight), std::to_string(kMapWidth),
                                                std::to_string(kMapHeight), vrt, gdalBmp};
    auto runGdal = [&] {
        if (RunProgram(buildVrt) != 0 || RunProgram(translate) != 0)
            throw std::runtime_error("GDAL failed");
    };
    std::string check = "GDAL not found";
    if (haveGdal) {
        runGdal();
        // Both pictures must show the same pixels.
        const std::string ours = ReadWholeFile(view.MapBitmapPath), theirs = ReadWholeFile(gdalBmp);
        int differing = 0;
        for (int y = 0; y < kMapHeight; y += 1)
            for (int x = 0; x < kMapWidth; x += 1)
                differing += BmpPixel(ours, x, y) != BmpPixel(theirs, x, y);
        if (differing != 0)
            throw std::runtime_error(std::to_string(differing) + " pixels differ between our map and GDAL's");
        check = "same pixels as GDAL's BMP";
    }

    const size_t bmpBytes = ReadWholeFile(view.MapBitmapPath).size();
    const std::string floorBmp = options.work + "/compose/floor.bmp";
    std::vector<double> oursTimes, oursCpu, peerTimes, floorTimes;
    for (int run = 0; run < options.runs; ++run) {
        auto timeOurs = [&] {
            shell.calls.clear();
            TimeRun(oursTimes, oursCpu, [&] { view.ComposeTileMap("NN", kEastFirst, kNorthFirst); });
        };
        auto timePeer = [&] {
            if (!haveGdal)
                return;
            const auto start = CompareClock::now();
            runGdal();
            peerTimes.push_back(MillisecondsSince(start));
        };
        if (run % 2 == 0) {
            timeOurs();
            timePeer();
        } else {
            timePeer();
            timeOurs();
        }
        // The floor: what any composition must do, on one core: read and decode the tiles (libtiff,
        // strip by strip), write as many bytes as our map file holds.
        const auto start = CompareClock::now();
        std::string bmp;
        bmp.reserve(bmpBytes);
        for (const std::string& path : tilePaths)
            DecodeTileInto(path, bmp);
        bmp.resize(bmpBytes);
        WriteWholeFile(floorBmp, bmp);
        floorTimes.push_back(MillisecondsSince(start));
    }

    CompareRow row;
    row.task = "compose 1920x905, 15 tiles";
    row.peer = "GDAL vrt + translate";
    row.ours = Median(oursTimes);
    row.peerTime = Median(peerTimes);
    row.floor = Median(floorTimes);
    row.oursCpu = Median(oursCpu);
    row.runs = options.runs;
    row.note = std::string(builderTiles ? "the map-data builder's tiles" : "generated tiles") + "; " + check +
               "; floor: read and decode the 15 tiles on one core, write the BMP's bytes";
    return {row};
}

#else

std::vector<CompareRow> CompareCompose(const CompareOptions&)
{
    CompareRow row;
    row.task = "compose";
    row.note = "not run: the map composition is not built yet";
    return {row};
}

#endif
