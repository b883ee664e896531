// The information text of a map position and the results line of a hill: exact words, blanks and
// separators, the neighbourhood of nine cells, squares without hills and the dates climbed.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/HillDescriptions.h"
#include "data/HillTable.h"

namespace {

class HillDescriptions : public ::testing::Test {};

// Walks the built-in table up to the entry whose number is 0, which ends it, and gives the index
// of the hill with that number, or -1 when no entry has it.
int IndexOfNumber(int number)
{
    for (int i = 0; g_Hills[i].number != 0; ++i)
        if (g_Hills[i].number == number)
            return i;
    return -1;
}

// A fixture hill with the given flags set.
HillRecord Hill(int number, const char* gridRef6, int drop, std::initializer_list<int> flags,
                const char* name = "Test Hill")
{
    // Every fixture hill gets 500m, 1640f, Landranger 41 and the full reference NN0000000000,
    // whatever its six-figure reference, so only the name, number, reference, drop and flags vary
    // in the expected lines.
    HillRecord hill{number, {0}, 500, 1640, drop, "41", gridRef6, "NN0000000000", name};
    // Each flag is an index into the classes array, so it must lie in the range the array holds;
    // the test of every class uses 0 to 52.
    for (const int flag : flags)
        hill.classes[flag] = 1;
    return hill;
}

// The number 0 ends a table, as the loops over g_Hills show, so every fixture table ends with this
// entry.
const HillRecord kEnd{0, {0}, 0, 0, 0, "", "", "", ""};

// The six-figure references of a fixture table side by side, ended by an empty text.
template <size_t N>
std::vector<std::array<char, 9>> GridRefsOf(const HillRecord (&hills)[N])
{
    // One row per record, the ending entry included, so the last row is the empty text that ends
    // the list.
    std::vector<std::array<char, 9>> refs(N);
    for (size_t i = 0; i < N; ++i) {
        refs[i].fill('\0');
        // Zero-filling first and copying at most 8 characters keeps the ninth byte '\0', so a
        // two-letter, six-digit reference fits exactly and each row can later be read as a
        // char[9].
        std::strncpy(refs[i].data(), hills[i].gridRef6, 8);
    }
    return refs;
}

// Each class is followed by ", " and then " Drop" comes, which is why the line has two spaces
// before Drop.
const char kNevisLine[] =
    "NN166712 (NN1666671288) Ben Nevis (1344m, 4411f). Landranger: 41. Hill Number 278. Munro, "
    "High Hill, Marilyn, Hump, Lump, Tump, Simm, County Top, Significant Island of Britain, Murdo, "
    "Yeaman, Trail 100,  Drop 1344m";

} // namespace

TEST_F(HillDescriptions, BenNevisWithAndWithoutADateClimbed)
{
    EXPECT_EQ(DescribeHillsNear("NN", 166, 712, nullptr),
              std::string("OS Grid: NN166712\r\n") + kNevisLine + "\r\n");

    // The log is indexed by hill number, not table index; 0 means not climbed, so the line stays
    // the same as with no log.
    std::vector<int32_t> dates(20000, 0);
    EXPECT_EQ(DescribeHillsNear("NN", 166, 712, &dates),
              std::string("OS Grid: NN166712\r\n") + kNevisLine + "\r\n");  // 0: not climbed
    // A date held as 20230715 is written day first as 15/07/2023.
    dates[278] = 20230715;
    EXPECT_EQ(DescribeHillsNear("NN", 166, 712, &dates),
              std::string("OS Grid: NN166712\r\n") + kNevisLine + ", Date Climbed 15/07/2023\r\n");
    dates[278] = 19990101;
    // NN167713 is one cell north-east of the summit cell NN166712, so Ben Nevis is still listed in
    // its nine-cell neighbourhood, here with the second date.
    EXPECT_EQ(DescribeHillsNear("NN", 167, 713, &dates),
              std::string("OS Grid: NN167713\r\n") + kNevisLine + ", Date Climbed 01/01/1999\r\n");
    // A log that knows fewer hills than the table gives no date rather than reading past its end.
    std::vector<int32_t> shortLog(100, 20230715);
    // Hill 278 lies past the end of a log of 100 entries, so no date is added even though every
    // entry holds one.
    EXPECT_EQ(DescribeHillsNear("NN", 166, 712, &shortLog),
              std::string("OS Grid: NN166712\r\n") + kNevisLine + "\r\n");
}

