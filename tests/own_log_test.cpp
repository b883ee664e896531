// The walker's own climbing log: ticks that last, damaged lines kept, and the joining with the
// website's log; and the companion's tick, progress and export over it.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "CliRun.h"
#include "EnvOverride.h"
#include "FaultFixture.h"
#include "TempDir.h"
#include "data/HillTable.h"
#include "log/ClimbingLog.h"
#include "log/OwnLog.h"

namespace {

constexpr int32_t kBenNevis = 278;
constexpr int32_t kHelvellyn = 2515;

TEST(OwnLog, TickSurvivesARestartAndUntickRemovesIt)
{
    TempDir dir;
    const std::string path = dir / "deep/folder/climbs.csv";
    {
        OwnLog log(path);
        ASSERT_TRUE(log.Load());  // no file yet: an empty log
        EXPECT_TRUE(log.Empty());
        std::string error;
        ASSERT_TRUE(log.Mark({{kBenNevis, 20190512, kManualSource}, {kHelvellyn, 20200704, "ridge walk, day 2.gpx"}},
                             false, error))
            << error;
    }
    EXPECT_EQ(TempDir::Read(path),
              "number,date,source\n278,2019-05-12,manual\n2515,2020-07-04,ridge walk, day 2.gpx\n");
    OwnLog again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.DateOf(kBenNevis), 20190512);
    EXPECT_EQ(again.DateOf(kHelvellyn), 20200704);
    ASSERT_EQ(again.Climbs().size(), 2u);
    EXPECT_EQ(again.Climbs()[1].source, "ridge walk, day 2.gpx");
    EXPECT_TRUE(again.DamagedLines().empty());

    std::string error;
    ASSERT_TRUE(again.Unmark(kBenNevis, error)) << error;
    OwnLog third(path);
    ASSERT_TRUE(third.Load());
    EXPECT_EQ(third.DateOf(kBenNevis), 0);
    EXPECT_EQ(third.DateOf(kHelvellyn), 20200704);
}

TEST(OwnLog, DamagedLinesAreReportedOnceAndKeptThroughLaterWrites)
{
    TempDir dir;
    const std::string path = dir / "climbs.csv";
    TempDir::Write(path, "number,date,source\r\n"
                         "278,2019-05-12,manual\r\n"
                         "this is not a climb\r\n"
                         "417,2019-02-30,manual\r\n"   // no such day
                         "9999999,2019-05-12,manual\r\n"  // no such hill
                         "2515,2020-07-04,\r\n");      // no source
    OwnLog log(path);
    ASSERT_TRUE(log.Load());
    EXPECT_EQ(log.DamagedLines(), (std::vector<int>{3, 4, 5, 6}));
    const std::string report = log.DamageReport();
    EXPECT_NE(report.find(path), std::string::npos) << report;
    EXPECT_NE(report.find("lines 3, 4, 5, 6"), std::string::npos) << report;
    EXPECT_EQ(log.DateOf(417), 0);
    EXPECT_EQ(log.DateOf(kBenNevis), 20190512);

    std::string error;
    ASSERT_TRUE(log.Mark({{kHelvellyn, 20210101, kManualSource}}, false, error)) << error;
    ASSERT_TRUE(log.Unmark(kBenNevis, error)) << error;
    EXPECT_EQ(TempDir::Read(path), "number,date,source\n"
                                   "this is not a climb\n"
                                   "417,2019-02-30,manual\n"
                                   "9999999,2019-05-12,manual\n"
                                   "2515,2020-07-04,\n"
                                   "2515,2021-01-01,manual\n");

    // A clean log reports nothing.
    TempDir::Write(path, "278,2019-05-12,manual\n");
    ASSERT_TRUE(log.Load());
    EXPECT_EQ(log.DamageReport(), "");
}

