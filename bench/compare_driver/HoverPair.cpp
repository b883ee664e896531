// Hover: DescribeHillsNear over a fixed list of 10,000 positions, against the same hills in an
// indexed SQLite table (one prepared query per position for the nine cells) building the same text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

#include "Compare.h"
#include "SqliteTables.h"
#include "data/HillDescriptions.h"
#include "data/HillTable.h"

namespace {

// Letters point into g_SquareLetters, or are "" over the sea; easting and northing stay within
// 0..999.
struct Position {
    const char* letters;
    int easting;
    int northing;
};

// Half of the positions lie within two cells of a summit (where the pointer lingers and texts are
// long), the rest anywhere in a named square; one in fifty is over the sea (no letters).
std::vector<Position> FixedPositions()
{
    // Only cells whose letters do not start with a blank count as named squares.
    std::vector<const char*> squares;
    for (int cell = 0; cell < kSquareCells; ++cell)
        if (g_SquareLetters[cell][0] != ' ')
            squares.push_back(g_SquareLetters[cell]);
    int hillCount = 0;
    while (g_Hills[hillCount].number != 0)
        ++hillCount;
    // The fixed seed gives the same 10,000 positions in every comparison, and both sides describe
    // this one list.
    std::mt19937 random(20261217);
    std::vector<Position> positions;
    positions.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        Position p{};
        // i % 50 == 49 is always odd, so all 5,000 even indices lie near summits, 200 are over the
        // sea and the other 4,800 lie anywhere in a named square. Braced lists evaluate left to
        // right, so easting always takes the first random number.
        if (i % 50 == 49) {
            p = {"", static_cast<int>(random() % 1000), static_cast<int>(random() % 1000)};
        } else if (i % 2 == 0) {
            const HillRecord& hill = g_Hills[random() % static_cast<unsigned>(hillCount)];
            const int cell = FindSquare(std::string(hill.gridRef6, 2));
            int e = 0, n = 0;
            // The six digits after the letters split into easting and northing, e.g. "166712"
            // gives 166 and 712; each then moves by -2 to +2 and is clamped, so 998 + 2 becomes
            // 999.
            std::sscanf(hill.gridRef6 + 2, "%3d%3d", &e, &n);
            e += static_cast<int>(random() % 5) - 2;
            n += static_cast<int>(random() % 5) - 2;
            p = {g_SquareLetters[cell], std::clamp(e, 0, 999), std::clamp(n, 0, 999)};
        } else {
            p = {squares[random() % squares.size()], static_cast<int>(random() % 1000),
                 static_cast<int>(random() % 1000)};
        }
        positions.push_back(p);
    }
    return positions;
}

// Pulls the hills of the nine cells around a position with one prepared statement whose IN list
// has nine slots, in id order.
class SqliteHover {
public:
    explicit SqliteHover(SqliteTables& tables)
    {
        std::string sql = "SELECT ";
        sql += SqliteTables::HillColumns();
        sql += " FROM hills WHERE gridref6 IN (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ORDER BY id";
        statement_ = tables.Prepare(sql);
    }
    ~SqliteHover() { sqlite3_finalize(statement_); }