TEST_F(HillDescriptions, HillWithoutClassesHasTwoBlanksBeforeDrop)
{
    // With no class the number's full stop is followed by its space and then the space before
    // Drop, giving two blanks.
    EXPECT_EQ(DescribeHillsNear("HP", 625, 171, nullptr),
              "OS Grid: HP625171\r\n"
              "HP625171 (HP6258417135) Birka Stack (45m, 148f). Landranger: 1. Hill Number 12121.  "
              "Drop 24m\r\n");
}

TEST_F(HillDescriptions, ResultsLinesOfRealHills)
{
    struct Case {
        int number;
        const char* line;
    };
    // A results line is name, reference, height in metres and sheet, then two spaces and the words
    // joined by single spaces; with no words only ". " remains.
    const Case cases[] = {
        {278, "Ben Nevis (NN166712) (1344m). Landranger: 41.  Munro Significant Island of Britain "
              "Murdo Yeaman Trail 100 High Hill Marilyn Hump Lump Tump"},
        {2515, "Helvellyn (NY342151) (949m). Landranger: 90.  Buxton and Lewis Bridge Clem Trail 100 "
               "High Hill Nuttall Wainwight Birkett Hewitt Marilyn Hump Lump Tump"},
        // Donald Top and Graham Top: only the first of the main lists.
        {1647, "Whitewisp Hill (NN955013) (643m). Landranger: 58.  Donald Top Tump"},
        // Corbett Top and Deleted Munro Top.
        {711, "Faochag (NG954123) (909m). Landranger: 33.  Corbett Top High Hill Lump Tump"},
        // No class: the line ends in ". ".
        {12121, "Birka Stack (HP625171) (45m). Landranger: 1. "},
    };
    for (const Case& c : cases) {
        const int index = IndexOfNumber(c.number);
        // Stops this test before an index of -1 could reach HillResultLine.
        ASSERT_GE(index, 0) << c.number;
        EXPECT_EQ(HillResultLine(index), c.line);
    }
}

TEST_F(HillDescriptions, AddHillToResultsAddsInSortedOrder)
{
    ResultsList list;
    AddHillToResults(IndexOfNumber(2515), list);
    // Ben Nevis is added second, yet the list is expected to put its line first.
    AddHillToResults(IndexOfNumber(278), list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Text(0), HillResultLine(IndexOfNumber(278)));
    EXPECT_EQ(list.Text(1), HillResultLine(IndexOfNumber(2515)));
}

TEST_F(HillDescriptions, NeighbourhoodWithSharedReferences)
{
    // Five hills around NT910694, two of them sharing NT911694 and two NT909695: one line each,
    // in table order.
    EXPECT_EQ(DescribeHillsNear("NT", 910, 694, nullptr),
              "OS Grid: NT910694\r\n"
              "NT911694 (NT9118669427) Foul Carr (42m, 140f). Landranger: 67. Hill Number 14314. "
              "Tump, Tump 0-99m,  Drop 42m\r\n"
              "NT909695 (NT9096369537) Skelly (36m, 119f). Landranger: 67. Hill Number 14315. "
              "Tump, Tump 0-99m,  Drop 36m\r\n"
              "NT909694 (NT9099569475) Little Channeler (24m, 80f). Landranger: 67. Hill Number "
              "18859.  Drop 24m\r\n"
              "NT911694 (NT9115769420) Downie's Goats (37m, 121f). Landranger: 67. Hill Number "
              "18860. Tump, Tump 0-99m,  Drop 32m\r\n"
              "NT909695 (NT9094069532) Floater Rock (30m, 99f). Landranger: 67. Hill Number 18862. "
              "Tump, Tump 0-99m,  Drop 30m\r\n");
}

