// The route mode's hand work in the main window, on the offscreen platform with a 1920 x 1080
// screen: one step of dragging a route's point over the map, and one move of the pointer over the
// height profile (which marks the place on the map). Each step ends with the map painted. The map
// is Langdale at 25 m a pixel with every hill named; the data folder named by BRACKWOLD_BENCH_DATA
// when set (the full map data: real tiles, paths and heights), otherwise 24-bit tiles written for
// the run (straight legs).
#if BRACKWOLD_BENCH_GUI
#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchApplication.h"
#include "BenchMapFolders.h"
#include "app/BrackwoldDlg.h"
#include "app/RoutePanel.h"
#include "app/RouteProfile.h"
#include "lists/HillLists.h"

namespace {

namespace fs = std::filesystem;

struct RouteWindowFolders {
    fs::path root = bench::MakeBenchFolder();
    RouteWindowFolders()
    {
        fs::create_directories(root / "temp");
        const char* data = std::getenv("BRACKWOLD_BENCH_DATA");
        if (data != nullptr && data[0] != '\0') {
            fs::create_directories(root / "share");
            fs::create_directory_symlink(fs::absolute(data), root / "share/brackwold");
        } else {
            const fs::path tiles = root / "share/brackwold/10kSquaresOutput";
            fs::create_directories(tiles);
            for (int e = 0; e <= 5; ++e)
                for (int n = 0; n <= 2; ++n)
                    bench::WriteTile((tiles / ("NY_" + std::to_string(e) + "00_00" + std::to_string(n) + ".tif")).string(),
                                     COMPRESSION_LZW, e * 10 + n);
        }
        std::ofstream(root / "temp/BrackwoldLastUsed.txt") << "NY100000";
        setenv("TEMP", (root / "temp").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "none").c_str(), 1);
        setenv("USERPROFILE", (root / "home").c_str(), 1);
    }
    ~RouteWindowFolders()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void Send(QWidget* to, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

// The window on Langdale with a route from Old Dungeon Ghyll to Bowfell planned.
struct PlannedRoute {
    RouteWindowFolders folders;
    std::unique_ptr<CBrackwoldDlg> dlg;
    QPoint start, end;

    bool Open()
    {
        bench::BenchApplication();
        ShellHooks hooks;
        hooks.messageBox = [](const std::string&, const std::string&, MessageButtons buttons, bool) {
            return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
        };
        hooks.open = [](const std::string&) { return 42; };
        dlg = std::make_unique<CBrackwoldDlg>(nullptr, hooks);
        if (!dlg->OnInitDialog())
            return false;
        QCoreApplication::processEvents();
        dlg->view().labelLayer.places = true;
        dlg->view().ChooseHillList(kAllHills);
        if (!dlg->view().LocateGridRef("NY266063"))
            return false;
        dlg->SetRouteMode(true);
        const MapFrame frame = dlg->view().Frame();
        int x = 0, y = 0;
        frame.PixelOf(328600, 506100, x, y);
        start = QPoint(x, y);
        frame.PixelOf(324500, 506400, x, y);
        end = QPoint(x, y);
        for (const QPoint& p : {start, end}) {
            Send(dlg.get(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
            Send(dlg.get(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        }
        QCoreApplication::processEvents();
        return dlg->routePanel().editor().Plan().Points().size() == 2;
    }
};

void BM_RouteWindow_DragStep_25m(benchmark::State& state)
{
    PlannedRoute route;
    if (!route.Open()) {
        state.SkipWithError("the route could not be planned");
        return;
    }
    CBrackwoldDlg* dlg = route.dlg.get();
    Send(dlg, QEvent::MouseButtonPress, route.end, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        ++step;
        Send(dlg, QEvent::MouseMove, route.end + QPoint(step % 2 == 0 ? 10 : 20, 10), Qt::NoButton, Qt::LeftButton);
    }
    state.counters["map_width"] = dlg->view().MapWidth;
    state.counters["map_height"] = dlg->view().MapHeight;
}
BENCHMARK(BM_RouteWindow_DragStep_25m)->Unit(benchmark::kMillisecond);

void BM_RouteWindow_ProfileHover_25m(benchmark::State& state)
{
    PlannedRoute route;
    if (!route.Open()) {
        state.SkipWithError("the route could not be planned");
        return;
    }
    CRouteProfile* profile = route.dlg->routePanel().profile();
    const QRect plot = profile->PlotArea();
    int step = 0;
    for (auto _ : state) {
        ++step;
        const QPoint at(plot.left() + (step % 2 == 0 ? plot.width() / 3 : plot.width() / 2), plot.center().y());
        Send(profile, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        profile->repaint();
    }
}
BENCHMARK(BM_RouteWindow_ProfileHover_25m)->Unit(benchmark::kMillisecond);

} // namespace
#endif
