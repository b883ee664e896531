// The built-in gazetteer: its size, the forms of its texts and the order of its records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "data/PlaceTable.h"
#include "grid/NationalGrid.h"

namespace {

// The sort text of a place: name, comma, county, with capitals A to Z as small letters and the
// accented letters of the gazetteer (UTF-8) as their plain small letter. Fails on any other
// non-ASCII letter, so a new accent in the data cannot go unnoticed.
std::string SortText(const std::string& text)
{
    struct Accent {
        const char* utf8;
        char plain;
    };
    static const Accent kAccents[] = {
        {"\xC3\xA0", 'a'}, {"\xC3\xA1", 'a'}, {"\xC3\xA2", 'a'}, {"\xC3\x80", 'a'},
        {"\xC3\xA8", 'e'}, {"\xC3\xAA", 'e'}, {"\xC3\xAC", 'i'}, {"\xC3\xAE", 'i'},
        {"\xC3\x8C", 'i'}, {"\xC3\xB2", 'o'}, {"\xC3\xB4", 'o'}, {"\xC3\x92", 'o'},
        {"\xC3\xB9", 'u'}, {"\xC3\xBB", 'u'}, {"\xC5\xB5", 'w'}, {"\xC5\xB7", 'y'},
    };
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
            ++i;
            continue;
        }
        bool known = false;
        for (const Accent& accent : kAccents) {
            if (text.compare(i, 2, accent.utf8) == 0) {
                out += accent.plain;
                i += 2;
                known = true;
                break;
            }
        }
        if (!known) {
            ADD_FAILURE() << "unexpected letter in " << text;
            ++i;
        }
    }
    return out;
}

std::string SortKey(const PlaceRecord& place)
{
    return SortText(std::string(place.name) + "," + place.county);
}

int IndexOf(const char* name, const char* county)
{
    for (int i = 0; g_Places[i].name[0] != '\0'; ++i)
        if (std::strcmp(g_Places[i].name, name) == 0 && std::strcmp(g_Places[i].county, county) == 0)
            return i;
    return -1;
}

} // namespace

TEST(PlaceTable, SizeFirstAndLast)
{
    int count = 0;
    while (g_Places[count].name[0] != '\0')
        ++count;
    EXPECT_EQ(count, 31694);
    EXPECT_STREQ(g_Places[0].name, "A' Chill");
    EXPECT_STREQ(g_Places[0].county, "HIGHLAND");
    EXPECT_STREQ(g_Places[count - 1].name, "Zouch");
    // The terminator's texts are all empty.
    EXPECT_STREQ(g_Places[count].county, "");
    EXPECT_STREQ(g_Places[count].gridRef, "");
}

TEST(PlaceTable, TextForms)
{
    std::set<std::string> counties;
    for (int i = 0; g_Places[i].name[0] != '\0'; ++i) {
        const PlaceRecord& place = g_Places[i];
        ASSERT_EQ(std::strlen(place.gridRef), 8u) << place.name;
        EXPECT_GE(FindSquare(std::string(place.gridRef, 2)), 0) << place.gridRef;
        for (const char* p = place.gridRef + 2; *p; ++p)
            EXPECT_TRUE(*p >= '0' && *p <= '9') << place.gridRef;
        for (const char* p = place.county; *p; ++p)
            EXPECT_FALSE(*p >= 'a' && *p <= 'z') << place.county;
        // A results line gives its reference in parentheses; no name may hold a "(" followed by
        // something that reads as one ("Mochras (Shell Island)" is harmless).
        for (const char* p = std::strchr(place.name, '('); p; p = std::strchr(p + 1, '(')) {
            bool digits = std::strlen(p + 1) >= 8;
            for (int k = 3; digits && k <= 8; ++k)
                digits = p[k] >= '0' && p[k] <= '9';
            EXPECT_FALSE(digits) << place.name;
        }
        counties.insert(place.county);
    }
    EXPECT_EQ(counties.size(), 206u);
    for (const char* county : {"DEVON COUNTY", "HIGHLAND", "CAMDEN", "CARDIFF/CAERDYDD", "POWYS/POWYS",
                               "THE VALE OF GLAMORGAN/BRO MORGANNWG", "CITY OF EDINBURGH"})
        EXPECT_EQ(counties.count(county), 1u) << county;

    // A second name in another language follows a "/".
    EXPECT_GE(IndexOf("A' Chr\xC3\xACon L\xC3\xA0raich/Crianlarich", "STIRLING"), 0);
    const int aberdeen = IndexOf("Aberdeen", "ABERDEEN CITY");
    ASSERT_GE(aberdeen, 0);
    EXPECT_STREQ(g_Places[aberdeen].gridRef, "NJ944065");
}

