// brackwold-findlakes: finds the lakes and reservoirs of Great Britain in OS Terrain 50 (the
// shared GeoTIFF in decimetres) and writes their outlines as a small text file for the
// map-data builder. The same input gives the same bytes.
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "LakeFinder.h"
#include "LakeFile.h"

namespace {

// The model's frame: 50 m samples, the top-left corner at easting 0, northing 1,230,000.
constexpr int kSpacing = 50;
constexpr int kTopNorthing = 1230000;

// Accepts only tiled, single-band, signed 16-bit images no larger than 100000 in either dimension.
// It reads tile by tile and copies only the part of each edge tile that lies inside the image.
bool ReadModel(const std::string& path, HeightGrid& grid, std::string& error)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    uint32_t width = 0, height = 0, tileW = 0, tileH = 0;
    uint16_t bits = 0, format = SAMPLEFORMAT_UINT, spp = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    if (!TIFFIsTiled(tif) || !TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileW) ||
        !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileH) || bits != 16 || format != SAMPLEFORMAT_INT || spp != 1 ||
        width == 0 || height == 0 || width > 100000 || height > 100000) {
        TIFFClose(tif);
        error = path + " is not a tiled single-band signed 16-bit GeoTIFF";
        return false;
    }
    grid.columns = static_cast<int>(width);
    grid.rows = static_cast<int>(height);
    // Filled with kNoData first, so any cell no tile writes reads as missing data.
    grid.values.assign(static_cast<size_t>(width) * height, kNoData);
    std::vector<int16_t> tile(static_cast<size_t>(tileW) * tileH);
    for (uint32_t ty = 0; ty < height; ty += tileH) {
        for (uint32_t tx = 0; tx < width; tx += tileW) {
            if (TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0) {
                TIFFClose(tif);
                error = "cannot read " + path;
                return false;
            }
            for (uint32_t y = 0; y < tileH && ty + y < height; ++y) {
                // For example, with width 1000 and tileW 256, the tile at tx 768 copies min(256,
                // 232) = 232 values per row.
                const uint32_t n = std::min(tileW, width - tx);
                std::memcpy(&grid.values[static_cast<size_t>(ty + y) * width + tx], &tile[static_cast<size_t>(y) * tileW],
                            n * sizeof(int16_t));
            }
        }
    }
    TIFFClose(tif);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "Usage: brackwold-findlakes MODEL.tif OUT.txt\n"
                             "Finds the lakes in OS Terrain 50 in decimetres and writes their outlines.\n");
        return argc == 2 ? 0 : 2;
    }
    // Setting the handler to null silences libtiff's warnings; errors still reach its error
    // handler.
    TIFFSetWarningHandler(nullptr);
    HeightGrid grid;
    std::string error;
    if (!ReadModel(argv[1], grid, error)) {
        std::fprintf(stderr, "brackwold-findlakes: %s\n", error.c_str());
        return 1;
    }
    const LakeRules rules;
    LakeCounts counts;
    const std::vector<Lake> lakes = FindLakes(grid, rules, &counts);
    // The frame puts the grid corners on the national grid: 50 m per cell, the western edge at
    // easting 0 and the top at northing 1,230,000.
    const LakeFrame frame{kSpacing, 0, kTopNorthing};
    if (!WriteLakeFile(argv[2], lakes, frame, error)) {
        std::fprintf(stderr, "brackwold-findlakes: %s\n", error.c_str());
        return 1;
    }
    // The size distribution, for the record of the run.
    std::map<int, int> bySize; // upper bound in hectares -> lakes
    long islands = 0;
    for (const Lake& l : lakes) {
        // Each cell covers 2,500 m², so 76 cells give 76 × 2500 / 10000 = 19 ha.
        const double ha = l.cells * kSpacing * kSpacing / 10000.0;
        int bound = 5;
        // Takes the first bound above the area: 19 ha falls under 25. An area of 100000 ha or more
        // stays in the last bound.
        for (int b : {5, 10, 25, 50, 100, 250, 1000, 100000}) {
            bound = b;
            if (ha < b)
                break;
        }
        ++bySize[bound];
        islands += static_cast<long>(l.islands.size());
    }
    std::printf("brackwold-findlakes: %zu lakes with %ld islands; flat regions %ld: too small %ld, sea or edge %ld, "
                "open %ld, flat land %ld, strips %ld\n",
                lakes.size(), islands, counts.flatRegions, counts.tooSmall, counts.sea, counts.open, counts.flatLand, counts.strips);
    // Each range runs from the previous printed bound. The first starts at 3 ha, the area of the
    // smallest lake kept (12 cells). Sizes with no lakes are absent from the map, so a range can
    // span several bounds.
    int from = 3;
    for (const auto& [bound, count] : bySize) {
        std::printf("  %d-%d ha: %d\n", from, bound, count);
        from = bound;
    }
    return 0;
}
