// Speed of the map: a whole composition of a 1920 x 905 map from 15 tiles of 400 x 400 pixels
// (TIFF decoding, painting and the bitmap write), single pixel stores and reads, and one hover.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tiffio.h>
#include <vector>

#include "map/CImage.h"
#include "map/CImagePixels.h"
#include "map/MapView.h"
#include "BenchMapFolders.h"

namespace {

using namespace bench;

void ComposeWholeMap(benchmark::State& state, uint16_t compression)
{
    MapFolders folders(compression);
    QuietShell shell;
    MapView view(shell);
    view.SetFolders(folders.root + "/data/", folders.root + "/temp");
    view.MapWidth = 1920;
    view.MapHeight = 905;
    view.mapBitmap.CreateBlank(1920, 905, BackgroundColour);
    for (auto _ : state)
        view.ComposeTileMap("NN", 3, 3);
    if (shell.messages != 0)
        state.SkipWithError("a tile failed to load");
}

void BM_ComposeTileMap_1920x905_15Tiles_Uncompressed(benchmark::State& state)
{
    ComposeWholeMap(state, COMPRESSION_NONE);
}
BENCHMARK(BM_ComposeTileMap_1920x905_15Tiles_Uncompressed)->Unit(benchmark::kMillisecond);

void BM_ComposeTileMap_1920x905_15Tiles_Lzw(benchmark::State& state) { ComposeWholeMap(state, COMPRESSION_LZW); }
BENCHMARK(BM_ComposeTileMap_1920x905_15Tiles_Lzw)->Unit(benchmark::kMillisecond);

void BM_ComposeTileMap_1920x905_15Tiles_Deflate(benchmark::State& state)
{
    ComposeWholeMap(state, COMPRESSION_ADOBE_DEFLATE);
}
BENCHMARK(BM_ComposeTileMap_1920x905_15Tiles_Deflate)->Unit(benchmark::kMillisecond);

void BM_ComposeTileMap_1920x905_15Tiles_Palette8Lzw(benchmark::State& state)
{
    ComposeWholeMap(state, kPaletteLzw);
}
BENCHMARK(BM_ComposeTileMap_1920x905_15Tiles_Palette8Lzw)->Unit(benchmark::kMillisecond);

// One TIFF tile decoded on its own.
void BM_LoadTile_400x400_24Bit(benchmark::State& state)
{
    MapFolders folders(COMPRESSION_NONE);
    const std::string path = folders.root + "/data/10kSquaresOutput/NN_300_300.tif";
    for (auto _ : state) {
        CImage image;
        benchmark::DoNotOptimize(image.Load(path));
    }
}
BENCHMARK(BM_LoadTile_400x400_24Bit)->Unit(benchmark::kMicrosecond);

void BM_PutPixel_PerPixel(benchmark::State& state)
{
    CMyBitMap bitmap;
    bitmap.CreateBlank(1920, 905, 0);
    uint32_t colour = 0;
    for (auto _ : state) {
        for (int y = 0; y < 905; ++y)
            for (int x = 0; x < 1920; ++x)
                bitmap.PutPixel(x, y, colour++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1920 * 905);
}
BENCHMARK(BM_PutPixel_PerPixel)->Unit(benchmark::kMillisecond);

void BM_ReadPixel_PerPixel(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    CImage image;
    image.Create(400, 400, bits == 24 ? 24 : 32);
    CImagePixels pixels(image);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                sum += pixels.ReadPixel(x, y);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 400 * 400);
}
BENCHMARK(BM_ReadPixel_PerPixel)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

// One pointer-move event over the hill-dense square NN (Ben Nevis is NN166712).
void BM_UpdateHoverInfo_PerEvent(benchmark::State& state)
{
    MapFolders folders(COMPRESSION_NONE);
    QuietShell shell;
    MapView view(shell);
    view.SetFolders(folders.root + "/data/", folders.root + "/temp");
    view.MapWidth = 1920;
    view.MapHeight = 905;
    view.mapBitmap.CreateBlank(1920, 905, BackgroundColour);
    view.ComposeTileMap("NN", 1, 6);
    int step = 0;
    for (auto _ : state) {
        // Wander over the map, a few pixels at a time, as a moving pointer does.
        const int x = (step * 7) % 1920, y = (step * 3) % 905;
        view.UpdateHoverInfo(x, y);
        ++step;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_UpdateHoverInfo_PerEvent)->Unit(benchmark::kMicrosecond);

} // namespace
