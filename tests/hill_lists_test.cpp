// The hill lists: names, progress against a climbing log, and export as CSV and GPX.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "CliRun.h"
#include "TempDir.h"
#include "lists/HillLists.h"
#include "log/ClimbingLog.h"

namespace {

// Walks g_Hills up to the record whose number is 0, which ends the table, and returns nullptr when
// no record carries the number, so callers check the result before using it.
const HillRecord* HillNumber(int number)
{
    for (const HillRecord* hill = g_Hills; hill->number != 0; ++hill)
        if (hill->number == number)
            return hill;
    return nullptr;
}

// Used below to count waypoints by their opening tag and output lines by their newlines.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    // Each search resumes one character past the previous match, not past its end, so overlapping
    // matches count: "aaa" holds "aa" twice.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A log made by hand: Ben Nevis (278) and Scafell Pike (2359) climbed, Cairn Gorm (525) with a date
// of 0, an unused hill number (7816) and one past the table (99999).
std::vector<int32_t> HandMadeLog(const TempDir& dir)
{
    // The log is written with CRLF line ends, a header row and dates quoted with a trailing #, the
    // shape the log reader is given here.
    const std::string path = dir / "mylogs.csv";
    TempDir::Write(path, "Hill number,Name,Date climbed\r\n"
                         "278,Ben Nevis,\"2019-05-12#\"\r\n"
                         "2359,Scafell Pike,\"2021-08-30#\"\r\n"
                         "525,Cairn Gorm,\"0000-00-00#\"\r\n"
                         "7816,Nowhere,\"2022-01-01#\"\r\n"
                         "99999,Beyond,\"2023-01-01#\"\r\n");
    // One slot for each hill number from 0 to LargestHillNumber(), so the vector is indexed
    // directly by number and 0 means not climbed; 99999 lies beyond its last slot.
    std::vector<int32_t> dates(static_cast<size_t>(LargestHillNumber()) + 1, 0);
    // The reader is expected to count all five data rows, although the checks in the next test
    // show that the last two mark no hill.
    EXPECT_EQ(ReadClimbingLogFile(path, dates), 5);
    return dates;
}

} // namespace

TEST(HillLists, NamesAreTheDescriptionsWordsAndFindIgnoresCase)
{
    // kNoHills has an empty name, and FindHillList below finds nothing for an empty text.
    EXPECT_EQ(HillListName(kMunro), "Munro");
    EXPECT_EQ(HillListName(kWainwright), "Wainwright");
    EXPECT_EQ(HillListName(kCountyTopLondon), "County Top London");
    EXPECT_EQ(HillListName(kAllHills), "All hills");
    EXPECT_EQ(HillListName(kNoHills), "");
    // Matching trims blanks and ignores case, and "all" also gives kAllHills, but a near miss such
    // as a plural is not accepted.
    struct Case {
        const char* text;
        bool found;
        int list;
    } cases[] = {
        {"Munro", true, kMunro},          {"  munro ", true, kMunro},     {"all", true, kAllHills},
        {"All hills", true, kAllHills},   {"Tump 0-99m", true, kTump0},   {"Deleted Donald Top", true, kDeletedDonaldTop},
        {"Munros", false, 0},             {"", false, 0},                 {"none", false, 0},
    };
    for (const Case& c : cases) {
        // Starting at -99 shows that a successful call wrote the list, since a correct list number
        // such as 0 could otherwise pass untouched.
        int list = -99;
        EXPECT_EQ(FindHillList(c.text, list), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(list, c.list) << c.text;
        }
    }
}

