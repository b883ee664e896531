// Helpers for the fault tests: a map view over real folders with tiles, running a piece of the
// program as an unprivileged user (so that permission bits bite even when the tests run as root),
// and running it in a child process that a hang cannot stop the tests with.
#pragma once
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FakeShell.h"
#include "MapFixtures.h"
#include "TempDir.h"
#include "map/MapView.h"
#include "map/StartPicture.h"

namespace faults {

constexpr uid_t kNobody = 65534;

// The outcome of a piece of the program run in a child process.
struct ChildRun {
    bool finished = false;  // ended by itself before the time limit
    int status = -1;        // its exit status when it finished
    std::string report;     // what it wrote to its report pipe
};

// Runs body in a forked child: as the user nobody when asUnprivileged and the tests run as root,
// with the file size limit fileSizeLimit when it is not 0 (a write beyond it fails with EFBIG, the
// signal being ignored). body returns the report text; the child is killed after seconds.
inline ChildRun RunInChild(const std::function<std::string()>& body, bool asUnprivileged, int seconds = 60,
                           rlim_t fileSizeLimit = 0)
{
    int pipeFds[2];
    ChildRun run;
    if (::pipe(pipeFds) != 0)
        return run;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::alarm(static_cast<unsigned>(seconds));
        if (asUnprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                std::_Exit(77);
        }
        if (fileSizeLimit != 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {fileSizeLimit, fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                std::_Exit(78);
        }
        const std::string report = body();
        size_t done = 0;
        while (done < report.size()) {
            const ssize_t n = ::write(pipeFds[1], report.data() + done, report.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        std::_Exit(0);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return run;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.report.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.finished = WIFEXITED(status);
    run.status = run.finished ? WEXITSTATUS(status) : -1;
    return run;
}

// Whether this build can limit a child's address space: AddressSanitizer reserves far more than
// any limit for its own bookkeeping.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanLimitAddressSpace = false;
#else
constexpr bool kCanLimitAddressSpace = true;
#endif

// Runs body in a forked child (as RunInChild) whose address space may grow by at most extraBytes
// beyond what it has at the fork: an allocation past that fails, so that reading a huge input
// whole shows up as a child that did not finish cleanly.
inline ChildRun RunInChildWithMemoryLimit(const std::function<std::string()>& body, rlim_t extraBytes,
                                          int seconds = 60)
{
    return RunInChild(
        [&] {
            long pages = 0;
            if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + extraBytes;
            const struct rlimit rl = {limit, limit};
            if (pages == 0 || ::setrlimit(RLIMIT_AS, &rl) != 0)
                std::_Exit(79);
            return body();
        },
        false, seconds);
}

// Every message box the shell was asked for, one "caption|text" line each.
inline std::string MessageLines(const FakeShell& shell)
{
    std::string lines;
    for (const FakeShell::Message& m : shell.messages)
        lines += m.caption + "|" + m.text + "\n";
    return lines;
}

// Hands a tree to nobody, the user the children run as when the tests run as root; nothing to do
// for tests run as an ordinary user, who own the tree already.
inline void GiveToNobody(const std::string& path)
{
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        return;
    ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
    if (fs::is_directory(fs::symlink_status(path))) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
            ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
}

// A map view over a data folder with tiles and a private temporary folder named by TEMP.
class FaultTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TEMP");
        hadTemp_ = old != nullptr;
        if (hadTemp_)
            oldTemp_ = old;
        // Unprivileged children must be able to walk into the test's folder.
        ::chmod(dir.path().c_str(), 0755);
        std::filesystem::create_directories(dataFolder + "10kSquaresOutput");
        std::filesystem::create_directories(tempFolder);
        ::setenv("TEMP", tempFolder.c_str(), 1);
        view.SetFolders(dataFolder, tempFolder);
        view.mapBitmap.SetShell(&shell);
    }
    void TearDown() override
    {
        if (hadTemp_)
            ::setenv("TEMP", oldTemp_.c_str(), 1);
        else
            ::unsetenv("TEMP");
    }

    std::string TilePath(const std::string& letters, int east, int north) const
    {
        char name[64];
        std::snprintf(name, sizeof name, "%s_%03d_%03d.tif", letters.c_str(), east * 100, north * 100);
        return dataFolder + "10kSquaresOutput/" + name;
    }
    // A 400 x 400 tile of one colour.
    void WriteTile(const std::string& letters, int east, int north, uint32_t colour)
    {
        ASSERT_TRUE(fixtures::WriteRgbTiff(TilePath(letters, east, north), 400, 400,
                                           [colour](int, int) { return colour; }, 3, COMPRESSION_NONE, 0, 400));
    }
    // The map view at width x height, its bitmap loaded from the start picture as at start-up.
    void StartMap(int width, int height)
    {
        view.MapWidth = width;
        view.MapHeight = height;
        WriteStartPicture(view);
    }
    // The colour of picture pixel (x, y) of the map bitmap as written to MapBitmapPath.
    uint32_t WrittenPixel(int x, int y) const
    {
        const std::string bmp = TempDir::Read(view.MapBitmapPath);
        const size_t at =
            fixtures::StoredRow(bmp, int(fixtures::Get32(bmp, 22)) - 1 - y) + size_t(x) * (uint8_t(bmp[28]) / 8);
        if (at + 2 >= bmp.size())
            return 0xFFFFFFFF;
        return uint8_t(bmp[at + 2]) | (uint32_t(uint8_t(bmp[at + 1])) << 8) | (uint32_t(uint8_t(bmp[at])) << 16);
    }

    TempDir dir;
    std::string dataFolder = dir / "data/";
    std::string tempFolder = dir / "temp";
    FakeShell shell;
    MapView view{shell};

private:
    bool hadTemp_ = false;
    std::string oldTemp_;
};

} // namespace faults
