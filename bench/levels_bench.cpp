// Speed of the map at the coarse scales from the levels of a real data folder (named by
// BRACKWOLD_BENCH_DATA): the whole of Great Britain at 1600 m a pixel in a 1920 x 905 view, first
// shown (every tile read) and shown again (from the cache), and a zoom step in to 400 m a pixel
// over the Lake District, whose tiles are all read afresh.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "map/MapFrame.h"
#include "render/LevelTiles.h"

namespace {

// The data folder, or empty (the benchmarks then say why they are skipped).
std::string BenchData()
{
    const char* folder = std::getenv("BRACKWOLD_BENCH_DATA");
    return folder != nullptr ? folder : "";
}

RenderView Centred(double east, double north, double scale)
{
    return RenderView::Of(MapFrame::Centred(east, north, scale, 1920, 905));
}

bool OpenLevels(benchmark::State& state, CLevelTiles& levels)
{
    std::string error;
    if (BenchData().empty()) {
        state.SkipWithError("set BRACKWOLD_BENCH_DATA to a data folder built with its levels");
        return false;
    }
    if (!levels.Open(BenchData(), error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

void BM_Levels_GreatBritainAt1600_1920x905_FirstShown(benchmark::State& state)
{
    const RenderView view = Centred(350000, 650000, 1600);
    QImage image;
    for (auto _ : state) {
        CLevelTiles levels;
        if (!OpenLevels(state, levels))
            return;
        std::string error;
        if (!levels.Draw(view, image, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Levels_GreatBritainAt1600_1920x905_FirstShown)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Levels_GreatBritainAt1600_1920x905_ShownAgain(benchmark::State& state)
{
    const RenderView view = Centred(350000, 650000, 1600);
    CLevelTiles levels;
    if (!OpenLevels(state, levels))
        return;
    QImage image;
    std::string error;
    levels.Draw(view, image, error);
    for (auto _ : state) {
        levels.Draw(view, image, error);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Levels_GreatBritainAt1600_1920x905_ShownAgain)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// From 800 m a pixel to 400 over the Lake District: the 800 view's tiles are in the cache, the
// 400 view's are read.
void BM_Levels_ZoomStepTo400_1920x905(benchmark::State& state)
{
    const RenderView before = Centred(330000, 510000, 800), after = Centred(330000, 510000, 400);
    QImage image;
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        CLevelTiles levels;
        if (!OpenLevels(state, levels))
            return;
        levels.Draw(before, image, error);
        state.ResumeTiming();
        if (!levels.Draw(after, image, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Levels_ZoomStepTo400_1920x905)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
