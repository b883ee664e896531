// The benchmark program's main: Google Benchmark's own, then the Qt application closed before the
// program's exit destroys what Qt depends on.
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#if BRACKWOLD_BENCH_GUI
    bench::CloseBenchApplication();
#endif
    return 0;
}
