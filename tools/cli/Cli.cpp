// The subcommand registry of brackwold-cli and the helpers its commands share.
#include "Cli.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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
