// Running the desktop's opener: its verdict within the wait, an opener still running counted as
// started and left to run, the argument passed as one word, and programs that cannot be run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "TempDir.h"
#include "platform/RunOpener.h"

namespace {

// A small opener script in dir, made executable.
std::string Script(const TempDir& dir, const std::string& name, const std::string& body)
{
    const std::string path = dir / name;
    TempDir::Write(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// An opener's script body and the outcome it must give.
struct OpenerCase {
    const char* name;
    std::string body;
    OpenerOutcome outcome;
};

bool AppearsWithin(const std::string& path, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(RunOpener, TheOpenersVerdictWithinTheWait)
{
    TempDir dir;
    const OpenerCase cases[] = {
        {"ends with 0", "printf '%s' \"$1\" > \"$0.arg\"\nexit 0", OpenerOutcome::Succeeded},
        {"no method available", "printf '%s' \"$1\" > \"$0.arg\"\nexit 3", OpenerOutcome::Failed},
        {"ends with 1", "printf '%s' \"$1\" > \"$0.arg\"\nexit 1", OpenerOutcome::Failed},
        {"killed", "printf '%s' \"$1\" > \"$0.arg\"\nkill -9 $$", OpenerOutcome::Failed},
    };
    int n = 0;
    for (const OpenerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string opener = Script(dir, "opener" + std::to_string(n++), c.body);
        EXPECT_EQ(RunOpener(opener, "/home/walker/Documentation/Help Text.pdf", 10000), c.outcome);
        EXPECT_EQ(TempDir::Read(opener + ".arg"), "/home/walker/Documentation/Help Text.pdf");
    }
}

TEST(RunOpener, AnOpenerStillRunningAfterTheWaitIsLeftToRun)
{
    TempDir dir;
    const std::string opener = Script(dir, "browser", "sleep 1\nprintf '%s' \"$1\" > \"$0.arg\"\nexit 4");
    EXPECT_EQ(RunOpener(opener, "https://www.hills-database.co.uk", 100), OpenerOutcome::StillRunning);
    // Not killed when the wait ended: it finishes its work afterwards.
    ASSERT_TRUE(AppearsWithin(opener + ".arg", 20));
}

// An opener slowed past the wait still gives its verdict: a failure found late is not taken for
// a program started.
TEST(RunOpener, AVerdictAfterTheWaitIsStillHeard)
{
    TempDir dir;
    const OpenerCase cases[] = {
        {"no method available, late", "sleep 0.3\nexit 3", OpenerOutcome::Failed},
        {"opened, late", "sleep 0.3\nexit 0", OpenerOutcome::Succeeded},
        {"killed, late", "sleep 0.3\nkill -9 $$", OpenerOutcome::Failed},
    };
    int n = 0;
    for (const OpenerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string opener = Script(dir, "late" + std::to_string(n++), c.body);
        int late = -2;
        ASSERT_EQ(RunOpener(opener, "/tmp/Brackwoldmap.bmp", 50, &late), OpenerOutcome::StillRunning);
        ASSERT_GE(late, 0);
        EXPECT_EQ(ReadLateVerdict(late, 10000), c.outcome);
        ::close(late);
    }

    // Still running when the late wait ends too: no verdict yet.
    const std::string slow = Script(dir, "slow", "sleep 2\nexit 3");
    int late = -2;
    ASSERT_EQ(RunOpener(slow, "/tmp/Brackwoldmap.bmp", 50, &late), OpenerOutcome::StillRunning);
    EXPECT_EQ(ReadLateVerdict(late, 50), OpenerOutcome::StillRunning);
    ::close(late);

    // A verdict within the wait leaves no descriptor to watch.
    const std::string quick = Script(dir, "quick", "exit 3");
    ASSERT_EQ(RunOpener(quick, "/tmp/Brackwoldmap.bmp", 10000, &late), OpenerOutcome::Failed);
    EXPECT_EQ(late, -1);
}

TEST(RunOpener, TheArgumentIsOneWordNeverACommand)
{
    TempDir dir;
    const std::string opener = Script(dir, "opener", "printf '%s|%s' \"$#\" \"$1\" > \"$0.arg\"");
    const std::string argument = "x; touch " + (dir / "pwned") + " $(touch " + (dir / "pwned2") + ") `id`";
    EXPECT_EQ(RunOpener(opener, argument, 10000), OpenerOutcome::Succeeded);
    EXPECT_EQ(TempDir::Read(opener + ".arg"), "1|" + argument);
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned2"));
}

TEST(RunOpener, ProgramsThatCannotBeRun)
{
    TempDir dir;
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    Script(dir, "xdg-open", "printf '%s' \"$1\" > \"$0.arg\"");
    TempDir::Write(dir / "not-executable", "#!/bin/sh\nexit 0\n");
    ::chmod((dir / "not-executable").c_str(), 0644);
    std::filesystem::create_directories(dir / "a-folder");
    ::setenv("PATH", ("/no/such/folder:" + dir.path()).c_str(), 1);

    // By name, on PATH.
    EXPECT_EQ(RunOpener("xdg-open", "file.pdf", 10000), OpenerOutcome::Succeeded);
    EXPECT_EQ(TempDir::Read(dir / "xdg-open.arg"), "file.pdf");
    // Nothing to run.
    EXPECT_EQ(RunOpener("no-such-opener", "file.pdf", 10000), OpenerOutcome::NotFound);
    EXPECT_EQ(RunOpener("not-executable", "file.pdf", 10000), OpenerOutcome::NotFound);
    EXPECT_EQ(RunOpener("a-folder", "file.pdf", 10000), OpenerOutcome::NotFound);
    EXPECT_EQ(RunOpener(dir / "missing", "file.pdf", 10000), OpenerOutcome::NotFound);
    EXPECT_EQ(RunOpener("", "file.pdf", 10000), OpenerOutcome::NotFound);
    // An empty entry of PATH is not the current folder.
    const auto oldFolder = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    ::setenv("PATH", ":/no/such/folder:", 1);
    const OpenerOutcome inCurrentFolder = RunOpener("xdg-open", "file.pdf", 10000);
    std::filesystem::current_path(oldFolder);
    EXPECT_EQ(inCurrentFolder, OpenerOutcome::NotFound);
    ::setenv("PATH", savedPath.c_str(), 1);
}

} // namespace
