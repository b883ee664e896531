// Speed of the hover description: the busiest neighbourhood of the largest square (NN) and a random
// sample of positions over every named square.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/HillDescriptions.h"
#include "data/HillTable.h"

namespace {

struct Position {
    const char* letters;
    int easting;
    int northing;
};

// Reads three characters as a number, so for "NN166712" the reads at offsets 2 and 5 give 166 and
// 712.
int Digits(const char* text) { return std::atoi(std::string(text, 3).c_str()); }

// The cell of NN whose nine cells hold the most hills. Every cell of NN scans the same run, so the
// busiest one is also the slowest.
Position BusiestCellOfNN()
{
    // Each NN hill becomes its (easting, northing) cell, taken from the digits of its six-figure
    // reference.
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; g_Hills[i].number != 0; ++i)
        if (std::strncmp(g_Hills[i].gridRef6, "NN", 2) == 0)
            cells.emplace_back(Digits(g_Hills[i].gridRef6 + 2), Digits(g_Hills[i].gridRef6 + 5));
    Position best{"NN", 0, 0};
    // Starting at -1 means the first candidate is always taken; with no NN hills, the result stays
    // NN 0,0.
    int bestCount = -1;
    // Candidates are each hill's cell and its eight neighbours, each scored by the hills within
    // one cell of it both ways. The strict greater-than keeps the first of tied cells, and the
    // quadratic scan runs outside the timed loop.
    for (const auto& [e, n] : cells) {
        for (int de = -1; de <= 1; ++de)
            for (int dn = -1; dn <= 1; ++dn) {
                int count = 0;
                for (const auto& [he, hn] : cells)
                    count += std::abs(he - (e + de)) <= 1 && std::abs(hn - (n + dn)) <= 1;
                if (count > bestCount) {
                    bestCount = count;
                    best = {"NN", e + de, n + dn};
                }
            }
    }
    return best;
}

void BM_DescribeBusiestCellOfNN(benchmark::State& state)
{
    const Position at = BusiestCellOfNN();
    std::string text;
    for (auto _ : state) {
        text = DescribeHillsNear(at.letters, at.easting, at.northing, nullptr);
        benchmark::DoNotOptimize(text);
    }
    // The label gives the position and the last text's newline count less one.
    state.SetLabel("NN" + std::to_string(at.easting) + "," + std::to_string(at.northing) + ": " +
                   std::to_string(std::count(text.begin(), text.end(), '\n') - 1) + " hills");
}
BENCHMARK(BM_DescribeBusiestCellOfNN);

void BM_DescribeRandomPositions(benchmark::State& state)
{
    std::vector<const char*> squares;
    for (int cell = 0; cell < kSquareCells; ++cell)
        if (g_SquareLetters[cell][0] != ' ')
            squares.push_back(g_SquareLetters[cell]);
    // A fixed seed yields the same 4096 positions on every run, so runs can be compared.
    std::mt19937 random(20260101);
    std::vector<Position> positions(4096);
    for (auto& p : positions)
        p = {squares[random() % squares.size()], static_cast<int>(random() % 1000),
             static_cast<int>(random() % 1000)};
    size_t next = 0;
    for (auto _ : state) {
        // Cycling through the prepared list keeps the drawing of random positions out of the timed
        // loop.
        const Position& p = positions[next++ % positions.size()];
        std::string text = DescribeHillsNear(p.letters, p.easting, p.northing, nullptr);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DescribeRandomPositions);

void BM_DescribeWithDates(benchmark::State& state)
{
    const Position at = BusiestCellOfNN();
    // 20000 identical entries are passed as the dates argument, at the same busiest cell as the
    // first benchmark.
    std::vector<int32_t> dates(20000, 20230715);
    for (auto _ : state) {
        std::string text = DescribeHillsNear(at.letters, at.easting, at.northing, &dates);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DescribeWithDates);

} // namespace
