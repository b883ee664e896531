// Replacing a small file's content in one step: a fresh file beside it, then a rename.
#include "platform/SafeFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::string& bytes)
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

} // namespace

ReplaceResult ReplaceFileContent(const std::string& path, const std::string& bytes, int& error)
{
    error = 0;
    // The file itself must be one that may be written: not a link, a folder or a pipe.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        error = errno;
        return ReplaceResult::NotOpened;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = errno != 0 ? errno : EINVAL;
        ::close(fd);
        return ReplaceResult::NotOpened;
    }

    std::string fresh = path + ".XXXXXX";
    const int freshFd = ::mkostemp(fresh.data(), O_CLOEXEC);
    if (freshFd < 0) {
        // No room for a second file in the folder: write in place, as the only way left.
        const bool ok = ::ftruncate(fd, 0) == 0 && WriteAll(fd, bytes);
        error = ok ? 0 : errno;
        ::close(fd);
        return ok ? ReplaceResult::Ok : ReplaceResult::NotWritten;
    }
    ::close(fd);
    ::fchmod(freshFd, st.st_mode & 07777);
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