TEST_F(HillDescriptions, SquaresWithoutHillsGiveTheHeaderAlone)
{
    struct Case {
        const char* letters;
        const char* text;
    };
    // The header repeats the given letters as they stand, whether unknown, lower case, too long or
    // empty, followed by the easting and northing.
    const Case cases[] = {
        {"OV", "OS Grid: OV166712\r\n"},
        {"XX", "OS Grid: XX166712\r\n"},
        {"nn", "OS Grid: nn166712\r\n"},
        {"NN1", "OS Grid: NN1166712\r\n"},
        {"H", "OS Grid: H166712\r\n"},
        {"", "OS Grid: 166712\r\n"},  // a tile without a square
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeHillsNear(c.letters, 166, 712, nullptr), c.text) << c.letters;
    // HP holds hills, so an empty neighbourhood of HP gives the header alone too.
    EXPECT_EQ(DescribeHillsNear("HP", 0, 0, nullptr), "OS Grid: HP000000\r\n");
}

TEST_F(HillDescriptions, EveryHillIsListedAtItsOwnCell)
{
    for (int i = 0; g_Hills[i].number != 0; ++i) {
        const HillRecord& hill = g_Hills[i];
        // A six-figure reference is two letters, three digits of easting and three of northing, so
        // the cell of each hill comes straight from its text.
        const std::string letters(hill.gridRef6, 2);
        const int easting = std::stoi(std::string(hill.gridRef6 + 2, 3));
        const int northing = std::stoi(std::string(hill.gridRef6 + 5, 3));
        const std::string text = DescribeHillsNear(letters.c_str(), easting, northing, nullptr);
        // Searching for CRLF plus the line makes the match start a line of its own rather than the
        // middle of another.
        ASSERT_NE(text.find("\r\n" + HillDescriptionLine(hill, nullptr)), std::string::npos)
            << hill.number;
    }
}

// The built-in table is looked up through its references in text order; it must list exactly what
// the scan of the square's run lists: around every summit, at the edges and corners of the
// squares, for positions outside 0..999, and with an index entry that lies outside the square.
TEST_F(HillDescriptions, LookupOfTheBuiltInTableListsWhatTheScanLists)
{
    const auto refs = g_HillGridRefs;
    std::vector<int32_t> dates(20000, 0);
    // Every seventh hill number gets a date, so the date text is compared as well as the hill
    // lines.
    for (size_t n = 0; n < dates.size(); n += 7)
        dates[n] = 20190512;
    auto same = [&](const char* letters, int easting, int northing) {
        // An ASSERT inside the lambda only leaves the lambda, so the loops go on and the restore
        // at the end still runs after a failure.
        ASSERT_EQ(DescribeHillsNear(letters, easting, northing, &dates),
                  DescribeHillsNear(g_Hills, refs, g_SquareFirstHill, letters, easting, northing, &dates))
            << letters << " " << easting << " " << northing;
    };
    for (int i = 0; g_Hills[i].number != 0; ++i) {
        const char* ref = g_Hills[i].gridRef6;
        const std::string letters(ref, 2);
        const int easting = std::stoi(std::string(ref + 2, 3));
        const int northing = std::stoi(std::string(ref + 5, 3));
        // A five by five block reaches one cell past the nine-cell neighbourhood on every side, so
        // the cells that must list nothing from this summit are compared too.
        for (int de = -2; de <= 2; ++de)
            for (int dn = -2; dn <= 2; ++dn)
                same(letters.c_str(), easting + de, northing + dn);
    }
    for (int cell = 0; cell < kSquareCells; ++cell) {
        const char* letters = g_SquareLetters[cell];
        // Positions -2, -1, 1000 and 1001 lie outside 0 to 999, and 0, 1, 998 and 999 sit on the
        // square's edges, for every square.
        for (const int e : {-2, -1, 0, 1, 500, 998, 999, 1000, 1001})
            for (const int n : {-2, -1, 0, 1, 500, 998, 999, 1000, 1001})
                same(letters, e, n);
    }
    // An index entry pointing into another square's run lists nothing, as the scan stops at once.
    int32_t index[kSquareCells];
    std::memcpy(index, g_SquareFirstHill, sizeof index);
    // Points every square at the first table entry; the saved copy is put back afterwards because
    // g_SquareFirstHill is shared by every other test.
    std::memset(g_SquareFirstHill, 0, sizeof index);
    same("NN", 166, 712);
    same("HP", 631, 166);
    std::memcpy(g_SquareFirstHill, index, sizeof index);
}

