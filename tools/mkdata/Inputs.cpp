// CSV parsing of the hill and place extracts.
#include "Inputs.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>

#include "grid/NationalGrid.h"

std::vector<std::string> SplitCsvLine(const std::string& line)
{
    // Starts with one field, so an empty line yields one empty field. A comma inside quotes stays
    // in the field, and a doubled quote inside quotes becomes one quote. For example, a,"b,""c"""
    // splits into a and b,"c". Outside quotes, CR and LF are dropped.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    fields.back() += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r' && c != '\n') {
            fields.back() += c;
        }
    }
    return fields;
}

bool ParseGridRefMetres(const std::string& text, double& east, double& north)
{
    std::string letters, digits;
    // Letters count only before the first digit, and spaces are skipped anywhere. Any other
    // character rejects the reference.
    for (char c : text) {
        if (std::isalpha(static_cast<unsigned char>(c)) && digits.empty())
            letters += c;
        else if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c != ' ')
            return false;
    }
    // Needs exactly two letters and an even count of up to ten digits, split evenly between
    // easting and northing.
    if (letters.size() != 2 || digits.empty() || digits.size() % 2 != 0 || digits.size() > 10)
        return false;
    const size_t half = digits.size() / 2;
    double scale = 1;
    // Each half is scaled up to five digits of metres. For "NY 215 072", half is 3, scale is 100,
    // e is 21500 and n is 7200, and these are then placed inside the NY square.
    for (size_t i = half; i < 5; ++i)
        scale *= 10;
    const double e = std::atof(digits.substr(0, half).c_str()) * scale;
    const double n = std::atof(digits.substr(half).c_str()) * scale;
    int64_t fe = 0, fn = 0;
    if (!FullCoordinatesMetres(letters, static_cast<int64_t>(e), static_cast<int64_t>(n), fe, fn))
        return false;
    east = static_cast<double>(fe);
    north = static_cast<double>(fn);
    return true;
}

namespace {

// column maps each normalised header name to its field index, and rows holds the split data lines.
struct CsvTable {
    std::map<std::string, size_t> column;
    std::vector<std::vector<std::string>> rows;
};

bool ReadCsv(const std::string& path, CsvTable& table, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) {
            // Strips a UTF-8 byte order mark, which would otherwise become part of the first
            // column's name.
            if (line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
                line.erase(0, 3);
            const auto names = SplitCsvLine(line);
            for (size_t i = 0; i < names.size(); ++i) {
                std::string lower;
                // Header names lose spaces and underscores and are lowercased, so "X Coord" and
                // "x_coord" both match "xcoord". emplace keeps the first of two columns with the
                // same name.
                for (char c : names[i]) {
                    if (c != ' ' && c != '_')
                        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                table.column.emplace(lower, i);
            }
            header = false;
            continue;
        }
        // Blank lines are skipped, including the lone "\r" a CRLF file leaves.
        if (line.empty() || line == "\r")
            continue;
        table.rows.push_back(SplitCsvLine(line));
    }
    // header still being true means the file had no line at all.
    if (header) {
        error = path + " is empty";
        return false;
    }
    return true;
}

bool Need(const CsvTable& t, const std::string& path, std::initializer_list<const char*> names, std::string& error)
{
    for (const char* n : names) {
        if (t.column.find(n) == t.column.end()) {
            error = path + " has no column " + n;
            return false;
        }
    }
    return true;
}

// A missing column, or a row too short to reach it, yields a reference to a static empty string
// rather than an error.
const std::string& Field(const CsvTable& t, const std::vector<std::string>& row, const char* name)
{
    static const std::string empty;
    const auto it = t.column.find(name);
    if (it == t.column.end() || it->second >= row.size())
        return empty;
    return row[it->second];
}

} // namespace

bool LoadHills(const std::string& path, std::vector<HillInput>& hills, std::string& error)
{
    CsvTable t;
    if (!ReadCsv(path, t, error) || !Need(t, path, {"number", "name", "metres", "xcoord", "ycoord"}, error))
        return false;
    hills.clear();
    for (const auto& row : t.rows) {
        HillInput h;
        // atoi gives 0 for an empty or non-numeric field, and such rows are dropped below by
        // number <= 0.
        h.number = std::atoi(Field(t, row, "number").c_str());
        h.name = Field(t, row, "name");
        h.metres = std::atoi(Field(t, row, "metres").c_str());
        h.gridRef6 = Field(t, row, "gridref6");
        const std::string& x = Field(t, row, "xcoord");
        const std::string& y = Field(t, row, "ycoord");
        if (h.number <= 0 || x.empty() || y.empty())
            continue;
        h.east = std::atof(x.c_str());
        h.north = std::atof(y.c_str());
        const std::string& colHeight = Field(t, row, "colheight");
        // A col is kept only when it has a height and its grid reference parses. Otherwise hasCol
        // stays false.
        if (!colHeight.empty() && ParseGridRefMetres(Field(t, row, "colgridref"), h.colEast, h.colNorth)) {
            h.hasCol = true;
            h.colHeight = std::atof(colHeight.c_str());
            // A six-figure col names a 100 m cell; take its middle.
            std::string digits;
            for (char c : Field(t, row, "colgridref")) {
                if (std::isdigit(static_cast<unsigned char>(c)))
                    digits += c;
            }
            double cell = 1;
            // Uses the same digit count as the parse. Six figures give half 3 and a cell of 100 m,
            // so 50 m is added to each coordinate.
            for (size_t i = digits.size() / 2; i < 5; ++i)
                cell *= 10;
            h.colEast += cell / 2;
            h.colNorth += cell / 2;
        }
        hills.push_back(std::move(h));
    }
    // A file whose every row was skipped is an error, as is one with no rows.
    if (hills.empty()) {
        error = path + " holds no hills";
        return false;
    }
    return true;
}

bool LoadPlaces(const std::string& path, std::vector<PlaceInput>& places, std::string& error)
{
    CsvTable t;
    if (!ReadCsv(path, t, error) || !Need(t, path, {"name", "x", "y"}, error))
        return false;
    places.clear();
    for (const auto& row : t.rows) {
        PlaceInput p;
        p.name = Field(t, row, "name");
        const std::string& x = Field(t, row, "x");
        const std::string& y = Field(t, row, "y");
        // Rows without a name or either coordinate are dropped silently. The coordinates are taken
        // as metres directly.
        if (p.name.empty() || x.empty() || y.empty())
            continue;
        p.east = std::atof(x.c_str());
        p.north = std::atof(y.c_str());
        places.push_back(std::move(p));
    }
    // As with the hills, an empty result fails the load.
    if (places.empty()) {
        error = path + " holds no places";
        return false;
    }
    return true;
}
