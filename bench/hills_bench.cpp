// Speed of the label layer and the hill lists: a whole 1920 x 905 composition at NN with every hill
// and every place drawn live, a move with the labels kept, switching the list shown (to the redrawn
// map), and the GPX export of every hill.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "BenchMapFolders.h"
#include "data/HillTable.h"
#include "lists/HillLists.h"
#include "map/MapView.h"
#ifdef BRACKWOLD_BENCH_GUI
#include "BenchApplication.h"
#include "map/qt/QtHillPainter.h"
#endif

namespace {

using namespace bench;

// The painter the program draws labels with; markers only when the benchmarks are built without Qt.
HillPainter* LabelPainter()
{
#ifdef BRACKWOLD_BENCH_GUI
    // The application first, so that it outlives the painter's fonts at exit.
    bench::BenchApplication();
    static std::unique_ptr<CQtHillPainter> painter;
    if (!painter) {
        painter = std::make_unique<CQtHillPainter>();
    }
    return painter.get();
#else
    return nullptr;
#endif
}

// A map of the 15 tiles NN 3..7 x 3..5 (Ben Lawers and the hills around Loch Tay) and the column
// east of it, as the map-data builder writes them, with a climbing log in which every third hill
// is climbed; every hill and every place named.
struct HillMap {
    MapFolders folders{kPaletteLzw};
    QuietShell shell;
    MapView view{shell};
    std::vector<int32_t> climbed = std::vector<int32_t>(20000, 0);  // the log's dates, lent to the view
    HillMap()
    {
        // One column more to the east, for the move.
        for (int n = 3; n <= 5; ++n)
            WriteTile(folders.root + "/data/10kSquaresOutput/NN_800_" + std::to_string(n) + "00.tif", kPaletteLzw,
                      80 + n);
        // BRACKWOLD_BENCH_DATA names a data folder of the map-data builder's own tiles to use instead.
        const char* real = std::getenv("BRACKWOLD_BENCH_DATA");
        view.SetFolders(real != nullptr && real[0] != '\0' ? std::string(real) + "/" : folders.root + "/data/",
                        folders.root + "/temp");
        view.MapWidth = 1920;
        view.MapHeight = 905;
        view.mapBitmap.CreateBlank(1920, 905, BackgroundColour);
        for (size_t n = 0; n < climbed.size(); n += 3)
            climbed[n] = 20190512;
        view.ClimbedDates = &climbed;
        view.labelLayer.painter = LabelPainter();
        view.labelLayer.selection = kAllHills;
        view.labelLayer.places = true;
    }
};

void CountLabels(benchmark::State& state, const LabelLayer& layer)
{
    int places = 0;
    for (const LabelLayer::Label& l : layer.Labels())
        places += l.place >= 0 ? 1 : 0;
    state.counters["markers"] = static_cast<double>(layer.Markers().size());
    state.counters["hill_labels"] = static_cast<double>(static_cast<int>(layer.Labels().size()) - places);
    state.counters["place_labels"] = static_cast<double>(places);
}

void BM_ComposeTileMap_1920x905_NN_AllHillsAndPlacesLive(benchmark::State& state)
{
    HillMap map;
    for (auto _ : state) {
        map.view.labelLayer.ForgetLabels();
        map.view.ComposeTileMap("NN", 3, 3);
    }
    CountLabels(state, map.view.labelLayer);
    if (map.shell.messages != 0)
        state.SkipWithError("a tile failed to load");
}
BENCHMARK(BM_ComposeTileMap_1920x905_NN_AllHillsAndPlacesLive)->Unit(benchmark::kMillisecond);

// A move east and back, each composition keeping the labels that still have room.
void BM_MoveMap_1920x905_NN_AllHillsAndPlaces_LabelsKept(benchmark::State& state)
{
    HillMap map;
    map.view.ComposeTileMap("NN", 3, 3);
    bool east = false;
    for (auto _ : state) {
        east = !east;
        if (east)
            map.view.MoveMapEast();
        else
            map.view.MoveMapWest();
    }
    CountLabels(state, map.view.labelLayer);
    if (map.shell.messages != 0)
        state.SkipWithError("a tile failed to load");
}
BENCHMARK(BM_MoveMap_1920x905_NN_AllHillsAndPlaces_LabelsKept)->Unit(benchmark::kMillisecond);

// The label layer alone over a composed map: what every hill and place adds to a composition.
void BM_LabelLayer_1920x905_NN_AllHillsAndPlaces(benchmark::State& state)
{
    HillMap map;
    map.view.ComposeTileMap("NN", 3, 3);
    for (auto _ : state)
        map.view.labelLayer.Draw(map.view.mapBitmap, map.view.TileLayout, map.view.tilesAcross, map.view.tilesDown,
                                1920, 905, map.view.ClimbedDates);
}
BENCHMARK(BM_LabelLayer_1920x905_NN_AllHillsAndPlaces)->Unit(benchmark::kMillisecond);

// Switching between the Munros and every hill, each switch ending with the map redrawn and written.
void BM_ChooseHillList_ToTheRedrawnMap(benchmark::State& state)
{
    HillMap map;
    map.view.ComposeTileMap("NN", 3, 3);
    bool munros = false;
    for (auto _ : state) {
        munros = !munros;
        map.view.ChooseHillList(munros ? kMunro : kAllHills);
    }
    if (map.shell.messages != 0)
        state.SkipWithError("a tile failed to load");
}
BENCHMARK(BM_ChooseHillList_ToTheRedrawnMap)->Unit(benchmark::kMillisecond);

void BM_ExportGpx_AllHills(benchmark::State& state)
{
    std::vector<int32_t> dates(20000, 0);
    for (size_t n = 0; n < dates.size(); n += 3)
        dates[n] = 20190512;
    std::string gpx, error;
    size_t hills = 0;
    for (auto _ : state) {
        const auto chosen = HillsToExport(g_Hills, kAllHills, ClimbFilter::All, &dates);
        hills = chosen.size();
        if (!HillsGpx(chosen, &dates, "All hills", gpx, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(gpx.data());
    }
    state.counters["waypoints"] = static_cast<double>(hills);
}
BENCHMARK(BM_ExportGpx_AllHills)->Unit(benchmark::kMillisecond);

} // namespace
