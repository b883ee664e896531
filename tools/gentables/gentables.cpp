// Build-time generator of the built-in tables: reads an extract in data/ (hills.csv or places.csv)
// and writes a C++ source file holding the constant array, ended by its sentinel record.
// Any malformed line stops the build with the file name, the line number and what is wrong.
//
// Usage: gentables hills|places INPUT.csv OUTPUT.cpp
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "grid/NationalGrid.h"

namespace {

constexpr int kClassCount = 53;

struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Row = std::vector<std::string>;

// Reads RFC 4180 records: fields separated by commas, optionally quoted with doubled quotes inside,
// records ended by "\n" (a "\r" before it is refused: the extracts use "\n" alone).
class CsvReader {
public:
    explicit CsvReader(std::string text) : text_(std::move(text)) {}

    bool Next(Row& row)
    {
        row.clear();
        if (pos_ >= text_.size())
            return false;
        ++line_;
        std::string field;
        for (;;) {
            if (pos_ < text_.size() && text_[pos_] == '"') {
                ++pos_;
                for (;;) {
                    if (pos_ >= text_.size())
                        Fail("unterminated quoted field");
                    const char c = text_[pos_++];
                    if (c == '"') {
                        if (pos_ < text_.size() && text_[pos_] == '"') {
                            field += '"';
                            ++pos_;
                        } else {
                            break;
                        }
                    } else if (c == '\n' || c == '\r') {
                        Fail("line break inside a quoted field");
                    } else {
                        field += c;
                    }
                }
                if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n')
                    Fail("text after a closing quote");
            } else {
                while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n') {
                    const char c = text_[pos_++];
                    if (c == '"' || c == '\r')
                        Fail(c == '"' ? "quote inside an unquoted field" : "carriage return in the file");
                    field += c;
                }
            }
            row.push_back(field);
            field.clear();
            if (pos_ >= text_.size())
                Fail("the last line has no line end");
            if (text_[pos_++] == '\n')
                return true;
        }
    }

    int Line() const { return line_; }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw BadInput("line " + std::to_string(line_) + ": " + what);
    }

private:
    std::string text_;
    size_t pos_ = 0;
    int line_ = 0;
};

// A C++ string literal of the bytes; anything but printable ASCII is written as an octal escape.
std::string Literal(const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f || c == '?') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

bool IsDigits(const std::string& text, size_t from, size_t count)
{
    if (text.size() < from + count)
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// A six-figure reference: two capitals and six digits.
bool IsGridRef6(const std::string& text)
{
    return text.size() == 8 && IsCapital(text[0]) && IsCapital(text[1]) && IsDigits(text, 2, 6);
}

long WholeNumber(const CsvReader& reader, const std::string& text, const char* what, long low, long high)
{
    if (text.empty() || text.size() > 9 || !IsDigits(text, 0, text.size()))
        reader.Fail(std::string(what) + " \"" + text + "\" is not a whole number");
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < low || value > high)
        reader.Fail(std::string(what) + " " + text + " is outside " + std::to_string(low) + " to " +
                    std::to_string(high));
    return value;
}

void ExpectHeader(CsvReader& reader, const Row& expected)
{
    Row header;
    if (!reader.Next(header))
        throw BadInput("the file is empty");
    if (header != expected) {
        std::string names;
        for (const auto& name : expected)
            names += (names.empty() ? "" : ",") + name;
        reader.Fail("the header is not " + names);
    }
}