TEST(HillLists, ProgressCountsAHandMadeLog)
{
    TempDir dir;
    const std::vector<int32_t> dates = HandMadeLog(dir);
    // HillListProgress gives one entry per classification, indexed by list number.
    const std::vector<ListProgress> progress = HillListProgress(&dates);
    ASSERT_EQ(progress.size(), static_cast<size_t>(kClassCount));
    // hills is the list's size, climbed the members with a nonzero date, and latest the largest
    // such date as yyyymmdd: Marilyn has two climbs, 20190512 and 20210830, and keeps the later.
    struct Case {
        int list, hills, climbed, latest;
    } cases[] = {
        {kMunro, 282, 1, 20190512},      // Ben Nevis; Cairn Gorm's date of 0 is no climb
        {kMarilyn, 1555, 2, 20210830},   // a hill on two lists counts on both
        {kWainwright, 214, 1, 20210830}, {kTump, 17022, 2, 20210830},
        {kSubMarilyn, 100, 0, 0},        // Cairn Gorm's list
        {kMarilynTwin, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ListProgress& p = progress[static_cast<size_t>(c.list)];
        EXPECT_EQ(p.hills, c.hills) << HillListName(c.list);
        EXPECT_EQ(p.climbed, c.climbed) << HillListName(c.list);
        EXPECT_EQ(p.latest, c.latest) << HillListName(c.list);
    }
    // The unused number and the one past the table add no hill anywhere.
    const auto climbed = HillsToExport(g_Hills, kAllHills, ClimbFilter::Climbed, &dates);
    // Only Ben Nevis and Scafell Pike carry a nonzero date at a number in the table; the order of
    // the result is not fixed by the test, hence the sum.
    ASSERT_EQ(climbed.size(), 2u);
    EXPECT_EQ(climbed[0]->number + climbed[1]->number, 278 + 2359);
    // Climbed and Unclimbed split All between them, so Unclimbed is All less the two climbed
    // hills.
    EXPECT_EQ(HillsToExport(g_Hills, kAllHills, ClimbFilter::Unclimbed, &dates).size(),
              HillsToExport(g_Hills, kAllHills, ClimbFilter::All, &dates).size() - 2);

    // Without a log nothing is climbed.
    for (const ListProgress& p : HillListProgress(nullptr))
        EXPECT_EQ(p.climbed, 0);
}

TEST(HillLists, CsvQuotesNamesWithCommasAndQuotes)
{
    const HillRecord hills[] = {
        {11, {0}, 512, 1680, 100, "41", "NN100200", "NN1000020000", "Hill, The"},
        {12, {0}, 300, 984, 50, "41", "NN100201", "NN1000020100", "Say \"Hi\" Fell"},
        {13, {0}, 90, 295, 10, "41", "NN100202", "NN1000020200", "Plain Knoll"},
        {0, {0}, 0, 0, 0, "", "", "", ""},
    };
    // Fourteen slots let numbers 11 to 13 index in range; hill 11 keeps 0 and gets an empty
    // Climbed field.
    std::vector<int32_t> dates(14, 0);
    dates[12] = 20190512;
    dates[13] = 12;  // a log date that is no calendar date is written as it stands
    const auto chosen = HillsToExport(hills, kAllHills, ClimbFilter::All, &dates);
    // A name holding a comma or a double quote is wrapped in quotes with each inner quote doubled;
    // a plain name stays bare, and the reference written is the six-figure one.
    EXPECT_EQ(HillsCsv(chosen, &dates), "Number,Name,Metres,Grid reference,Climbed\r\n"
                                        "11,\"Hill, The\",512,NN100200,\r\n"
                                        "12,\"Say \"\"Hi\"\" Fell\",300,NN100201,2019-05-12\r\n"
                                        "13,Plain Knoll,90,NN100202,12\r\n");
}

TEST(HillLists, GpxIsValidGpx11WithOneWaypointPerHill)
{
    TempDir dir;
    const std::vector<int32_t> dates = HandMadeLog(dir);
    // 19886 is the whole table, the count hill_table_test also checks; 281 Munros remain once Ben
    // Nevis is climbed.
    struct Case {
        int list;
        ClimbFilter filter;
        int waypoints;
    } cases[] = {
        {kAllHills, ClimbFilter::All, 19886},
        {kMunro, ClimbFilter::All, 282},
        {kMunro, ClimbFilter::Climbed, 1},
        {kMunro, ClimbFilter::Unclimbed, 281},
    };
    for (const Case& c : cases) {
        std::string gpx, error;
        ASSERT_TRUE(HillsGpx(HillsToExport(g_Hills, c.list, c.filter, &dates), &dates, HillListName(c.list), gpx, error))
            << error;
        EXPECT_EQ(Count(gpx, "<wpt "), c.waypoints);
        const std::string path = dir / "hills.gpx";
        TempDir::Write(path, gpx);
        // xmllint checks the file against the GPX 1.1 schema kept in the source tree, and its
        // stderr goes to a file so a failure prints the lint messages; std::system returns 0 only
        // when xmllint exits with 0.
        const std::string command = "xmllint --noout --schema '" BRACKWOLD_SOURCE_DIR "/tests/data/gpx11.xsd' '" + path +
                                    "' 2>'" + (dir / "lint") + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << TempDir::Read(dir / "lint");
    }

    // Names with XML's special characters stay well-formed.
    const HillRecord odd[] = {
        {5, {0}, 100, 328, 10, "41", "NN100200", "NN1000020000", "Tom & Jerry's <Top>"},
        {0, {0}, 0, 0, 0, "", "", "", ""},
    };
    std::string gpx, error;
    // A null log pointer is passed both to the selection and to the writer.
    ASSERT_TRUE(HillsGpx(HillsToExport(odd, kAllHills, ClimbFilter::All, nullptr), nullptr, "A & B", gpx, error));
    // The ampersand, apostrophe and angle brackets are written as their XML entities.
    EXPECT_NE(gpx.find("<name>Tom &amp; Jerry&apos;s &lt;Top&gt;</name>"), std::string::npos);
    TempDir::Write(dir / "odd.gpx", gpx);
    EXPECT_EQ(std::system(("xmllint --noout --schema '" BRACKWOLD_SOURCE_DIR "/tests/data/gpx11.xsd' '" +
                           (dir / "odd.gpx") + "' 2>/dev/null")
                              .c_str()),
              0);
}

TEST(HillLists, GpxKeepsWelshAndGaelicNamesAndReplacesBytesThatAreNoUtf8)
{
    // A Welsh and a Gaelic name in UTF-8 go into the file byte for byte; a Latin-1 byte, the code
    // point XML forbids and a control character do not make the file ill-formed.
    const HillRecord named[] = {
        {5, {0}, 100, 328, 10, "41", "SH100200", "SH1000020000", "Moel y T\xC5\xB7"},
        {6, {0}, 100, 328, 10, "41", "NG100200", "NG1000020000", "Sg\xC3\xB9rr Mh\xC3\xAC" "c Coinnich"},
        {7, {0}, 100, 328, 10, "41", "NG100300", "NG1000030000", "Caf\xE9\x01 \xEF\xBF\xBF"},
        {0, {0}, 0, 0, 0, "", "", "", ""},
    };
    std::string gpx, error;
    ASSERT_TRUE(HillsGpx(HillsToExport(named, kAllHills, ClimbFilter::All, nullptr), nullptr,
                         "Bryniau Cymru a Beanntan na h-Alba \xE2\x80\x93 dewis", gpx, error))
        << error;
    EXPECT_NE(gpx.find("<name>Bryniau Cymru a Beanntan na h-Alba \xE2\x80\x93 dewis</name>"), std::string::npos);
    EXPECT_NE(gpx.find("<name>Moel y T\xC5\xB7</name>"), std::string::npos);
    EXPECT_NE(gpx.find("<name>Sg\xC3\xB9rr Mh\xC3\xAC" "c Coinnich</name>"), std::string::npos);
    // The two bytes before the blank are expected to yield one copy of the replacement sequence,
    // and the sequence after the blank a second copy.
    EXPECT_NE(gpx.find("<name>Caf\xEF\xBF\xBD \xEF\xBF\xBD</name>"), std::string::npos);
    TempDir dir;
    TempDir::Write(dir / "named.gpx", gpx);
    const std::string command = "xmllint --noout --schema '" BRACKWOLD_SOURCE_DIR "/tests/data/gpx11.xsd' '" +
                                (dir / "named.gpx") + "' 2>'" + (dir / "lint") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << TempDir::Read(dir / "lint");
}

TEST(HillLists, GpxPutsBenNevisWithin5MetresOfItsPublishedPosition)
{
    // The ASSERT stops the test before a null pointer could be used.
    const HillRecord* nevis = HillNumber(278);
    ASSERT_NE(nevis, nullptr);
    std::string gpx, error;
    ASSERT_TRUE(HillsGpx({nevis}, nullptr, "Ben Nevis", gpx, error)) << error;
    // The waypoint as written: latitude and longitude to six places.
    double lat = 0, lon = 0;
    const size_t at = gpx.find("<wpt lat=\"");
    ASSERT_NE(at, std::string::npos);
    // sscanf reads the first waypoint's two attributes; a return of 2 means both were parsed.
    ASSERT_EQ(std::sscanf(gpx.c_str() + at, "<wpt lat=\"%lf\" lon=\"%lf\"", &lat, &lon), 2);
    // The hill database publishes 56.796891, -5.003675 for NN 16666 71288.
    const double north = (lat - 56.796891) * 111320.0;
    const double east = (lon - -5.003675) * 111320.0 * std::cos(56.796891 * M_PI / 180.0);
    EXPECT_LT(std::hypot(north, east), 5.0) << lat << " " << lon;
    // The elevation is the height in metres.
    EXPECT_NE(gpx.find("<ele>1344</ele>"), std::string::npos);
    // The description starts with the ten-figure reference, then names the hill's lists in flag
    // order.
    EXPECT_NE(gpx.find("<desc>NN1666671288; Marilyn, Hump, Tump, Simm, Munro,"), std::string::npos);
}

TEST(HillListsCli, ProgressExportAndUnknownNames)
{
    TempDir dir;
    // Only the log file is needed here; the returned dates are discarded.
    HandMadeLog(dir);
    const CliRun progress = RunCliProgram({"progress", "--log", dir / "mylogs.csv"});
    ASSERT_EQ(progress.status, 0) << progress.err;
    // One output line per classification.
    EXPECT_EQ(Count(progress.out, "\n"), kClassCount);
    // rfind at position 0 is a starts-with test: the first lines give each list's name, climbed
    // count and size, separated by tabs.
    EXPECT_EQ(progress.out.rfind("Marilyn\t2\t1555\nMarilyn Twin\t0\t0\n", 0), 0u);
    // The leading newline makes the match a whole line.
    EXPECT_NE(progress.out.find("\nMunro\t1\t282\n"), std::string::npos);

    const CliRun csv = RunCliProgram({"export", "--list", "munro", "--climbed", "--log", dir / "mylogs.csv",
                                      "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "Number,Name,Metres,Grid reference,Climbed\r\n278,Ben Nevis,1344,NN166712,2019-05-12\r\n");
    const CliRun gpx = RunCliProgram({"export", "--list", "all", "--unclimbed", "--log", dir / "mylogs.csv",
                                      "--format", "gpx"});
    ASSERT_EQ(gpx.status, 0) << gpx.err;
    // Every hill less the two climbed.
    EXPECT_EQ(Count(gpx.out, "<wpt "), 19886 - 2);

    // An unknown list name, given to export or to compose's --hills, gives exit status 2 and a
    // message that lists the known names.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"export", "--list", "Munros", "--format", "csv"},
             {"compose", "NN", "1", "6", "--width", "10", "--height", "10", "--data", dir.path(), "--out",
              dir / "x.bmp", "--hills", "Munros"}}) {
        const CliRun bad = RunCliProgram(args);
        EXPECT_EQ(bad.status, 2);
        EXPECT_NE(bad.err.find("no hill list is called \"Munros\""), std::string::npos) << bad.err;
        EXPECT_NE(bad.err.find("Munro, Munro Top, Corbett"), std::string::npos) << bad.err;
    }
    // An unknown format also ends with status 2.
    const CliRun noFormat = RunCliProgram({"export", "--list", "Munro", "--format", "kml"});
    EXPECT_EQ(noFormat.status, 2);
}
