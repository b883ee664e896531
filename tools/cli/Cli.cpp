// The subcommand registry of brackwold-cli and the helpers its commands share.
#include "Cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lists/HillLists.h"
#include "log/ClimbingLog.h"
#include "log/OwnLog.h"

namespace {

// The list lives in a function-local static so it exists before the first CliRegistrar in any file
// adds to it. Registrars run during static initialisation, and the order of that across files is
// not fixed.
std::vector<CliCommand>& Registry()
{
    static std::vector<CliCommand> commands;
    return commands;
}

} // namespace

// This is a read-only view of the registry. Callers see it sorted by name because every insertion
// keeps that order.
const std::vector<CliCommand>& CliCommands()
{
    return Registry();
}

CliRegistrar::CliRegistrar(const CliCommand& command)
{
    auto& commands = Registry();
    // lower_bound by strcmp finds the first entry not less than the new name, so inserting there
    // keeps the list sorted: with describe and hill registered, find goes between them. A repeated
    // name lands before its twin.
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
    // The command is looked up by name. A name that is not registered still prints the message,
    // only without a usage line.
    for (const CliCommand& command : CliCommands())
        if (std::strcmp(command.name, commandName) == 0)
            return CliUsageError(command, message);
    std::fprintf(stderr, "brackwold-cli: %s\n", message.c_str());
    return kCliBadArguments;
}

bool ParseCliInteger(const std::string& text, long low, long high, long& value)
{
    // Only ASCII digits count, so a sign, a blank or a decimal point fails, while leading zeros
    // pass ("007" gives 7). The length cap stops texts over 12 characters before any digit is
    // summed. value is set only on success: "1000" with high 999 returns false and leaves it
    // unchanged.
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

std::string CliLogProblemText(const std::string& path, const LogFileProblem& problem)
{
    switch (problem.kind) {
    case LogFileProblem::NotOpened: return "cannot open " + path + ": " + std::strerror(problem.error);
    case LogFileProblem::NotPlainFile:
        return "cannot read " + path +
               (problem.error == EISDIR ? ": it is a folder, not a file" : ": it is not a plain file (a pipe or a device)");
    case LogFileProblem::Utf16:
        return path + " is UTF-16 text, which the climbing log cannot be; save it as UTF-8 (or plain) text";
    // None and Empty give no text, so callers treat an empty log like one that was read.
    case LogFileProblem::None:
    case LogFileProblem::Empty: break;
    }
    return "";
}

std::unique_ptr<std::vector<int32_t>> LoadCliClimbingLog(const std::string* file)
{
    // Without --log, the website log and the own log are merged. A failed or damaged own log is
    // only reported and never stops the merge.
    if (file == nullptr) {
        const std::unique_ptr<std::vector<int32_t>> website = LoadClimbingLog();
        // The walker's own log counts too; its damaged lines are told, and left as they are.
        OwnLog own;
        if (!own.Load())
            std::fprintf(stderr, "brackwold-cli: %s\n", own.ReadError().c_str());
        else if (!own.DamagedLines().empty())
            std::fprintf(stderr, "brackwold-cli: %s\n", own.DamageReport().c_str());
        return MergeClimbedDates(website.get(), own);
    }
    // There is one zeroed slot per hill number up to the largest, and ReadClimbingLogFile fills
    // the slots of the hills it finds dated. This branch always returns a vector, even after a
    // problem.
    auto dates = std::make_unique<std::vector<int32_t>>(static_cast<size_t>(LargestHillNumber()) + 1, 0);
    LogFileProblem problem;
    ReadClimbingLogFile(*file, *dates, &problem);
    const std::string why = CliLogProblemText(*file, problem);
    if (!why.empty())
        std::fprintf(stderr, "brackwold-cli: %s; no hill counts as climbed\n", why.c_str());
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
