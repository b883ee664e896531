// The route planner on the real extract (data/osm, data/terrain50, laid out as a data folder's
// Detail/osm and Detail/heights): a route with the area's network loaded, and the first route of
// a fresh start (the square's file read and the network made).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "route/RouteData.h"

namespace {

// A data folder whose Detail/osm and Detail/heights are the project's extracts.
const std::string& DataFolder()
{
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / "brackwold-route-bench";
        std::error_code ec;
        fs::create_directories(dir / "Detail", ec);
        fs::create_directory_symlink(fs::path(BRACKWOLD_SOURCE_DIR) / "data/osm", dir / "Detail/osm", ec);
        fs::create_directory_symlink(fs::path(BRACKWOLD_SOURCE_DIR) / "data/terrain50", dir / "Detail/heights", ec);
        return dir.string();
    }();
    return folder;
}

void Report(benchmark::State& state, const RouteData& data, const RouteLeg& leg)
{
    double length = 0;
    for (size_t i = 1; i < leg.points.size(); ++i)
        length += std::hypot(leg.points[i].easting - leg.points[i - 1].easting,
                             leg.points[i].northing - leg.points[i - 1].northing);
    state.counters["length_m"] = length;
    state.counters["follows"] = leg.followsPaths ? 1 : 0;
    state.counters["network_MB"] = static_cast<double>(data.Network().MemoryBytes()) / 1e6;
}

void RouteLoaded(benchmark::State& state, GridMetres a, GridMetres b)
{
    RouteData data;
    data.Open(DataFolder());
    RouteLeg leg = data.Leg(a, b, false);
    for (auto _ : state) {
        leg = data.Leg(a, b, false);
        benchmark::DoNotOptimize(leg.points.data());
    }
    Report(state, data, leg);
}

void RouteCold(benchmark::State& state, GridMetres a, GridMetres b)
{
    RouteLeg leg;
    std::unique_ptr<RouteData> data;
    for (auto _ : state) {
        data = std::make_unique<RouteData>();
        data->Open(DataFolder());
        leg = data->Leg(a, b, false);
        benchmark::DoNotOptimize(leg.points.data());
    }
    Report(state, *data, leg);
}

// Old Dungeon Ghyll to Bowfell; Langdale to Keswick (about 17 km apart, 30 km on foot); Pen-y-Pass
// to Snowdon's summit; Edale to Kinder Low.
const GridMetres kOldDungeonGhyll{328500, 506100}, kBowfell{324400, 506400}, kKeswick{326600, 523300};
const GridMetres kPenYPass{264700, 355600}, kSnowdon{260900, 354300}, kEdale{412300, 385800}, kKinderLow{407900, 387000};

BENCHMARK_CAPTURE(RouteLoaded, Langdale_Bowfell, kOldDungeonGhyll, kBowfell)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RouteLoaded, Langdale_Keswick, kOldDungeonGhyll, kKeswick)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RouteLoaded, PenYPass_Snowdon, kPenYPass, kSnowdon)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RouteLoaded, Edale_KinderLow, kEdale, kKinderLow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RouteCold, Langdale_Bowfell, kOldDungeonGhyll, kBowfell)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RouteCold, Langdale_Keswick, kOldDungeonGhyll, kKeswick)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RouteCold, Edale_KinderLow, kEdale, kKinderLow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
