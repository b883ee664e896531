// The text rules of Find: normalised names, stripping, and the reference inside a results line.
#include <gtest/gtest.h>

#include "search/Find.h"

TEST(NormaliseName, LowerCasesPlainLettersAndDropsBlanksApostrophesHyphens)
{
    struct Case {
        const char* text;
        const char* normalised;
    };
    const Case cases[] = {
        {"A' Chill", "achill"},
        {"Stob Coire a' Chairn", "stobcoireachairn"},
        {"ABINGDON-ON-THAMES", "abingdononthames"},
        {"Black Hill", "blackhill"},
        {" - ' ", ""},
        {"Westward Ho!", "westwardho!"},
        {"ABERGAVENNY/Y FENNI", "abergavenny/yfenni"},
        {"Aird Mh\xC3\xACghe", "airdmh\xC3\xACghe"},   // accented letters are kept as they are
        {"\xC3\x80ird Dhail", "\xC3\x80irddhail"},     // a capital with an accent is not lowered
        {"Tab\there", "tab\there"},                     // only the blank, not other white space
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseName(c.text), c.normalised) << c.text;
}

TEST(StripWhiteSpace, BothEndsOnly)
{
    EXPECT_EQ(StripWhiteSpace("  Ben Nevis \t\r\n"), "Ben Nevis");
    EXPECT_EQ(StripWhiteSpace(" \t \n"), "");
    EXPECT_EQ(StripWhiteSpace(""), "");
    EXPECT_EQ(StripWhiteSpace("NN166712"), "NN166712");
    EXPECT_EQ(StripWhiteSpace("\vA  B\f"), "A  B");
}

TEST(GridRefFromLine, TheFirstParenthesisedLettersAndSixDigits)
{
    struct Case {
        std::string line;
        const char* ref;
    };
    const Case cases[] = {
        {"Ben Nevis (NN166712) (1344m). Landranger: 41.  Munro", "NN166712"},
        {"A' Chill HIGHLAND (NG268051)", "NG268051"},
        {"Odd (1344m) (NN16a712) (SD643224) tail", "SD643224"}, // groups that are no reference are skipped
        {"(xx123456", "xx123456"},                              // the letters are not tested here
        {"No reference here", "Grid Ref not found"},
        {"", "Grid Ref not found"},
        {"Short (NN1667", "Grid Ref not found"},                // fewer than 8 characters after "("
        {"Ends (", "Grid Ref not found"},
        {"((NN166712)", "NN166712"},
        {"(NN16671(SD643224)", "SD643224"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridRefFromLine(c.line), c.ref) << c.line;

    ResultsList list;
    list.AddString("b (NN166712)", {ResultItem::Hill, 7});
    list.AddString("A (SD643224)", {ResultItem::Place, 3});
    list.AddString("c (NN000000)");
    EXPECT_EQ(GridRefFromResult(list, 0), "SD643224");
    EXPECT_EQ(GridRefFromResult(list, 1), "NN166712");
    EXPECT_EQ(GridRefFromResult(list, -1), "Grid Ref not found");
    EXPECT_EQ(GridRefFromResult(list, 3), "Grid Ref not found");
    // Each line keeps what it names through the sorted insertions.
    EXPECT_EQ(list.Item(0), (ResultItem{ResultItem::Place, 3}));
    EXPECT_EQ(list.Item(1), (ResultItem{ResultItem::Hill, 7}));
    EXPECT_EQ(list.Item(2), ResultItem{});
    EXPECT_EQ(list.Item(3), ResultItem{});
}

TEST(GridRefFromLine, NeverReadsPastTheEndOfALine)
{
    // Each line is held in its own exact-size heap buffer, so the sanitizer sees any read beyond it.
    for (size_t cut = 0; cut <= 10; ++cut) {
        const std::string full = "(NN166712)";
        const std::string line = full.substr(0, cut);
        const std::string ref = GridRefFromLine(line);
        EXPECT_EQ(ref, cut >= 9 ? "NN166712" : "Grid Ref not found") << cut;
    }
}
