// The program's texts as UTF-8: where a well-formed sequence ends and which bytes are no UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

TEST(Utf8SequenceLength, MeasuresWellFormedSequencesAndRefusesEverythingElse)
{
    struct Case {
        std::string text;
        size_t length;
    };
    const Case cases[] = {
        {"Tan", 1},
        {"\xC5\xB7", 2},              // the Welsh y with circumflex of "T\xC5\xB7" (house)
        {"\xC3\xAC" "ghe", 2},        // the Gaelic i with grave of "Mh\xC3\xACghe"
        {"\xE2\x82\xAC", 3},          // the euro sign
        {"\xEF\xBF\xBD", 3},          // the replacement character itself
        {"\xF0\x9F\x8F\x94", 4},      // a mountain pictograph, past the basic plane
        {"\xF4\x8F\xBF\xBF", 4},      // the last code point
        {"", 0},
        {"\x80" "a", 0},              // a continuation byte with no lead
        {"\xC0\xAF", 0},              // overlong forms of '/'
        {"\xE0\x80\xAF", 0},
        {"\xF0\x80\x80\xAF", 0},
        {"\xED\xA0\x80", 0},          // a surrogate
        {"\xF4\x90\x80\x80", 0},      // past U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"\xC3", 0},                  // cut short by the end
        {"\xE2\x82", 0},
        {"\xC3" "a", 0},              // cut short by a plain letter
        {"\xE2\x82" "a", 0},
        {"\xE9", 0},                  // Latin-1 e acute is no UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8SequenceLength(c.text), c.length) << testing::PrintToString(c.text);
}
