// brackwold-heights: makes the project's height extract (data/terrain50) from the whole OS
// Terrain 50 model in decimetres (a signed 16-bit GeoTIFF of 13,200 x 24,600 samples), rounding
// to whole metres. Only needed to remake the extract; the builder reads the extract.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tiffio.h>
#include <vector>

#include "Heights.h"

namespace {

// Prints the options to stderr and returns exit code 2, which main also returns for any bad
// argument.
int Usage()
{
    std::fputs("usage: brackwold-heights [options] SOURCE.tif FOLDER\n"
               "Makes the height extract in FOLDER from the decimetre model SOURCE.tif.\n"
               "  --codec deflate|lzma|zstd   compression (default lzma)\n"
               "  --tile N                    square tiles of N samples (default 1008)\n"
               "  --strips N                  strips of N rows instead of tiles\n"
               "  --only AA,BB                only these 100 km squares\n"
               "  --jobs N                    squares written at once (default 2)\n",
               stderr);
    return 2;
}

// Reads rectangles of the source model; the file is opened per call, so calls may run at once.
bool ReadDecimetres(const std::string& path, int firstColumn, int firstRow, int columns, int rows,
                    std::vector<int16_t>& out, std::string& error)
{
    // The whole rectangle starts as kNoHeight, so any part outside the model, or left behind by a
    // failed read, stays without height.
    out.assign(static_cast<size_t>(columns) * rows, kNoHeight);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) {
        error = "cannot read " + path;
        return false;
    }
    uint32_t width = 0, height = 0, tw = 0, th = 0;
    uint16_t bits = 0, format = 0, samples = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // Only a tiled, one-band, signed 16-bit file of exactly kHeightColumns x kHeightRows is
    // accepted; anything else is refused before any tile is read.
    if (width != kHeightColumns || height != kHeightRows || bits != 16 || format != SAMPLEFORMAT_INT ||
        samples != 1 || !TIFFIsTiled(tif)) {
        TIFFClose(tif);
        error = path + " is not the tiled 13,200 x 24,600 signed 16-bit model";
        return false;
    }
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    std::vector<int16_t> tile(static_cast<size_t>(tw) * th);
    // The requested rectangle may overhang the model; c0..c1 and r0..r1 clip it to the model's
    // bounds, and an empty clip reads no tile.
    const int c0 = std::max(firstColumn, 0), r0 = std::max(firstRow, 0);
    const int c1 = std::min(firstColumn + columns, kHeightColumns), r1 = std::min(firstRow + rows, kHeightRows);
    bool ok = true;
    // Starts at the tile that holds r0: with r0 = 1,000 and 256-row tiles, ty begins at 768.
    for (int ty = r0 - r0 % static_cast<int>(th); ok && ty < r1; ty += static_cast<int>(th)) {
        for (int tx = c0 - c0 % static_cast<int>(tw); ok && tx < c1; tx += static_cast<int>(tw)) {
            if (TIFFReadTile(tif, tile.data(), static_cast<uint32_t>(tx), static_cast<uint32_t>(ty), 0, 0) < 0) {
                error = "cannot decode " + path;
                ok = false;
                break;
            }
            // Copies only the tile's overlap with the clipped rectangle, placed relative to the
            // requested origin (firstColumn, firstRow) rather than the clip.
            for (int r = std::max(ty, r0); r < std::min(ty + static_cast<int>(th), r1); ++r) {
                for (int c = std::max(tx, c0); c < std::min(tx + static_cast<int>(tw), c1); ++c)
                    out[static_cast<size_t>(r - firstRow) * columns + (c - firstColumn)] =
                        tile[static_cast<size_t>(r - ty) * tw + (c - tx)];
            }
        }
    }
    TIFFClose(tif);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // The source's geographic tags are unknown to libtiff and harmless.
    TIFFSetWarningHandler(nullptr);
    HeightFileForm form;
    std::vector<std::string> only, paths;
    int jobs = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A flag given as the last argument has no value, so it falls to the '-' branch and prints
        // the usage.
        const bool hasValue = i + 1 < argc;
        if (a == "--codec" && hasValue) {
            const std::string v = argv[++i];
            if (v == "deflate")
                form.codec = HeightCodec::Deflate;
            else if (v == "lzma")
                form.codec = HeightCodec::Lzma;
            else if (v == "zstd")
                form.codec = HeightCodec::Zstd;
            else
                return Usage();
        } else if (a == "--tile" && hasValue) {
            form.tile = std::atoi(argv[++i]);
            // TIFF tile sides must be multiples of 16.
            if (form.tile <= 0 || form.tile % 16 != 0)
                return Usage();
        } else if (a == "--strips" && hasValue) {
            // Both --tile and --strips set tile, so whichever comes last decides it.
            form.tile = 0;
            form.stripRows = std::atoi(argv[++i]);
            if (form.stripRows <= 0)
                return Usage();
        } else if (a == "--only" && hasValue) {
            std::string list = argv[++i];
            // Splits on commas and skips empty pieces: "NN,,SV" gives NN (p 0, comma 2), skips p
            // 3, then SV (p 4, comma 6) and stops at p 7; running p to one past the size takes the
            // last piece. A repeated --only appends.
            for (size_t p = 0; p <= list.size();) {
                const size_t comma = std::min(list.find(',', p), list.size());
                if (comma > p)
                    only.push_back(list.substr(p, comma - p));
                p = comma + 1;
            }
        } else if (a == "--jobs" && hasValue) {
            jobs = std::atoi(argv[++i]);
            if (jobs <= 0)
                return Usage();
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            paths.push_back(a);
        }
    }
    // Exactly the source file and the output folder must remain once the options are taken.
    if (paths.size() != 2)
        return Usage();
    const std::string source = paths[0];
    std::vector<std::string> written;
    std::string error;
    const bool ok = MakeHeightExtract(
        [&](int c, int r, int w, int h, std::vector<int16_t>& out, std::string& e) {
            return ReadDecimetres(source, c, r, w, h, out, e);
        },
        paths[1], form, only, jobs, written, error);
    // Exit codes are 2 for usage, 1 when the extract fails and 0 with the count of squares
    // written.
    if (!ok) {
        std::fprintf(stderr, "brackwold-heights: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu squares written to %s\n", written.size(), paths[1].c_str());
    return 0;
}
