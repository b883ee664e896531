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
    NotOpened,    // the path cannot be opened for writing as a plain file (link, folder, pipe, rights)
    NoFreshFile,  // the file is there, but no fresh file can be made beside it (the folder's rights,
                  // no free inode): nothing is written, the old content stays byte for byte
    NotWritten,   // the new content could not be written (a full disk); the old content stays
};

// Replaces the whole content of the file at path by bytes, creating the file when it is missing.
// The new content is written to a fresh file beside it that then takes its place in one step, so
// that a failed write leaves the old content whole, and a file that was missing stays missing.
// A file is never written in place: where no fresh file can be made, it is left as it was.
// error receives the system's code on failure.
ReplaceResult ReplaceFileContent(const std::string& path, std::string_view bytes, int& error);

// Holds an exclusive lock on the lock file at path (made when missing, never through a link) while
// it lives, so that programs that read, change and write one file do it one after another and
// none loses the other's change. Waits while another holds the lock.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // The system's code when the lock is not held.
    int Error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

// The same for the map-data builder's files, with a message naming the file and the system's
// reason in error when it fails.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
