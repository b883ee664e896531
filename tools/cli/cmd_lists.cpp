// brackwold-cli subcommands over the hill lists: progress (how far the climbing log has got through
// each list) and export (a list's hills as GPX waypoints or CSV on standard output).
#include <cstdio>

#include "Cli.h"
#include "lists/HillLists.h"

namespace {

int RunProgress(const CliArgs& args)
{
    // Null means no --log was given, which makes LoadCliClimbingLog merge the Downloads log with
    // the own log. The pointer points into args, which outlives its use.
    const std::string* log = nullptr;
    for (size_t i = 0; i < args.size(); ++i) {
        // A --log without a following word falls to the error branch, as does any other word.
        if (args[i] == "--log" && i + 1 < args.size())
            log = &args[++i];
        else
            return CliUsageError("progress", "unknown or incomplete option \"" + args[i] + "\"");
    }
    const auto dates = LoadCliClimbingLog(log);
    // dates may be null when no log was found, and it is passed on as it is.
    const std::vector<ListProgress> progress = HillListProgress(dates.get());
    // There is one line per class index from 0 up to kClassCount, with tab-separated fields for
    // scripts.
    for (int list = 0; list < kClassCount; ++list) {
        const ListProgress& p = progress[static_cast<size_t>(list)];
        std::printf("%s\t%d\t%d\n", HillListName(list).c_str(), p.climbed, p.hills);
    }
    return kCliOk;
}

int RunExport(const CliArgs& args)
{
    const std::string* log = nullptr;
    const std::string* listName = nullptr;
    std::string format;
    ClimbFilter filter = ClimbFilter::All;
    // Options may come in any order. A repeated one keeps its last value, and --climbed and
    // --unclimbed override each other in the same way.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const bool hasValue = i + 1 < args.size();
        if (word == "--log" && hasValue)
            log = &args[++i];
        else if (word == "--list" && hasValue)
            listName = &args[++i];
        else if (word == "--format" && hasValue)
            format = args[++i];
        else if (word == "--climbed")
            filter = ClimbFilter::Climbed;
        else if (word == "--unclimbed")
            filter = ClimbFilter::Unclimbed;
        else
            return CliUsageError("export", "unknown or incomplete option \"" + word + "\"");
    }
    // Every argument, list name included, is checked before any log is read, so a bad command line
    // never touches the log files.
    if (listName == nullptr)
        return CliUsageError("export", "--list NAME is required");
    if (format != "gpx" && format != "csv")
        return CliUsageError("export", "--format must be gpx or csv");
    int list = kAllHills;
    if (!ParseCliHillList("export", *listName, list))
        return kCliBadArguments;
    const auto dates = LoadCliClimbingLog(log);
    const std::vector<const HillRecord*> hills = HillsToExport(g_Hills, list, filter, dates.get());
    std::string text;
    if (format == "csv") {
        text = HillsCsv(hills, dates.get());
    } else {
        std::string error;
        // Building the GPX can fail with a message, while the CSV branch has no failure path here.
        if (!HillsGpx(hills, dates.get(), HillListName(list), text, error)) {
            std::fprintf(stderr, "brackwold-cli: %s\n", error.c_str());
            return kCliFailed;
        }
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushing here turns a failed write to standard output, such as a full disk, into status 1
    // rather than letting it pass unnoticed.
    return std::fflush(stdout) == 0 ? kCliOk : kCliFailed;
}

const CliRegistrar progressCommand{{
    "progress", "progress [--log FILE]",
    "Prints one line per hill list, in the order of the classes: the list's name, the number of "
    "its hills climbed and the number of its hills, separated by tabs. The climbing log is FILE, "
    "read by the program's rules, or without --log the one the program reads from your Downloads "
    "folder.",
    RunProgress}};

const CliRegistrar exportCommand{{
    "export", "export --list NAME|all [--climbed|--unclimbed] [--log FILE] --format gpx|csv",
    "Writes the hills of the list NAME (or all hills), only the climbed or only those not yet "
    "climbed when asked, to standard output: as GPX 1.1 waypoints (WGS 84 latitude and longitude, "
    "height as ele, the reference and lists as the description) or as CSV (number, name, metres, "
    "six-figure reference, date climbed). An unknown list name prints the names and exits with "
    "status 2.",
    RunExport}};

} // namespace
