// Reading a plain file whole: the bytes of a plain file, and for anything else the stage that
// failed with the system's code, never a wait on a pipe nor more than the limit held.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include "TempDir.h"
#include "platform/PlainFiles.h"

TEST(ReadWholePlainFile, GivesAPlainFilesBytesAndSaysWhyAnythingElseGivesNone)
{
    TempDir dir;
    const std::string bytes = std::string("header\n") + std::string(200000, 'x') + std::string(1, '\0') + "end";
    TempDir::Write(dir / "log.csv", bytes);
    ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "folder.csv").c_str(), 0755), 0);

    struct Case {
        const char* name;
        std::string path;
        unsigned long long limit;
        PlainFileFailure::Stage stage;
        int error;
        unsigned long long size;
    };
    const Case cases[] = {
        {"whole", dir / "log.csv", ~0ULL, PlainFileFailure::None, 0, 0},
        {"exactly the limit", dir / "log.csv", bytes.size(), PlainFileFailure::None, 0, 0},
        {"one byte over the limit", dir / "log.csv", bytes.size() - 1, PlainFileFailure::TooLarge, 0, bytes.size()},
        {"missing", dir / "missing.csv", ~0ULL, PlainFileFailure::Open, ENOENT, 0},
        {"a folder", dir / "folder.csv", ~0ULL, PlainFileFailure::NotPlain, EISDIR, 0},
        {"a pipe, never waited on", dir / "pipe.csv", ~0ULL, PlainFileFailure::NotPlain, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string read = "left over";
        PlainFileFailure failure;
        failure.stage = PlainFileFailure::Read;
        const bool ok = ReadWholePlainFile(c.path, read, failure, c.limit);
        EXPECT_EQ(ok, c.stage == PlainFileFailure::None);
        EXPECT_EQ(failure.stage, c.stage);
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(failure.size, c.size);
        EXPECT_EQ(read, ok ? bytes : std::string());
    }
}