void GenerateHills(CsvReader& reader, std::ostream& out)
{
    const Row header = {"number", "name", "metres", "feet", "drop", "landranger", "gridref6",
                        "gridref10", "xcoord", "ycoord", "colgridref", "colheight", "classes"};
    ExpectHeader(reader, header);
    std::ostringstream refs;
    refs << "const char g_HillGridRefs[][9] = {\n";
    out << "// Generated from data/hills.csv by gentables; do not edit.\n"
           "#include \"data/HillTable.h\"\n\n"
           "const HillRecord g_Hills[] = {\n";
    std::set<long> numbers;
    std::set<std::string> finishedSquares;
    std::vector<int> firstOfSquare(kSquareCells, 0);
    std::string square;
    Row row;
    int records = 0;
    while (reader.Next(row)) {
        if (row.size() != header.size())
            reader.Fail("expected " + std::to_string(header.size()) + " fields, found " +
                        std::to_string(row.size()));
        const long number = WholeNumber(reader, row[0], "hill number", 1, 999999);
        if (!numbers.insert(number).second)
            reader.Fail("hill number " + row[0] + " occurs twice");
        const std::string& name = row[1];
        if (name.empty())
            reader.Fail("empty name");
        const long metres = WholeNumber(reader, row[2], "height in metres", 0, 2000);
        const long feet = WholeNumber(reader, row[3], "height in feet", 0, 7000);
        const long drop = WholeNumber(reader, row[4], "drop", 0, metres);
        const std::string& sheets = row[5];
        if (sheets.empty() || sheets.find_first_not_of("0123456789 ") != std::string::npos)
            reader.Fail("Landranger sheets \"" + sheets + "\"");
        const std::string& ref6 = row[6];
        const std::string& ref10 = row[7];
        if (!IsGridRef6(ref6))
            reader.Fail("six-figure reference \"" + ref6 + "\"");
        if (ref10.size() != 12 || ref10.compare(0, 2, ref6, 0, 2) != 0 || !IsDigits(ref10, 2, 10))
            reader.Fail("ten-figure reference \"" + ref10 + "\" does not match \"" + ref6 + "\"");
        const std::string& classes = row[12];
        if (classes.size() != kClassCount || classes.find_first_not_of("01") != std::string::npos)
            reader.Fail("classes must be 53 characters of 0 and 1");
        // The records of one square must form one run, the runs in ascending letter order.
        const std::string letters = ref6.substr(0, 2);
        if (letters != square) {
            if (!square.empty() && letters < square)
                reader.Fail("square " + letters + " stands after square " + square);
            if (!finishedSquares.insert(letters).second)
                reader.Fail("the hills of square " + letters + " are split");
            square = letters;
            const int cell = FindSquare(letters);
            if (cell < 0)
                reader.Fail("\"" + letters + "\" names no square");
            firstOfSquare[static_cast<size_t>(cell)] = records;
        }
        out << "{" << number << ",{";
        for (int i = 0; i < kClassCount; ++i)
            out << (i ? "," : "") << classes[static_cast<size_t>(i)];
        out << "}," << metres << "," << feet << "," << drop << "," << Literal(sheets) << ","
            << "g_HillGridRefs[" << records << "]," << Literal(ref10) << "," << Literal(name) << "},\n";
        refs << Literal(ref6) << ",\n";
        ++records;
    }
    if (records == 0)
        throw BadInput("no hills");
    out << "{0,{0},0,0,0,\"\",g_HillGridRefs[" << records << "],\"\",\"\"}};\n\n";
    // The references side by side; the records above point into this array.
    refs << "\"\"};\n";
    out << refs.str();
    // Where each square's run begins, so that nothing has to build the index at start-up.
    out << "\nint32_t g_SquareFirstHill[kSquareCells] = {";
    for (int cell = 0; cell < kSquareCells; ++cell)
        out << (cell ? "," : "") << firstOfSquare[static_cast<size_t>(cell)];
    out << "};\n";
}

// Whole metres from a coordinate of the gazetteer such as "238624.77", inside the grid's extent.
long Metres(const CsvReader& reader, const std::string& text, const char* what, long high)
{
    const size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    if (point != std::string::npos && (point + 1 == text.size() || !IsDigits(text, point + 1, text.size() - point - 1)))
        reader.Fail(std::string(what) + " \"" + text + "\" is not a number");
    long value = WholeNumber(reader, whole, what, 0, high);
    // Rounded to the nearest metre.
    if (point != std::string::npos && text[point + 1] >= '5')
        ++value;
    return std::min(value, high);
}

