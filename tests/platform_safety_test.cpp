// The folders the program names are always full paths, whatever the environment holds, so that a
// path handed to the desktop is never taken for a web address.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "TempDir.h"
#include "platform/Folders.h"

namespace {

// Sets environment variables for the life of the object and puts the old values back afterwards.
class Environment {
public:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Environment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                ::setenv(it->name, it->value.c_str(), 1);
            else
                ::unsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// Runs in the given folder for the life of the object.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : old_(std::filesystem::current_path()) { std::filesystem::current_path(folder); }
    ~InFolder() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

TEST(FolderSafety, RelativeTempIsMadeFullFromTheCurrentFolder)
{
    TempDir dir;
    InFolder here(dir.path());
    Environment env;
    env.Set("TEMP", "scratch/temp");
    std::string folder;
    ASSERT_TRUE(TempFolder(folder));
    EXPECT_EQ(folder, dir.path() + "/scratch/temp");
}

TEST(FolderSafety, RelativeDataAndCacheFoldersAreIgnored)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "rel/brackwold");
    std::filesystem::create_directories(dir / "home/.local/share");
    std::filesystem::create_directories(dir / "sys/brackwold");
    InFolder here(dir.path());
    Environment env;
    env.Set("HOME", (dir / "home").c_str());
    env.Set("TEMP", nullptr);

    // A relative data home is passed over; relative entries of the data folders too, but not the
    // full ones beside them.
    env.Set("XDG_DATA_HOME", "rel");
    env.Set("XDG_DATA_DIRS", ("rel:" + (dir / "sys")).c_str());
    EXPECT_EQ(DataFolder(), dir / "sys/brackwold/");
    env.Set("XDG_DATA_DIRS", "rel");
    EXPECT_EQ(DataFolder(), dir / "home/.local/share/brackwold/");

    env.Set("XDG_CACHE_HOME", "rel");
    std::string folder;
    ASSERT_TRUE(TempFolder(folder));
    EXPECT_EQ(folder, dir / "home/.cache/brackwold");
    EXPECT_FALSE(std::filesystem::exists(dir / "rel/brackwold/brackwold"));
}

} // namespace

// The user's own brackwold folder, made for the own climbing log alone, does not hide the map data
// installed in a shared folder; a folder of the user's own with tiles comes first, as does any
// folder when no folder has tiles.
TEST(FolderSafety, DataFolderIsTheFirstWithTilesThenTheFirstThatExists)
{
    TempDir dir;
    Environment env;
    env.Set("HOME", (dir / "home").c_str());
    env.Set("XDG_DATA_HOME", nullptr);
    env.Set("XDG_DATA_DIRS", ((dir / "local") + ":" + (dir / "sys")).c_str());
    const std::string own = dir / "home/.local/share/brackwold/";
    EXPECT_EQ(DataFolder(), own);   // none exists
    std::filesystem::create_directories(dir / "sys/brackwold");
    EXPECT_EQ(DataFolder(), dir / "sys/brackwold/");   // none has tiles
    std::filesystem::create_directories(own);
    TempDir::Write(own + "climbs.csv", "278,2019-05-12,manual\n");
    EXPECT_EQ(DataFolder(), own);   // still none has tiles: the first that exists
    std::filesystem::create_directories(dir / "sys/brackwold/10kSquaresOutput");
    EXPECT_EQ(DataFolder(), dir / "sys/brackwold/");
    std::filesystem::create_directories(dir / "local/brackwold/10kSquaresOutput");
    EXPECT_EQ(DataFolder(), dir / "local/brackwold/");
    std::filesystem::create_directories(own + "10kSquaresOutput");
    EXPECT_EQ(DataFolder(), own);
}

// The user's XDG folders, the Downloads folder and the settings file come from one lookup each:
// a full path from the environment, else one under HOME, else none (nothing is made up, such as
// a folder at the root of the file system or in the current folder).
TEST(FolderSafety, XdgAndDownloadsFoldersFollowOneRuleAndNeedAHome)
{
    TempDir dir;
    Environment env;
    env.Set("TEMP", nullptr);
    env.Set("USERPROFILE", nullptr);
    env.Set("XDG_DATA_DIRS", (dir / "sys").c_str());
    const std::string home = dir / "home", config = dir / "config", configSlash = config + "/";
    const struct {
        const char* home;
        const char* value;
        std::string folder;
    } cases[] = {
        {home.c_str(), configSlash.c_str(), config},
        {home.c_str(), "relative/config", home + "/.config"},
        {home.c_str(), nullptr, home + "/.config"},
        {nullptr, config.c_str(), config},
        {nullptr, nullptr, ""},
        {"", "relative/config", ""},
    };
    for (const auto& c : cases) {
        env.Set("HOME", c.home);
        env.Set("XDG_CONFIG_HOME", c.value);
        EXPECT_EQ(XdgUserFolder("XDG_CONFIG_HOME", ".config"), c.folder) << (c.value ? c.value : "unset");
    }

    env.Set("HOME", home.c_str());
    EXPECT_EQ(DownloadsFolder(), home + "/Downloads");
    env.Set("USERPROFILE", (dir / "profile").c_str());
    EXPECT_EQ(DownloadsFolder(), dir / "profile/Downloads");

    // Without HOME: no Downloads folder, no cache folder for the temporary files, and the data
    // folder falls back to the shared folders.
    env.Set("USERPROFILE", nullptr);
    env.Set("HOME", nullptr);
    env.Set("XDG_DATA_HOME", nullptr);
    env.Set("XDG_CACHE_HOME", nullptr);
    EXPECT_EQ(DownloadsFolder(), "");
    std::string temp;
    EXPECT_FALSE(TempFolder(temp));
    EXPECT_EQ(DataFolder(), dir / "sys/brackwold/");
}
