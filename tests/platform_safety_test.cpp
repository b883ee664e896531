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