const char* PlaceKindName(const CsvReader& reader, const std::string& type)
{
    static const std::pair<const char*, const char*> kKinds[] = {
        {"City", "PlaceKind::City"},       {"Town", "PlaceKind::Town"},
        {"Village", "PlaceKind::Village"}, {"Hamlet", "PlaceKind::Hamlet"},
        {"Other Settlement", "PlaceKind::OtherSettlement"},
    };
    for (const auto& kind : kKinds)
        if (type == kind.first)
            return kind.second;
    reader.Fail("unknown kind of place \"" + type + "\"");
}

void GeneratePlaces(CsvReader& reader, std::ostream& out)
{
    const Row header = {"name", "county", "gridref", "x", "y", "local_type"};
    ExpectHeader(reader, header);
    out << "// Generated from data/places.csv by gentables; do not edit.\n"
           "#include \"data/PlaceTable.h\"\n\n"
           "const PlaceRecord g_Places[] = {\n";
    Row row;
    int records = 0;
    std::vector<std::vector<int>> ofSquare(kSquareCells);
    while (reader.Next(row)) {
        if (row.size() != header.size())
            reader.Fail("expected " + std::to_string(header.size()) + " fields, found " +
                        std::to_string(row.size()));
        if (row[0].empty())
            reader.Fail("empty name");
        if (row[1].empty())
            reader.Fail("empty county");
        if (!IsGridRef6(row[2]))
            reader.Fail("six-figure reference \"" + row[2] + "\"");
        const long east = Metres(reader, row[3], "easting", 699999);
        const long north = Metres(reader, row[4], "northing", 1299999);
        const int cell = static_cast<int>((12 - north / 100000) * kSquareColumns + east / 100000);
        if (g_SquareLetters[cell][0] == ' ')
            reader.Fail("the place lies in no square");
        ofSquare[static_cast<size_t>(cell)].push_back(records);
        out << "{" << Literal(row[0]) << "," << Literal(row[1]) << "," << Literal(row[2]) << "," << east << ","
            << north << "," << PlaceKindName(reader, row[5]) << "},\n";
        ++records;
    }
    if (records == 0)
        throw BadInput("no places");
    out << "{\"\",\"\",\"\",0,0,PlaceKind::OtherSettlement}};\n\n";
    // The places of each square side by side, and where each square's run begins and ends.
    out << "const int32_t g_PlacesBySquare[] = {";
    std::ostringstream first;
    first << "const int32_t g_SquareFirstPlace[kSquareCells + 1] = {";
    int written = 0;
    for (int cell = 0; cell < kSquareCells; ++cell) {
        first << written << ",";
        for (int index : ofSquare[static_cast<size_t>(cell)])
            out << (written++ % 16 == 0 ? "\n" : "") << index << ",";
    }
    first << written << "};\n";
    out << "-1};\n" << first.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::string(argv[1]) != "hills" && std::string(argv[1]) != "places")) {
        std::cerr << "usage: gentables hills|places INPUT.csv OUTPUT.cpp\n";
        return 2;
    }
    const std::string kind = argv[1], input = argv[2], output = argv[3];
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << "gentables: cannot read " << input << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::ostringstream generated;
    try {
        CsvReader reader(text.str());
        if (kind == "hills")
            GenerateHills(reader, generated);
        else
            GeneratePlaces(reader, generated);
    } catch (const BadInput& error) {
        std::cerr << input << ": " << error.what() << "\n";
        std::remove(output.c_str());
        return 1;
    }
    // Written whole to a temporary name first, so a failed run never leaves a partial table.
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << generated.str();
        if (!out.flush()) {
            std::cerr << "gentables: cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::cerr << "gentables: cannot rename " << temporary << " to " << output << "\n";
        return 1;
    }
    return 0;
}
