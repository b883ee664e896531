// The manual page of brackwold-cli names every command its --help lists.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "ManPage.h"

TEST(ManPages, EveryCommandOfTheCliHasItsEntry)
{
    const CliRun help = RunCliProgram({"--help"});
    ASSERT_EQ(help.status, 0);
    // The commands are the lines indented by exactly two blanks, under "Commands:".
    std::vector<std::string> commands;
    std::istringstream lines(help.out.substr(help.out.find("Commands:")));
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ')
            commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    ASSERT_GE(commands.size(), 3u) << help.out;
    EXPECT_EQ(WordsMissingFromManPage(commands, "brackwold-cli"), std::vector<std::string>{});
    EXPECT_EQ(WordsMissingFromManPage({"describe", "no-such-command"}, "brackwold-cli"),
              std::vector<std::string>{"no-such-command"});
}
