// Reading a GPX track of 100,000 points and finding the hills within 50 m of it, as "Import GPX
// track..." does: a day's wander over the Lake District fells recorded every 5 m, with time stamps;
// and a hostile track of 330,000 points (10 MB) that zigzags across the country, each piece some
// 470 km long. bench/zigzag_gpx.py writes the same kind of track at any size for the companion
// (brackwold-cli gpx-hills) to be measured on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "grid/Osgb.h"
#include "BenchMapFolders.h"
#include "log/GpxTrack.h"
#include "log/TrackHills.h"

namespace {

constexpr int kPoints = 100000;

// The GPX file, written once per run into a fresh temporary folder.
const std::string& TrackFile()
{
    static const std::string path = [] {
        std::vector<double> x(kPoints), y(kPoints);
        std::mt19937 random(21);
        std::uniform_real_distribution<double> turn(-0.3, 0.3);
        double e = 330000, n = 510000, heading = 0.7;
        for (int i = 0; i < kPoints; ++i) {
            heading += turn(random);
            e += 5 * std::cos(heading);
            n += 5 * std::sin(heading);
            // Stay within the fells between Wasdale and Haweswater.
            if (e < 315000 || e > 350000 || n < 500000 || n > 525000)
                heading += 3.14159;
            x[static_cast<size_t>(i)] = e;
            y[static_cast<size_t>(i)] = n;
        }
        COsgbTransform transform;
        transform.Inverse(x, y);
        const std::string folder = bench::MakeBenchFolder();
        const std::string file = folder + "/wander.gpx";
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
               "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>Wander</name><trkseg>\n";
        char line[200];
        for (int i = 0; i < kPoints; ++i) {
            std::snprintf(line, sizeof line,
                          "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%d</ele><time>2023-06-17T%02d:%02d:%02dZ</time></trkpt>\n",
                          y[static_cast<size_t>(i)], x[static_cast<size_t>(i)], 300 + i % 500, 6 + i / 7200,
                          i / 120 % 60, i / 2 % 60);
            out << line;
        }
        out << "</trkseg></trk>\n</gpx>\n";
        return file;
    }();
    return path;
}

void BM_ReadGpxTrack100k(benchmark::State& state)
{
    const std::string& file = TrackFile();
    for (auto _ : state) {
        GpxTrack track;
        std::string error;
        if (!ReadGpxTrack(file, track, error) || track.points != kPoints)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(track);
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}
BENCHMARK(BM_ReadGpxTrack100k)->Unit(benchmark::kMillisecond);

void BM_HillsNearTrack100k(benchmark::State& state)
{
    GpxTrack track;
    std::string error;
    if (!ReadGpxTrack(TrackFile(), track, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    size_t found = 0;
    for (auto _ : state) {
        const std::vector<TrackHill> hills = HillsNearTrack(track, kTrackHillDistance);
        found = hills.size();
        benchmark::DoNotOptimize(hills);
    }
    state.counters["hills"] = static_cast<double>(found);
}
BENCHMARK(BM_HillsNearTrack100k)->Unit(benchmark::kMillisecond);

constexpr int kZigzagPoints = 330000;

// Back and forth between Devon and County Durham while creeping north, one point at each end.
const std::string& ZigzagFile()
{
    static const std::string path = [] {
        const std::string file = bench::MakeBenchFolder() + "/zigzag.gpx";
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
               "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><trkseg>\n";
        char line[80];
        for (int i = 0; i < kZigzagPoints; ++i) {
            const double creep = 2.0 * i / kZigzagPoints;
            std::snprintf(line, sizeof line, "<trkpt lat=\"%.5f\" lon=\"%.5f\"/>\n",
                          (i % 2 == 0 ? 50.6 : 54.6) + creep, i % 2 == 0 ? -3.9 : -1.6);
            out << line;
        }
        out << "</trkseg></trk>\n</gpx>\n";
        return file;
    }();
    return path;
}

void BM_ImportZigzag330k(benchmark::State& state)
{
    const std::string& file = ZigzagFile();
    size_t found = 0;
    for (auto _ : state) {
        GpxTrack track;
        std::string error;
        if (!ReadGpxTrack(file, track, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const std::vector<TrackHill> hills = HillsNearTrack(track, kTrackHillDistance);
        found = hills.size();
        benchmark::DoNotOptimize(hills);
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["hills"] = static_cast<double>(found);
}
BENCHMARK(BM_ImportZigzag330k)->Unit(benchmark::kMillisecond);

} // namespace
