// The map benchmarks' data: a quiet shell and a data folder of generated 400 x 400 tiles in the
// forms the map-data builder writes.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

#include "platform/SilentShell.h"

namespace bench {

class QuietShell : public SilentShell {
public:
    int messages = 0;
    MessageAnswer MessageBox(const std::string&, const std::string&, MessageButtons, bool) override
    {
        ++messages;
        return MessageAnswer::Ok;
    }
    void EndProgram(int) override { std::abort(); }
    int AskLookupChoice() override { return 0; }
};

// An 8-bit palette tile, LZW-compressed in one strip: the form the map-data builder writes.
inline void WritePaletteTile(const std::string& path, int seed)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        std::abort();
    std::vector<uint16_t> r(256), g(256), b(256);
    for (int i = 0; i < 256; ++i) {
        r[size_t(i)] = uint16_t(((i * 37) & 0xFF) * 257);
        g[size_t(i)] = uint16_t(((i * 91) & 0xFF) * 257);
        b[size_t(i)] = uint16_t(((255 - i) & 0xFF) * 257);
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 400);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 400);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 400);
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    std::vector<uint8_t> row(400);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const bool line = x % 40 == 0 || y % 40 == 0 || ((x * x + y * y + seed) / 97) % 23 == 0;
            row[size_t(x)] = line ? uint8_t(seed % 7) : uint8_t(100 + (x / 50));
        }
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
}

constexpr uint16_t kPaletteLzw = 0xFFFF;  // stands for the builder's palette tiles

inline void WriteTile(const std::string& path, uint16_t compression, int seed)
{
    if (compression == kPaletteLzw) {
        WritePaletteTile(path, seed);
        return;
    }
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        std::abort();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 400);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 400);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<uint8_t> row(400 * 3);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            // Map-like content: flat areas with contour-like lines and a grid.
            const bool line = x % 40 == 0 || y % 40 == 0 || ((x * x + y * y + seed) / 97) % 23 == 0;
            row[size_t(x) * 3] = line ? 60 : uint8_t(200 + (seed % 40));
            row[size_t(x) * 3 + 1] = line ? 90 : 230;
            row[size_t(x) * 3 + 2] = line ? 200 : uint8_t(180 + (x / 50));
        }
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
}

// A new private folder under TMPDIR (else /tmp). Not temp_directory_path(): it reads TEMP, which
// the map benchmarks point at a folder of their own and remove again.
inline std::string MakeBenchFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/brackwold-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    return pattern;
}

// A real data folder, made by the map-data builder with its detail: BRACKWOLD_BENCH_DATA, else the
// user's own (XDG_DATA_HOME or ~/.local/share, then brackwold); empty when neither holds Detail/.
inline std::string RealDataFolder()
{
    std::vector<std::string> candidates;
    if (const char* named = std::getenv("BRACKWOLD_BENCH_DATA"); named != nullptr && named[0] != '\0')
        candidates.push_back(named);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] != '\0')
        candidates.push_back(std::string(xdg) + "/brackwold");
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        candidates.push_back(std::string(home) + "/.local/share/brackwold");
    for (const std::string& folder : candidates) {
        std::error_code ec;
        if (std::filesystem::is_directory(folder + "/Detail", ec))
            return std::filesystem::canonical(folder, ec).string();
    }
    return "";
}

// A data folder with the 15 tiles of a 1920 x 905 map at NN 3 3, written by write, and a private
// temporary folder.
struct MapFolders {
    using TileWriter = void (*)(const std::string& path, uint16_t compression, int seed);
    std::string root;
    explicit MapFolders(uint16_t compression, TileWriter write = WriteTile) : root(MakeBenchFolder())
    {
        std::filesystem::create_directories(root + "/data/10kSquaresOutput");
        std::filesystem::create_directories(root + "/temp");
        for (int e = 3; e <= 7; ++e)
            for (int n = 3; n <= 5; ++n)
                write(root + "/data/10kSquaresOutput/NN_" + std::to_string(e) + "00_" + std::to_string(n) + "00.tif",
                      compression, e * 10 + n);
        ::setenv("TEMP", (root + "/temp").c_str(), 1);
    }
    ~MapFolders()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

} // namespace bench
