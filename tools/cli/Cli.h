// The subcommand registry of brackwold-cli. Each cmd_*.cpp file registers its own subcommands
// with a static CliRegistrar, for example:
//
//   static int RunFoo(const CliArgs& args) { ... return kCliOk; }
//   static const CliRegistrar fooCommand{{"foo", "foo NUMBER", "Does foo with the hill NUMBER.", RunFoo}};
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using CliArgs = std::vector<std::string>;

// Exit statuses: success, a failure the command reports (such as an unknown hill), bad arguments,
// and a map written with some of its tiles missing or unreadable (compose).
constexpr int kCliOk = 0;
constexpr int kCliFailed = 1;
constexpr int kCliBadArguments = 2;
constexpr int kCliTilesNotLoaded = 3;

struct CliCommand {
    const char* name;   // the word that selects it, e.g. "describe"
    const char* usage;  // the command line, e.g. "describe LETTERS EASTING NORTHING"
    const char* help;   // what it does, one or more sentences (wrapped by the help printer)
    int (*run)(const CliArgs& args);  // args: the words after the name; returns the exit status
};

// Every registered command, ordered by name.
const std::vector<CliCommand>& CliCommands();

struct CliRegistrar {
    explicit CliRegistrar(const CliCommand& command);
};

// Prints "brackwold-cli: MESSAGE" and the command's usage line on standard error; returns 2.
int CliUsageError(const CliCommand& command, const std::string& message);
// The same for a command given by name.
int CliUsageError(const char* commandName, const std::string& message);

// Reads a whole decimal integer between low and high (no sign, blanks or other characters);
// false when text is not one.
bool ParseCliInteger(const std::string& text, long low, long high, long& value);

struct LogFileProblem;
// Why a climbing log named on the command line gave no records, for standard error ("cannot open
// PATH: No such file or directory"); empty when it was read.
std::string CliLogProblemText(const std::string& path, const LogFileProblem& problem);

// The climbing log a command works with: FILE of "--log FILE" alone, read by the climbing log's
// rules, or without it the dates the program itself shows: the log it reads from the user's
// Downloads folder together with the walker's own log. Null when no log was found in Downloads
// and the own log holds no climb.
std::unique_ptr<std::vector<int32_t>> LoadCliClimbingLog(const std::string* file);

// The list named by name (a list's name, or "all"); prints the names on standard error and gives
// false when none has that name.
bool ParseCliHillList(const char* commandName, const std::string& name, int& list);
