// Start-up of the main window up to the first composed map, on the offscreen platform with a
// 1920 x 1080 screen (a 1920 x 934 map of 15 tiles). Tiles: the data folder named by
// BRACKWOLD_BENCH_DATA when set (e.g. the full map data), otherwise 24-bit 400 x 400 TIFF tiles
// written for the run. Also the Hill lists window filling its hills table, on the same screen.
#if BRACKWOLD_BENCH_GUI
#include <QApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

#include "BenchApplication.h"

#include <QTableView>
#include <QTableWidget>

#include "NullShell.h"
#include "app/BrackwoldDlg.h"
#include "app/HillListsDlg.h"
#include "lists/HillLists.h"
#include "log/ClimbingLog.h"
#include "log/OwnClimbs.h"

namespace {

namespace fs = std::filesystem;

void WriteTile(const std::string& path, int seed)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 400);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 400);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    std::vector<unsigned char> row(400 * 3);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            row[x * 3] = static_cast<unsigned char>(x + seed);
            row[x * 3 + 1] = static_cast<unsigned char>(y * 3);
            row[x * 3 + 2] = static_cast<unsigned char>((x ^ y) + seed);
        }
        TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tif);
}

struct BenchFolders {
    fs::path root;
    BenchFolders()
    {
        root = bench::MakeBenchFolder();
        fs::create_directories(root / "temp");
        const char* data = std::getenv("BRACKWOLD_BENCH_DATA");
        std::string dataHome;
        if (data != nullptr && data[0] != '\0') {
            // DataFolder() looks for a "brackwold" folder: link the given folder in under that name.
            fs::create_directories(root / "share");
            fs::create_directory_symlink(fs::absolute(data), root / "share/brackwold");
        } else {
            fs::create_directories(root / "share/brackwold/10kSquaresOutput");
            for (int e = 1; e <= 5; ++e)
                for (int n = 6; n <= 8; ++n)
                    WriteTile((root / "share/brackwold/10kSquaresOutput" /
                               ("NN_" + std::to_string(e) + "00_" + std::to_string(n) + "00.tif"))
                                  .string(),
                              e * 10 + n);
        }
        setenv("TEMP", (root / "temp").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "none").c_str(), 1);
        setenv("USERPROFILE", (root / "home").c_str(), 1);
    }
    ~BenchFolders()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

QApplication& Application() { return bench::BenchApplication(); }

void BM_StartUpToFirstMap(benchmark::State& state)
{
    BenchFolders folders;
    Application();
    ShellHooks hooks;
    int messages = 0;
    hooks.messageBox = [&messages](const std::string&, const std::string&, MessageButtons buttons, bool) {
        ++messages;
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    };
    hooks.open = [](const std::string&) { return 42; };
    const std::string lastUsed = (folders.root / "temp/BrackwoldLastUsed.txt").string();
    int mapWidth = 0, mapHeight = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(lastUsed, std::ios::trunc) << "NN100600";
        state.ResumeTiming();
        auto dlg = std::make_unique<CBrackwoldDlg>(nullptr, hooks);
        const bool started = dlg->OnInitDialog();
        benchmark::DoNotOptimize(started);
        state.PauseTiming();
        mapWidth = dlg->view().MapWidth;
        mapHeight = dlg->view().MapHeight;
        dlg->reject();
        dlg.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["map_width"] = mapWidth;
    state.counters["map_height"] = mapHeight;
    state.counters["messages"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartUpToFirstMap)->Unit(benchmark::kMillisecond)->Iterations(10);

// The Hill lists window switching its hills table between the Munros and every hill (some 20,000
// rows), each switch ending with the table painted; a log in which every third hill is climbed.
void BM_HillListsWindow_SwitchBetweenMunrosAndAllHills(benchmark::State& state)
{
    Application();
    NullShell shell;
    auto dates = std::make_unique<std::vector<int32_t>>(static_cast<size_t>(LargestHillNumber()) + 1, 0);
    for (size_t n = 0; n < dates->size(); n += 3)
        (*dates)[n] = 20190512;
    MapView view(shell);
    const std::string folder = bench::MakeBenchFolder();  // holds no own log: only the dates above count
    OwnClimbs climbs(view, folder + "/climbs.csv");
    climbs.Start(std::move(dates));
    CHillListsDlg lists(shell, climbs, "", kMunro);
    lists.show();
    QCoreApplication::processEvents();
    QTableWidget* table = lists.Table();
    int munroRow = -1, allRow = -1;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString name = table->item(row, 0)->text();
        munroRow = name == "Munro" ? row : munroRow;
        allRow = name == "All hills" ? row : allRow;
    }
    bool all = false;
    int rows = 0;
    for (auto _ : state) {
        all = !all;
        table->selectRow(all ? allRow : munroRow);
        lists.Hills()->repaint();
        rows = std::max(rows, lists.Hills()->model()->rowCount());
    }
    state.counters["all_hills_rows"] = rows;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HillListsWindow_SwitchBetweenMunrosAndAllHills)->Unit(benchmark::kMillisecond);

} // namespace
#endif
