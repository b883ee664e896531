// brackwold-cli subcommands of the walker's own log: gpx-hills (the hills a GPX track went over)
// and tick (marking a hill climbed, or not, in the own log).
#include <cmath>
#include <cstdio>

#include "Cli.h"
#include "data/HillTable.h"
#include "log/GpxTrack.h"
#include "log/OwnLog.h"
#include "log/TrackHills.h"

namespace {

// Walks g_Hills in table order until the closing record whose number is 0, so the cost grows with
// the table. It returns null when no hill has the number, which RunTick reports as an unknown
// hill.
const HillRecord* HillByNumber(long number)
{
    for (const HillRecord* hill = g_Hills; hill->number != 0; ++hill)
        if (hill->number == number)
            return hill;
    return nullptr;
}

int RunGpxHills(const CliArgs& args)
{
    const std::string* file = nullptr;
    // The distance stays at kTrackHillDistance unless --within gives another; a later --within
    // overrides an earlier one.
    long within = static_cast<long>(kTrackHillDistance);
    for (size_t i = 0; i < args.size(); ++i) {
        // A --within that is the last word fails this test. Because it starts with a hyphen, it
        // then falls through to the unknown-or-incomplete error below.
        if (args[i] == "--within" && i + 1 < args.size()) {
            if (!ParseCliInteger(args[++i], 0, static_cast<long>(kLargestTrackHillDistance), within))
                return CliUsageError("gpx-hills", "--within takes whole metres from 0 to 10000, not \"" + args[i] + "\"");
        } else if (file == nullptr && (args[i].empty() || args[i][0] != '-')) {
            // The first word not starting with a hyphen becomes the file, and so does an empty
            // word; a second such word is refused below as unknown.
            file = &args[i];
        } else {
            return CliUsageError("gpx-hills", "unknown or incomplete option \"" + args[i] + "\"");
        }
    }
    if (file == nullptr)
        return CliUsageError("gpx-hills", "the GPX FILE is missing");
    GpxTrack track;
    std::string error;
    if (!ReadGpxTrack(*file, track, error)) {
        std::fprintf(stderr, "brackwold-cli: %s\n", error.c_str());
        return kCliFailed;
    }
    // Each line is the number, the name and the closest distance rounded half away from zero, so
    // 49.5 m prints as 50. Hills come in the order HillsNearTrack returns them.
    for (const TrackHill& found : HillsNearTrack(track, static_cast<double>(within)))
        std::printf("%d\t%s\t%ld\n", found.hill->number, found.hill->name, std::lround(found.distance));
    // Flushing catches a failed write to stdout, such as a full disk or a closed pipe, and turns
    // it into a failure status.
    return std::fflush(stdout) == 0 ? kCliOk : kCliFailed;
}

int RunTick(const CliArgs& args)
{
    const std::string* numberText = nullptr;
    const std::string* dateText = nullptr;
    bool untick = false;
    // A repeated --date keeps the last one, and a repeated --untick changes nothing. Unlike
    // gpx-hills, an empty word is not taken as the number.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--date" && i + 1 < args.size())
            dateText = &args[++i];
        else if (args[i] == "--untick")
            untick = true;
        else if (numberText == nullptr && !args[i].empty() && args[i][0] != '-')
            numberText = &args[i];
        else
            return CliUsageError("tick", "unknown or incomplete option \"" + args[i] + "\"");
    }
    if (numberText == nullptr)
        return CliUsageError("tick", "the hill NUMBER is missing");
    // This is checked before the hill is looked up, so a wrong combination is reported as bad
    // arguments even for an unknown number.
    if (untick && dateText != nullptr)
        return CliUsageError("tick", "--untick takes no --date");
    long number = 0;
    // A number that is not a whole number, or lies outside 1 to 999999, skips the table scan. It
    // is reported like a number no hill has, with the text as typed.
    const HillRecord* hill = ParseCliInteger(*numberText, 1, 999999, number) ? HillByNumber(number) : nullptr;
    if (hill == nullptr) {
        std::fprintf(stderr, "brackwold-cli: no hill has the number %s\n", numberText->c_str());
        return kCliFailed;
    }
    // Today's date is taken first and replaced only when --date parses. A bad date is a usage
    // error, reported only after the hill has been found.
    int32_t date = TodayDate();
    if (dateText != nullptr && !ParseIsoDate(*dateText, date))
        return CliUsageError("tick", "--date takes a date as YYYY-MM-DD, not \"" + *dateText + "\"");

    OwnLog own;
    std::string error;
    // Untick takes the hill's entry out of the own log. Tick passes a single entry of the hill's
    // number, the date and kManualSource.
    const bool ok = untick ? own.Unmark(hill->number, error)
                           : own.Mark({{hill->number, date, kManualSource}}, false, error);
    // Damaged lines of the log are reported whether or not the change succeeded, and before any
    // error from the change itself.
    if (!own.DamagedLines().empty())
        std::fprintf(stderr, "brackwold-cli: %s\n", own.DamageReport().c_str());
    if (!ok) {
        std::fprintf(stderr, "brackwold-cli: %s\n", error.c_str());
        return kCliFailed;
    }
    return kCliOk;
}

const CliRegistrar gpxHillsCommand{{
    "gpx-hills", "gpx-hills FILE [--within METRES]",
    "Reads the GPX 1.0 or 1.1 file FILE (its track and route points; waypoints, extensions and elements of "
    "other namespaces are ignored) and "
    "prints one line \"NUMBER<TAB>NAME<TAB>METRES\" for every hill whose summit lies within METRES "
    "(default 50, at most 10000) of the track, the straight line between two points included, in "
    "order along the track; METRES is the closest distance rounded to a metre. Points outside "
    "Great Britain (Ireland, Northern Ireland included, is outside) are skipped. A file that cannot be read, is not GPX, is cut short, is over "
    "100 MB or has no points gives a message and status 1.",
    RunGpxHills}};

const CliRegistrar tickCommand{{
    "tick", "tick NUMBER [--date YYYY-MM-DD] [--untick]",
    "Marks the hill NUMBER climbed on the date (default today) in your own climbing log, "
    "$XDG_DATA_HOME/brackwold/climbs.csv (default ~/.local/share/brackwold/climbs.csv), replacing "
    "the date it had there; with --untick, takes it out of your own log. The log the program reads "
    "from your Downloads folder is never changed.",
    RunTick}};

} // namespace
