// The National Grid square table and the operations on it.
#include "grid/NationalGrid.h"

#include <cstdio>
#include <cstring>

// Row 0 is the northernmost row; "NN" sits in row 5, column 2, so its cell index is 37.
const char g_SquareLetters[kSquareCells][3] = {
    "  ", "  ", "  ", "  ", "HP", "  ", "  ",
    "  ", "  ", "  ", "HT", "HU", "  ", "  ",
    "  ", "HW", "HX", "HY", "HZ", "  ", "  ",
    "NA", "NB", "NC", "ND", "  ", "  ", "  ",
    "NF", "NG", "NH", "NJ", "NK", "  ", "  ",
    "NL", "NM", "NN", "NO", "  ", "  ", "  ",
    "  ", "NR", "NS", "NT", "NU", "  ", "  ",
    "  ", "NW", "NX", "NY", "NZ", "OV", "  ",
    "  ", "  ", "SC", "SD", "SE", "TA", "  ",
    "  ", "  ", "SH", "SJ", "SK", "TF", "TG",
    "  ", "SM", "SN", "SO", "SP", "TL", "TM",
    "  ", "SR", "SS", "ST", "SU", "TQ", "TR",
    "SV", "SW", "SX", "SY", "SZ", "TV", "  ",
};

int FindSquare(const char* letters)
{
    if (letters == nullptr)
        return -1;
    for (int i = 0; i < kSquareCells; ++i) {
        // The blank entries compare equal to "  ", so FindSquare("  ") gives cell 0; IsNamedSquare
        // excludes that text.
        if (std::strcmp(g_SquareLetters[i], letters) == 0)
            return i;
    }
    return -1;
}

namespace {

void CopyIfNamed(int row, int column, char out[3])
{
    const char* entry = g_SquareLetters[row * kSquareColumns + column];
    // A blank entry leaves out as the empty text set by the caller.
    if (entry[0] != ' ') {
        out[0] = entry[0];
        out[1] = entry[1];
        out[2] = '\0';
    }
}

} // namespace

void SquareNeighbours(const char* square, char north[3], char south[3], char west[3], char east[3])
{
    // All four are emptied first so that an unknown square or a missing neighbour reads as empty.
    north[0] = south[0] = west[0] = east[0] = '\0';
    const int cell = FindSquare(square);
    if (cell < 0)
        return;
    const int row = cell / kSquareColumns;
    const int column = cell % kSquareColumns;
    // Row 0 is north, so the northern neighbour is the row before; rows and columns at the table's
    // edges have no neighbour on that side.
    if (row > 0)
        CopyIfNamed(row - 1, column, north);
    if (row < kSquareRows - 1)
        CopyIfNamed(row + 1, column, south);
    if (column > 0)
        CopyIfNamed(row, column - 1, west);
    if (column < kSquareColumns - 1)
        CopyIfNamed(row, column + 1, east);
}

Neighbours SquareNeighbours(const std::string& square)
{
    char n[3], s[3], w[3], e[3];
    SquareNeighbours(square.c_str(), n, s, w, e);
    return Neighbours{n, s, w, e};
}

std::string SixFigureRef(const std::string& letters, int easting, int northing)
{
    char buffer[64];
    // The buffer is wide enough for values beyond three digits, which then print in full.
    std::snprintf(buffer, sizeof buffer, "%03d%03d", easting, northing);
    return letters + buffer;
}

std::string TwoFigureKilometres(long kilometres)
{
    char text[8];
    // Adding 100 keeps negative kilometres in 0..99: -72 gives -72, then 28, then "28", and 328
    // gives "28" as well.
    std::snprintf(text, sizeof text, "%02ld", ((kilometres % 100) + 100) % 100);
    return text;
}

std::string TenKmSquareText(const std::string& letters, int eastDigit, int northDigit)
{
    // Digits are tens of kilometres, so 1 and 6 become 100 and 600 in 100 m units.
    return SixFigureRef(letters, eastDigit * 100, northDigit * 100);
}

bool ReadGridReference(const std::string& text, ReferencePoint& point)
{
    if (text.size() < 8 || !IsNamedSquare(text.substr(0, 2)))
        return false;
    size_t digits = 0;
    while (2 + digits < text.size() && text[2 + digits] >= '0' && text[2 + digits] <= '9')
        ++digits;
    if (digits < 6)
        return false;
    // Each half of the figures read, as a number of units of 1 m, 10 m or 100 m.
    const size_t half = digits == 10 ? 5 : digits == 8 ? 4 : 3;
    const int unit = half == 5 ? 1 : half == 4 ? 10 : 100;
    auto number = [&text](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    point.letters = text.substr(0, 2);
    point.eastMetres = number(2, half) * unit;
    point.northMetres = number(2 + half, half) * unit;
    return true;
}

int SquareCellAt(double easting, double northing)
{
    // Written as a negated range test so that a NaN coordinate also gives -1.
    if (!(easting >= 0 && easting < kSquareColumns * 100000.0 && northing >= 0 && northing < kSquareRows * 100000.0))
        return -1;
    return (kSquareRows - 1 - static_cast<int>(northing / 100000)) * kSquareColumns + static_cast<int>(easting / 100000);
}

int64_t SquareFalseEastingMetres(int cellIndex)
{
    // Column times 100 km; for cell 37 ("NN") that is 200,000 m.
    return static_cast<int64_t>(cellIndex % kSquareColumns) * 100000;
}

int64_t SquareFalseNorthingMetres(int cellIndex)
{
    // The row is flipped because row 0 is north; cell 37 in row 5 gives (12 - 5) × 100 km =
    // 700,000 m.
    return static_cast<int64_t>(kSquareRows - 1 - cellIndex / kSquareColumns) * 100000;
}

bool FullCoordinatesMetres(const std::string& letters, int64_t eastingMetres, int64_t northingMetres,
                           int64_t& fullEasting, int64_t& fullNorthing)
{
    const int cell = FindSquare(letters);
    if (cell < 0)
        return false;
    // For "NN" with 16,666 m and 71,288 m inside the square this gives 216,666 m and 771,288 m.
    fullEasting = SquareFalseEastingMetres(cell) + eastingMetres;
    fullNorthing = SquareFalseNorthingMetres(cell) + northingMetres;
    return true;
}
