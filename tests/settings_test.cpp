// The program's own settings file: where it lives, what it keeps between runs, and bad content.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FaultFixture.h"
#include "TempDir.h"
#include "platform/Settings.h"

namespace {

class SettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
    }
    void TearDown() override
    {
        for (const Saved& s : saved_) {
            if (s.had)
                ::setenv(s.name, s.value.c_str(), 1);
            else
                ::unsetenv(s.name);
        }
    }
    TempDir dir;

private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

} // namespace

TEST_F(SettingsTest, LivesInTheXdgConfigFolder)
{
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    EXPECT_EQ(Settings::DefaultPath(), dir / "config/brackwold/settings.conf");
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ(Settings::DefaultPath(), dir / "home/.config/brackwold/settings.conf");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Settings::DefaultPath(), dir / "home/.config/brackwold/settings.conf");
    ::unsetenv("HOME");
    EXPECT_EQ(Settings::DefaultPath(), "");
}

TEST_F(SettingsTest, AChoiceIsRememberedForTheNextRun)
{
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    {
        Settings first;
        EXPECT_EQ(first.Get("HillList", "All hills"), "All hills");
        EXPECT_TRUE(first.Set("HillList", "Munro"));
        EXPECT_TRUE(first.Set("Other", "x=y"));
    }
    EXPECT_EQ(TempDir::Read(dir / "config/brackwold/settings.conf"), "HillList=Munro\nOther=x=y\n");
    Settings second;
    EXPECT_EQ(second.Get("HillList", "All hills"), "Munro");
    EXPECT_EQ(second.Get("Other", ""), "x=y");
    // A line end in a value cannot make a second setting.
    EXPECT_TRUE(second.Set("HillList", "Corbett\nEvil=1"));
    EXPECT_EQ(Settings().Get("Evil", "none"), "none");
    EXPECT_EQ(Settings().Get("HillList", ""), "CorbettEvil=1");
}

TEST_F(SettingsTest, BadContentAndUnwritableFoldersAreSurvived)
{
    const std::string path = dir / "settings.conf";
    const char content[] = "junk line\r\n=no key\r\nHillList=Corbett\r\n\0\xff\r\n";
    TempDir::Write(path, std::string(content, sizeof content - 1));
    EXPECT_EQ(Settings(path).Get("HillList", ""), "Corbett");

    // A folder in place of the file reads as empty; writing fails but the value holds for the run.
    Settings folder(dir.path());
    EXPECT_EQ(folder.Get("HillList", "All hills"), "All hills");
    EXPECT_FALSE(folder.Set("HillList", "Munro"));
    EXPECT_EQ(folder.Get("HillList", ""), "Munro");
    EXPECT_FALSE(Settings("").Set("HillList", "Munro"));
    // Why, in the system's words, for the window to tell.
    std::string error;
    EXPECT_FALSE(folder.Set("HillList", "Corbett", error));
    EXPECT_EQ(error, dir.path() + " cannot be written: " + std::strerror(EISDIR));
    EXPECT_FALSE(Settings("").Set("HillList", "Munro", error));
    EXPECT_NE(error.find("no home folder"), std::string::npos) << error;
}

// A line is read only up to its limit: 300 MB in one line (zeros, no line end) costs no more
// memory than a short line, and the lines around it still count.
TEST_F(SettingsTest, AHugeLineCostsBoundedMemoryAndTheOtherLinesStillCount)
{
    if (!faults::kCanLimitAddressSpace)
        GTEST_SKIP() << "the address space cannot be limited in this build";
    const std::string path = dir / "settings.conf";
    TempDir::Write(path, "HillList=Munro\nBig=");
    const std::string end = "\nOther=1\n";
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, end.data(), end.size(), off_t(300) << 20), ssize_t(end.size()));  // sparse
        ::close(fd);
    }
    const faults::ChildRun run = faults::RunInChildWithMemoryLimit(
        [&] {
            const Settings settings(path);
            return settings.Get("HillList", "") + " " + settings.Get("Big", "left out") + " " + settings.Get("Other", "");
        },
        rlim_t(64) << 20);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.report, "Munro left out 1");
}

// The limit's edge: a line of exactly the limit is read, one character more is left out, and a
// carriage return before the line feed does not count.
TEST_F(SettingsTest, ALineOfTheLimitIsReadAndOneLongerIsLeftOut)
{
    const std::string path = dir / "settings.conf";
    const std::string atLimit = "A=" + std::string(kSettingsLineLimit - 2, 'a');
    const std::string over = "B=" + std::string(kSettingsLineLimit - 1, 'b');
    TempDir::Write(path, atLimit + "\r\n" + over + "\n");
    const Settings settings(path);
    EXPECT_EQ(settings.Get("A", "").size(), kSettingsLineLimit - 2);
    EXPECT_EQ(settings.Get("B", "left out"), "left out");
}
