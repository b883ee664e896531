// Find on the built-in tables: references, hill numbers, hill names, normalised names and places,
// the messages, the sorted list and the single match that is located at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "FakeShell.h"
#include "data/HillDescriptions.h"
#include "data/HillTable.h"
#include "data/PlaceTable.h"
#include "search/Find.h"

namespace {

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return lower(x) < lower(y); });
}

// A view whose map shows exactly one tile, so that a point inside it is located without composing.
class FindTest : public ::testing::Test {
protected:
    FakeShell shell;
    MapView view{shell};

    void ShowTile(const char* letters, int eastDigit, int northDigit)
    {
        view.MapWidth = 400;
        view.MapHeight = 400;
        view.tilesAcross = 1;
        view.tilesDown = 1;
        TileCell cell{};
        std::snprintf(cell.letters, sizeof cell.letters, "%s", letters);
        cell.eastDigit = eastDigit;
        cell.northDigit = northDigit;
        view.TileLayout.assign(1, cell);
    }
    // Where the pointer comes to rest for a six-figure reference in the one shown tile.
    static std::pair<int, int> Target(const std::string& ref)
    {
        const int e = std::atoi(ref.substr(2, 3).c_str());
        const int n = std::atoi(ref.substr(5, 3).c_str());
        return {(e % 100) * 4, 400 - (n % 100) * 4};
    }
    void Search(const std::string& typed)
    {
        shell.searchBox = typed;
        Find(view);
    }
    // The calls without the pointer shaking of a locate.
    std::vector<std::string> CallsWithoutShaking() const
    {
        std::vector<std::string> out;
        for (const std::string& c : shell.calls) {
            if (c.rfind("cursor:", 0) != 0 && c.rfind("sleep:", 0) != 0)
                out.push_back(c);
        }
        return out;
    }
    void ExpectSorted()
    {
        EXPECT_TRUE(std::is_sorted(shell.resultLines.begin(), shell.resultLines.end(), LessIgnoringCase));
    }
};

} // namespace

TEST_F(FindTest, AReferenceIsLocatedDirectlyAndTheListStaysHidden)
{
    ShowTile("NN", 1, 7);
    Search("  NN166712\t");
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_FALSE(shell.resultsVisible);
    EXPECT_TRUE(shell.linksVisible);
    EXPECT_TRUE(shell.resultLines.empty());
    ASSERT_FALSE(shell.cursor.empty());
    EXPECT_EQ(shell.cursor.back(), Target("NN166712"));
    EXPECT_EQ(shell.calls.front(), "wait:1");
    EXPECT_EQ(shell.calls.back(), "wait:0");
    EXPECT_EQ(shell.waitDepth, 0);
    EXPECT_EQ(shell.searchBox, "  NN166712\t"); // the box is not rewritten
    // The search box ends with the focus and its text selected, after the pointer came to rest.
    EXPECT_EQ(shell.calls[shell.calls.size() - 2], "select:focus");
}

