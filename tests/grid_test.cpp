// The National Grid square table, square lookup, neighbours and reference texts.
#include <gtest/gtest.h>

#include "grid/NationalGrid.h"

TEST(SquareTable, HasFiftySixNamedSquaresEachOnce)
{
    // Blank cells of the table start with a space, so only named squares are counted and looked
    // up.
    int named = 0;
    for (int i = 0; i < kSquareCells; ++i) {
        if (g_SquareLetters[i][0] == ' ')
            continue;
        ++named;
        // FindSquare returns the first match, so a name listed twice would give the earlier index
        // here and fail.
        EXPECT_EQ(FindSquare(g_SquareLetters[i]), i) << g_SquareLetters[i];
    }
    EXPECT_EQ(named, 56);
}

TEST(FindSquare, MatchesWholeTextCaseSensitively)
{
    // The table has seven squares to a row, from north to south: NN is row 5, column 2, and HP is
    // row 0, column 4.
    EXPECT_EQ(FindSquare("NN"), 5 * 7 + 2);
    EXPECT_EQ(FindSquare("HP"), 4);
    EXPECT_EQ(FindSquare("SV"), 12 * 7);
    EXPECT_EQ(FindSquare("  "), 0);  // two blanks find the first blank entry
    // Only the exact, whole, upper-case text matches, so lower case, extra or missing characters,
    // and an empty text all give -1.
    for (const char* none : {"nn", "NN1", "XX", "N", "", "Nn"})
        EXPECT_EQ(FindSquare(none), -1) << none;
}

TEST(SquareNeighbours, EdgesBlanksAndUnknownSquares)
{
    struct Case {
        const char* square;
        const char *north, *south, *west, *east;
    };
    // A neighbour that falls off the table or on a blank cell is empty. A square that cannot be
    // found gives four empty neighbours.
    const Case cases[] = {
        {"NN", "NH", "NS", "NM", "NO"}, {"HP", "", "HU", "", ""},   {"SV", "", "", "", "SW"},
        {"TG", "", "TM", "TF", ""},     {"OV", "", "TA", "NZ", ""}, {"TV", "TQ", "", "SZ", ""},
        {"XX", "", "", "", ""},         {"nn", "", "", "", ""},     {"NN1", "", "", "", ""},
        {"  ", "", "", "", ""},         {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const Neighbours n = SquareNeighbours(c.square);
        EXPECT_EQ(n.north, c.north) << c.square;
        EXPECT_EQ(n.south, c.south) << c.square;
        EXPECT_EQ(n.west, c.west) << c.square;
        EXPECT_EQ(n.east, c.east) << c.square;
    }
}

TEST(ReferenceTexts, SixFigureTenKmAndMetres)
{
    // Each figure is padded to three digits. Without letters, only the six digits are returned.
    EXPECT_EQ(SixFigureRef("SV", 5, 7), "SV005007");
    EXPECT_EQ(SixFigureRef("NN", 166, 712), "NN166712");
    EXPECT_EQ(SixFigureRef("", 166, 712), "166712");
    EXPECT_EQ(TenKmSquareText("SV", 0, 0), "SV000000");
    // Each single digit becomes that digit followed by 00, so 1 and 6 give 100 and 600.
    EXPECT_EQ(TenKmSquareText("NN", 1, 6), "NN100600");
    EXPECT_EQ(TenKmSquareText("", 0, 0), "000000");

    int64_t e = 0, n = 0;
    // Column 2 and row 5 give 2 * 100000 + 16600 east, and (12 - 5) * 100000 + 71200 north.
    ASSERT_TRUE(FullCoordinatesMetres("NN", 16600, 71200, e, n));
    EXPECT_EQ(e, 216600);
    EXPECT_EQ(n, 771200);
    ASSERT_TRUE(FullCoordinatesMetres("HP", 0, 0, e, n));
    EXPECT_EQ(e, 400000);
    EXPECT_EQ(n, 1200000);
    // OW is a blank cell, so the call fails.
    EXPECT_FALSE(FullCoordinatesMetres("OW", 0, 0, e, n));
}

TEST(ReadGridReference, SixEightAndTenFiguresNameThePoint)
{
    struct Case {
        const char* text;
        const char* letters;
        int east, north;  // metres within the square
    };
    // Six, eight and ten figures resolve to 100 m, 10 m and 1 m. Text after the digits is ignored.
    const Case cases[] = {
        {"NN166712", "NN", 16600, 71200},
        {"NN16667128", "NN", 16660, 71280},
        {"NN1666671288", "NN", 16666, 71288},
        {"NN1666671288 Ben Nevis", "NN", 16666, 71288},
        {"NN166712 Ben Nevis", "NN", 16600, 71200},
        {"SV0000000000", "SV", 0, 0},
        {"HP9999999999", "HP", 99999, 99999},
        // A run of digits that is neither eight nor ten long is read by its first six.
        {"NN1667128", "NN", 16600, 71200},
        {"NN16666712881", "NN", 16600, 66700},
        {"NN166712NN", "NN", 16600, 71200},
    };
    for (const Case& c : cases) {
        ReferencePoint point;
        ASSERT_TRUE(ReadGridReference(c.text, point)) << c.text;
        EXPECT_EQ(point.letters, c.letters) << c.text;
        EXPECT_EQ(point.eastMetres, c.east) << c.text;
        EXPECT_EQ(point.northMetres, c.north) << c.text;
    }
    for (const char* no : {"nn1666671288", "NN 1666671288", "NN16671", "NN16671A", "XX1666671288", "  16667128",
                           "NN-1667128", ""}) {
        ReferencePoint point;
        // A failed read must leave the point as it was.
        point.eastMetres = 7;
        EXPECT_FALSE(ReadGridReference(no, point)) << no;
        EXPECT_EQ(point.eastMetres, 7) << no;
    }
}
