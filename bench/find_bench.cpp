// Find from the typed text to the filled results list, for the texts that cost the most.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "NullShell.h"
#include "search/Find.h"

namespace {

void BM_Find(benchmark::State& state, const char* typed)
{
    NullShell shell;
    shell.typed = typed;
    MapView view(shell);
    // One tile showing NN16, so that a reference there is located without composing the map.
    view.MapWidth = 400;
    view.MapHeight = 400;
    view.tilesAcross = 1;
    view.tilesDown = 1;
    TileCell cell{};
    std::snprintf(cell.letters, sizeof cell.letters, "NN");
    cell.eastDigit = 1;
    cell.northDigit = 7;
    view.TileLayout.assign(1, cell);
    for (auto _ : state) {
        Find(view);
        benchmark::DoNotOptimize(shell.shownLines);
    }
    state.counters["lines"] = static_cast<double>(view.results.Count());
}

BENCHMARK_CAPTURE(BM_Find, empty, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Find, a, "a")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Find, reference, "NN166712")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Find, no_match, "Zzyzx Qwerty Hill")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Find, black_hill, "Black Hill")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Find, ben_nevis, "ben nevis")->Unit(benchmark::kMillisecond);

} // namespace
