// Speed of the map's renderer away from the tiles' scale, on the project's own data: a 1920 x 905
// view (the program's map on a 1080-line screen) of Langdale at 6.25 m a pixel and of Birmingham
// at 3.125 m a pixel, the heights from data/terrain50 and the lines from data/osm; the land a
// rectangle around the view (the shorelines are not part of the measure). BRACKWOLD_BENCH_DATA
// names another folder holding osm/ and terrain50/. Each scale is measured twice: the drawing
// alone (the extract read and the heights' blocks decoded before), and with the reads (a fresh
// height model and the extract read from its file) as the program's first view does it; the
// extract's reading is measured alone too.
// BRACKWOLD_RENDER_PICTURES names a folder to write each view's picture into as PNG; the
// overview views (the Lakes at 50 m, Snowdonia at 100 m, Britain at 1600 m a pixel from a few squares) are drawn
// for the pictures too.
#if BRACKWOLD_BENCH_TERRAIN
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#if BRACKWOLD_BENCH_GUI
#include "BenchApplication.h"
#endif
#include "OsmExtract.h"
#include "render/HeightModel.h"
#include "render/MapGeometry.h"
#include "render/SquareRenderer.h"

namespace {

void EnsureApplication()
{
#if BRACKWOLD_BENCH_GUI
    bench::BenchApplication();
#else
    static std::unique_ptr<QGuiApplication> app;
    if (QCoreApplication::instance() == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "brackwold_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
#endif
}

std::string DataFolder()
{
    const char* other = std::getenv("BRACKWOLD_BENCH_DATA");
    if (other != nullptr && std::filesystem::is_directory(std::string(other) + "/osm") &&
        std::filesystem::is_directory(std::string(other) + "/terrain50"))
        return other;
    return std::string(BRACKWOLD_SOURCE_DIR) + "/data";
}

struct Place {
    const char* name;
    double east, north, metresPerPixel;
    std::vector<std::string> squares; // the extracts drawn (several for the overview)
};

RenderView ViewOf(const Place& p)
{
    return RenderView::Of(MapFrame::Centred(p.east, p.north, p.metresPerPixel, 1920, 905));
}

// Land over the whole view and a little more.
CoastData LandUnder(const RenderView& view)
{
    const double m = view.metresPerPixel;
    const double w = view.left * m - 5000, e = (view.left + view.width) * m + 5000;
    const double n = kGridTopMetres - view.top * m + 5000, s = kGridTopMetres - (view.top + view.height) * m - 5000;
    CoastData coast;
    coast.rings.push_back({1, {{w, s}, {e, s}, {e, n}, {w, n}, {w, s}}});
    return coast;
}

bool ReadExtracts(const std::vector<std::string>& squares, OsmSquare& osm, std::string& error)
{
    osm.features.clear();
    for (const std::string& letters : squares) {
        OsmSquare one;
        if (!ReadOsmSquare(DataFolder() + "/osm/" + OsmSquareFileName(letters), one, error))
            return false;
        osm.features.insert(osm.features.end(), one.features.begin(), one.features.end());
    }
    return true;
}

CSquareRenderer::HeightReader ReaderOf(const CHeightModel& model)
{
    return [&model](int column, int row, int columns, int rows, HeightWindow& out, std::string& error) {
        return model.Read(column, row, columns, rows, out, error);
    };
}

void SavePicture(const Place& p, const QImage& image)
{
    const char* folder = std::getenv("BRACKWOLD_RENDER_PICTURES");
    if (folder == nullptr)
        return;
    const std::string base = std::string(folder) + "/" + p.name;
    image.save(QString::fromStdString(base + ".png"));
    // A part at its own size, to look at the lines' edges.
    image.copy(image.width() / 2 - 300, image.height() / 2 - 200, 600, 400)
        .save(QString::fromStdString(base + "-detail.png"));
}

const Place kLangdale{"langdale-6.25", 328500, 506500, 6.25, {"NY"}};
const Place kBirmingham{"birmingham-3.125", 407500, 286500, 3.125, {"SP"}};
const Place kLangdaleFine{"langdale-3.125", 328500, 506500, 3.125, {"NY"}};
const Place kLakes50{"lakes-50", 330000, 510000, 50, {"NY"}};
const Place kSnowdonia{"snowdonia-100", 262000, 352000, 100, {"SH"}};
const Place kBritain{"britain-1600", 400000, 560000, 1600, {"NY", "SD", "SH", "NN", "SP", "TQ"}};

// The drawing alone: the extract read and the heights' blocks decoded before the loop.
void DrawOnly(benchmark::State& state, const Place& p)
{
    EnsureApplication();
    const RenderView view = ViewOf(p);
    CHeightModel model;
    OsmSquare osm;
    std::string error;
    if (!model.Open(DataFolder() + "/terrain50", error) || !ReadExtracts(p.squares, osm, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const CoastData coast = LandUnder(view);
    const MapFeatures features;
    const CSquareRenderer renderer(coast, features, ReaderOf(model));
    QImage image;
    renderer.Draw(view, image, error, {}, nullptr, &osm); // warms the heights' cache
    for (auto _ : state) {
        renderer.Draw(view, image, error, {}, nullptr, &osm);
        benchmark::DoNotOptimize(image.constBits());
    }
    if (!error.empty())
        state.SkipWithError(error.c_str());
    SavePicture(p, image);
}

// With the reads: a fresh height model and the extract read from its file each time.
void WithReads(benchmark::State& state, const Place& p)
{
    EnsureApplication();
    const RenderView view = ViewOf(p);
    const CoastData coast = LandUnder(view);
    const MapFeatures features;
    std::string error;
    for (auto _ : state) {
        CHeightModel model;
        OsmSquare osm;
        if (!model.Open(DataFolder() + "/terrain50", error) || !ReadExtracts(p.squares, osm, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const CSquareRenderer renderer(coast, features, ReaderOf(model));
        QImage image;
        renderer.Draw(view, image, error, {}, nullptr, &osm);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The reads alone: one square's extract from its file.
void ReadOnly(benchmark::State& state, const char* letters)
{
    std::string error;
    for (auto _ : state) {
        OsmSquare osm;
        if (!ReadExtracts({letters}, osm, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(osm.features.data());
    }
}

void BM_RenderLangdale6(benchmark::State& state) { DrawOnly(state, kLangdale); }
void BM_RenderBirmingham3(benchmark::State& state) { DrawOnly(state, kBirmingham); }
void BM_RenderLangdale6WithReads(benchmark::State& state) { WithReads(state, kLangdale); }
void BM_RenderBirmingham3WithReads(benchmark::State& state) { WithReads(state, kBirmingham); }
void BM_RenderLangdale3(benchmark::State& state) { DrawOnly(state, kLangdaleFine); }
void BM_RenderLakes50(benchmark::State& state) { DrawOnly(state, kLakes50); }
void BM_RenderSnowdonia100(benchmark::State& state) { DrawOnly(state, kSnowdonia); }
void BM_RenderBritain1600(benchmark::State& state) { DrawOnly(state, kBritain); }

void BM_ReadExtractNY(benchmark::State& state) { ReadOnly(state, "NY"); }
void BM_ReadExtractSP(benchmark::State& state) { ReadOnly(state, "SP"); }

BENCHMARK(BM_RenderLangdale6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExtractNY)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExtractSP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderBirmingham3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLangdale6WithReads)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenderBirmingham3WithReads)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenderLangdale3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLakes50)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RenderSnowdonia100)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RenderBritain1600)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
#endif
