// Runs brackwold-cli as a program and captures its exit status, standard output and standard error.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TempDir.h"

struct CliRun {
    // Stays -1 unless a run sets it.
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ShellQuotedWord(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline CliRun RunCliProgram(const std::vector<std::string>& args)
{
    TempDir dir;
    std::string command = ShellQuotedWord(BRACKWOLD_CLI);
    for (const auto& arg : args)
        command += " " + ShellQuotedWord(arg);
    // Both streams go to files in a temporary folder that are read back after the run.
    command += " >" + ShellQuotedWord(dir / "out") + " 2>" + ShellQuotedWord(dir / "err");
    CliRun run;
    const int raw = std::system(command.c_str());
    // A normal exit gives its exit code; death by a signal gives 128 plus the signal number, so
    // SIGKILL (9) gives 137.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.out = TempDir::Read(dir / "out");
    run.err = TempDir::Read(dir / "err");
    return run;
}
