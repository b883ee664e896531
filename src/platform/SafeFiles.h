// Replacing a file's whole content safely, the one way every part of the program and the map-data
// builder does it: never through a symbolic link planted in its place, never waiting on a pipe,
// never leaving half a file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ReplaceResult {
    Ok,
    NotOpened,   // the path cannot be opened for writing as a plain file (link, folder, pipe, rights)
    NotWritten,  // it can, but the new content could not be written (a full disk); the old content stays
};

// Replaces the whole content of the file at path by bytes, creating the file when it is missing.
// The new content is written to a fresh file beside it that then takes its place in one step, so
// that a failed write leaves the old content whole, and a file that was missing stays missing.
// error receives the system's code on failure.
ReplaceResult ReplaceFileContent(const std::string& path, std::string_view bytes, int& error);

// The same for the map-data builder's files, with a message naming the file and the system's
// reason in error when it fails.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
