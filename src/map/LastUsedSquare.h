// The last-used square: reading the first word of the last-used file at start-up, and the
// square's letters and digits taken from that text.
#pragma once
#include <string>

// Longest first word kept from the last-used file; a longer word is cut to this many characters
// (the square is named by its first eight characters, so nothing that matters is lost).
constexpr std::size_t kLastUsedTextLimit = 1023;

// The text shown when there is no last-used file (the 10 km square NN16).
inline const char* const kDefaultSquareText = "NN100600";

// Opens the last-used file for reading and writing without creating it (and without following a
// symbolic link). False when it cannot be opened. Otherwise text becomes the file's first word:
// leading blanks (blank, tab, line feed, carriage return, vertical tab, form feed) are skipped and
// the word runs to the next such character, a zero byte or the end of the file; empty when the
// file holds no word.
bool ReadLastUsedSquare(const std::string& path, std::string& text);

// The text the map starts from, given the file's first word: the word itself when its first two
// characters name a square of the table, otherwise the default square's text, as when there is no
// file. An empty word, or letters such as "00" or "XX", would give a map of blank tiles and a message
// for every missing tile file.
std::string StartSquareText(const std::string& word);

// The integer value of a piece of text as the C function atoi reads it: leading blanks skipped,
// an optional sign, then digits up to the first non-digit; no digits give 0.
int AtoiValue(const std::string& piece);

// Letters (the first two characters, fewer when the text is shorter), and the east and north
// digits: the atoi values of text positions 3 to 5 and 6 to 8, divided by 100.
void SquareFromText(const std::string& text, std::string& letters, int& eastDigit, int& northDigit);