TEST(OwnLog, MarkReplacesOrKeepsTheEarlierDateAndOneLinePerHill)
{
    TempDir dir;
    const std::string path = dir / "climbs.csv";
    TempDir::Write(path, "278,2019-05-12,manual\n278,2018-01-02,old.gpx\n");
    OwnLog log(path);
    ASSERT_TRUE(log.Load());
    EXPECT_EQ(log.DateOf(kBenNevis), 20180102);  // the earlier of two lines
    std::string error;
    // A track's climbs keep an earlier date the log holds ...
    ASSERT_TRUE(log.Mark({{kBenNevis, 20200101, "walk.gpx"}}, true, error)) << error;
    EXPECT_EQ(TempDir::Read(path), "number,date,source\n278,2019-05-12,manual\n");
    // ... a tick by hand sets the date given; line ends in a source never break the file.
    ASSERT_TRUE(log.Mark({{kBenNevis, 20200101, "two\nlines"}}, false, error)) << error;
    EXPECT_EQ(TempDir::Read(path), "number,date,source\n278,2020-01-01,two lines\n");
    EXPECT_FALSE(log.Mark({{kBenNevis, 20200230, kManualSource}}, false, error));
    EXPECT_FALSE(log.Mark({{9999999, 20200101, kManualSource}}, false, error));
}

TEST(OwnLog, AChangeMadeMeanwhileByAnotherProgramStays)
{
    TempDir dir;
    const std::string path = dir / "climbs.csv";
    OwnLog window(path), companion(path);
    ASSERT_TRUE(window.Load());
    ASSERT_TRUE(companion.Load());
    std::string error;
    ASSERT_TRUE(companion.Mark({{kBenNevis, 20190512, kManualSource}}, false, error));
    ASSERT_TRUE(window.Mark({{kHelvellyn, 20200704, kManualSource}}, false, error));
    EXPECT_EQ(window.DateOf(kBenNevis), 20190512);
    EXPECT_EQ(window.DateOf(kHelvellyn), 20200704);
}

