// The 100 km squares of the Ordnance Survey National Grid: the square table, the lookup of a
// letter pair, the four neighbours of a square, and the text forms of grid references.
#pragma once
#include <cstdint>
#include <string>

// 13 rows (row 0 northernmost) by 7 columns (column 0 westernmost), stored row by row.
// Entries that name no square hold two blanks.
constexpr int kSquareRows = 13;
constexpr int kSquareColumns = 7;
constexpr int kSquareCells = kSquareRows * kSquareColumns;
extern const char g_SquareLetters[kSquareCells][3];

// Cell index (row * 7 + column) of the first entry equal to letters as a whole text, case-sensitive;
// -1 when there is none. Only an exact two-character text can be found.
int FindSquare(const char* letters);
inline int FindSquare(const std::string& letters) { return FindSquare(letters.c_str()); }

// Whether the text is the two letters of a square of the table; the blank entries name no square.
inline bool IsNamedSquare(const std::string& letters) { return letters != "  " && FindSquare(letters) >= 0; }

// Four neighbours of the square: each output is the adjacent square's letters, or empty where
// the neighbour is a blank entry, lies outside the table, or the square is not found.
void SquareNeighbours(const char* square, char north[3], char south[3], char west[3], char east[3]);

struct Neighbours {
    std::string north, south, west, east;
};
Neighbours SquareNeighbours(const std::string& square);

// "%s%03d%03d": letters, easting and northing in 100 m units, e.g. "NN166712".
std::string SixFigureRef(const std::string& letters, int easting, int northing);

// The two figures a grid line is numbered by on walkers' maps: its kilometres within the 100 km
// square, e.g. the easting line 328 km -> "28".
std::string TwoFigureKilometres(long kilometres);

// The six-figure text of a 10 km square's south-west corner, e.g. NN with digits 1 and 6 -> "NN100600".
std::string TenKmSquareText(const std::string& letters, int eastDigit, int northDigit);

// A typed grid reference read as the point it names, in metres from its square's south-west corner.
// The text starts with the two capital letters of a named square, followed at once by the digits:
// eight of them (10 m, e.g. "NN16667128") or ten (1 m, e.g. "NN1666671288") when the run of digits
// is exactly that long, otherwise the first six (100 m, e.g. "NN166712"); whatever follows the
// digits read is ignored. False, touching nothing, when the text is no reference (small letters, a
// blank after the letters, fewer than six digits).
struct ReferencePoint {
    std::string letters;
    int eastMetres = 0;   // 0 .. 99,999
    int northMetres = 0;  // 0 .. 99,999
};
bool ReadGridReference(const std::string& text, ReferencePoint& point);

// The cell index of the table entry whose 100 km square holds the point (full metres); -1 beyond
// the table. The entry may be one that names no square.
int SquareCellAt(double easting, double northing);

// False origin of a cell index in metres.
int64_t SquareFalseEastingMetres(int cellIndex);
int64_t SquareFalseNorthingMetres(int cellIndex);

// Full National Grid coordinates in metres of a position inside a named square given in metres;
// false when the letters name no square.
bool FullCoordinatesMetres(const std::string& letters, int64_t eastingMetres, int64_t northingMetres,
                           int64_t& fullEasting, int64_t& fullNorthing);
