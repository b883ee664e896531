/*
 * Reads railway lines from a GeoPackage and puts them onto the National Grid. ReadRailLines opens
 * the database read-only, takes the table and column from the first row of gpkg_geometry_columns,
 * and requires web Mercator. It then reads each row's blob in rowid order. ParseGpkgLines strips
 * the GeoPackage header and envelope, and ParseWkb reads the lines through WkbReader in the
 * geometry's own byte order. Each row that has a line of two or more points becomes one Rail
 * feature. A damaged blob or a failed transformation stops the reading and sets the error.
 */
#include "RailLines.h"

#include "grid/Osgb.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace {

// A bounds-checked cursor over the bytes: reading past the end sets a failure flag that stays set
// and yields zero bytes, so callers check Failed once after a batch of reads.
class WkbReader {
public:
    WkbReader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
    bool Failed() const { return failed_; }
    void SetLittle(bool little) { little_ = little; }
    uint8_t Byte()
    {
        if (p_ >= end_) {
            failed_ = true;
            return 0;
        }
        return *p_++;
    }
    uint32_t U32()
    {
        uint8_t b[4];
        for (uint8_t& x : b)
            x = Byte();
        // Example: bytes 01 00 00 00 give 1 when read little-endian and 16777216 when read
        // big-endian.
        return little_ ? uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24
                       : uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[0]) << 24;
    }
    double F64()
    {
        uint8_t b[8];
        for (int i = 0; i < 8; ++i)
            b[little_ ? i : 7 - i] = Byte();
        double d;
        std::memcpy(&d, b, 8);
        return d;
    }
    size_t Left() const { return static_cast<size_t>(end_ - p_); }
    void Skip(size_t n)
    {
        if (n > Left())
            failed_ = true;
        else
            p_ += n;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    bool little_ = true;
    bool failed_ = false;
};

// One WKB geometry: a LineString (2) or a MultiLineString (5) of them, ISO Z/M/ZM forms too.
bool ParseWkb(WkbReader& r, std::vector<std::vector<GridPoint>>& lines, int depth)
{
    // The byte-order marker is 1 for little-endian; any other value is taken as big-endian.
    r.SetLittle(r.Byte() == 1);
    const uint32_t type = r.U32();
    if (r.Failed())
        return false;
    // ISO codes add the dimensions in thousands: 1002 is LineString Z (one extra coordinate
    // skipped per point), and 3005 is MultiLineString ZM (two extra coordinates).
    const uint32_t base = type % 1000, dims = type / 1000;
    const size_t extra = dims == 1 || dims == 2 ? 1 : dims == 3 ? 2 : 0;
    if (dims > 3)
        return false;
    if (base == 2) {
        const uint32_t n = r.U32();
        // Each point needs at least 16 bytes, so a count above the remaining bytes divided by 16
        // cannot be genuine and is rejected before the loop.
        if (r.Failed() || n > r.Left() / 16)
            return false;
        std::vector<GridPoint> line;
        for (uint32_t i = 0; i < n; ++i) {
            const double x = r.F64(), y = r.F64();
            r.Skip(8 * extra);
            line.push_back(GridPoint{x, y});
        }
        if (r.Failed())
            return false;
        lines.push_back(std::move(line));
        return true;
    }
    // A MultiLineString is accepted only at the top level, and its members are parsed at depth 1,
    // so they must be LineStrings.
    if (base == 5 && depth == 0) {
        const uint32_t n = r.U32();
        // Each member needs at least 9 bytes (the order byte, the type and the count).
        if (r.Failed() || n > r.Left() / 9)
            return false;
        for (uint32_t i = 0; i < n; ++i)
            if (!ParseWkb(r, lines, 1))
                return false;
        return true;
    }
    return false;
}

} // namespace

bool ParseGpkgLines(const uint8_t* blob, size_t size, std::vector<std::vector<GridPoint>>& lines)
{
    lines.clear();
    // The fixed header is 8 bytes: the magic, the version, the flags and a 4-byte srs id.
    if (size < 8 || blob[0] != 'G' || blob[1] != 'P')
        return false;
    const uint8_t flags = blob[3];
    // The envelope code sits in bits 1 to 3; for example, code 1 adds 32 bytes (four doubles)
    // before the WKB.
    const int envelope = (flags >> 1) & 7;
    static const size_t envelopeBytes[] = {0, 32, 48, 48, 64};
    if (envelope > 4 || (flags & 0x10) != 0)  // no envelope code above 4; bit 4: empty geometry
        return false;
    const size_t header = 8 + envelopeBytes[envelope];
    if (size < header)
        return false;
    WkbReader r(blob + header, size - header);
    return ParseWkb(r, lines, 0) && !r.Failed();
}

bool ReadRailLines(const std::string& path, const COsgbTransform& grid, std::vector<GridFeature>& out,
                   std::string& error)
{
    out.clear();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close(db);
        return false;
    }
    std::string table, column;
    bool ok = true;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT table_name, column_name, srs_id FROM gpkg_geometry_columns", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        column = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        if (sqlite3_column_int(st, 2) != 3857) {
            error = path + ": the railway lines are not in web Mercator (EPSG:3857)";
            ok = false;
        }
    } else {
        error = path + ": not a GeoPackage of lines (" + sqlite3_errmsg(db) + ")";
        ok = false;
    }
    sqlite3_finalize(st);
    st = nullptr;
    // Doubles any embedded quote, so that names read from the file act as plain identifiers inside
    // the query.
    auto quoted = [](const std::string& name) {
        std::string q = "\"";
        for (char c : name)
            q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    if (ok && sqlite3_prepare_v2(db, ("SELECT " + quoted(column) + " FROM " + quoted(table) + " ORDER BY rowid").c_str(),
                                 -1, &st, nullptr) != SQLITE_OK) {
        error = path + ": " + sqlite3_errmsg(db);
        ok = false;
    }
    constexpr double kRadius = 6378137.0, kPi = 3.14159265358979323846;
    int row = 0;
    while (ok && sqlite3_step(st) == SQLITE_ROW) {
        ++row;
        const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
        const int size = sqlite3_column_bytes(st, 0);
        std::vector<std::vector<GridPoint>> lines;
        if (blob == nullptr || !ParseGpkgLines(blob, static_cast<size_t>(size), lines)) {
            error = path + ": the geometry of line " + std::to_string(row) + " is damaged";
            ok = false;
            break;
        }
        GridFeature f{OsmKind::Rail, 0, {}};
        for (auto& line : lines) {
            std::vector<double> xs, ys;
            for (const GridPoint& p : line) {
                // This is the inverse spherical Mercator. For example, east 0 and north 0 give
                // longitude 0 and latitude 0.
                xs.push_back(p.east / kRadius * 180.0 / kPi);
                ys.push_back((2 * std::atan(std::exp(p.north / kRadius)) - kPi / 2) * 180.0 / kPi);
            }
            // Converts the longitude and latitude lists in place into eastings and northings.
            if (!grid.Transform(xs, ys)) {
                error = "cannot move the railway lines onto the National Grid";
                ok = false;
                break;
            }
            for (size_t i = 0; i < line.size(); ++i)
                line[i] = GridPoint{xs[i], ys[i]};
            // Lines left with fewer than two points are dropped, and a row left with no lines adds
            // no feature.
            if (line.size() >= 2)
                f.parts.push_back(std::move(line));
        }
        if (!f.parts.empty())
            out.push_back(std::move(f));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}
