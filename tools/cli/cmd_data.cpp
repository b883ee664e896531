// brackwold-cli subcommands over the hill table and the square table: describe, hill, neighbours.
#include <cstdio>
#include <cstring>

#include "Cli.h"
#include "data/HillDescriptions.h"
#include "data/HillTable.h"
#include "grid/NationalGrid.h"

namespace {

int RunDescribe(const CliArgs& args)
{
    // The argument count is checked first, so args[1] and args[2] exist before they are parsed.
    // LETTERS is passed on unchecked, and both offsets are 100 m cells from 0 to 999.
    if (args.size() != 3)
        return CliUsageError("describe", "describe takes 3 arguments, " + std::to_string(args.size()) +
                                             " given");
    long easting = 0, northing = 0;
    if (!ParseCliInteger(args[1], 0, 999, easting))
        return CliUsageError("describe", "EASTING must be a whole number from 0 to 999, not \"" +
                                             args[1] + "\"");
    if (!ParseCliInteger(args[2], 0, 999, northing))
        return CliUsageError("describe", "NORTHING must be a whole number from 0 to 999, not \"" +
                                             args[2] + "\"");
    const std::string text = DescribeHillsNear(args[0].c_str(), static_cast<int>(easting),
                                               static_cast<int>(northing), nullptr);
    // fwrite sends the text's bytes as they are, CR LF line ends included, with no format
    // interpretation.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kCliOk;
}

int RunHill(const CliArgs& args)
{
    if (args.size() != 1)
        return CliUsageError("hill", "hill takes 1 argument, " + std::to_string(args.size()) + " given");
    long number = 0;
    // Numbers are capped at 2147483647. 0 is refused, and it could never be found anyway, because
    // a zero number ends the scan of g_Hills below.
    if (!ParseCliInteger(args[0], 1, 2147483647L, number))
        return CliUsageError("hill", "NUMBER must be a whole number from 1 up, not \"" + args[0] + "\"");
    // This is a linear scan up to the terminating entry; the first entry with the number wins and
    // is printed through HillResultLine.
    for (int index = 0; g_Hills[index].number != 0; ++index) {
        if (g_Hills[index].number == number) {
            std::printf("%s\n", HillResultLine(index).c_str());
            return kCliOk;
        }
    }
    // An unknown number is a failure with status 1, not a usage error, because the argument itself
    // was a valid number.
    std::fprintf(stderr, "No hill %ld\n", number);
    return kCliFailed;
}

int RunNeighbours(const CliArgs& args)
{
    if (args.size() != 1)
        return CliUsageError("neighbours", "neighbours takes 1 argument, " +
                                               std::to_string(args.size()) + " given");
    const Neighbours around = SquareNeighbours(args[0]);
    // The lambda returns a pointer into around's strings, valid only while around lives, which
    // covers the printf call that uses it.
    auto shown = [](const std::string& letters) { return letters.empty() ? "-" : letters.c_str(); };
    std::printf("%s %s %s %s\n", shown(around.north), shown(around.south), shown(around.west),
                shown(around.east));
    return kCliOk;
}

// Each registrar adds its command to the registry during static initialisation, before main runs.
const CliRegistrar describeCommand{{
    "describe", "describe LETTERS EASTING NORTHING",
    "Prints the information text of the 100 m cell EASTING NORTHING (each 0 to 999, in 100 m "
    "units from the square's south-west corner) of the 100 km square LETTERS, exactly as the "
    "map's information box shows it: the \"OS Grid:\" line and one line for every hill in the "
    "cell and the eight cells around it, with CR LF line ends. Give \"\" for a tile without a "
    "square.",
    RunDescribe}};

const CliRegistrar hillCommand{{
    "hill", "hill NUMBER",
    "Prints the results-list line of the hill with the hill number NUMBER. An unknown number "
    "prints \"No hill NUMBER\" on standard error and exits with status 1.",
    RunHill}};

const CliRegistrar neighboursCommand{{
    "neighbours", "neighbours LETTERS",
    "Prints the 100 km squares north, south, west and east of the square LETTERS on one line, "
    "\"-\" where there is none.",
    RunNeighbours}};

} // namespace
