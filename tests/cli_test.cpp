// brackwold-cli run as a program: its outputs, exit statuses and messages for bad arguments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CliRun.h"
#include "TempDir.h"

namespace {

// Runs the program with these arguments and returns its status, standard output and standard
// error.
CliRun RunCli(const std::vector<std::string>& args)
{
    return RunCliProgram(args);
}

} // namespace

TEST(Cli, DescribePrintsTheInformationTextExactly)
{
    const CliRun nevis = RunCli({"describe", "NN", "166", "712"});
    EXPECT_EQ(nevis.status, 0);
    // Lines end in "\r\n", and the ten-figure reference sits in parentheses after the six-figure
    // one; the two blanks before "Drop" are part of the expected text.
    EXPECT_EQ(nevis.out,
              "OS Grid: NN166712\r\n"
              "NN166712 (NN1666671288) Ben Nevis (1344m, 4411f). Landranger: 41. Hill Number 278. "
              "Munro, High Hill, Marilyn, Hump, Lump, Tump, Simm, County Top, Significant Island of "
              "Britain, Murdo, Yeaman, Trail 100,  Drop 1344m\r\n");
    EXPECT_EQ(nevis.err, "");

    // Empty letters still succeed and print the digits alone.
    const CliRun empty = RunCli({"describe", "", "166", "712"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "OS Grid: 166712\r\n");

    const CliRun corner = RunCli({"describe", "OV", "0", "999"});
    EXPECT_EQ(corner.status, 0);
    // An easting of 0 is padded to three digits, "000".
    EXPECT_EQ(corner.out, "OS Grid: OV000999\r\n");
}

TEST(Cli, HillPrintsTheResultsLine)
{
    const CliRun birka = RunCli({"hill", "12121"});
    EXPECT_EQ(birka.status, 0);
    // The results line ends in ". " before its newline.
    EXPECT_EQ(birka.out, "Birka Stack (HP625171) (45m). Landranger: 1. \n");

    const CliRun unknown = RunCli({"hill", "7816"});  // a number the database does not use
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "No hill 7816\n");
}

TEST(Cli, NeighboursOnOneLine)
{
    struct Case {
        const char* square;
        const char* line;
    };
    // Neighbours print in the order north, south, west, east, with "-" where no square lies that
    // way; lowercase "nn" matches no square.
    for (const Case& c : {Case{"NN", "NH NS NM NO\n"}, Case{"SV", "- - - SW\n"},
                          Case{"TG", "- TM TF -\n"}, Case{"nn", "- - - -\n"}}) {
        const CliRun run = RunCli({"neighbours", c.square});
        EXPECT_EQ(run.status, 0) << c.square;
        EXPECT_EQ(run.out, c.line) << c.square;
    }
}

TEST(Cli, HelpListsEveryCommand)
{
    const CliRun help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* usage : {"describe LETTERS EASTING NORTHING", "hill NUMBER", "neighbours LETTERS"})
        EXPECT_NE(help.out.find(usage), std::string::npos) << usage;

    const CliRun one = RunCli({"hill", "--help"});
    EXPECT_EQ(one.status, 0);
    // rfind at position 0 tests that the output starts with the usage line.
    EXPECT_EQ(one.out.rfind("Usage: brackwold-cli hill NUMBER\n", 0), 0u);
}

TEST(Cli, BadArgumentsExitWithStatusTwo)
{
    // Missing, extra, non-numeric, out-of-range, signed, space-led or overflowing arguments, and
    // an unknown command.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"describe"},
        {"describe", "NN", "166"},
        {"describe", "NN", "166", "712", "9"},
        {"describe", "NN", "x", "712"},
        {"describe", "NN", "166", "1000"},
        {"describe", "NN", "-1", "712"},
        {"describe", "NN", " 166", "712"},
        {"describe", "NN", "166", "99999999999999999999"},
        {"hill"},
        {"hill", "278", "279"},
        {"hill", "Ben Nevis"},
        {"hill", "0"},
        {"hill", "-278"},
        {"hill", "2147483648"},
        {"hill", ""},
        {"neighbours"},
        {"neighbours", "NN", "NO"},
    };
    for (const auto& args : cases) {
        // Brackets around each argument make empty and blank-led arguments visible in a failure
        // message.
        std::string shown;
        for (const auto& arg : args)
            shown += "[" + arg + "]";
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        // Every usage error goes to standard error, starting with the program's name.
        EXPECT_EQ(run.err.rfind("brackwold-cli: ", 0), 0u) << shown << run.err;
    }
}
