// Replacing a file's content in one step: a fresh file beside it, then a rename.
#include "platform/SafeFiles.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Whether the file at path may be replaced: it is missing, or a plain file that could be opened
// for writing (not a link, a folder or a pipe). mode receives the old file's permissions.
bool MayReplace(const std::string& path, mode_t& mode, bool& exists, int& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        exists = false;
        if (errno != ENOENT) {
            error = errno;
            return false;
        }
        return true;   // a new file
    }
    exists = true;
    struct stat st {};
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    error = plain ? 0 : (errno != 0 ? errno : EINVAL);
    ::close(fd);
    mode = st.st_mode & 07777;
    return plain;
}

// A new file beside path under a name no other file has, made with the rights a new file gets
// under the umask; -1 (with errno) when none can be made.
int CreateFreshFile(const std::string& path, std::string& fresh)
{
    static std::atomic<unsigned> made{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%d.%x.%llx", static_cast<int>(::getpid()), made++,
                      static_cast<unsigned long long>(now) & 0xFFFFFFull);
        fresh = path + suffix;
        const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

ReplaceResult ReplaceFileContent(const std::string& path, std::string_view bytes, int& error)
{
    error = 0;
    mode_t mode = 0;
    bool exists = false;
    if (!MayReplace(path, mode, exists, error))
        return ReplaceResult::NotOpened;

    std::string fresh;
    const int freshFd = CreateFreshFile(path, fresh);
    if (freshFd < 0) {
        // No room for a second file in the folder. Writing in place would leave half a file, or
        // none, when it fails or when another program writes at the same time: leave it be.
        error = errno;
        return exists ? ReplaceResult::NoFreshFile : ReplaceResult::NotOpened;
    }
    if (exists)
        ::fchmod(freshFd, mode);
    bool ok = WriteAll(freshFd, bytes);
    if (!ok)
        error = errno;
    if (::close(freshFd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(fresh.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(fresh.c_str());
        return ReplaceResult::NotWritten;
    }
    return ReplaceResult::Ok;
}

FileLock::FileLock(const std::string& path)
{
    do {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    struct stat st {};
    const bool plain = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    if (!plain) {
        error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    int locked;
    do {
        locked = ::flock(fd_, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        error_ = errno;
        ::close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock()
{
    // Closing the file ends the lock.
    if (fd_ >= 0)
        ::close(fd_);
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    int code = 0;
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (ReplaceFileContent(path, content, code) == ReplaceResult::Ok)
        return true;
    error = "cannot write " + path + ": " + std::strerror(code);
    return false;
}