TEST(OwnLog, AFileThatCannotBeReadIsNeverOverwritten)
{
    TempDir dir;
    const std::string path = dir / "climbs.csv";
    std::filesystem::create_directories(path);  // a folder where the file should be
    OwnLog log(path);
    EXPECT_FALSE(log.Load());
    EXPECT_NE(log.ReadError().find(path), std::string::npos);
    std::string error;
    EXPECT_FALSE(log.Mark({{kBenNevis, 20190512, kManualSource}}, false, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// Two writers ticking different hills at the same time, as the window and the companion may: every
// tick stays.
TEST(OwnLog, TwoWritersAtOnceKeepEveryTick)
{
    TempDir dir;
    const std::string path = dir / "climbs.csv";
    std::vector<int32_t> hills;
    for (const HillRecord* hill = g_Hills; hill->number != 0 && hills.size() < 300; ++hill)
        hills.push_back(hill->number);
    ASSERT_EQ(hills.size(), 300u);
    std::atomic<int> failures{0};
    auto writer = [&](size_t first) {
        OwnLog log(path);
        std::string error;
        for (size_t i = first; i < hills.size(); i += 2)
            failures += log.Mark({{hills[i], 20240101 + static_cast<int32_t>(i % 28), kManualSource}}, false, error) ? 0 : 1;
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    OwnLog log(path);
    ASSERT_TRUE(log.Load());
    EXPECT_EQ(log.Climbs().size(), hills.size());
    for (size_t i = 0; i < hills.size(); ++i)
        EXPECT_EQ(log.DateOf(hills[i]), 20240101 + static_cast<int32_t>(i % 28)) << hills[i];
}

// A log whose folder takes no new file (its user may write the log but not the folder) cannot be
// replaced whole: the change is refused with a message that says why, and the log stays byte for
// byte as it was, whether or not its lock file could be had.
TEST(OwnLog, ALogThatCannotBeReplacedWholeStaysByteForByte)
{
    struct Case {
        const char* name;
        bool lockFileThere;
        const char* says;
    } cases[] = {
        {"lock file there", true, "cannot be replaced whole: no new file can be made in its folder (Permission denied)"},
        {"no lock file", false, "lock file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        const std::string folder = dir / "brackwold";
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/climbs.csv";
        const std::string old = "number,date,source\n278,2019-05-12,manual\n2515,2021-03-14,walk.gpx\n";
        TempDir::Write(path, old);
        ::chmod(path.c_str(), 0666);
        if (c.lockFileThere) {
            TempDir::Write(path + ".lock", "");
            ::chmod((path + ".lock").c_str(), 0666);
        }
        // As nobody when the tests run as root (the folder stays root's), else with the folder read-only.
        if (::geteuid() != 0) {
            ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        }
        const faults::ChildRun run = faults::RunInChild(
            [&] {
                OwnLog log(path);
                std::string error, report;
                report += log.Mark({{kHelvellyn, 20240720, kManualSource}}, false, error) ? "marked\n" : "refused\n";
                report += error + "\n";
                report += log.Unmark(kBenNevis, error) ? "unmarked\n" : "refused\n";
                return report + error;
            },
            true);
        ::chmod(folder.c_str(), 0755);
        if (run.status == 77)
            GTEST_SKIP() << "cannot become an unprivileged user here";
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.report.substr(0, 8), "refused\n") << run.report;
        EXPECT_NE(run.report.find(c.says), std::string::npos) << run.report;
        EXPECT_EQ(run.report.find("unmarked"), std::string::npos) << run.report;
        EXPECT_EQ(TempDir::Read(path), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
                  c.lockFileThere ? 2 : 1);
    }
}

// Messages name the system's reason in words, and a log too large to be one is called so.
TEST(OwnLog, MessagesSayTheSystemsReasonAndATooLargeLogIsCalledSo)
{
    TempDir dir;
    const std::string big = dir / "big/climbs.csv";
    std::filesystem::create_directories(dir / "big");
    {
        std::string line = "278,2019-05-12,manual\n";
        std::string bytes;
        while (bytes.size() < (17u << 20))
            bytes += line;
        TempDir::Write(big, bytes);
    }
    OwnLog large(big);
    EXPECT_FALSE(large.Load());
    EXPECT_NE(large.ReadError().find("is too large (17.0 MB)"), std::string::npos) << large.ReadError();
    std::string error;
    EXPECT_FALSE(large.Mark({{kBenNevis, 20240101, kManualSource}}, false, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;

    // A link planted as the log is not written through: the message names the reason in words.
    const std::string linked = dir / "link/climbs.csv";
    std::filesystem::create_directories(dir / "link");
    TempDir::Write(dir / "elsewhere.csv", "278,2019-05-12,manual\n");
    ASSERT_EQ(::symlink((dir / "elsewhere.csv").c_str(), linked.c_str()), 0);
    OwnLog link(linked);
    EXPECT_FALSE(link.Mark({{kHelvellyn, 20240101, kManualSource}}, false, error));
    EXPECT_NE(error.find(std::strerror(ELOOP)), std::string::npos) << error;
    EXPECT_EQ(error.find("0x"), std::string::npos) << error;
    EXPECT_EQ(TempDir::Read(dir / "elsewhere.csv"), "278,2019-05-12,manual\n");
}

// A byte order mark costs no climb; UTF-16 is refused clearly and never written as a mixed file.
TEST(OwnLog, AByteOrderMarkCostsNoClimbAndUtf16IsRefused)
{
    TempDir dir;
    const std::string path = dir / "climbs.csv";
    TempDir::Write(path, "\xEF\xBB\xBF" "278,2019-05-12,manual\n2515,2020-07-04,manual\n");
    OwnLog log(path);
    ASSERT_TRUE(log.Load());
    EXPECT_EQ(log.DateOf(kBenNevis), 20190512);
    EXPECT_TRUE(log.DamagedLines().empty());
    std::string error;
    ASSERT_TRUE(log.Mark({{417, 20210101, kManualSource}}, false, error)) << error;
    EXPECT_EQ(TempDir::Read(path), "number,date,source\n278,2019-05-12,manual\n2515,2020-07-04,manual\n417,2021-01-01,manual\n");

    for (const std::string& utf16 : {std::string("\xFF\xFE" "2\0" "7\0" "8\0" ",\0" "\n\0", 12),
                                     std::string("\0" "2\0" "7\0" "8\0" ",\0" "\n", 11)}) {
        TempDir::Write(path, utf16);
        EXPECT_FALSE(log.Load());
        EXPECT_NE(log.ReadError().find("UTF-16"), std::string::npos) << log.ReadError();
        EXPECT_FALSE(log.Mark({{kBenNevis, 20240101, kManualSource}}, false, error));
        EXPECT_NE(error.find("UTF-16"), std::string::npos) << error;
        EXPECT_EQ(TempDir::Read(path), utf16);
    }
}

// Carriage returns at a line's end are all line end, and a control character in a source is
// written back as a blank, so that every line reads the same after each later write.
TEST(OwnLog, LinesReadTheSameAfterEveryWrite)
{
    TempDir dir;
    const std::string path = dir / "climbs.csv";
    TempDir::Write(path, "278,2019-05-12,\r\r\n2515,2020-07-04,a\x7f" "b\nnot a climb\r\r\n\r\r\n");
    OwnLog log(path);
    ASSERT_TRUE(log.Load());
    EXPECT_EQ(log.DateOf(kBenNevis), 0);  // carriage returns are line ends: no source
    EXPECT_EQ(log.DamagedLines(), (std::vector<int>{1, 3}));
    std::string error;
    ASSERT_TRUE(log.Mark({{417, 20210101, kManualSource}}, false, error)) << error;
    EXPECT_EQ(TempDir::Read(path),
              "number,date,source\n278,2019-05-12,\n2515,2020-07-04,a b\nnot a climb\n417,2021-01-01,manual\n");
    ASSERT_TRUE(log.Load());
    EXPECT_EQ(log.DamagedLines(), (std::vector<int>{2, 4}));
    EXPECT_EQ(log.DateOf(kHelvellyn), 20200704);
}

TEST(OwnLog, LivesInTheUsersDataFolder)
{
    ScopedEnv data("XDG_DATA_HOME", "/somewhere/data");
    EXPECT_EQ(OwnLog::DefaultPath(), "/somewhere/data/brackwold/climbs.csv");
    ScopedEnv relative("XDG_DATA_HOME", "relative");
    ScopedEnv home("HOME", "/home/walker");
    EXPECT_EQ(OwnLog::DefaultPath(), "/home/walker/.local/share/brackwold/climbs.csv");
}

TEST(OwnLog, IsoDates)
{
    struct Case {
        const char* text;
        int32_t date;  // 0: refused
    } cases[] = {
        {"2019-05-12", 20190512}, {"2024-02-29", 20240229}, {"2023-02-29", 0}, {"1900-02-29", 0},
        {"2000-02-29", 20000229}, {"2019-13-01", 0},        {"2019-00-10", 0}, {"2019-5-12", 0},
        {"2019/05/12", 0},        {" 2019-05-12", 0},       {"20190512", 0},   {"2019-04-31", 0},
    };
    for (const Case& c : cases) {
        int32_t date = 0;
        EXPECT_EQ(ParseIsoDate(c.text, date), c.date != 0) << c.text;
        if (c.date != 0) {
            EXPECT_EQ(date, c.date) << c.text;
        }
    }
}

TEST(OwnLog, BothLogsGiveTheEarlierDate)
{
    TempDir dir;
    TempDir::Write(dir / "climbs.csv", "278,2019-05-12,manual\n2515,2020-07-04,manual\n417,2001-01-01,manual\n");
    OwnLog own(dir / "climbs.csv");
    ASSERT_TRUE(own.Load());
    std::vector<int32_t> website(static_cast<size_t>(LargestHillNumber()) + 1, 0);
    website[kBenNevis] = 20200101;   // later than the own log's
    website[kHelvellyn] = 20100101;  // earlier than the own log's
    website[417] = 12;               // what the website's rules make of "12/05/2019": no date
    website[1] = 20150101;           // only in the website's log

    const auto merged = MergeClimbedDates(&website, own);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ((*merged)[kBenNevis], 20190512);
    EXPECT_EQ((*merged)[kHelvellyn], 20100101);
    EXPECT_EQ((*merged)[417], 20010101);
    EXPECT_EQ((*merged)[1], 20150101);
    EXPECT_EQ(website[kBenNevis], 20200101);  // the website's dates stay as read

    // Own climbs alone make a set of dates; no own climbs leave the website's as they were.
    const auto ownOnly = MergeClimbedDates(nullptr, own);
    ASSERT_NE(ownOnly, nullptr);
    EXPECT_EQ(ownOnly->size(), website.size());
    EXPECT_EQ((*ownOnly)[kBenNevis], 20190512);
    OwnLog none(dir / "missing.csv");
    ASSERT_TRUE(none.Load());
    EXPECT_EQ(MergeClimbedDates(nullptr, none), nullptr);
    const auto websiteOnly = MergeClimbedDates(&website, none);
    ASSERT_NE(websiteOnly, nullptr);
    EXPECT_EQ(*websiteOnly, website);
}

// A profile with a website log in Downloads and a data home for the own log, for the companion.
struct CliFolders {
    TempDir dir;
    ScopedEnv profile{"USERPROFILE", (dir / "profile").c_str()};
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").c_str()};
    CliFolders()
    {
        std::filesystem::create_directories(dir / "profile/Downloads");
        TempDir::Write(dir / "profile/Downloads/mylogs.csv", "Header\n278,\"2019-05-12#\"\n1,\"2015-01-01#\"\n");
    }
    std::string OwnLogPath() const { return dir / "data/brackwold/climbs.csv"; }
};

TEST(OwnLogCli, TickAndUntickChangeTheOwnLogOnly)
{
    CliFolders f;
    const std::string website = TempDir::Read(f.dir / "profile/Downloads/mylogs.csv");
    CliRun run = RunCliProgram({"tick", "2515", "--date", "2020-07-04"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(TempDir::Read(f.OwnLogPath()), "number,date,source\n2515,2020-07-04,manual\n");
    run = RunCliProgram({"tick", "278"});
    ASSERT_EQ(run.status, 0) << run.err;
    OwnLog own(f.OwnLogPath());
    ASSERT_TRUE(own.Load());
    EXPECT_EQ(own.DateOf(kBenNevis), TodayDate());
    run = RunCliProgram({"tick", "278", "--untick"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(TempDir::Read(f.OwnLogPath()), "number,date,source\n2515,2020-07-04,manual\n");
    EXPECT_EQ(TempDir::Read(f.dir / "profile/Downloads/mylogs.csv"), website);

    struct Bad {
        std::vector<std::string> args;
        int status;
        const char* says;
    } bad[] = {
        {{"tick", "999999"}, 1, "no hill has the number 999999"},
        {{"tick", "278", "--date", "2019-02-30"}, 2, "YYYY-MM-DD"},
        {{"tick", "278", "--date"}, 2, "incomplete"},
        {{"tick"}, 2, "NUMBER is missing"},
        {{"tick", "278", "--untick", "--date", "2019-05-12"}, 2, "--untick takes no --date"},
    };
    for (const Bad& b : bad) {
        run = RunCliProgram(b.args);
        EXPECT_EQ(run.status, b.status) << b.args.size();
        EXPECT_NE(run.err.find(b.says), std::string::npos) << run.err;
    }
    EXPECT_EQ(TempDir::Read(f.OwnLogPath()), "number,date,source\n2515,2020-07-04,manual\n");
}

TEST(OwnLogCli, ProgressAndExportCountTheOwnLogUnlessALogIsNamed)
{
    CliFolders f;
    const std::string website = f.dir / "profile/Downloads/mylogs.csv";
    // With no own log, the dates are the website log's alone, exactly as when it is named.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"progress"},
          std::vector<std::string>{"export", "--list", "all", "--climbed", "--format", "csv"},
          std::vector<std::string>{"export", "--list", "munro", "--format", "gpx"}}) {
        std::vector<std::string> named = command;
        named.insert(named.end(), {"--log", website});
        const CliRun plain = RunCliProgram(command);
        const CliRun withLog = RunCliProgram(named);
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(plain.out, withLog.out) << command[0];
        EXPECT_EQ(plain.err, "");
    }
    EXPECT_FALSE(std::filesystem::exists(f.OwnLogPath()));

    std::filesystem::create_directories(f.dir / "data/brackwold");
    TempDir::Write(f.OwnLogPath(), "103,2020-07-04,manual\n278,2010-01-01,manual\ndamaged\n");
    const CliRun progress = RunCliProgram({"progress"});
    ASSERT_EQ(progress.status, 0) << progress.err;
    EXPECT_NE(progress.out.find("\nMunro\t3\t282\n"), std::string::npos) << progress.out;
    EXPECT_NE(progress.err.find("line 3"), std::string::npos) << progress.err;
    const CliRun csv = RunCliProgram({"export", "--list", "munro", "--climbed", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "Number,Name,Metres,Grid reference,Climbed\r\n"
                       "1,Ben Chonzie,930,NN773308,2015-01-01\r\n"
                       "103,Schiehallion,1083,NN713547,2020-07-04\r\n"
                       "278,Ben Nevis,1344,NN166712,2010-01-01\r\n");
    const CliRun named = RunCliProgram({"progress", "--log", website});
    EXPECT_NE(named.out.find("\nMunro\t2\t282\n"), std::string::npos) << named.out;
    EXPECT_EQ(TempDir::Read(f.OwnLogPath()), "103,2020-07-04,manual\n278,2010-01-01,manual\ndamaged\n");
}

} // namespace
