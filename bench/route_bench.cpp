// The route planner on the real extract (data/osm, data/terrain50): a route with the area's network
// loaded, and the network's making from a square's file (cold).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

#include "route/RouteData.h"

namespace {

const std::string kOsm = std::string(BRACKWOLD_SOURCE_DIR) + "/data/osm/";
const std::string kHeights = std::string(BRACKWOLD_SOURCE_DIR) + "/data/terrain50";

struct Loaded {
    GroundHeights heights;
    WalkNetwork network;
    bool ok = false;
    explicit Loaded(const std::string& letters)
    {
        std::vector<WalkWay> ways;
        std::string error;
        if (!heights.Open(kHeights, error) || !ReadWalkWays(kOsm + letters + ".osmx", ways, error))
            return;
        network.Build(ways, heights.Function());
        ok = true;
    }
};

void Route(benchmark::State& state, const char* letters, GridMetres a, GridMetres b)
{
    static std::map<std::string, std::unique_ptr<Loaded>> loaded;
    auto& area = loaded[letters];
    if (!area)
        area = std::make_unique<Loaded>(letters);
    if (!area->ok) {
        state.SkipWithError("no extract");
        return;
    }
    RouteLeg leg;
    for (auto _ : state) {
        leg = QuickestLeg(area->network, a, b);
        benchmark::DoNotOptimize(leg.points.data());
    }
    state.counters["points"] = static_cast<double>(leg.points.size());
    state.counters["network_MB"] = static_cast<double>(area->network.MemoryBytes()) / 1e6;
}

// Old Dungeon Ghyll to Bowfell, Pen-y-Pass to Snowdon's summit, Edale to Kinder Low.
BENCHMARK_CAPTURE(Route, Langdale, "NY", GridMetres{328500, 506100}, GridMetres{324400, 506400})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Route, Langdale_Keswick_30km, "NY", GridMetres{328500, 506100}, GridMetres{326600, 523300})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Route, Snowdon, "SH", GridMetres{264700, 355600}, GridMetres{260900, 354300})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Route, Kinder, "SK", GridMetres{412300, 385800}, GridMetres{407900, 387000})
    ->Unit(benchmark::kMillisecond);

void NetworkCold(benchmark::State& state)
{
    for (auto _ : state) {
        Loaded area("NY");
        if (!area.ok) {
            state.SkipWithError("no extract");
            return;
        }
        benchmark::DoNotOptimize(area.network.JunctionCount());
    }
}
BENCHMARK(NetworkCold)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
