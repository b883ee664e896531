// The benchmark program's one Qt application, made on first use by whichever benchmark needs Qt
// first: a QApplication (the window benchmarks need widgets) on the offscreen platform with one
// 1920 x 1080 screen at 96 dpi, so that every figure is taken on the same screen.
#pragma once
#if BRACKWOLD_BENCH_GUI
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchMapFolders.h"

namespace bench {

// The application, made on first use; empty again once closed.
inline std::unique_ptr<QApplication>& BenchApplicationHolder()
{
    static std::unique_ptr<QApplication> app;
    return app;
}

inline QApplication& BenchApplication()
{
    std::unique_ptr<QApplication>& app = BenchApplicationHolder();
    if (!app) {
        const std::string folder = MakeBenchFolder();
        const std::string config = folder + "/screen.json";
        std::ofstream(config) << R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,)"
                              << R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
        static int argc = 1;
        static char name[] = "brackwold_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        // The platform has read its screen by now.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    return *app;
}

// Ends the application at the end of main, while Qt's own globals still live: left to the
// program's exit, it would be destroyed after the globals that Qt made while it ran.
inline void CloseBenchApplication() { BenchApplicationHolder().reset(); }

} // namespace bench
#endif
