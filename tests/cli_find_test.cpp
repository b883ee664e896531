// brackwold-cli find, log and relief run as a program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

#include "CliRun.h"
#include "data/HillDescriptions.h"
#include "data/HillTable.h"
#include "map/CImage.h"
#include "map/CImagePixels.h"

namespace {

// Splits on '\n' only, so a carriage return stays at a line's end and a final newline adds no
// empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(CliFind, PrintsTheListThenTheOutcome)
{
    struct Case {
        const char* text;
        size_t lines;       // lines before the outcome
        const char* outcome;
    };
    // Blanks around a reference, and ten- or eight-figure references, all locate the six-figure
    // NN166712, while lowercase letters find nothing; "1" lists one line, a name lists its hills,
    // and "a" and the empty text stop at the 200-line limit.
    const Case cases[] = {
        {" NN166712 ", 0, "located NN166712"},
        {"NN1666671288", 0, "located NN166712"},
        {"NN16667128", 0, "located NN166712"},
        {"nn166712", 0, "No matches"},
        {"0", 0, "No matches"},
        {"1", 1, "located NN773308"},
        {"Ben Nevis", 1, "located NN166712"},
        {"Black Hill", 50, "50 lines"},
        {"a", 200, "200 lines limit"},
        {"", 200, "200 lines limit"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCliProgram({"find", c.text});
        EXPECT_EQ(run.status, 0) << c.text;
        const std::vector<std::string> lines = Lines(run.out);
        // ASSERT, because lines.back() below is only valid once the count is right.
        ASSERT_EQ(lines.size(), c.lines + 1) << c.text;
        EXPECT_EQ(lines.back(), c.outcome) << c.text;
    }
    // Finds the table index of hill number 278 by a linear walk, since HillResultLine takes an
    // index and not a hill number.
    int benNevis = 0;
    while (g_Hills[benNevis].number != 278)
        ++benNevis;
    // Lowercase "ben nevis" must still give Ben Nevis's results line first, unlike the lowercase
    // grid reference above.
    EXPECT_EQ(Lines(RunCliProgram({"find", "ben nevis"}).out)[0], HillResultLine(benNevis));
    EXPECT_EQ(RunCliProgram({"find"}).status, 2);
}

TEST(CliLog, PrintsTheCountAndTheStoredDates)
{
    TempDir dir;
    // The date of 278 is split by a line break inside its quotes and must join to 20230715;
    // "12/05/2019#" keeps only the 12 that atoi reads; "2019-5-12#" gives nothing; and the
    // 20-digit number names no hill.
    TempDir::Write(dir / "mylogs.csv",
                   "Hill,Date#,\r\n"
                   "417,\"2019-05-12#\"\r\n"
                   "278,\"2023-\r\n07-15#\"\r\n"
                   "12,\"12/05/2019#\"\r\n"
                   "13,\"2019-5-12#\"\r\n"
                   "99999999999999999999,2019-05-12#,\r\n");
    const CliRun run = RunCliProgram({"log", dir / "mylogs.csv"});
    EXPECT_EQ(run.status, 0);
    // The count of records comes first, then one "hill date" line per stored date, in rising hill
    // order.
    EXPECT_EQ(run.out, "5\n12 12\n278 20230715\n417 20190512\n");
    // 12 holds no real date, 13 none at all, and the last record names no hill.
    EXPECT_EQ(run.err, "brackwold-cli: " + (dir / "mylogs.csv") + ": 5 records read, 3 of them without a usable date\n");

    // A plain file, one climb a line: each row's date goes to its own hill.
    TempDir::Write(dir / "plain.csv", "Number,Name,Date\n278,Ben Nevis,2024-07-20\n2807,Kinder Scout,2021-04-11\n");
    const CliRun plain = RunCliProgram({"log", dir / "plain.csv"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, "2\n278 20240720\n2807 20210411\n");
    EXPECT_EQ(plain.err, "brackwold-cli: " + (dir / "plain.csv") + ": 2 records read, 0 of them without a usable date\n");

    // A missing log fails with status 1 and names the file.
    const CliRun missing = RunCliProgram({"log", dir / "none.csv"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.csv"), std::string::npos);
}

// A log that cannot be read says why, with a failing status, and is never waited on; progress
// goes on without it.
TEST(CliLog, ALogThatCannotBeReadSaysWhy)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.csv");
    // A named pipe blocks any reader until a writer opens it, so this case hangs if the program
    // opens it before checking what it is.
    ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    // A byte order mark, then UTF-16 text; the length is passed because the bytes hold NULs.
    TempDir::Write(dir / "utf16.csv", std::string("\xFF\xFEH\0\n\0004\0,\0#\0,\0\n\0", 16));
    struct UnreadCase {
        std::string file;
        std::string message;
    };
    const std::vector<UnreadCase> cases = {
        {dir / "none.csv", "brackwold-cli: cannot open " + (dir / "none.csv") + ": No such file or directory\n"},
        {dir / "folder.csv", "brackwold-cli: cannot read " + (dir / "folder.csv") + ": it is a folder, not a file\n"},
        {dir / "pipe.csv",
         "brackwold-cli: cannot read " + (dir / "pipe.csv") + ": it is not a plain file (a pipe or a device)\n"},
        {dir / "utf16.csv", "brackwold-cli: " + (dir / "utf16.csv") +
                                " is UTF-16 text, which the climbing log cannot be; save it as UTF-8 (or plain) text\n"},
    };
    for (const UnreadCase& c : cases) {
        SCOPED_TRACE(c.file);
        const CliRun log = RunCliProgram({"log", c.file});
        EXPECT_EQ(log.status, 1);
        EXPECT_EQ(log.out, "");
        EXPECT_EQ(log.err, c.message);
        // The same unreadable log given to progress is only a warning: status 0, the same message
        // with its newline replaced by "; no hill counts as climbed", and zero Munros.
        const CliRun progress = RunCliProgram({"progress", "--log", c.file});
        EXPECT_EQ(progress.status, 0);
        EXPECT_EQ(progress.err, c.message.substr(0, c.message.size() - 1) + "; no hill counts as climbed\n");
        EXPECT_NE(progress.out.find("Munro\t0\t"), std::string::npos) << progress.out;
    }
}

TEST(CliRelief, WritesTheClimbedHillsMap)
{
    TempDir dir;
    // A blank 700 x 1800 24-bit relief picture saved where the relief command looks under --data.
    std::filesystem::create_directories(dir / "data/ReliefMap");
    CImage relief;
    ASSERT_TRUE(relief.Create(700, 1800, 24));
    ASSERT_EQ(relief.Save(dir / "data/ReliefMap/ReliefMap.tif"), kImageOk);
    TempDir::Write(dir / "log.csv", "h\n278,2023-07-15#,\n");

    const CliRun run = RunCliProgram({"relief", "--log", dir / "log.csv", "--data", dir / "data", "--out",
                                      dir / "out.bmp"});
    EXPECT_EQ(run.status, 0) << run.err;
    CImage written;
    ASSERT_EQ(written.Load(dir / "out.bmp"), kImageOk);
    CImagePixels pixels(written);
    // The mark for hill 278 must be at this pixel, while the pixel two to its right stays 0; the y
    // is written as 1800 - 1717, that is 83.
    EXPECT_EQ(pixels.ReadPixel(544, 1800 - 1717), 0x000000FFu);
    EXPECT_EQ(pixels.ReadPixel(546, 1800 - 1717), 0u);

    // A data folder with no relief picture fails with status 1, reports the load failure and
    // writes no output file.
    const CliRun noRelief = RunCliProgram({"relief", "--log", dir / "log.csv", "--data", dir / "nodata", "--out",
                                           dir / "out2.bmp"});
    EXPECT_EQ(noRelief.status, 1);
    EXPECT_NE(noRelief.err.find("oImage.Load() failed to open " + (dir / "nodata/ReliefMap/ReliefMap.tif") +
                                " with 0x80070002"),
              std::string::npos)
        << noRelief.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out2.bmp"));
    // Leaving out --data and --out is a usage error.
    EXPECT_EQ(RunCliProgram({"relief", "--log", dir / "log.csv"}).status, 2);
}

TEST(CliSuggest, PrintsKindNameAndReferenceBestFirst)
{
    // The misspelt "scafel pike" still finds Scafell Pike; each line is kind, name and reference,
    // separated by tabs.
    const CliRun pike = RunCliProgram({"suggest", "scafel pike", "--limit", "1"});
    EXPECT_EQ(pike.status, 0);
    EXPECT_EQ(pike.out, "hill\tScafell Pike\tNY215072\n");

    // A spaced four-figure reference comes back as the square NN1671 with the six-figure NN165715.
    const CliRun ref = RunCliProgram({"suggest", "NN 16 71"});
    EXPECT_EQ(ref.status, 0);
    EXPECT_EQ(Lines(ref.out).at(0), "reference\tNN1671\tNN165715");

    // Without --limit, ten suggestions are printed, best first.
    const std::vector<std::string> ben = Lines(RunCliProgram({"suggest", "ben"}).out);
    ASSERT_EQ(ben.size(), 10u);
    EXPECT_EQ(ben[0], "hill\tBen Nevis\tNN166712");

    // No text, --limit with no value, zero or a non-number, and a second word each give status 2
    // and a message naming suggest.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"suggest"}, {"suggest", "ben", "--limit"}, {"suggest", "ben", "--limit", "0"},
             {"suggest", "ben", "--limit", "x"}, {"suggest", "ben", "nevis"}}) {
        const CliRun run = RunCliProgram(bad);
        EXPECT_EQ(run.status, 2) << bad.size();
        EXPECT_NE(run.err.find("suggest"), std::string::npos);
    }
}

// The landmarks come from the data folder's table; a damaged one is named and the hills and places
// are still suggested.
TEST(CliSuggest, LandmarksFromTheDataFoldersTable)
{
    // Sets one environment variable for the test's scope and, on destruction, restores the old
    // value or unsets it.
    struct EnvGuard {
        std::string name;
        std::string old;
        bool had;
        EnvGuard(const char* n, const std::string& value) : name(n), had(std::getenv(n) != nullptr)
        {
            if (had)
                old = std::getenv(n);
            ::setenv(n, value.c_str(), 1);
        }
        ~EnvGuard() { had ? (void)::setenv(name.c_str(), old.c_str(), 1) : (void)::unsetenv(name.c_str()); }
    };
    TempDir home;
    std::filesystem::create_directories(home / "brackwold");
    // Points the XDG data folders at the temporary home and at a missing folder, so the only table
    // the test provides is the copy written below.
    const EnvGuard data("XDG_DATA_HOME", home.path());
    const EnvGuard dirs("XDG_DATA_DIRS", home / "none");
    const std::string table = TempDir::Read(std::string(BRACKWOLD_SOURCE_DIR) + "/data/landmarks/landmarks.brkl");
    TempDir::Write(home / "brackwold/landmarks.brkl", table);

    const CliRun bothy = RunCliProgram({"suggest", "corrour bothy", "--limit", "1"});
    EXPECT_EQ(bothy.status, 0);
    EXPECT_EQ(bothy.out, "hut\tCorrour Bothy\tNN981958\n");
    EXPECT_EQ(bothy.err, "");
    const std::vector<std::string> tarn = Lines(RunCliProgram({"suggest", "red tarn"}).out);
    EXPECT_NE(std::find(tarn.begin(), tarn.end(), "water\tRed Tarn\tNY348152"), tarn.end());

    // The first 100 bytes of the table: hills are still suggested, the error names the table as
    // cut short, and the bothy is no longer found.
    TempDir::Write(home / "brackwold/landmarks.brkl", table.substr(0, 100));
    const CliRun cut = RunCliProgram({"suggest", "scafel pike", "--limit", "1"});
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.out, "hill\tScafell Pike\tNY215072\n");
    EXPECT_NE(cut.err.find("The landmark table " + home.path() + "/brackwold/landmarks.brkl can't be used: it is cut short"),
              std::string::npos)
        << cut.err;
    EXPECT_NE(cut.err.find("Suggesting hills and places only."), std::string::npos) << cut.err;
    EXPECT_EQ(RunCliProgram({"suggest", "corrour bothy"}).out, "");
}
