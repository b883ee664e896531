// Runs an external program (gmt) with a fixed argument list, without a shell, and waits for it.
#pragma once
#include <string>
#include <vector>

// Runs argv[0] found on PATH with argv, in the folder workFolder (gmt leaves its history file
// there); its standard output goes to stdoutPath when that is not empty. True when the program
// ran and exited with status 0; otherwise error says why.
bool RunCommand(const std::vector<std::string>& argv, const std::string& workFolder, const std::string& stdoutPath,
                std::string& error);

// True when a program of that name can be found on PATH.
bool ProgramOnPath(const std::string& name);
