// The one way files are replaced: whole new content or the old content untouched, a missing file
// never left behind empty, and nothing written through a link, into a folder or into a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "FaultFixture.h"
#include "TempDir.h"
#include "platform/SafeFiles.h"

namespace fs = std::filesystem;

namespace {

// The names in the folder, so that a test sees any file left beside the one it wrote.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t Mode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

TEST(ReplaceFileContent, NewAndOldFilesGetTheWholeContentAndKeepTheirRights)
{
    TempDir dir;
    const mode_t oldMask = ::umask(027);
    int error = -1;
    EXPECT_EQ(ReplaceFileContent(dir / "new.txt", "T\xC5\xB7 Croes", error), ReplaceResult::Ok);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(TempDir::Read(dir / "new.txt"), "T\xC5\xB7 Croes");
    EXPECT_EQ(Mode(dir / "new.txt"), 0640u);   // a new file's rights follow the umask

    TempDir::Write(dir / "old.txt", "old content, longer than the new");
    ::chmod((dir / "old.txt").c_str(), 0600);
    EXPECT_EQ(ReplaceFileContent(dir / "old.txt", "new", error), ReplaceResult::Ok);
    EXPECT_EQ(TempDir::Read(dir / "old.txt"), "new");
    EXPECT_EQ(Mode(dir / "old.txt"), 0600u);   // an old file keeps its own
    ::umask(oldMask);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"new.txt", "old.txt"}));

    // The builder's form, with bytes and a message.
    std::string message;
    EXPECT_TRUE(WriteFileAtomically(dir / "tile.tif", {'I', 'I', 42, 0}, message)) << message;
    EXPECT_EQ(TempDir::Read(dir / "tile.tif"), std::string("II*\0", 4));
    EXPECT_FALSE(WriteFileAtomically(dir / "no-such-folder/tile.tif", {1}, message));
    EXPECT_EQ(message, "cannot write " + (dir / "no-such-folder/tile.tif") + ": No such file or directory");
}

TEST(ReplaceFileContent, LinksFoldersPipesAndMissingFoldersAreNotWritten)
{
    TempDir dir;
    TempDir::Write(dir / "elsewhere.txt", "keep");
    fs::create_symlink(dir / "elsewhere.txt", dir / "link.txt");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        int error;
    } cases[] = {{"link.txt", ELOOP}, {"folder", EISDIR}, {"pipe", ENXIO}, {"missing/file.txt", ENOENT}};
    for (const auto& c : cases) {
        int error = 0;
        EXPECT_EQ(ReplaceFileContent(dir / c.name, "new", error), ReplaceResult::NotOpened) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    EXPECT_EQ(TempDir::Read(dir / "elsewhere.txt"), "keep");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"elsewhere.txt", "folder", "link.txt", "pipe"}));
}

TEST(ReplaceFileContent, AFailedWriteLeavesTheOldContentOrNoFile)
{
    // Writes beyond 4 KB fail (a file size limit in a child process), as on a full disk.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    TempDir::Write(dir / "old.txt", "old");
    faults::GiveToNobody(dir / "old.txt");
    const faults::ChildRun run = faults::RunInChild(
        [&] {
            const std::string big(64 * 1024, 'x');
            int error = 0;
            std::string report;
            report += ReplaceFileContent(dir / "old.txt", big, error) == ReplaceResult::NotWritten ? "old:1 " : "old:0 ";
            report += error == EFBIG ? "efbig " : "other ";
            report += ReplaceFileContent(dir / "new.txt", big, error) == ReplaceResult::NotWritten ? "new:1" : "new:0";
            return report;
        },
        true, 60, 4096);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.report, "old:1 efbig new:1");
    EXPECT_EQ(TempDir::Read(dir / "old.txt"), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"old.txt"});   // no empty new.txt, no leftovers
}

// A file whose folder takes no fresh file (its user may write the file but not the folder) is
// never written in place: it is refused, and left byte for byte as it was, with nothing beside it.
TEST(ReplaceFileContent, AFileWhoseFolderTakesNoFreshFileIsLeftByteForByte)
{
    TempDir dir;
    const std::string folder = dir / "log";
    fs::create_directories(folder);
    const std::string old = "number,date,source\n12100,2021-03-14,manual\n";
    TempDir::Write(folder + "/climbs.csv", old);
    ::chmod((folder + "/climbs.csv").c_str(), 0666);
    ::chmod(dir.path().c_str(), 0755);
    // Run as nobody when the tests run as root; the folder stays root's, so nobody cannot add to it.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    const faults::ChildRun run = faults::RunInChild(
        [&] {
            int error = 0;
            const ReplaceResult result = ReplaceFileContent(folder + "/climbs.csv", "short", error);
            return std::string(result == ReplaceResult::NoFreshFile ? "refused" : "written") +
                   (error == EACCES ? " EACCES" : " other");
        },
        true);
    ::chmod(folder.c_str(), 0755);
    if (run.status == 77)
        GTEST_SKIP() << "cannot become an unprivileged user here";
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.report, "refused EACCES");
    EXPECT_EQ(TempDir::Read(folder + "/climbs.csv"), old);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"climbs.csv"});
}

TEST(FileLock, IsHeldByOneHolderAtATimeAndNeverThroughALink)
{
    TempDir dir;
    const std::string path = dir / "climbs.csv.lock";
    std::optional<FileLock> first(std::in_place, path);
    ASSERT_TRUE(first->Held()) << first->Error();
    // Another holder waits until the first lets go.
    std::atomic<bool> second{false};
    std::thread waiter([&] {
        FileLock lock(path);
        second = lock.Held();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(second);
    first.reset();
    waiter.join();
    EXPECT_TRUE(second);
    // A link or a folder at the lock's path is not used.
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "link.lock").c_str()), 0);
    fs::create_directory(dir / "folder.lock");
    EXPECT_FALSE(FileLock(dir / "link.lock").Held());
    EXPECT_FALSE(FileLock(dir / "folder.lock").Held());
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}

