// The subcommand registry of brackwold-cli and the helpers its commands share.
#include "Cli.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lists/HillLists.h"
#include "log/ClimbingLog.h"
#include "log/OwnLog.h"
#include "platform/SilentShell.h"

namespace {

std::vector<CliCommand>& Registry()
{
    static std::vector<CliCommand> commands;
    return commands;
}

} // namespace

const std::vector<CliCommand>& CliCommands()
{
    return Registry();
}

CliRegistrar::CliRegistrar(const CliCommand& command)
{
    auto& commands = Registry();
    const auto at = std::lower_bound(commands.begin(), commands.end(), command,
        [](const CliCommand& a, const CliCommand& b) { return std::strcmp(a.name, b.name) < 0; });
    commands.insert(at, command);
}

int CliUsageError(const CliCommand& command, const std::string& message)
{
    std::fprintf(stderr, "brackwold-cli: %s\nUsage: brackwold-cli %s\n", message.c_str(), command.usage);
    return kCliBadArguments;
}

int CliUsageError(const char* commandName, const std::string& message)
{
    for (const CliCommand& command : CliCommands())
        if (std::strcmp(command.name, commandName) == 0)
            return CliUsageError(command, message);
    std::fprintf(stderr, "brackwold-cli: %s\n", message.c_str());
    return kCliBadArguments;
}

bool ParseCliInteger(const std::string& text, long low, long high, long& value)
{
    if (text.empty() || text.size() > 12)
        return false;
    long result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    if (result < low || result > high)
        return false;
    value = result;
    return true;
}

std::unique_ptr<std::vector<int32_t>> LoadCliClimbingLog(const std::string* file)
{
    if (file == nullptr) {
        struct LogShell : SilentShell {
            void EndProgram(int) override {}  // reading the log never ends the program
        } shell;
        MapView view(shell);
        LoadClimbingLog(view);
        // The walker's own log counts too; its damaged lines are told, and left as they are.
        OwnLog own;
        if (!own.Load())
            std::fprintf(stderr, "brackwold-cli: %s\n", own.ReadError().c_str());
        else if (!own.DamagedLines().empty())
            std::fprintf(stderr, "brackwold-cli: %s\n", own.DamageReport().c_str());
        return MergeClimbedDates(view.ClimbedDates.get(), own);
    }
    auto dates = std::make_unique<std::vector<int32_t>>(static_cast<size_t>(LargestHillNumber()) + 1, 0);
    if (std::FILE* probe = std::fopen(file->c_str(), "rb"))
        std::fclose(probe);
    else
        std::fprintf(stderr, "brackwold-cli: cannot read the climbing log %s; no hill counts as climbed\n",
                     file->c_str());
    ReadClimbingLogFile(*file, *dates);
    return dates;
}

bool ParseCliHillList(const char* commandName, const std::string& name, int& list)
{
    if (FindHillList(name, list))
        return true;
    std::fprintf(stderr, "brackwold-cli: %s: no hill list is called \"%s\". The lists are: all, %s\n", commandName,
                 name.c_str(), HillListNames(", ").c_str());
    return false;
}
