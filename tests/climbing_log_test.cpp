// Climbing log import: the records, the joining of lines, the choice of file and the folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

#include "EnvOverride.h"
#include "FakeShell.h"
#include "TempDir.h"
#include "log/ClimbingLog.h"

namespace {

void SetAccessTime(const std::string& path, time_t seconds)
{
    struct timespec times[2] = {{seconds, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

constexpr size_t kSmallTable = 501; // hill numbers 0..500 for the record tests

std::vector<int32_t> ReadLog(const TempDir& dir, const std::string& bytes, int& count)
{
    const std::string path = dir / "mylogs.csv";
    TempDir::Write(path, bytes);
    std::vector<int32_t> dates(kSmallTable, 0);
    count = ReadClimbingLogFile(path, dates);
    return dates;
}

} // namespace

TEST(ClimbingLogRecords, EachRecordFormStoresWhatItShould)
{
    struct Case {
        const char* body; // the file after its header line
        int count;
        int hill;
        int32_t date;     // expected entry of that hill
    };
    const Case cases[] = {
        {"417,\"2019-05-12#\"\n", 1, 417, 20190512},               // complete: "#" second to last
        {"417,2019-05-12#,\n", 1, 417, 20190512},                  // trailing comma dropped
        {"417,\"Ben, Hope\",x,\"2019-05-12#\"\n", 1, 417, 20190512}, // quotes protect no comma
        {"417,\"2019-\n05-12#\"\n", 1, 417, 20190512},             // joined with the next line
        {"417,\"20\n19-0\n5-12#\"\n", 1, 417, 20190512},           // joined over three lines
        {"417,\"2019-05-12", 1, 417, 20190512},                    // file ends mid-record
        {"417,\"12/05/2019#\"\n", 1, 417, 12},                     // 12/05/20 read as atoi does
        {"417,\"2019-5-12#\"\n", 1, 417, 0},                       // 7 characters: nothing
        {"417,\" 2019051#\"\n", 1, 417, 2019051},                  // leading blank skipped
        {"417 2019-05-12#,\n", 1, 417, 0},                         // no other comma: no date
        {"0417abc,2019-05-12#,\n", 1, 417, 20190512},              // digits at the start only
        {"500,2019-05-12#,\n", 1, 500, 20190512},                  // the largest hill number
        {"501,2019-05-12#,\n", 1, 500, 0},                         // one beyond: counted, not stored
        {"x417,2019-05-12#,\n", 0, 417, 0},                        // not a digit first: not counted
        {"5\n", 0, 5, 0},                                          // too short to be a record
        {"\n\n417,2019-05-12#,\n\n", 1, 417, 20190512},            // blank lines skipped
    };
    for (const Case& c : cases) {
        TempDir dir;
        int count = -1;
        const std::vector<int32_t> dates = ReadLog(dir, std::string("Hill,Name,Date\n") + c.body, count);
        EXPECT_EQ(count, c.count) << c.body;
        EXPECT_EQ(dates[static_cast<size_t>(c.hill)], c.date) << c.body;
        int stored = 0;
        for (int32_t d : dates)
            stored += d != 0;
        EXPECT_LE(stored, 1) << c.body;
    }
}

TEST(ClimbingLogRecords, DigitRunsTooLongForAnIntegerStoreNothing)
{
    // 4294967713 is 2^32 + 417: a wrapping conversion would land on hill 417.
    for (const char* number : {"4294967713", "18446744073709552033", "99999999999999999999999999999999417"}) {
        TempDir dir;
        int count = -1;
        const std::vector<int32_t> dates = ReadLog(dir, std::string("h\n") + number + ",2019-05-12#,\n", count);
        EXPECT_EQ(count, 1) << number;
        for (size_t i = 0; i < dates.size(); ++i)
            EXPECT_EQ(dates[i], 0) << number << " stored at " << i;
    }
}

TEST(ClimbingLogRecords, LaterRecordReplacesOnlyWithAUsableDate)
{
    TempDir dir;
    int count = -1;
    const std::vector<int32_t> dates = ReadLog(dir,
                                               "h\n"
                                               "417,2001-01-01#,\n"
                                               "417,2019-05-12#,\n"
                                               "417,2019-5-1#,\n" // unusable: keeps 20190512
                                               "12,2020-02-02#,\n",
                                               count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(dates[417], 20190512);
    EXPECT_EQ(dates[12], 20200202);
}

TEST(ClimbingLogRecords, HeaderIsNeverParsedAndLineEndsDoNotMatter)
{
    const std::string lf = "417,2001-01-01#,\n12,\"2019-05-12#\"\n13,\"2019-\n06-13#\"\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& bytes : {lf, crlf}) {
        TempDir dir;
        int count = -1;
        const std::vector<int32_t> dates = ReadLog(dir, bytes, count);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(dates[417], 0);
        EXPECT_EQ(dates[12], 20190512);
        EXPECT_EQ(dates[13], 20190613);
    }
    // A carriage return that is not right before a line feed stays part of the line: here it
    // sits after the "#", so the record is not complete and joins the next line.
    TempDir dir;
    int count = -1;
    const std::vector<int32_t> dates = ReadLog(dir, "h\n12,2019-05-12#\r,x\n20\n", count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(dates[12], 0);
}

TEST(ClimbingLogRecords, EmptyFilesAndHeaderOnly)
{
    for (const char* bytes : {"", "Hill,Date", "Hill,Date\n", "417,2019-05-12#,\n"}) {
        TempDir dir;
        int count = -1;
        const std::vector<int32_t> dates = ReadLog(dir, bytes, count);
        EXPECT_EQ(count, 0) << bytes;
        EXPECT_EQ(dates[417], 0) << bytes;
    }
    std::vector<int32_t> dates(kSmallTable, 0);
    EXPECT_EQ(ReadClimbingLogFile("/nonexistent/mylogs.csv", dates), 0);
}

TEST(ClimbingLogRecords, AVeryLongSingleLineIsReadInLinearTime)
{
    // 16 MB of digits and no "#": one record, joined to the end of the file, counted, stores nothing.
    TempDir dir;
    std::string bytes = "h\n";
    bytes.append(16u << 20, '7');
    bytes += ",2019-05-12";
    int count = -1;
    const std::vector<int32_t> dates = ReadLog(dir, bytes, count);
    EXPECT_EQ(count, 1);
    for (int32_t d : dates)
        ASSERT_EQ(d, 0);

    // The same length of joined short lines ending in a usable record.
    std::string many = "h\n417,";
    for (int i = 0; i < (1 << 20); ++i)
        many += "abcdefghijklmn\n";
    many += ",2019-05-12#,\n";
    TempDir dir2;
    const std::vector<int32_t> joined = ReadLog(dir2, many, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(joined[417], 20190512);
}

// A spreadsheet's log saved as CSV has no "#": every row is its own record, and every row's date
// goes to its own hill. Dates not written as year-month-day, or rows naming no hill, are counted
// as records without a usable date.
TEST(ClimbingLogRecords, APlainLogWithoutTheMarkIsReadOneRecordALine)
{
    struct Row {
        int hill;
        const char* line;
        int32_t date;  // what the hill gets; 0: nothing
    };
    const Row rows[] = {
        {278, "278,Ben Nevis,2024-07-20", 20240720},
        {2359, "2359,Scafell Pike,2023-08-02", 20230802},
        {1963, "1963,Snowdon - Yr Wyddfa,2022-05-30", 20220530},
        {2515, "2515,Helvellyn,\"2023-06-17\"", 20230617},
        {2807, "2807,Kinder Scout,2021-04-11", 20210411},
    };
    for (const char* lineEnd : {"\n", "\r\n"}) {
        std::string bytes = std::string("Number,Name,Date") + lineEnd;
        for (const Row& row : rows)
            bytes += std::string(row.line) + lineEnd;
        TempDir dir;
        TempDir::Write(dir / "mylogs.csv", bytes);
        std::vector<int32_t> dates(static_cast<size_t>(LargestHillNumber()) + 1, 0);
        LogFileProblem problem;
        EXPECT_EQ(ReadClimbingLogFile(dir / "mylogs.csv", dates, &problem), 5);
        EXPECT_EQ(problem.undated, 0);
        int stored = 0;
        for (int32_t d : dates)
            stored += d != 0;
        EXPECT_EQ(stored, 5);
        for (const Row& row : rows)
            EXPECT_EQ(dates[static_cast<size_t>(row.hill)], row.date) << row.line;
    }

    // A "#" only in the header ("Hill #") still leaves a plain file; rows without a usable date
    // are counted as such, and the rows after them still give their dates.
    TempDir dir;
    TempDir::Write(dir / "mylogs.csv", "Hill #,Name,Date\n"
                                       "278,Ben Nevis,20/07/2024\n"    // day first: atoi gives 20
                                       "2515,Helvellyn,2023-6-17\n"     // 7 characters: nothing
                                       "9999999,Nowhere,2023-06-17\n"   // no such hill
                                       "2807,Kinder Scout,2021-04-11\n");
    std::vector<int32_t> dates(static_cast<size_t>(LargestHillNumber()) + 1, 0);
    LogFileProblem problem;
    EXPECT_EQ(ReadClimbingLogFile(dir / "mylogs.csv", dates, &problem), 4);
    EXPECT_EQ(problem.undated, 3);
    EXPECT_EQ(dates[278], 20);
    EXPECT_EQ(dates[2515], 0);
    EXPECT_EQ(dates[2807], 20210411);
}

class LoadClimbingLogTest : public ::testing::Test {
protected:
    TempDir profile;
    ScopedEnv env{"USERPROFILE", profile.path().c_str()};
    std::unique_ptr<std::vector<int32_t>> dates;  // the dates the last load gave

    // Loads the log as start-up does and returns the count of records read.
    int Load(ClimbingLogSummary* summary = nullptr)
    {
        ClimbingLogSummary read;
        dates = LoadClimbingLog(&read);
        if (summary != nullptr)
            *summary = read;
        return read.records;
    }

    std::string Downloads()
    {
        const std::string d = profile / "Downloads";
        ::mkdir(d.c_str(), 0755);
        return d;
    }
    // A log whose record count tells which file was read.
    static std::string LogWithRecords(int n)
    {
        std::string bytes = "Hill,Date\n";
        for (int i = 0; i < n; ++i)
            bytes += "1,2019-05-12#,\n";
        return bytes;
    }
};

TEST_F(LoadClimbingLogTest, NoDownloadsFolderNoProfileOrNoMatchingFileGivesNoLog)
{
    dates = std::make_unique<std::vector<int32_t>>(3, 1); // a previous array is released
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(dates, nullptr);

    const std::string d = Downloads();
    for (const char* name : {"mylogs.txt", "mylogs.csv.bak", "notmylogs.csv", "mylog.csv"})
        TempDir::Write(d + "/" + name, LogWithRecords(1));
    ::mkdir((d + "/mylogsfolder.csv").c_str(), 0755);
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(dates, nullptr);

    TempDir::Write(d + "/mylogs.csv", LogWithRecords(2));
    ScopedEnv noProfile("USERPROFILE", nullptr);
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(dates, nullptr);
}

TEST_F(LoadClimbingLogTest, TheSummarySaysWhichFileAndHowManyRecordsHadNoUsableDate)
{
    ClimbingLogSummary summary;
    summary.records = 7;
    EXPECT_EQ(Load(&summary), 0);  // no Downloads folder
    EXPECT_EQ(summary.path, "");
    EXPECT_EQ(summary.records, 0);
    const std::string path = Downloads() + "/mylogs.csv";
    TempDir::Write(path, "Number,Name,Date\n278,Ben Nevis,2024-07-20\n2515,Helvellyn,someday\n");
    EXPECT_EQ(Load(&summary), 2);
    EXPECT_EQ(summary.path, path);
    EXPECT_EQ(summary.records, 2);
    EXPECT_EQ(summary.undated, 1);
}

TEST_F(LoadClimbingLogTest, ProfileFallsBackToHome)
{
    TempDir::Write(Downloads() + "/mylogs.csv", LogWithRecords(2));
    ScopedEnv noProfile("USERPROFILE", nullptr);
    ScopedEnv home("HOME", profile.path().c_str());
    EXPECT_EQ(Load(), 2);
    EXPECT_NE(dates, nullptr);
}

TEST_F(LoadClimbingLogTest, EmptyFileStillCountsAsALoadedLogSizedByTheLargestHillNumber)
{
    TempDir::Write(Downloads() + "/mylogs.csv", "");
    EXPECT_EQ(Load(), 0);
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->size(), static_cast<size_t>(LargestHillNumber()) + 1);
    for (int32_t d : *dates)
        EXPECT_EQ(d, 0);
}

TEST_F(LoadClimbingLogTest, TheMostRecentlyAccessedFileIsRead)
{
    const std::string d = Downloads();
    TempDir::Write(d + "/mylogs_a.csv", LogWithRecords(1));
    TempDir::Write(d + "/mylogs_b.csv", LogWithRecords(2));
    TempDir::Write(d + "/MyLogs_c.CSV", LogWithRecords(3));
    SetAccessTime(d + "/mylogs_a.csv", 2000000000);
    SetAccessTime(d + "/mylogs_b.csv", 1000000000);
    SetAccessTime(d + "/MyLogs_c.CSV", 1500000000);
    std::string chosen;
    ASSERT_TRUE(ChooseClimbingLog(d, chosen));
    EXPECT_EQ(chosen, "mylogs_a.csv");
    EXPECT_EQ(Load(), 1);

    SetAccessTime(d + "/mylogs_a.csv", 1000000000);
    SetAccessTime(d + "/mylogs_b.csv", 1000000001);
    SetAccessTime(d + "/MyLogs_c.CSV", 1000000002); // capitals match as the desktop's search does
    ASSERT_TRUE(ChooseClimbingLog(d, chosen));
    EXPECT_EQ(chosen, "MyLogs_c.CSV");

    // Equal times: the first in name order stays chosen.
    for (const char* name : {"mylogs_a.csv", "mylogs_b.csv", "MyLogs_c.CSV"})
        SetAccessTime(d + "/" + name, 1200000000);
    ASSERT_TRUE(ChooseClimbingLog(d, chosen));
    EXPECT_EQ(chosen, "MyLogs_c.CSV"); // "M" sorts before "m"
    ::unlink((d + "/MyLogs_c.CSV").c_str());
    ASSERT_TRUE(ChooseClimbingLog(d, chosen));
    EXPECT_EQ(chosen, "mylogs_a.csv");
}

TEST_F(LoadClimbingLogTest, AProfilePathLongerThanAThousandBytesIsReadSafely)
{
    std::string deep = profile.path();
    while (deep.size() < 1500) {
        deep += "/" + std::string(200, 'p');
        ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
    }
    ASSERT_EQ(::mkdir((deep + "/Downloads").c_str(), 0755), 0);
    TempDir::Write(deep + "/Downloads/mylogs.csv", LogWithRecords(4));
    ScopedEnv longProfile("USERPROFILE", deep.c_str());
    EXPECT_EQ(Load(), 4);
    EXPECT_NE(dates, nullptr);
}

TEST_F(LoadClimbingLogTest, AnUnreadableLogIsLoadedEmpty)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = Downloads() + "/mylogs.csv";
    TempDir::Write(path, LogWithRecords(2));
    ::chmod(path.c_str(), 0);
    EXPECT_EQ(Load(), 0);
    EXPECT_NE(dates, nullptr);
}