    std::string Describe(const char* letters, int easting, int northing, const std::vector<int32_t>* dates)
    {
        char header[64];
        std::snprintf(header, sizeof header, "OS Grid: %s%03d%03d\r\n", letters, easting, northing);
        std::string text = header;
        int slot = 1;
        char cells[9][16];
        for (int e = easting - 1; e <= easting + 1; ++e)
            for (int n = northing - 1; n <= northing + 1; ++n)
                if (e >= 0 && e <= 999 && n >= 0 && n <= 999) {
                    std::snprintf(cells[slot - 1], sizeof cells[0], "%s%03d%03d", letters, e, n);
                    // SQLITE_STATIC does not copy, so cells must live until the steps below; every
                    // slot is bound again on each call, so no earlier call's bytes are ever
                    // stepped.
                    sqlite3_bind_text(statement_, slot, cells[slot - 1], -1, SQLITE_STATIC);
                    ++slot;
                }
        // Unused slots get NULL, which IN never matches.
        for (; slot <= 9; ++slot)
            sqlite3_bind_null(statement_, slot);
        while (sqlite3_step(statement_) == SQLITE_ROW)
            text += HillDescriptionLine(SqliteTables::HillFromRow(statement_), dates);
        sqlite3_reset(statement_);
        return text;
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace

std::vector<CompareRow> CompareHover(const CompareOptions& options)
{
    const std::vector<Position> positions = FixedPositions();
    // Hill numbers index dates directly, so it is sized one beyond the largest.
    int32_t largest = 0;
    for (int i = 0; g_Hills[i].number != 0; ++i)
        largest = std::max(largest, g_Hills[i].number);
    // A climbing log with a date for every third hill, so that dates are part of the texts.
    std::vector<int32_t> dates(static_cast<size_t>(largest) + 1, 0);
    for (size_t number = 0; number < dates.size(); number += 3)
        dates[number] = 20230715;

    SqliteTables tables;
    SqliteHover peer(tables);

    // Both sides must give the same texts before either is timed.
    size_t hillLines = 0;
    for (const Position& p : positions) {
        const std::string ours = DescribeHillsNear(p.letters, p.easting, p.northing, &dates);
        const std::string theirs = peer.Describe(p.letters, p.easting, p.northing, &dates);
        if (ours != theirs)
            throw std::runtime_error("SQLite text differs at " + std::string(p.letters) + " " +
                                     std::to_string(p.easting) + "," + std::to_string(p.northing));
        // Subtracting one drops the header's line end, so the count is the newlines the hill lines
        // bring.
        hillLines += static_cast<size_t>(std::count(ours.begin(), ours.end(), '\n')) - 1;
    }

    std::vector<double> oursTimes, oursCpu, peerTimes, floorTimes;
    // Every text's length is added so the calls' results are used; the note's sink == 0 test keeps
    // sink live to the end.
    size_t sink = 0;
    for (int run = 0; run < options.runs; ++run) {
        auto timeOurs = [&] {
            TimeRun(oursTimes, oursCpu, [&] {
                for (const Position& p : positions)
                    sink += DescribeHillsNear(p.letters, p.easting, p.northing, &dates).size();
            });
        };
        auto timePeer = [&] {
            const auto start = CompareClock::now();
            for (const Position& p : positions)
                sink += peer.Describe(p.letters, p.easting, p.northing, &dates).size();
            peerTimes.push_back(MillisecondsSince(start));
        };
        if (run % 2 == 0) {
            timeOurs();
            timePeer();
        } else {
            timePeer();
            timeOurs();
        }
        // The floor only walks the positions and reads their fields, with the asm barrier on every
        // iteration so the loop is not folded away.
        const auto start = CompareClock::now();
        for (const Position& p : positions) {
            sink += static_cast<size_t>(p.easting + p.northing) + static_cast<size_t>(p.letters[0]);
            asm volatile("" : : "r"(sink) : "memory");
        }
        floorTimes.push_back(MillisecondsSince(start));
    }

    // The slowest position: each position timed alone, the best of three, and the worst of those.
    std::vector<double> best(positions.size(), 1e300);
    // Each position is timed alone three times and best keeps its fastest; worst is the index of
    // the largest of those fastest times.
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < positions.size(); ++i) {
            const auto start = CompareClock::now();
            sink += DescribeHillsNear(positions[i].letters, positions[i].easting, positions[i].northing, &dates).size();
            best[i] = std::min(best[i], MillisecondsSince(start));
        }
    const size_t worst = static_cast<size_t>(std::max_element(best.begin(), best.end()) - best.begin());

    CompareRow row;
    row.task = "hover 10,000 positions";
    row.peer = "SQLite indexed query";
    // ours is the median time for all 10,000 positions, so the note's per-position figure is ours
    // * 1000 / 10,000 microseconds: 50 ms gives 5 us.
    row.ours = Median(oursTimes);
    row.peerTime = Median(peerTimes);
    row.floor = Median(floorTimes);
    row.oursCpu = Median(oursCpu);
    row.runs = options.runs;
    char note[200];
    std::snprintf(note, sizeof note, "%zu hill lines; ours %.2f us per position, worst %.2f us (%s %03d %03d)%s",
                  hillLines, row.ours * 1000 / static_cast<double>(positions.size()), best[worst] * 1000,
                  positions[worst].letters, positions[worst].easting, positions[worst].northing,
                  sink == 0 ? " " : "");
    row.note = note;
    return {row};
}
