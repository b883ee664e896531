// Suggestions as the walker types: the index built once, one keystroke (the suggestions for a
// typed prefix), the median keystroke over the names typed letter by letter, and the slowest of
// 1,000 typed prefixes; over every hill, place and landmark (the committed landmark table).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "lists/HillLists.h"
#include "search/Suggest.h"

namespace {

constexpr int kRows = 10;

std::vector<Landmark> CommittedLandmarks()
{
    std::vector<Landmark> landmarks;
    std::string error;
    if (!LoadLandmarkTable(std::string(BRACKWOLD_SOURCE_DIR) + "/data/landmarks/landmarks.brkl", landmarks, error))
        std::fprintf(stderr, "suggest_bench: %s\n", error.c_str());
    return landmarks;
}

// The index of the hills, places and committed landmarks, built once.
const SuggestionIndex& Index()
{
    static const SuggestionIndex index(CommittedLandmarks());
    return index;
}

double MillisecondsFor(const SuggestionIndex& index, const std::string& typed)
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Suggestion> s = index.Suggest(typed, kRows, kAllHills);
    benchmark::DoNotOptimize(s.data());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Every prefix of two characters or more of every step-th name, as typed one key at a time.
std::vector<std::string> TypedPrefixes(const SuggestionIndex& index, int step)
{
    std::vector<std::string> typed;
    for (int i = 0; i < index.NameCount(); i += step) {
        const std::string name = index.Name(i);
        for (size_t n = 2; n <= name.size(); ++n)
            typed.push_back(name.substr(0, n));
    }
    return typed;
}

void BM_SuggestIndexBuild(benchmark::State& state)
{
    const std::vector<Landmark> landmarks = CommittedLandmarks();
    for (auto _ : state) {
        SuggestionIndex index(landmarks);
        benchmark::DoNotOptimize(index.NameCount());
    }
}
BENCHMARK(BM_SuggestIndexBuild)->Unit(benchmark::kMillisecond);

void BM_SuggestKeystroke(benchmark::State& state, const char* typed)
{
    const SuggestionIndex& index = Index();
    for (auto _ : state) {
        const std::vector<Suggestion> s = index.Suggest(typed, kRows, kAllHills);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK_CAPTURE(BM_SuggestKeystroke, two_letters, "be")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SuggestKeystroke, helvel, "helvel")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SuggestKeystroke, misspelt, "Helvelyn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SuggestKeystroke, misspelt_long, "Scafel Pike")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SuggestKeystroke, no_match_five, "xqzvw")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SuggestKeystroke, reference, "NY 34258 15108")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SuggestKeystroke, landmark, "pen y pass")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SuggestKeystroke, landmark_misspelt, "Corour Bothy")->Unit(benchmark::kMillisecond);

// The median keystroke typing every 100th name letter by letter (about 1,200 names, hills, places
// and landmarks alike), and the slowest of 1,000 of those prefixes spread over them; both as
// counters, in milliseconds.
void BM_SuggestTyping(benchmark::State& state)
{
    const SuggestionIndex& index = Index();
    const std::vector<std::string> typed = TypedPrefixes(index, 100);
    std::vector<std::string> thousand;
    for (size_t i = 0; i < 1000; ++i)
        thousand.push_back(typed[i * typed.size() / 1000]);
    double median = 0, slowest = 0;
    for (auto _ : state) {
        std::vector<double> times;
        times.reserve(typed.size());
        for (const std::string& t : typed)
            times.push_back(MillisecondsFor(index, t));
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        median = times[times.size() / 2];
        slowest = 0;
        for (const std::string& t : thousand)
            slowest = std::max(slowest, MillisecondsFor(index, t));
    }
    state.counters["names"] = index.NameCount();
    state.counters["landmarks"] = index.LandmarkCount();
    state.counters["keystrokes"] = static_cast<double>(typed.size());
    state.counters["median_ms"] = median;
    state.counters["slowest_of_1000_ms"] = slowest;
}
BENCHMARK(BM_SuggestTyping)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
