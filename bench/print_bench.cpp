// The printed page: an A4 and an A3 page at 1:25 000 with a planned route laid out, painted and
// written as a PDF, with the bytes of the PDF as a counter. The map is a busy picture of shaded
// ground and lines (so that its compression is no easier than a real map's) unless
// BRACKWOLD_BENCH_DATA names a data folder with detail, which is then drawn live as the companion
// draws it.
#if BRACKWOLD_BENCH_PRINT
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchApplication.h"
#include "lists/HillLists.h"
#include "print/PageLayout.h"
#include "print/qt/PageMapSource.h"
#include "print/qt/PdfPage.h"

namespace {

bool BusyMap(const RenderView& view, QImage& image, std::string&)
{
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double gx = (view.left + x) * 0.004, gy = (view.top + y) * 0.004;
            const double h = std::sin(gx) * std::cos(gy * 1.3) + 0.3 * std::sin(gx * 5.1 + gy * 3.7);
            const int v = 150 + static_cast<int>(60 * h);
            row[x] = qRgb(v + 20, v + 40, v - 10);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(208, 32, 58), 3, Qt::DashLine));
    for (int i = 0; i < 40; ++i)
        painter.drawLine(0, i * 97 % image.height(), image.width(), (i * 211 + 500) % image.height());
    painter.setPen(QPen(QColor(120, 80, 40), 1));
    for (int i = 0; i < 200; ++i)
        painter.drawEllipse(QPointF(i * 53 % image.width(), i * 89 % image.height()), 40 + i % 60, 30 + i % 40);
    return true;
}

void BM_PrintPage(benchmark::State& state, Paper paper)
{
    bench::BenchApplication();
    PageLayout layout;
    std::string error;
    // Langdale.
    if (!LayOutPage({328500, 506500, 25000, paper, false}, layout, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    MapDrawing drawing = BusyMap;
    if (const char* data = std::getenv("BRACKWOLD_BENCH_DATA")) {
        drawing = OpenPageMap(data, error);
        if (!drawing) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    PageContent content;
    content.title = "Langdale";
    content.hills = kAllHills;
    // A planned route of a day's walk: 3000 points of its line, a point every 300.
    for (int i = 0; i < 3000; ++i) {
        const double t = i / 3000.0 * 6.283;
        content.route.push_back({328500 + 1800 * std::sin(t) + 40 * std::sin(t * 40), 506500 + 1400 * std::cos(t)});
        if (i % 300 == 0)
            content.routePoints.push_back(content.route.back());
    }
    double bytes = 0;
    for (auto _ : state) {
        QImage map;
        if (!DrawPageMap(layout, drawing, map, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const QByteArray pdf = PagePdf(layout, map, content);
        bytes = static_cast<double>(pdf.size());
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pdf_MB"] = bytes / 1e6;
}

BENCHMARK_CAPTURE(BM_PrintPage, A4_25000, Paper::A4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PrintPage, A3_25000, Paper::A3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
#endif