TEST(PlaceTable, SortedByNameCommaCountyIgnoringCaseAndAccents)
{
    for (int i = 1; g_Places[i].name[0] != '\0'; ++i) {
        ASSERT_LE(SortKey(g_Places[i - 1]), SortKey(g_Places[i]))
            << g_Places[i - 1].name << ", " << g_Places[i - 1].county << " before " << g_Places[i].name
            << ", " << g_Places[i].county;
    }
}

TEST(PlaceTable, OrderCases)
{
    struct Case {
        const char* firstName;
        const char* firstCounty;
        const char* laterName;
        const char* laterCounty;
    };
    const Case cases[] = {
        // A blank sorts before the comma, the comma before letters.
        {"Abbey Village", "LANCASHIRE COUNTY", "Abbey", "DEVON COUNTY"},
        {"Abbey", "DEVON COUNTY", "Abbeystead", "LANCASHIRE COUNTY"},
        // The same name is ordered by county.
        {"Keswick", "CUMBRIA COUNTY", "Keswick", "NORFOLK COUNTY"},
        // Capitals sort as small letters.
        {"Bourton on Dunsmore", "WARWICKSHIRE COUNTY", "Bourton Westwood", "SHROPSHIRE"},
        {"leysters Pole", "COUNTY OF HEREFORDSHIRE", "Leysters", "COUNTY OF HEREFORDSHIRE"},
        // Accented names stand where the plain spelling would.
        {"Aintree", "SEFTON", "\xC3\x80ird Dhail", "NA H-EILEANAN AN IAR"},
        {"\xC3\x80ird Dhail", "NA H-EILEANAN AN IAR", "Airdrie", "NORTH LANARKSHIRE"},
    };
    for (const Case& c : cases) {
        const int first = IndexOf(c.firstName, c.firstCounty);
        const int later = IndexOf(c.laterName, c.laterCounty);
        ASSERT_GE(first, 0) << c.firstName;
        ASSERT_GE(later, 0) << c.laterName;
        EXPECT_LT(first, later) << c.firstName << " / " << c.laterName;
    }
    EXPECT_EQ(IndexOf("Abbey", "DEVON COUNTY"), IndexOf("Abbey Village", "LANCASHIRE COUNTY") + 1);
}

TEST(PlaceTable, PositionsKindsAndTheIndexBySquare)
{
    // Crianlarich, a village: its metres rounded from the gazetteer's 238624.77, 725334.81.
    const int crianlarich = IndexOf("A' Chr\xC3\xACon L\xC3\xA0raich/Crianlarich", "STIRLING");
    ASSERT_GE(crianlarich, 0);
    EXPECT_EQ(g_Places[crianlarich].east, 238625);
    EXPECT_EQ(g_Places[crianlarich].north, 725335);
    EXPECT_EQ(g_Places[crianlarich].kind, PlaceKind::Village);
    const int penrith = IndexOf("Penrith", "CUMBRIA COUNTY");
    ASSERT_GE(penrith, 0);
    EXPECT_EQ(g_Places[penrith].kind, PlaceKind::Town);

    // Every place once in the index, in the run of the square its metres fall in, in table order.
    int count = 0;
    while (g_Places[count].name[0] != '\0')
        ++count;
    EXPECT_EQ(g_SquareFirstPlace[0], 0);
    EXPECT_EQ(g_SquareFirstPlace[kSquareCells], count);
    std::vector<int> seen(static_cast<size_t>(count), 0);
    for (int cell = 0; cell < kSquareCells; ++cell) {
        for (int k = g_SquareFirstPlace[cell]; k < g_SquareFirstPlace[cell + 1]; ++k) {
            const int index = g_PlacesBySquare[k];
            ASSERT_TRUE(index >= 0 && index < count);
            ++seen[static_cast<size_t>(index)];
            const PlaceRecord& p = g_Places[index];
            EXPECT_EQ((12 - p.north / 100000) * kSquareColumns + p.east / 100000, cell) << p.name;
            if (k > g_SquareFirstPlace[cell]) {
                EXPECT_LT(g_PlacesBySquare[k - 1], index);
            }
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), count);
    // The six-figure reference and the metres name the same square, but for a few on a border.
    int agree = 0;
    for (int i = 0; i < count; ++i) {
        const int cell = (12 - g_Places[i].north / 100000) * kSquareColumns + g_Places[i].east / 100000;
        agree += std::strncmp(g_SquareLetters[cell], g_Places[i].gridRef, 2) == 0 ? 1 : 0;
    }
    EXPECT_GT(agree, count - 10);
}
