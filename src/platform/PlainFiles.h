// Opening a file for reading when only a plain file will do: a pipe, a device or a folder put in
// its place is refused at once instead of being waited on or read without end.
#pragma once
#include <string>

// An open descriptor (close-on-exec) of the plain file at path, symbolic links followed; -1 when
// there is none, with error set to the system's code: the open's own, EISDIR for a folder, or 0
// for anything else that is no plain file (a pipe, a device, a socket), which has no code of its own.
int OpenPlainFileForReading(const std::string& path, int& error);

// The whole content of a plain file; false with error for a missing file, a folder, a pipe or a
// read failure (never an exception, never waiting on a pipe).
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);