// The nine cells of a position, cut at the edges of the square; nothing from the square next door.
TEST(HillNeighbourhood, EdgesAndCornersOfTheSquare)
{
    // Hill 1 in NM and hill 13 in NO lie next to hills in NN on the ground but belong to other
    // squares, so they must never appear in an NN neighbourhood.
    const HillRecord hills[] = {
        Hill(1, "NM999000", 10, {}),  // the square to the west, beside NN000000
        Hill(2, "NN000000", 10, {}), Hill(3, "NN000001", 10, {}), Hill(4, "NN001000", 10, {}),
        Hill(5, "NN001001", 10, {}), Hill(6, "NN002000", 10, {}), Hill(7, "NN000002", 10, {}),
        Hill(8, "NN999999", 10, {}), Hill(9, "NN998998", 10, {}), Hill(10, "NN999500", 10, {}),
        Hill(11, "NN998499", 10, {}), Hill(12, "NN997500", 10, {}),
        Hill(13, "NO000500", 10, {}),  // east of NN999500
        kEnd,
    };
    int32_t index[kSquareCells];
    // The index is built from this fixture table, so the lookups below never touch the built-in
    // table.
    BuildSquareIndex(hills, index);
    const std::vector<std::array<char, 9>> refs = GridRefsOf(hills);
    auto describe = [&](const char* letters, int easting, int northing) {
        // The rows are 9-byte arrays laid side by side, which is the char[9] row form the function
        // takes for references.
        return DescribeHillsNear(hills, reinterpret_cast<const char(*)[9]>(refs.data()), index, letters,
                                 easting, northing, nullptr);
    };
    auto numbersListed = [&](const char* letters, int easting, int northing) {
        const std::string text = describe(letters, easting, northing);
        std::vector<int> numbers;
        // Each "Hill Number " is followed by the digits, which stoi reads after those 12
        // characters, stopping at the full stop.
        for (size_t at = text.find("Hill Number "); at != std::string::npos;
             at = text.find("Hill Number ", at + 1))
            numbers.push_back(std::stoi(text.substr(at + 12)));
        return numbers;
    };
    // NN000000 gives cells 0 to 1 each way: hills 2 to 5; hills 6 and 7 are two cells off, and
    // NM999000 is in another square.
    EXPECT_EQ(numbersListed("NN", 0, 0), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(numbersListed("NN", 999, 999), (std::vector<int>{8, 9}));
    // Hill 10 is in the cell itself and hill 11 one cell down and left; hill 12 at 997 is two
    // cells west, and hill 13 is in NO.
    EXPECT_EQ(numbersListed("NN", 999, 500), (std::vector<int>{10, 11}));
    // Around NN001001 the nine cells run 0 to 2 each way, taking in NN002000 and NN000002 as well.
    EXPECT_EQ(numbersListed("NN", 1, 1), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(numbersListed("NM", 999, 0), (std::vector<int>{1}));
    EXPECT_EQ(numbersListed("NO", 0, 500), (std::vector<int>{13}));
    EXPECT_EQ(numbersListed("NN", 500, 500), (std::vector<int>{}));
    EXPECT_EQ(describe("NN", 0, 0).rfind("OS Grid: NN000000\r\n", 0), 0u);
}

TEST(HillDescriptionWords, LumpIsADropOfFiftyMetresOrMore)
{
    // Only the Tump flag is set on both, so the Lump word comes from the drop: 50 gives it, 49
    // does not.
    const HillRecord fifty = Hill(1, "NN000000", 50, {kTump}, "Fifty");
    const HillRecord fortyNine = Hill(2, "NN000000", 49, {kTump}, "Forty Nine");
    EXPECT_EQ(HillDescriptionLine(fifty, nullptr),
              "NN000000 (NN0000000000) Fifty (500m, 1640f). Landranger: 41. Hill Number 1. Lump, "
              "Tump,  Drop 50m\r\n");
    EXPECT_EQ(HillDescriptionLine(fortyNine, nullptr),
              "NN000000 (NN0000000000) Forty Nine (500m, 1640f). Landranger: 41. Hill Number 2. "
              "Tump,  Drop 49m\r\n");
    EXPECT_EQ(HillResultLine(fifty), "Fifty (NN000000) (500m). Landranger: 41.  Lump Tump");
    EXPECT_EQ(HillResultLine(fortyNine), "Forty Nine (NN000000) (500m). Landranger: 41.  Tump");
}

TEST(HillDescriptionWords, EveryClassInItsOrder)
{
    // All 53 flag indexes from 0 to 52, so the description line shows every class word in index
    // order, and the results line shows which of them it keeps.
    std::initializer_list<int> all = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
        27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,
        52};
    const HillRecord hill = Hill(7, "NN123456", 60, all, "All");
    EXPECT_EQ(HillDescriptionLine(hill, nullptr),
              "NN123456 (NN0000000000) All (500m, 1640f). Landranger: 41. Hill Number 7. Munro, Munro Top, "
              "Corbett, Corbett Top, Graham, Graham Top, Donald, Donald Top, Nuttall, Wainwight, "
              "Wainwright Outlying Fell, Ethel, High Hill, Marilyn, Marilyn Twin, Hump, Hump Twin, Lump, "
              "Tump, Simm, Dodd, Hewitt, Dewey, Birkett, Donald Dewey, HighlandFive, Tump 400-499m, "
              "Tump 300-399m, Tump 200-299m, Tump 100-199m, Tump 0-99m, Synge, Fellranger, County Top, "
              "County Top Twin, Count Top London, County Top London Twin, Sub Marilyn, Sub Hump, "
              "Sub Simm, Sub Dodd, Sub Tump 400-499m, Significant Island of Britain, Murdo, "
              "Buxton and Lewis, Bridge, Yeaman, Clem, Trail 100, Deleted Munro Top, Deleted Corbett, "
              "Deleted Graham, Deleted Nuttall, Deleted Donald Top,  Drop 60m\r\n");
    EXPECT_EQ(HillResultLine(hill),
              "All (NN123456) (500m). Landranger: 41.  Munro Significant Island of Britain Murdo "
              "Buxton and Lewis Bridge Yeaman Clem Trail 100 Ethel High Hill Nuttall Wainwight Birkett "
              "Wainwright OF Hewitt Marilyn Hump HumpTwin Lump Tump");
}

// The results line names the first main list and the first prominence list that apply.
TEST(HillDescriptionWords, ResultsLineChoosesOneMainAndOneProminenceWord)
{
    struct Case {
        std::initializer_list<int> flags;
        // A drop of 10 keeps Lump out, since 50 or more would add it to the words.
        const char* words;  // what follows "Landranger: 41. "
    };
    const Case cases[] = {
        {{kDonaldTop, kGrahamTop}, " Donald Top"},
        {{kGrahamTop, kCorbettTop}, " Graham Top"},
        {{kCorbettTop, kDeletedMunroTop}, " Corbett Top"},
        {{kDeletedCorbett, kDeletedDonaldTop}, " Deleted Corbett"},
        {{kTump, kSimm, kCountyTop, kSynge, kTump400}, " Tump"},
        {{kCountyTop, kSynge}, " Synge"},
        {{kCountyTopLondon}, " CTop London"},
        {{kCountyTopLondonTwin, kSubMarilyn}, " CTop London Twin"},
        {{kMarilynTwin, kDonaldDewey}, " Marilyn Twin"},
        {{kSubTump400}, " Sub Tump 400-499m"},
        {{kHumpTwin, kWainwrightOutlyingFell}, " Wainwright OF HumpTwin"},
        {{kMunro, kDonald, kHewitt, kSimm}, " Munro Hewitt Simm"},
    };
    for (const Case& c : cases) {
        const std::string line = HillResultLine(Hill(1, "NN000000", 10, c.flags, "H"));
        // The fixed part ends "41. " and each case starts with its own space, giving the two
        // spaces seen in real results lines.
        EXPECT_EQ(line, std::string("H (NN000000) (500m). Landranger: 41. ") + c.words);
    }
}
