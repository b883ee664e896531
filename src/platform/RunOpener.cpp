// The opener runs two forks away from the program: a first child starts a watcher and ends at
// once (so the program reaps it at once), the watcher starts the opener, waits for it and writes
// its exit status into a pipe. The program reads that pipe for at most the wait; a watcher whose
// report comes too late finds the pipe closed and ends quietly. Between fork and exec only
// async-signal-safe calls are made: the program has other threads.
#include "platform/RunOpener.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program's full path: itself when it holds a "/", else the first executable of that name on PATH.
std::string FindProgram(const std::string& program)
{
    if (program.empty())
        return "";
    if (program.find('/') != std::string::npos)
        return IsExecutableFile(program) ? program : "";
    const char* pathVariable = std::getenv("PATH");
    const std::string path = pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        // An empty entry would mean the current folder, where anyone may have put a program of
        // that name: it is skipped.
        if (end > start) {
            const std::string candidate = path.substr(start, end - start) + "/" + program;
            if (IsExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return "";
}

// Closed once, even when interrupted: on Linux the descriptor is gone either way, and a second
// close could hit a descriptor another thread has opened meanwhile.
void CloseQuietly(int fd)
{
    ::close(fd);
}

// In the watcher: runs the opener, waits for it, reports its wait status and ends.
[[noreturn]] void Watch(const char* path, char* const argv[], int reportFd)
{
    ::signal(SIGPIPE, SIG_IGN);  // a report nobody reads any more is no error
    const pid_t opener = ::fork();
    if (opener == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(path, argv);
        ::_exit(127);
    }
    int status = 127 << 8;  // as an exit status of 127: could not be started
    if (opener > 0) {
        while (::waitpid(opener, &status, 0) < 0) {
            if (errno != EINTR) {
                status = 127 << 8;
                break;
            }
        }
    }
    const char* bytes = reinterpret_cast<const char*>(&status);
    size_t written = 0;
    while (written < sizeof status) {
        const ssize_t n = ::write(reportFd, bytes + written, sizeof status - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    ::_exit(0);
}

// Reads the watcher's report: true with the wait status when it came within the deadline.
bool ReadReport(int fd, std::chrono::steady_clock::time_point deadline, int& status, bool& ended)
{
    char buffer[sizeof(int)];
    size_t got = 0;
    ended = false;
    while (got < sizeof buffer) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {  // the watcher ended without a report
            ended = true;
            return false;
        }
        got += static_cast<size_t>(n);
    }
    std::memcpy(&status, buffer, sizeof status);
    return true;
}

// The outcome of an opener's wait status: only an exit with status 0 succeeded.
OpenerOutcome Verdict(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? OpenerOutcome::Succeeded : OpenerOutcome::Failed;
}

} // namespace

OpenerOutcome RunOpener(const std::string& program, const std::string& argument, int waitMilliseconds,
                        int* lateVerdict)
{
    if (lateVerdict != nullptr)
        *lateVerdict = -1;
    const std::string path = FindProgram(program);
    if (path.empty())
        return OpenerOutcome::NotFound;
    // Everything the children need is made before the fork.
    std::string name = program;
    std::string arg = argument;
    std::vector<char*> argv{name.data(), arg.data(), nullptr};

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return OpenerOutcome::Failed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    const pid_t first = ::fork();
    if (first < 0) {
        CloseQuietly(fds[0]);
        CloseQuietly(fds[1]);
        return OpenerOutcome::Failed;
    }
    if (first == 0) {
        ::close(fds[0]);
        ::setsid();  // the opener and what it starts live on when the program ends
        const pid_t watcher = ::fork();
        if (watcher == 0)
            Watch(path.c_str(), argv.data(), fds[1]);
        ::_exit(watcher < 0 ? 1 : 0);
    }
    CloseQuietly(fds[1]);
    int firstStatus = 0;
    while (::waitpid(first, &firstStatus, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(firstStatus) || WEXITSTATUS(firstStatus) != 0) {
        CloseQuietly(fds[0]);
        return OpenerOutcome::Failed;
    }

    int status = 0;
    bool ended = false;
    const bool reported = ReadReport(fds[0], deadline, status, ended);
    if (!reported && !ended && lateVerdict != nullptr) {
        *lateVerdict = fds[0];  // the watcher's report is still to come
        return OpenerOutcome::StillRunning;
    }
    CloseQuietly(fds[0]);
    if (!reported)
        return ended ? OpenerOutcome::Failed : OpenerOutcome::StillRunning;
    return Verdict(status);
}

OpenerOutcome ReadLateVerdict(int fd, int waitMilliseconds)
{
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    if (ReadReport(fd, deadline, status, ended))
        return Verdict(status);
    return ended ? OpenerOutcome::Failed : OpenerOutcome::StillRunning;
}