TEST_F(FindTest, TextsThatMatchNothing)
{
    // Small letters are no reference and no name; 0 is no hill number; a number too large for an
    // integer is no hill (2^32 + 1 must not wrap round to hill 1).
    for (const char* text : {"nn166712", "0", "4294967297", "99999999999999999999999", "zzqqxx"}) {
        SCOPED_TRACE(text);
        shell.calls.clear();
        shell.messages.clear();
        Search(text);
        ASSERT_EQ(shell.messages.size(), 1u);
        EXPECT_EQ(shell.messages[0].text, "No matches");
        EXPECT_EQ(shell.messages[0].caption, "No Matches");
        EXPECT_EQ(shell.messages[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(CallsWithoutShaking(),
                  (std::vector<std::string>{"wait:1", "results:0", "links:1", "message:No matches|No Matches",
                                            "wait:0"}));
        EXPECT_EQ(shell.searchBox, text); // the box keeps the text
        EXPECT_TRUE(shell.cursor.empty());
    }
}

TEST_F(FindTest, ASingleMatchIsWrittenIntoTheBoxAndLocated)
{
    struct Case {
        const char* typed;
        const char* ref;
        int eastDigit, northDigit;
    };
    const Case cases[] = {
        {"1", "NN773308", 7, 3},                    // hill number 1, Ben Chonzie
        {"0001", "NN773308", 7, 3},                 // leading zeros
        {"278", "NN166712", 1, 7},                  // Ben Nevis by number
        {"bEn NeViS", "NN166712", 1, 7},            // exact name in any case
        {" Ben Nevis ", "NN166712", 1, 7},          // stripped first
        {"Ben-Chonzie", "NN773308", 7, 3},          // hyphen for a blank: normalised name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        shell.calls.clear();
        shell.cursor.clear();
        ShowTile("NN", c.eastDigit, c.northDigit);
        Search(c.typed);
        EXPECT_TRUE(shell.messages.empty());
        ASSERT_EQ(shell.resultLines.size(), 1u);
        EXPECT_EQ(GridRefFromLine(shell.resultLines[0]), c.ref);
        EXPECT_EQ(shell.searchBox, c.ref);
        EXPECT_EQ(view.searchText, c.ref);
        EXPECT_FALSE(shell.resultsVisible);
        EXPECT_TRUE(shell.linksVisible);
        ASSERT_FALSE(shell.cursor.empty());
        EXPECT_EQ(shell.cursor.back(), Target(c.ref));
        // The whole text is selected without taking the focus, before the pointer moves.
        const auto select = std::find(shell.calls.begin(), shell.calls.end(), "select");
        const auto firstCursor = std::find_if(shell.calls.begin(), shell.calls.end(),
                                              [](const std::string& s) { return s.rfind("cursor:", 0) == 0; });
        EXPECT_LT(select, firstCursor);
        EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "select:focus"), 0);
        EXPECT_EQ(shell.calls.back(), "wait:0");
        EXPECT_EQ(shell.waitDepth, 0);
    }
}

TEST_F(FindTest, HyphenatedAndApostrophisedNamesTypedWithBlanks)
{
    // No exact or contained match exists for these, so the normalised name finds the hill.
    for (const char* typed : {"Ward of Dragon ness", "Baa neap", "wardofdragon-ness"}) {
        SCOPED_TRACE(typed);
        Search(typed);
        ASSERT_GE(shell.resultLines.size(), 1u);
        bool found = false;
        for (const std::string& line : shell.resultLines)
            found |= line.rfind("Ward of Dragon-ness (", 0) == 0 || line.rfind("Baa-neap (", 0) == 0;
        EXPECT_TRUE(found);
    }
}

TEST_F(FindTest, BlackHillListsItsExactNameAndThePlacesButNoLongerNames)
{
    Search("Black Hill");
    EXPECT_TRUE(shell.messages.empty());
    int hills = 0, places = 0;
    for (const std::string& line : shell.resultLines) {
        if (line.rfind("Black Hill (", 0) == 0)
            ++hills;
        else
            ++places;
        EXPECT_EQ(line.find("Black Hill of"), std::string::npos) << line;
    }
    EXPECT_EQ(hills, 45);
    // The places whose normalised names contain "blackhill": Black Hill, two Blackhill, two Blackhills.
    int expectedPlaces = 0;
    for (int i = 0; g_Places[i].name[0] != '\0'; ++i)
        expectedPlaces += NormaliseName(g_Places[i].name).find("blackhill") != std::string::npos;
    EXPECT_EQ(expectedPlaces, 5);
    EXPECT_EQ(places, expectedPlaces);
    ExpectSorted();
    EXPECT_TRUE(shell.resultsVisible);
    EXPECT_FALSE(shell.linksVisible);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"wait:1", "results:0", "links:1", "results:1", "links:0",
                                                       "wait:0"}));
}

