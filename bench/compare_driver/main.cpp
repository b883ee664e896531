// The side-by-side comparison: runs each pair, prints the table and the one-line summary.
// Usage: brackwold_compare --source REPO --work DIR [--quick] [--tiles DATAFOLDER] [--mkdata PROGRAM]
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "Compare.h"

namespace {

std::string Figure(double ms)
{
    if (ms < 0)
        return "-";
    char text[32];
    if (ms >= 100)
        std::snprintf(text, sizeof text, "%.0f", ms);
    else if (ms >= 1)
        std::snprintf(text, sizeof text, "%.2f", ms);
    else
        std::snprintf(text, sizeof text, "%.4f", ms);
    return text;
}

// One decimal, so 2.46 prints "2.5"; negative values print "-".
std::string RatioText(double ratio)
{
    if (ratio < 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ratio);
    return text;
}

void PrintRow(const CompareRow& row)
{
    // Shown only when both figures are positive, so 30 ms over 12 ms prints "2.5x".
    const std::string fromFloor = row.ours > 0 && row.floor > 0 ? RatioText(row.ours / row.floor) + "x" : "-";
    // The field widths match the header line printed in main, which keeps the columns aligned.
    std::printf("%-28s %-22s %10s %10s %9s %10s %10s %5d\n", row.task.c_str(), row.peer.c_str(),
                Figure(row.ours).c_str(), Figure(row.peerTime).c_str(), RatioText(row.Ratio()).c_str(),
                Figure(row.floor).c_str(), fromFloor.c_str(), row.runs);
    if (row.oursCpu >= 0)
        std::printf("    ours in processor time: %s ms (median)\n", Figure(row.oursCpu).c_str());
    if (!row.note.empty())
        std::printf("    %s\n", row.note.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    CompareOptions options;
    std::string only;   // one pair's name: run that pair alone
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the flag's value; if there is none, it names the flag and
        // exits with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--quick")
            options.quick = true;
        else if (arg == "--source")
            options.source = value();
        else if (arg == "--work")
            options.work = value();
        else if (arg == "--tiles")
            options.tiles = value();
        else if (arg == "--mkdata")
            options.mkdata = value();
        else if (arg == "--mkdata-cache")
            options.mkdataCache = value();
        else if (arg == "--only")
            only = value();
        else if (arg == "--runs")
            options.runs = std::atoi(value().c_str());
        else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.source.empty() || options.work.empty()) {
        std::fprintf(stderr, "usage: brackwold_compare --source REPO --work DIR [--quick] [--tiles DATAFOLDER] "
                             "[--mkdata PROGRAM] [--mkdata-cache DIR] [--runs N] [--only PAIR]\n");
        return 2;
    }
    // --quick lowers the runs to 5 only while they are still 15, so an explicit --runs with any
    // other count is kept.
    if (options.quick && options.runs == 15)
        options.runs = 5;

    std::printf("%-28s %-22s %10s %10s %9s %10s %10s %5s\n", "task", "peer", "ours ms", "peer ms",
                "peer/ours", "floor ms", "ours/floor", "runs");
    std::fflush(stdout);

    // The name is what --only matches; run produces that pair's rows.
    struct Pair {
        const char* name;
        std::function<std::vector<CompareRow>(const CompareOptions&)> run;
    };
    const Pair pairs[] = {
        {"compose", CompareCompose}, {"hover", CompareHover}, {"find", CompareFind},
        {"log", CompareLog},         {"mkdata", CompareMkdata}, {"suggest", CompareSuggest},
        {"mapnik", CompareMapnik},
    };
    std::string summary = "compare:";
    bool firstPair = true;
    // If --only names no pair, no rows print and the summary stays "compare:".
    for (const Pair& pair : pairs) {
        if (!only.empty() && only != pair.name)
            continue;
        std::vector<CompareRow> rows;
        // A pair that throws becomes one row named after the pair, whose note is "not run: " plus
        // the message, so the pairs after it still run.
        try {
            rows = pair.run(options);
        } catch (const std::exception& e) {
            CompareRow failed;
            failed.task = pair.name;
            failed.note = std::string("not run: ") + e.what();
            rows.push_back(failed);
        }
        for (const CompareRow& row : rows)
            PrintRow(row);
        // The first row of a pair is its main figure.
        summary += firstPair ? " " : ", ";
        // The summary takes each pair's first-row ratio, e.g. "compare: compose 2.5, hover 1.0"; a
        // pair with no rows shows "-".
        summary += std::string(pair.name) + " " + RatioText(rows.empty() ? -1 : rows.front().Ratio());
        firstPair = false;
    }
    std::printf("%s\n", summary.c_str());
    // The exit status is 0 even when pairs fail; failures appear only in the notes.
    return 0;
}
