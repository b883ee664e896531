// Writing the program's own small files in the private temporary folder safely: never through a
// symbolic link planted in their place, never waiting on a pipe, never leaving half a file.
#pragma once
#include <string>

enum class ReplaceResult {
    Ok,
    NotOpened,   // the path cannot be opened for writing as a plain file (link, folder, pipe, rights)
    NotWritten,  // it can, but the new content could not be written (a full disk); the old content stays
};

// Replaces the whole content of the file at path by bytes, creating the file when it is missing.
// The new content is written to a fresh file beside it that then takes its place in one step, so
// that a failed write leaves the old content whole. error receives the system's code on failure.
ReplaceResult ReplaceFileContent(const std::string& path, const std::string& bytes, int& error);
