// Reading a climbing log of 20,000 records, as start-up does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "BenchMapFolders.h"
#include "NullShell.h"
#include "log/ClimbingLog.h"

namespace {


// A profile folder holding Downloads/mylogs.csv with the given number of records, some of them
// running over two lines.
std::string MakeProfile(int records)
{
    const std::string profile = bench::MakeBenchFolder();
    ::mkdir((profile + "/Downloads").c_str(), 0755);
    std::ofstream out(profile + "/Downloads/mylogs.csv", std::ios::binary);
    out << "Hill number,Name,Notes,Date climbed#,\r\n";
    for (int i = 0; i < records; ++i) {
        const int hill = 1 + (i * 7919) % 19000;
        out << hill << ",\"Hill " << hill << "\",";
        if (i % 10 == 0)
            out << "\"A long day, wind\r\nand rain\",";
        else
            out << "\"\",";
        out << "\"20" << (10 + i % 14) << "-0" << (1 + i % 9) << "-1" << (i % 10) << "#\"\r\n";
    }
    return profile;
}

void BM_LoadClimbingLog(benchmark::State& state)
{
    const std::string profile = MakeProfile(static_cast<int>(state.range(0)));
    ::setenv("USERPROFILE", profile.c_str(), 1);
    for (auto _ : state) {
        ClimbingLogSummary read;
        auto dates = LoadClimbingLog(&read);
        if (read.records != state.range(0))
            state.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(dates);
    }
    std::filesystem::remove_all(profile);
}
BENCHMARK(BM_LoadClimbingLog)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A log whose one record is a single line of 100 MB with no "#": read and joined to the end in
// linear time.
void BM_LoadClimbingLogHugeLine(benchmark::State& state)
{
    const std::string profile = bench::MakeBenchFolder();
    ::mkdir((profile + "/Downloads").c_str(), 0755);
    {
        std::ofstream out(profile + "/Downloads/mylogs.csv", std::ios::binary);
        out << "Hill,Date\n278,";
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 100; ++i)
            out << block;
        out << ",2019-05-12";
    }
    ::setenv("USERPROFILE", profile.c_str(), 1);
    for (auto _ : state) {
        ClimbingLogSummary read;
        const auto dates = LoadClimbingLog(&read);
        if (read.records != 1 || (*dates)[278] != 20190512)
            state.SkipWithError("the record was not read");
    }
    std::filesystem::remove_all(profile);
}
BENCHMARK(BM_LoadClimbingLogHugeLine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
