// brackwold-cli subcommands of the search and the climbing log: find, log and relief.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Cli.h"
#include "grid/NationalGrid.h"
#include "log/ClimbingLog.h"
#include "map/OpenToPrint.h"
#include "platform/SilentShell.h"
#include "search/Find.h"

namespace {

// The desktop of a command line: messages go to standard error, every question is answered Yes.
class CliShell : public SilentShell {
public:
    // Every message goes to standard error with its caption, or with the default caption when that
    // is empty. An Ok-only box answers Ok and any other answers Yes, so questions never stop a
    // scripted run. The last argument is ignored.
    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                             bool) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.empty() ? kDefaultCaption : caption.c_str(), text.c_str());
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    }
    // std::exit ends the process at once with the given status, and the caller's local objects are
    // not destroyed.
    void EndProgram(int status) override { std::exit(status); }
    // The lookup question is always answered with choice 0.
    int AskLookupChoice() override { return 0; }
};

// Reads a log file as start-up reads the chosen log; undated receives the count of records without
// a usable date. False, after a message, when it could not be read: not opened, no plain file (a
// pipe or a device is never waited on), or UTF-16 text.
bool ReadLog(const std::string& path, std::vector<int32_t>& dates, int& count, int& undated)
{
    // The vector is reset to one zeroed slot per hill number, so nothing from an earlier read
    // survives.
    dates.assign(static_cast<size_t>(LargestHillNumber()) + 1, 0);
    LogFileProblem problem;
    count = ReadClimbingLogFile(path, dates, &problem);
    // undated is copied even when the read failed, so the caller always gets a defined count.
    undated = problem.undated;
    const std::string why = CliLogProblemText(path, problem);
    if (!why.empty()) {
        std::fprintf(stderr, "brackwold-cli: %s\n", why.c_str());
        return false;
    }
    return true;
}

int RunFind(const CliArgs& args)
{
    if (args.size() != 1)
        return CliUsageError("find", "find takes 1 argument, " + std::to_string(args.size()) + " given");
    const std::string text = StripWhiteSpace(args[0]);
    ReferencePoint point;
    // Grid references are tried first, and when one reads the search never runs. Integer division
    // picks the 100 m cell: an eastMetres of 34567 gives 345.
    if (ReadGridReference(text, point)) {
        // The 100 m cell of the point, as the window's pointer comes to rest in it.
        std::printf("located %s\n", SixFigureRef(point.letters, point.eastMetres / 100, point.northMetres / 100).c_str());
        return kCliOk;
    }
    ResultsList list;
    SearchHillsAndPlaces(text, list);
    for (const std::string& line : list.Lines())
        std::printf("%s\n", line.c_str());
    // The last line depends on the result count: no results, a single match that carries a grid
    // reference, or a plain count flagged when it equals kResultLimit.
    const int count = list.Count();
    if (count == 0) {
        std::printf("No matches\n");
    } else if (count == 1 && IsGridReference(GridRefFromResult(list, 0))) {
        std::printf("located %s\n", GridRefFromResult(list, 0).c_str());
    } else {
        std::printf("%d lines%s\n", count, count == kResultLimit ? " limit" : "");
    }
    return kCliOk;
}

int RunLog(const CliArgs& args)
{
    if (args.size() != 1)
        return CliUsageError("log", "log takes 1 argument, " + std::to_string(args.size()) + " given");
    std::vector<int32_t> dates;
    int count = 0, undated = 0;
    if (!ReadLog(args[0], dates, count, undated))
        return kCliFailed;
    // The summary goes to standard error, so standard output holds only the count and the date
    // lines.
    std::fprintf(stderr, "brackwold-cli: %s: %d record%s read, %d of them without a usable date\n", args[0].c_str(),
                 count, count == 1 ? "" : "s", undated);
    std::printf("%d\n", count);
    // The index is the hill number and a zero slot means no date, so only dated hills are printed,
    // in ascending number.
    for (size_t number = 0; number < dates.size(); ++number) {
        if (dates[number] != 0)
            std::printf("%zu %d\n", number, static_cast<int>(dates[number]));
    }
    return kCliOk;
}

int RunRelief(const CliArgs& args)
{
    std::string log, data, out;
    // Options come in pairs, so the index steps by two, and a final word without a value is a
    // usage error. A repeated option keeps its last value.
    for (size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return CliUsageError("relief", args[i] + " needs a value");
        if (args[i] == "--log")
            log = args[i + 1];
        else if (args[i] == "--data")
            data = args[i + 1];
        else if (args[i] == "--out")
            out = args[i + 1];
        else
            return CliUsageError("relief", "unknown option \"" + args[i] + "\"");
    }
    if (log.empty() || data.empty() || out.empty())
        return CliUsageError("relief", "--log, --data and --out are all needed");
    // The folder is given a trailing slash before ReliefMapPath builds the relief map's path from
    // it.
    if (data.back() != '/')
        data += '/';

    std::vector<int32_t> dates;
    int count = 0, undated = 0;
    if (!ReadLog(log, dates, count, undated))
        return kCliFailed;
    // The shell answers every question with Yes, so the map writer never waits for a person.
    CliShell shell;
    uint32_t saved = 0;
    if (!WriteClimbedHillsMap(shell, ReliefMapPath(data), dates, out, &saved))
        return kCliFailed;
    // A true return with a nonzero saved is still reported as the output not being written, with
    // status 1.
    if (saved != 0) {
        std::fprintf(stderr, "brackwold-cli: could not write %s\n", out.c_str());
        return kCliFailed;
    }
    return kCliOk;
}

const CliRegistrar findCommand{{
    "find", "find TEXT",
    "Searches TEXT (stripped of leading and trailing white space) as the Find button does: as a "
    "grid reference, a hill number, a hill name and a place name. Prints the lines the results "
    "list would hold, in the list's order, then one last line: \"located REF\" when a reference "
    "was located (typed directly, or taken from the single match), \"No matches\", \"N lines\", "
    "or \"N lines limit\" when the list reached its limit of 200 lines.",
    RunFind}};

const CliRegistrar logCommand{{
    "log", "log FILE",
    "Reads FILE as the climbing log is read at start-up and prints the count of records read, "
    "then one line \"NUMBER VALUE\" for every hill with a date, in ascending hill number "
    "(VALUE is the stored date, normally yyyymmdd). Standard error says how many records were read "
    "and how many of them had no usable date (no real yyyymmdd, or no such hill). A file whose lines "
    "after the header hold no \"#\" is read one record a line. A FILE that cannot be opened, that is a folder, "
    "a pipe or a device, or that holds UTF-16 text is reported on standard error, with exit status 1.",
    RunLog}};

const CliRegistrar reliefCommand{{
    "relief", "relief --log FILE --data DIR --out FILE.bmp",
    "Writes the climbed-hills map: the relief map DIR/ReliefMap/ReliefMap.tif with a red mark on "
    "every hill that has a date in the climbing log FILE, saved as the BMP file FILE.bmp.",
    RunRelief}};

} // namespace
