// Timing helpers and program runs for the side-by-side driver.
#include "Compare.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

// The vector is taken by value, so sorting leaves the caller's copy as it was. An even count
// averages the middle pair, so {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5, and an empty vector gives -1.
double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double CpuMilliseconds()
{
    // This is the processor time of the whole process, across all its threads, in milliseconds.
    struct timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

namespace {

// The pointers point into argv's strings, so they last only as long as argv does. The final null
// ends the list, as posix_spawn expects.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv)
{
    std::vector<char*> out;
    for (const std::string& arg : argv)
        out.push_back(const_cast<char*>(arg.c_str()));
    out.push_back(nullptr);
    return out;
}

} // namespace

namespace {

// Only children that have been waited for are counted, so the difference before and after waitpid
// is this one child's user and system time.
double ChildrenCpuMilliseconds()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    auto ms = [](const struct timeval& t) { return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

int RunProgram(const std::vector<std::string>& argv, const std::string& outPath, double* cpuMs)
{
    const double cpuBefore = ChildrenCpuMilliseconds();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdin is /dev/null, its stdout is outPath (created or truncated), and its stderr
    // is a copy of its stdout.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args = ArgvOf(argv);
    pid_t pid = -1;
    // posix_spawnp looks args[0] up on PATH. A failure to spawn returns -1 without waiting.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    // The wait is retried when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (cpuMs != nullptr)
        *cpuMs = ChildrenCpuMilliseconds() - cpuBefore;
    // A child killed by a signal also returns -1, the same as a failure to spawn.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Using <= lets an empty last entry be tried. For example, PATH "a:" tries "a/name" and then
    // "/name".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string ReadWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried. End of file or any other error stops the loop and
        // returns what was read so far.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        // Short writes continue from where they stopped. A zero or failed write closes the file
        // and throws.
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path);
        }
        done += static_cast<size_t>(put);
    }
    ::close(fd);
}

void MakeFolders(const std::string& path)
{
    // The search starts at index 2, so the leading "/" of an absolute path never gives an empty
    // part. Each prefix up to a slash is made in turn, and the last pass, with slash at npos,
    // makes the whole path. A folder that already exists is accepted.
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot make " + part + ": " + std::strerror(errno));
    }
}

CoProcess::CoProcess(const std::vector<std::string>& argv)
{
    int in[2], out[2];
    // Both pipes are close-on-exec. The dup2 actions give the child plain copies as its stdin and
    // stdout.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args = ArgvOf(argv);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // On failure the members are left as they were. Ask and the destructor treat a pid_ of 0 or
    // less as having no child.
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return;
    }
    pid_ = pid;
    toChild_ = in[1];
    fromChild_ = out[0];
}

CoProcess::~CoProcess()
{
    // Closing toChild_ gives the child an end of file on stdin before the wait.
    if (pid_ <= 0)
        return;
    ::close(toChild_);
    ::close(fromChild_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

std::string CoProcess::Ask(const std::string& line)
{
    if (pid_ <= 0)
        return {};
    const std::string out = line + "\n";
    // A short or failed write gives an empty answer, which callers treat as no answer.
    if (::write(toChild_, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
        return {};
    std::string answer;
    char c;
    for (;;) {
        // Reading one byte at a time consumes nothing past the newline, so the next Ask starts on
        // a fresh line. An end of file or an error gives an empty answer.
        const ssize_t got = ::read(fromChild_, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        if (c == '\n')
            return answer;
        answer += c;
    }
}
