// The main window's map at the scales other than the tiles', on a real data folder (named by
// BRACKWOLD_BENCH_DATA, else the user's own, bench::RealDataFolder), each step through the window's
// own path: MapView moves the view, the ground drawer copies the pieces it has, the label layer
// draws the hills, places, scale bar and grid numbers, and the window's shell turns the picture into
// the map widget's pixmap and paints it. The map is 1920 x 905.
//   Dragging at the fine scales over ground already drawn (target: at least 30 frames a second):
//   one pointer move of a drag round a circle of 120 pixels about Langdale (NY 28 06), once round
//   before the time so that every piece is drawn.
//   A tour of 20 places at every scale (target: under 400 MB resident at the peak): the peak of the
//   process's resident memory from the start of the tour (the kernel's high-water mark reset).
#if BRACKWOLD_BENCH_GUI
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchApplication.h"
#include "app/BrackwoldDlg.h"
#include "lists/HillLists.h"
#include "platform/Memory.h"

namespace {

namespace fs = std::filesystem;

// The window's folders: the real data folder linked in as its data folder, everything it writes in
// a folder of the bench's own.
struct WindowFolders {
    fs::path root;
    std::string data;
    WindowFolders() : data(bench::RealDataFolder())
    {
        root = bench::MakeBenchFolder();
        fs::create_directories(root / "temp");
        fs::create_directories(root / "share");
        if (!data.empty())
            fs::create_directory_symlink(fs::absolute(data), root / "share/brackwold");
        ::setenv("TEMP", (root / "temp").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root / "none").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("USERPROFILE", (root / "home").c_str(), 1);
        // Started at Langdale at the tiles' scale.
        std::ofstream(root / "temp/BrackwoldLastUsed.txt") << "NY200000";
    }
    ~WindowFolders()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// The window opened on the folders, every hill and place named, its map 1920 x 905; null (with the
// benchmark skipped) without a data folder that can draw the scales.
std::unique_ptr<CBrackwoldDlg> OpenWindow(benchmark::State& state, const WindowFolders& folders, int& messages)
{
    if (folders.data.empty()) {
        state.SkipWithError("no data folder with detail: set BRACKWOLD_BENCH_DATA");
        return nullptr;
    }
    ShareTwoHeaps();  // as the program's main does first
    bench::BenchApplication();
    ShellHooks hooks;
    hooks.messageBox = [&messages](const std::string&, const std::string&, MessageButtons buttons, bool) {
        ++messages;
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    };
    hooks.open = [](const std::string&) { return 42; };
    auto dlg = std::make_unique<CBrackwoldDlg>(nullptr, hooks);
    if (!dlg->OnInitDialog()) {
        state.SkipWithError("the window did not start");
        return nullptr;
    }
    QCoreApplication::processEvents();
    MapView& view = dlg->view();
    view.MapWidth = 1920;
    view.MapHeight = 905;
    view.labelLayer.selection = kAllHills;
    view.labelLayer.places = true;
    return dlg;
}

void CloseWindow(std::unique_ptr<CBrackwoldDlg>& dlg)
{
    if (!dlg)
        return;
    dlg->reject();
    dlg.reset();
    QCoreApplication::processEvents();
}

void DragAtScale(benchmark::State& state)
{
    WindowFolders folders;
    int messages = 0;
    std::unique_ptr<CBrackwoldDlg> dlg = OpenWindow(state, folders, messages);
    if (!dlg)
        return;
    MapView& view = dlg->view();
    const int scale = static_cast<int>(state.range(0));
    if (!view.ShowAt(scale, 328000, 506000)) {
        state.SkipWithError("the scale can't be drawn from this data folder");
        CloseWindow(dlg);
        return;
    }
    // The pointer goes round a circle in 60 steps of about 12.5 pixels.
    constexpr int kSteps = 60;
    auto pointer = [](int step, int& x, int& y) {
        const double a = 2 * M_PI * step / kSteps;
        x = 960 + static_cast<int>(std::lround(120 * std::cos(a)));
        y = 450 + static_cast<int>(std::lround(120 * std::sin(a)));
    };
    int x = 0, y = 0;
    pointer(0, x, y);
    view.BeginMapDrag(x, y);
    for (int step = 1; step <= kSteps; ++step) {
        pointer(step, x, y);
        view.DragMapTo(x, y);
    }
    int step = 0;
    for (auto _ : state) {
        pointer(++step, x, y);
        view.DragMapTo(x, y);
    }
    view.EndMapDrag(x, y);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
    state.counters["messages"] = messages;
    CloseWindow(dlg);
}
BENCHMARK(DragAtScale)->Name("BM_Window_DragOverDrawnGround_1920x905")->Arg(0)->Arg(1)->Arg(2)
    ->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The kernel's count of this process's resident memory: VmHWM (the peak) or VmRSS, in MB.
double ResidentMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field) + 1) / 1024.0;
    }
    return -1;
}

struct TourPlace {
    const char* name;
    double east, north;
};
const TourPlace kTour[] = {
    {"Langdale", 328000, 506000},    {"Ben Nevis", 216600, 771200},   {"Snowdon", 260900, 354300},
    {"Birmingham", 407000, 286000},  {"Keswick", 326600, 523400},     {"Cairn Gorm", 300500, 804000},
    {"Cuillin", 145000, 822000},     {"Edinburgh", 325000, 673000},   {"London", 530000, 180000},
    {"Pen y Fan", 301200, 221500},   {"Kinder Scout", 408000, 388000}, {"Dartmoor", 258000, 80000},
    {"Helvellyn", 334200, 515100},   {"Glen Coe", 215000, 756000},    {"Ingleborough", 374100, 474500},
    {"Manchester", 384000, 398000},  {"Inverness", 266000, 845000},   {"The Cheviot", 390900, 620500},
    {"Torridon", 190000, 858000},    {"Cadair Idris", 271100, 313000},
};

void BM_Window_TourOf20PlacesAtEveryScale_PeakResident(benchmark::State& state)
{
    WindowFolders folders;
    int messages = 0;
    std::unique_ptr<CBrackwoldDlg> dlg = OpenWindow(state, folders, messages);
    if (!dlg)
        return;
    MapView& view = dlg->view();
    const double before = ResidentMegabytes("VmRSS:");
    // Writing 5 to clear_refs resets the peak to the present resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
    int views = 0, refused = 0;
    for (auto _ : state) {
        for (const TourPlace& place : kTour) {
            for (int scale = 0; scale < kMapScaleCount; ++scale) {
                if (view.ShowAt(scale, place.east, place.north, false))
                    ++views;
                else
                    ++refused;
                QCoreApplication::processEvents();
            }
        }
    }
    state.counters["peak_resident_MB"] = ResidentMegabytes("VmHWM:");
    state.counters["resident_after_MB"] = ResidentMegabytes("VmRSS:");
    state.counters["resident_before_MB"] = before;
    state.counters["views"] = views;
    state.counters["refused"] = refused;
    state.counters["messages"] = messages;
    CloseWindow(dlg);
}
BENCHMARK(BM_Window_TourOf20PlacesAtEveryScale_PeakResident)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
#endif