TEST_F(FindTest, ATextInMoreThanTwoHundredNamesListsTheFirstTwoHundredHillsAndTheLimit)
{
    for (const char* typed : {"a", "", "   "}) {
        SCOPED_TRACE(typed);
        shell.calls.clear();
        shell.messages.clear();
        Search(typed);
        const std::string wanted = StripWhiteSpace(typed);
        // The first 200 hills in table order whose names contain the text (case ignored).
        std::vector<std::string> expected;
        for (int i = 0; g_Hills[i].number != 0 && expected.size() < 200; ++i) {
            std::string name = g_Hills[i].name;
            for (char& ch : name)
                ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
            if (name.find(wanted) != std::string::npos)
                expected.push_back(HillResultLine(i));
        }
        std::sort(expected.begin(), expected.end(), LessIgnoringCase);
        std::vector<std::string> got = shell.resultLines;
        ASSERT_EQ(got.size(), 200u);
        ExpectSorted();
        std::sort(got.begin(), got.end()); // compare as sets: equal lines may differ only in case order
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        ASSERT_EQ(shell.messages.size(), 1u);
        EXPECT_EQ(shell.messages[0].text, "Search results are limited to 200");
        EXPECT_EQ(shell.messages[0].caption, "Too Many Results");
        EXPECT_EQ(shell.calls,
                  (std::vector<std::string>{"wait:1", "results:0", "links:1",
                                            "message:Search results are limited to 200|Too Many Results",
                                            "results:1", "links:0", "wait:0"}));
    }
}

TEST_F(FindTest, HillNumberAndPlaceLines)
{
    // Hill 12121 (Birka Stack); no place name contains digits, so it stays the single line.
    ShowTile("HP", 6, 1);
    Search("12121");
    ASSERT_EQ(shell.resultLines.size(), 1u);
    EXPECT_EQ(shell.searchBox, "HP625171");

    // A place found by name alone, with its county and reference.
    ResultsList list;
    FindPlaces("westward ho", 200, list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Text(0).rfind("Westward Ho! ", 0), 0u) << list.Text(0);
    EXPECT_TRUE(IsGridReference(GridRefFromResult(list, 0)));
}

TEST(FindPlaces, StopsAtTheLimitAndNeverSearchesCounties)
{
    ResultsList list;
    FindPlaces("", 7, list);
    EXPECT_EQ(list.Count(), 7); // the empty text is in every name
    FindPlaces("", 7, list);
    EXPECT_EQ(list.Count(), 7); // a full list takes no more

    ResultsList counties;
    FindPlaces("CITY OF EDINBURGH", 200, counties);
    EXPECT_EQ(counties.Count(), 0);

    ResultsList first;
    AddPlaceToResults(0, first);
    EXPECT_EQ(first.Text(0), std::string(g_Places[0].name) + " " + g_Places[0].county + " (" +
                                 g_Places[0].gridRef + ")");
}

TEST_F(FindTest, TypingHidesTheListAndADoubleClickLocatesTheLine)
{
    Search("Black Hill");
    ASSERT_TRUE(shell.resultsVisible);
    shell.calls.clear();
    OnSearchTextChanged(view);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"results:0", "links:1"}));
    EXPECT_EQ(view.results.Count(), 50); // hiding the list does not empty it

    const std::string ref = GridRefFromResult(view.results, 3);
    ShowTile(ref.substr(0, 2).c_str(), ref[2] - '0', ref[5] - '0');
    shell.calls.clear();
    OnResultChosen(view, 3);
    EXPECT_EQ(shell.searchBox, ref);
    EXPECT_EQ(shell.calls.front(), "select:focus");
    ASSERT_FALSE(shell.cursor.empty());
    EXPECT_EQ(shell.cursor.back(), Target(ref));
}

TEST(IsGridReference, AsLocateTakesIt)
{
    for (const char* yes : {"NN166712", "NN16667128", "NN1666671288", "SV000000", "NN166712 and more"})
        EXPECT_TRUE(IsGridReference(yes)) << yes;
    for (const char* no : {"nn166712", "NN 166712", "NN16671", "XX166712", "NN16a712", "NN-12712", "  166712", ""})
        EXPECT_FALSE(IsGridReference(no)) << no;
}
