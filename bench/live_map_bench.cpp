// The live map's views closer than the tiles, drawn from the detail of a real data folder
// (BRACKWOLD_BENCH_DATA): a place not seen before, nothing read yet (the map opened afresh before
// each draw, outside the time), 1920 x 905 pixels. Targets: Langdale (NY 28 06) at 6.25 m a pixel
// in at most 250 ms, Birmingham (SP 07 86) at 3.125 m in at most 400 ms.
#if BRACKWOLD_BENCH_TERRAIN
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchApplication.h"
#include "render/LiveMap.h"

namespace {

void NeedQt()
{
#if BRACKWOLD_BENCH_GUI
    bench::BenchApplication();
#else
    static std::unique_ptr<QGuiApplication> app;
    if (!app && QGuiApplication::instance() == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "brackwold_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
#endif
}

// The view of width x height pixels centred on the point (National Grid metres).
RenderView ViewAround(double east, double north, double metresPerPixel, int width, int height)
{
    RenderView v;
    v.metresPerPixel = metresPerPixel;
    v.width = width;
    v.height = height;
    v.left = static_cast<int>(std::lround(east / metresPerPixel)) - width / 2;
    v.top = static_cast<int>(std::lround((kGridTopMetres - north) / metresPerPixel)) - height / 2;
    return v;
}

void DrawNewPlace(benchmark::State& state, double east, double north, double metresPerPixel)
{
    const char* data = std::getenv("BRACKWOLD_BENCH_DATA");
    if (data == nullptr) {
        state.SkipWithError("BRACKWOLD_BENCH_DATA names no data folder");
        return;
    }
    NeedQt();
    const RenderView view = ViewAround(east, north, metresPerPixel, 1920, 905);
    QImage image;
    std::unique_ptr<CLiveMap> map;
    for (auto _ : state) {
        // A map opened afresh (the last one closed) outside the time.
        state.PauseTiming();
        map.reset();
        map = std::make_unique<CLiveMap>();
        std::string error;
        const bool opened = map->Open(data, error);
        state.ResumeTiming();
        if (!opened || !map->Draw(view, image, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_LiveMapLangdale_6_25m_1920x905_Uncached(benchmark::State& state)
{
    DrawNewPlace(state, 328000, 506000, 6.25);
}
BENCHMARK(BM_LiveMapLangdale_6_25m_1920x905_Uncached)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LiveMapBirmingham_3_125m_1920x905_Uncached(benchmark::State& state)
{
    DrawNewPlace(state, 407000, 286000, 3.125);
}
BENCHMARK(BM_LiveMapBirmingham_3_125m_1920x905_Uncached)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
#endif
