// Speed of the height model: decoding whole 100 km squares from the extract (a fresh model, so
// nothing is cached), and reading the windows one 10 km tile's ground needs once its square is
// decoded. BRACKWOLD_HEIGHTS sets another extract folder, to compare forms of the extract.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Heights.h"

namespace {

std::string ExtractFolder()
{
    const char* other = std::getenv("BRACKWOLD_HEIGHTS");
    return other != nullptr ? other : HeightExtractFolder(BRACKWOLD_SOURCE_DIR);
}

// A whole square (4 million samples) from a model opened afresh: every block is decoded.
void BM_HeightsDecodeSquare(benchmark::State& state)
{
    int column = 0, row = 0;
    HeightSquareOrigin("NN", column, row);
    std::string error;
    for (auto _ : state) {
        CHeightModel model;
        HeightWindow w;
        if (!model.Open(ExtractFolder(), error) ||
            !model.Read(column, row, kHeightSquareSamples, kHeightSquareSamples, w, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(w.metres.data());
    }
    state.SetItemsProcessed(state.iterations() * kHeightSquareSamples * kHeightSquareSamples);
}
BENCHMARK(BM_HeightsDecodeSquare)->Unit(benchmark::kMillisecond);

// The 100 windows of 10 km with a margin of 2 samples that cover one square, from the cache.
void BM_HeightsTenKmWindows(benchmark::State& state)
{
    int column = 0, row = 0;
    HeightSquareOrigin("NN", column, row);
    CHeightModel model;
    std::string error;
    HeightWindow w;
    if (!model.Open(ExtractFolder(), error) ||
        !model.Read(column - 2, row - 2, kHeightSquareSamples + 4, kHeightSquareSamples + 4, w, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                model.Read(column + x * 200 - 2, row + y * 200 - 2, 204, 204, w, error);
                benchmark::DoNotOptimize(w.metres.data());
            }
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_HeightsTenKmWindows)->Unit(benchmark::kMillisecond);

} // namespace
