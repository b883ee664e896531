// Opening plain files for reading without blocking on whatever else may lie at the path.
#include "platform/PlainFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenPlainFileForReading(const std::string& path, int& error)
{
    error = 0;
    // Not blocking: opening a pipe for reading would otherwise wait for a writer.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : 0;
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ReadWholePlainFile(const std::string& path, std::string& bytes, PlainFileFailure& failure,
                        unsigned long long limit)
{
    bytes.clear();
    failure = {};
    int code = 0;
    const int fd = OpenPlainFileForReading(path, code);
    if (fd < 0) {
        // A folder is refused by the check after opening, as is anything else that is no plain file.
        failure.stage = code == 0 || code == EISDIR ? PlainFileFailure::NotPlain : PlainFileFailure::Open;
        failure.error = code;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > limit) {
        ::close(fd);
        failure.stage = PlainFileFailure::TooLarge;
        failure.size = static_cast<unsigned long long>(st.st_size);
        return false;
    }
    // Room for the whole file at once: growing by doubling would hold up to twice its size.
    if (st.st_size > 0)
        bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure.stage = PlainFileFailure::Read;
            failure.error = errno;
            break;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > limit) {  // the file grew while being read
            failure.stage = PlainFileFailure::TooLarge;
            failure.size = bytes.size();
            break;
        }
    }
    ::close(fd);
    if (failure.stage != PlainFileFailure::None) {
        bytes.clear();
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error)
{
    PlainFileFailure failure;
    if (ReadWholePlainFile(path, bytes, failure))
        return true;
    if (failure.stage == PlainFileFailure::Read)
        error = "cannot read " + path + ": " + std::strerror(failure.error);
    else
        error = "cannot open " + path + ": " + (failure.error != 0 ? std::strerror(failure.error) : "not a plain file");
    return false;
}
