// Find: the search steps for a fixed set of texts, against SQLite LIKE queries building the same
// lines and against grep -i -c on the two extracts.
#include <cstdio>
#include <stdexcept>

#include "Compare.h"

#if BRACKWOLD_COMPARE_FIND
#include "SqliteTables.h"
#include "data/HillDescriptions.h"
#include "data/PlaceTable.h"
#include "platform/Text.h"
#include "search/Find.h"

namespace {

// Names, parts of names, places, numbers, a name typed with a hyphen for a blank, no match, and
// the empty text (every hill up to the limit).
const char* const kTexts[] = {
    "Ben Nevis", "Black Hill", "Helvellyn", "ben", "a", "knock", "Keswick", "Fort William", "llan",
    "1", "278", "19908", "black-hill", "Zzyzx Qwerty", "",
};

// Puts a backslash before each %, _ and backslash so that, under the queries' ESCAPE '\', the text
// matches only itself: "50%_off" becomes "50\%\_off". With no wildcard left, byName_ compares
// against whole names.
std::string EscapeLike(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Lowercases the name and removes blanks, apostrophes (the '''' is one quote inside SQL) and
// hyphens, so "Black Hill" and "black-hill" both become "blackhill".
const char* kNormalisedName = "replace(replace(replace(lower(name), ' ', ''), '''', ''), '-', '')";

// The same steps as Find's, written as a developer with the tables in SQLite would write them.
class SqliteFind {
public:
    // Prepares the five statements once; each Search binds fresh values to them. byNumber_ keeps
    // only the first hill with that number by id, byNormalised_ has no limit, and the two
    // containing queries take their limit as ?2.
    explicit SqliteFind(SqliteTables& tables)
    {
        const std::string hills = std::string("SELECT ") + SqliteTables::HillColumns() + " FROM hills WHERE ";
        byNumber_ = tables.Prepare(hills + "number = ?1 ORDER BY id LIMIT 1");
        byName_ = tables.Prepare(hills + "name LIKE ?1 ESCAPE '\\' ORDER BY id");
        containing_ = tables.Prepare(hills + "name LIKE ?1 ESCAPE '\\' ORDER BY id LIMIT ?2");
        byNormalised_ = tables.Prepare(hills + kNormalisedName + " = ?1 ORDER BY id");
        places_ = tables.Prepare(std::string("SELECT name, county, gridref FROM places WHERE ") + kNormalisedName +
                                 " LIKE ?1 ESCAPE '\\' ORDER BY id LIMIT ?2");
    }
    ~SqliteFind()
    {
        for (sqlite3_stmt* s : {byNumber_, byName_, containing_, byNormalised_, places_})
            sqlite3_finalize(s);
    }

    // A text of digits only looks up a hill number; any other text looks for a whole name, then,
    // only if that found nothing, for names containing it. If the list is still empty the
    // normalised name must equal the stored one, and last, places whose normalised name contains
    // the text fill what room is left. Each step reads list.Count() to see what earlier steps
    // added.
    void Search(const std::string& text, ResultsList& list)
    {
        // The empty text is not digits, so it takes the name path, where "%%" matches every hill
        // up to the limit.
        bool digits = !text.empty();
        long long number = 0;
        for (char c : text) {
            digits = digits && c >= '0' && c <= '9';
            // Accumulation stops once number passes 2147483647, so long runs of digits cannot
            // overflow: at most one step beyond, 2147483647 * 10 + 9, still fits in long long.
            if (digits && number <= 2147483647LL)
                number = number * 10 + (c - '0');
        }
        if (digits) {
            // "0" or a number beyond int range adds no hill, but the text still reaches the
            // normalised and place steps.
            if (number > 0 && number <= 2147483647LL) {
                sqlite3_bind_int64(byNumber_, 1, number);
                AddHills(byNumber_, list);
            }
        } else {
            const std::string exact = EscapeLike(text);
            sqlite3_bind_text(byName_, 1, exact.c_str(), -1, SQLITE_TRANSIENT);
            AddHills(byName_, list);
            if (list.Count() == 0) {
                const std::string part = "%" + exact + "%";
                sqlite3_bind_text(containing_, 1, part.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(containing_, 2, kResultLimit);
                AddHills(containing_, list);
            }
        }
        const std::string normalised = NormaliseName(text);
        if (list.Count() == 0) {
            sqlite3_bind_text(byNormalised_, 1, normalised.c_str(), -1, SQLITE_TRANSIENT);
            AddHills(byNormalised_, list);
        }
        // Places take only the room left: with three hill lines already found, ?2 is kResultLimit
        // - 3.
        if (list.Count() < kResultLimit) {
            const std::string part = "%" + EscapeLike(normalised) + "%";
            sqlite3_bind_text(places_, 1, part.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(places_, 2, kResultLimit - list.Count());
            while (sqlite3_step(places_) == SQLITE_ROW) {
                auto column = [this](int c) { return reinterpret_cast<const char*>(sqlite3_column_text(places_, c)); };
                list.AddString(FormatText("%s %s (%s)", column(0), column(1), column(2)));
            }
            // Without this reset, and the one in AddHills, the statement stays mid-run, and SQLite
            // rejects new bindings on such a statement, so the next Search would fail.
            sqlite3_reset(places_);
        }
    }

private:
    // Turns each row into the same line Find's own steps add, so the two lists can be compared
    // line for line.
    static void AddHills(sqlite3_stmt* statement, ResultsList& list)
    {
        while (sqlite3_step(statement) == SQLITE_ROW)
            list.AddString(HillResultLine(SqliteTables::HillFromRow(statement)));
        sqlite3_reset(statement);
    }

    sqlite3_stmt* byNumber_ = nullptr;
    sqlite3_stmt* byName_ = nullptr;
    sqlite3_stmt* containing_ = nullptr;
    sqlite3_stmt* byNormalised_ = nullptr;
    sqlite3_stmt* places_ = nullptr;
};

} // namespace

// First checks that both searches give the same lines for every text, throwing otherwise; only
// then times ours, SQLite and grep for each text in each run, and a floor separately.
std::vector<CompareRow> CompareFind(const CompareOptions& options)
{
    SqliteTables tables;
    SqliteFind peer(tables);
    const std::string hillsCsv = options.source + "/data/hills.csv";
    const std::string placesCsv = options.source + "/data/places.csv";
    const bool haveGrep = HaveProgram("grep");

    const size_t textCount = sizeof kTexts / sizeof kTexts[0];
    std::vector<std::vector<double>> ours(textCount), oursCpu(textCount), sqlite(textCount), grep(textCount);
    std::vector<int> lineCounts(textCount);
    for (size_t t = 0; t < textCount; ++t) {
        ResultsList a, b;
        SearchHillsAndPlaces(kTexts[t], a);
        peer.Search(kTexts[t], b);
        if (a.Lines() != b.Lines())
            throw std::runtime_error(std::string("SQLite lines differ for \"") + kTexts[t] + "\"");
        lineCounts[t] = a.Count();
    }

    for (int run = 0; run < options.runs; ++run) {
        for (size_t t = 0; t < textCount; ++t) {
            auto timeOurs = [&] {
                // The list is made outside TimeRun, so only the search itself is timed.
                ResultsList list;
                TimeRun(ours[t], oursCpu[t], [&] { SearchHillsAndPlaces(kTexts[t], list); });
            };
            auto timeSqlite = [&] {
                ResultsList list;
                const auto start = CompareClock::now();
                peer.Search(kTexts[t], list);
                sqlite[t].push_back(MillisecondsSince(start));
            };
            // The order swaps with both run and text: in run 0 the first text times ours first and
            // the second times SQLite first, and run 1 turns both round.
            if ((run + static_cast<int>(t)) % 2 == 0) {
                timeOurs();
                timeSqlite();
            } else {
                timeSqlite();
                timeOurs();
            }
            if (haveGrep) {
                const auto start = CompareClock::now();
                // -F takes the text literally and -e keeps a text starting with a hyphen from
                // being read as an option. The exit status is ignored, so a text with no match is
                // timed like any other; the time includes starting grep.
                RunProgram({"grep", "-i", "-c", "-F", "-e", kTexts[t], hillsCsv, placesCsv});
                grep[t].push_back(MillisecondsSince(start));
            }
        }
    }

    // The floor: one pass over every hill name and place name, looking at each byte once.
    std::vector<double> floorTimes;
    for (int run = 0; run < options.runs; ++run) {
        size_t sink = 0;
        const auto start = CompareClock::now();
        for (int i = 0; g_Hills[i].number != 0; ++i)
            for (const char* c = g_Hills[i].name; *c; ++c)
                sink += static_cast<unsigned char>(*c);
        for (int i = 0; g_Places[i].name[0] != '\0'; ++i)
            for (const char* c = g_Places[i].name; *c; ++c)
                sink += static_cast<unsigned char>(*c);
        // The empty asm takes sink as input and clobbers memory, so the compiler must compute the
        // sum and cannot drop the loops.
        asm volatile("" : : "r"(sink) : "memory");
        // One pass is scaled by the number of texts, since ours is a sum over all of them.
        floorTimes.push_back(MillisecondsSince(start) * static_cast<double>(textCount));
    }

    // Each total adds the per-text medians rather than taking a median of per-run totals; slowest
    // tracks the text with our largest median.
    double oursTotal = 0, cpuTotal = 0, sqliteTotal = 0, grepTotal = 0, slowest = 0;
    size_t slowestText = 0;
    for (size_t t = 0; t < textCount; ++t) {
        const double mine = Median(ours[t]);
        oursTotal += mine;
        cpuTotal += Median(oursCpu[t]);
        sqliteTotal += Median(sqlite[t]);
        grepTotal += haveGrep ? Median(grep[t]) : 0;
        if (mine > slowest) {
            slowest = mine;
            slowestText = t;
        }
    }
    CompareRow row;
    row.task = "find " + std::to_string(textCount) + " texts";
    row.peer = "SQLite LIKE";
    row.ours = oursTotal;
    row.peerTime = sqliteTotal;
    row.floor = Median(floorTimes);
    row.oursCpu = cpuTotal;
    row.runs = options.runs;
    char note[200];
    std::snprintf(note, sizeof note, "slowest text for us: \"%s\" %.2f ms (%d lines); floor: one pass over every name per text",
                  kTexts[slowestText], slowest, lineCounts[slowestText]);
    row.note = note;
    // The grep row keeps ours and floor from row; its oursCpu is negative so processor time shows
    // on the SQLite row only, and without grep its peer time stays negative, meaning not measured.
    CompareRow grepRow = row;
    grepRow.peer = "grep -i -c (extracts)";
    grepRow.oursCpu = -1;
    grepRow.peerTime = haveGrep ? grepTotal : -1;
    grepRow.note = haveGrep ? "" : "grep not found";
    return {row, grepRow};
}

#else

// Only task and note are set; every time keeps its default -1, which marks it as not measured.
std::vector<CompareRow> CompareFind(const CompareOptions&)
{
    CompareRow row;
    row.task = "find";
    row.note = "not run: the search steps are not built yet";
    return {row};
}

#endif
