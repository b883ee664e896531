// The program's own settings file: where it lives, what it keeps between runs, and bad content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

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
}
