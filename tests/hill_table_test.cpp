// The built-in hill table: the figures of the imported hill database, the record invariants the
// rest of the program relies on, and the per-square index.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "data/HillTable.h"
#include "grid/NationalGrid.h"

namespace {

// The terminator is not counted, so the count is also its index.
int HillCount()
{
    int count = 0;
    while (g_Hills[count].number != 0)
        ++count;
    return count;
}

const HillRecord* HillByNumber(int number)
{
    for (int i = 0; g_Hills[i].number != 0; ++i)
        if (g_Hills[i].number == number)
            return &g_Hills[i];
    return nullptr;
}

// Reads exactly count characters without looking for a terminator; callers assert the string's
// length first.
bool AllDigits(const char* text, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

} // namespace

TEST(HillTable, FiguresOfTheImportedDatabase)
{
    const int count = HillCount();
    EXPECT_EQ(count, 19886);

    int largest = 0, flagsSet = 0, noFlag = 0, lumps = 0;
    std::map<std::string, int> byRef;
    for (int i = 0; i < count; ++i) {
        const HillRecord& hill = g_Hills[i];
        largest = std::max(largest, hill.number);
        int flags = 0;
        // Flags are 0 or 1, so their sum is the number of lists the hill belongs to.
        for (int c = 0; c < kClassCount; ++c)
            flags += hill.classes[c];
        flagsSet += flags;
        noFlag += flags == 0;
        // lumps counts the hills whose drop is at least 50.
        lumps += hill.drop >= 50;
        // Keyed by the six-figure reference, to find records that share one.
        ++byRef[hill.gridRef6];
    }
    EXPECT_EQ(largest, 19908);
    EXPECT_EQ(flagsSet, 54249);
    EXPECT_EQ(noFlag, 627);
    EXPECT_EQ(lumps, 8247);

    // No reference is shared by more than two records; eleven references are shared, NT911694
    // among them.
    int shared = 0;
    for (const auto& [ref, hills] : byRef) {
        EXPECT_LE(hills, 2) << ref;
        shared += hills == 2;
    }
    EXPECT_EQ(shared, 11);
    EXPECT_EQ(byRef["NT911694"], 2);
}

TEST(HillTable, HillsPerClassificationFlag)
{
    // Counts of the imported data (v18.4), by flag position.
    const int expected[kClassCount] = {
        1555, 0, 2980, 3, 17022, 2532, 1344, 282, 226, 222,   // Marilyn .. Corbett
        231, 89, 52, 316, 442, 425, 247, 713, 2051, 2418,     // Graham .. Tump 300-399m
        3046, 3473, 2158, 214, 116, 541, 670, 230, 174, 6,    // Tump 200-299m .. CoU=
        32, 2, 100, 547, 701, 576, 85, 453, 844, 95,          // CoL .. Ethel
        1035, 611, 441, 423, 408, 2512, 1298, 99, 95, 21,     // High Hill .. Deleted Corbett
        3, 60, 30,                                            // Deleted Graham .. Deleted Donald Top
    };
    int counts[kClassCount] = {};
    for (int i = 0; g_Hills[i].number != 0; ++i)
        for (int c = 0; c < kClassCount; ++c) {
            // Each flag must be exactly 0 or 1 for the sums to be counts; ASSERT stops at the
            // first bad flag.
            ASSERT_TRUE(g_Hills[i].classes[c] == 0 || g_Hills[i].classes[c] == 1);
            counts[c] += g_Hills[i].classes[c];
        }
    for (int c = 0; c < kClassCount; ++c)
        EXPECT_EQ(counts[c], expected[c]) << "flag position " << c;
    // Named in the import's figures.
    EXPECT_EQ(counts[kMarilyn], 1555);
    EXPECT_EQ(counts[kMunro], 282);
    EXPECT_EQ(counts[kWainwright], 214);
    EXPECT_EQ(counts[kCountyTopLondonTwin], 2);
}

TEST(HillTable, TellingRecords)
{
    const HillRecord* nevis = HillByNumber(278);
    ASSERT_NE(nevis, nullptr);
    EXPECT_STREQ(nevis->name, "Ben Nevis");
    EXPECT_STREQ(nevis->gridRef6, "NN166712");
    EXPECT_STREQ(nevis->gridRef10, "NN1666671288");
    EXPECT_STREQ(nevis->landranger, "41");
    EXPECT_EQ(nevis->heightMetres, 1344);
    EXPECT_EQ(nevis->heightFeet, 4411);
    EXPECT_EQ(nevis->drop, 1344);
    // A set compares Ben Nevis's flag positions regardless of order.
    std::set<int> nevisFlags;
    for (int c = 0; c < kClassCount; ++c)
        if (nevis->classes[c])
            nevisFlags.insert(c);
    EXPECT_EQ(nevisFlags, (std::set<int>{kMarilyn, kHump, kTump, kSimm, kMunro, kCountyTop, kHighHill,
                                         kSignificantIsland, kMurdo, kYeaman, kTrail100}));

    const HillRecord* whitewisp = HillByNumber(1647);
    ASSERT_NE(whitewisp, nullptr);
    EXPECT_STREQ(whitewisp->name, "Whitewisp Hill");
    EXPECT_TRUE(whitewisp->classes[kDonaldTop] && whitewisp->classes[kGrahamTop]);
    const HillRecord* faochag = HillByNumber(711);
    ASSERT_NE(faochag, nullptr);
    EXPECT_TRUE(faochag->classes[kCorbettTop] && faochag->classes[kDeletedMunroTop]);

    const HillRecord* scafell = HillByNumber(2359);
    ASSERT_NE(scafell, nullptr);
    EXPECT_STREQ(scafell->name, "Scafell Pike");
    // A hill on two sheets lists both, separated by a blank.
    EXPECT_STREQ(scafell->landranger, "89 90");
    EXPECT_EQ(scafell->heightFeet, 3209);

    // Bracketed alternative names and notes are removed; inner double blanks stay.
    std::set<std::string> names;
    for (int i = 0; g_Hills[i].number != 0; ++i)
        names.insert(g_Hills[i].name);
    EXPECT_EQ(names.count("Foinaven  - Ganu Mor"), 1u);
    EXPECT_EQ(names.count("Maesglase  - Maen Du"), 1u);
}

TEST(HillTable, EveryRecordIsWellFormed)
{
    std::set<int> numbers;
    for (int i = 0; g_Hills[i].number != 0; ++i) {
        const HillRecord& hill = g_Hills[i];
        SCOPED_TRACE(hill.number);
        // insert reports false for a number already seen.
        EXPECT_TRUE(numbers.insert(hill.number).second) << "duplicate number";
        const size_t nameLength = std::strlen(hill.name);
        EXPECT_GE(nameLength, 3u);
        EXPECT_LE(nameLength, 45u);
        EXPECT_EQ(hill.name[0] == ' ' || hill.name[nameLength - 1] == ' ', false) << hill.name;
        // Names hold only bytes below 128 and no bracket characters, so bracket removal left no
        // trace.
        for (const char* p = hill.name; *p; ++p) {
            EXPECT_TRUE(static_cast<unsigned char>(*p) < 128 && *p != '(' && *p != ')' && *p != '[')
                << hill.name;
        }
        // ASSERT first, so the digit checks at offset 2 stay inside the string.
        ASSERT_EQ(std::strlen(hill.gridRef6), 8u);
        // The first two letters must name a 100 km square that FindSquare knows; it returns a
        // negative value for an unknown one.
        EXPECT_GE(FindSquare(std::string(hill.gridRef6, 2)), 0);
        EXPECT_TRUE(AllDigits(hill.gridRef6 + 2, 6)) << hill.gridRef6;
        ASSERT_EQ(std::strlen(hill.gridRef10), 12u);
        // Both references name the same square.
        EXPECT_EQ(std::strncmp(hill.gridRef10, hill.gridRef6, 2), 0);
        EXPECT_TRUE(AllDigits(hill.gridRef10 + 2, 10)) << hill.gridRef10;
        EXPECT_GE(hill.drop, 0);
        EXPECT_LE(hill.drop, hill.heightMetres);
        // One to three sheet numbers from 1 to 204, ascending, single blanks.
        int last = 0, sheets = 0;
        // strtol parses a sheet and end == p means no digits; one blank is skipped before the
        // next. For "89 90": 89, skip the blank, 90, then the terminator ends the loop with sheets
        // at 2.
        for (const char* p = hill.landranger; *p;) {
            char* end = nullptr;
            const long sheet = std::strtol(p, &end, 10);
            ASSERT_NE(end, p) << hill.landranger;
            // Strictly ascending, so no sheet repeats.
            EXPECT_GT(sheet, last);
            EXPECT_LE(sheet, 204);
            last = static_cast<int>(sheet);
            ++sheets;
            p = *end == ' ' ? end + 1 : end;
        }
        EXPECT_TRUE(sheets >= 1 && sheets <= 3) << hill.landranger;
    }
}

TEST(HillTable, RecordsRunBySquareInLetterOrder)
{
    std::set<std::string> squares;
    std::string previous;
    // Within a run of one square, hill numbers ascend; at each change of square, the letters
    // compare greater than the last square's and must be new, so no square is split.
    for (int i = 0; g_Hills[i].number != 0; ++i) {
        const std::string square(g_Hills[i].gridRef6, 2);
        if (square == previous) {
            EXPECT_LT(g_Hills[i - 1].number, g_Hills[i].number) << "order within " << square;
            continue;
        }
        // previous starts empty, which compares less than any square.
        EXPECT_LT(previous, square) << "at record " << i;
        EXPECT_TRUE(squares.insert(square).second) << square << " is split";
        previous = square;
    }
    EXPECT_EQ(squares.size(), 55u);
    EXPECT_EQ(squares.count("OV"), 0u);
}

TEST(BuildSquareIndex, GeneratedIndexHoldsTheFirstRecordOfEverySquare)
{
    // Ready without any call at start-up, and the same as the index built from the table.
    int32_t built[kSquareCells];
    // The generated index must equal one built from the table now.
    BuildSquareIndex(g_Hills, built);
    for (int cell = 0; cell < kSquareCells; ++cell)
        EXPECT_EQ(g_SquareFirstHill[cell], built[cell]) << cell;
    struct Case {
        const char* square;
        int first;
    };
    // TV starts two records before the end; OV has no hills and reads 0.
    for (const Case& c : {Case{"HP", 0}, Case{"HT", 47}, Case{"NN", 6812}, Case{"SV", 18924},
                          Case{"TV", 19884}, Case{"OV", 0}}) {
        EXPECT_EQ(g_SquareFirstHill[FindSquare(c.square)], c.first) << c.square;
    }
    for (int cell = 0; cell < kSquareCells; ++cell) {
        const char* letters = g_SquareLetters[cell];
        const int first = g_SquareFirstHill[cell];
        // Cells with blank letters, and OV, hold no hills and stay 0.
        if (letters[0] == ' ' || std::strcmp(letters, "OV") == 0) {
            EXPECT_EQ(first, 0) << cell;
            continue;
        }
        // The entry is the first record of the square's run.
        EXPECT_EQ(std::strncmp(g_Hills[first].gridRef6, letters, 2), 0) << letters;
        // The first record has no predecessor to compare.
        if (first > 0) {
            EXPECT_NE(std::strncmp(g_Hills[first - 1].gridRef6, letters, 2), 0) << letters;
        }
    }
}

TEST(BuildSquareIndex, FixtureTables)
{
    int32_t index[kSquareCells];
    // Filled with 7 to show that BuildSquareIndex writes every entry.
    for (auto& entry : index)
        entry = 7;
    // A table with no hills leaves every entry 0.
    const HillRecord empty[] = {{0, {0}, 0, 0, 0, "", "", "", ""}};
    BuildSquareIndex(empty, index);
    for (const int32_t entry : index)
        EXPECT_EQ(entry, 0);

    // Runs start where the square changes; squares of unknown letters are passed over.
    const HillRecord hills[] = {
        {1, {0}, 10, 33, 5, "1", "HP000000", "HP0000000000", "A"},
        {2, {0}, 10, 33, 5, "1", "HP000001", "HP0000000010", "B"},
        {3, {0}, 10, 33, 5, "1", "XX000000", "XX0000000000", "C"},
        {4, {0}, 10, 33, 5, "1", "NN000000", "NN0000000000", "D"},
        {5, {0}, 10, 33, 5, "1", "NN000100", "NN0001000000", "E"},
        {6, {0}, 10, 33, 5, "1", "TV000000", "TV0000000000", "F"},
        {0, {0}, 0, 0, 0, "", "", "", ""},
    };
    // XX is no known square and is passed over; 0 stands both for the first record, as for HP, and
    // for a square without hills, as for NH.
    BuildSquareIndex(hills, index);
    EXPECT_EQ(index[FindSquare("HP")], 0);
    EXPECT_EQ(index[FindSquare("NN")], 3);
    EXPECT_EQ(index[FindSquare("TV")], 5);
    EXPECT_EQ(index[FindSquare("NH")], 0);
}

TEST(HillTable, ReferencesSideBySideMatchTheRecords)
{
    // g_HillGridRefs runs parallel to g_Hills and ends with an empty string at the same index.
    int i = 0;
    for (; g_Hills[i].number != 0; ++i)
        ASSERT_EQ(g_Hills[i].gridRef6, g_HillGridRefs[i]) << i;
    EXPECT_STREQ(g_HillGridRefs[i], "");
    EXPECT_STREQ(g_Hills[i].gridRef6, "");
}
