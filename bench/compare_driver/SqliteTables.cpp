// Fills the in-memory SQLite tables from g_Hills and g_Places.
#include "SqliteTables.h"

#include <stdexcept>

#include "data/PlaceTable.h"

// The constructor fills both tables inside one transaction and creates the indexes and runs
// ANALYZE only after the commit, so the inserts do not update the indexes row by row and the
// statistics cover the full tables.
SqliteTables::SqliteTables()
{
    // ":memory:" gives a private database that exists only as long as this connection.
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK)
        throw std::runtime_error("sqlite3_open failed");
    Exec("CREATE TABLE hills (id INTEGER PRIMARY KEY, number INTEGER, name TEXT, metres INTEGER, "
         "feet INTEGER, dropm INTEGER, landranger TEXT, gridref6 TEXT, gridref10 TEXT, classes INTEGER)");
    Exec("CREATE TABLE places (id INTEGER PRIMARY KEY, name TEXT, county TEXT, gridref TEXT)");
    Exec("BEGIN");
    // One prepared statement serves every hill: each pass binds, steps and resets it, and it is
    // finalized once after the loop.
    sqlite3_stmt* hill = Prepare("INSERT INTO hills VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    // g_Hills ends at the first record whose number is zero, and that record is not inserted; the
    // row id is the array index i.
    for (int i = 0; g_Hills[i].number != 0; ++i) {
        const HillRecord& h = g_Hills[i];
        // The per-class flags fold into one bitmask with bit c set when classes[c] is non-zero, so
        // flags {1, 0, 1} store 5; HillFromRow unpacks bits in the same order.
        int64_t classes = 0;
        for (int c = 0; c < kClassCount; ++c)
            if (h.classes[c] != 0)
                classes |= int64_t{1} << c;
        sqlite3_bind_int(hill, 1, i);
        sqlite3_bind_int(hill, 2, h.number);
        // SQLITE_STATIC makes SQLite use the record's text in place without copying it, so the
        // strings must stay valid until the step has finished.
        sqlite3_bind_text(hill, 3, h.name, -1, SQLITE_STATIC);
        sqlite3_bind_int(hill, 4, h.heightMetres);
        sqlite3_bind_int(hill, 5, h.heightFeet);
        sqlite3_bind_int(hill, 6, h.drop);
        sqlite3_bind_text(hill, 7, h.landranger, -1, SQLITE_STATIC);
        sqlite3_bind_text(hill, 8, h.gridRef6, -1, SQLITE_STATIC);
        sqlite3_bind_text(hill, 9, h.gridRef10, -1, SQLITE_STATIC);
        sqlite3_bind_int64(hill, 10, classes);
        if (sqlite3_step(hill) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        // Reset keeps the old bindings, but every column is bound again on the next pass anyway.
        sqlite3_reset(hill);
    }
    sqlite3_finalize(hill);
    sqlite3_stmt* place = Prepare("INSERT INTO places VALUES (?1, ?2, ?3, ?4)");
    // g_Places ends at the first entry whose name is empty.
    for (int i = 0; g_Places[i].name[0] != '\0'; ++i) {
        sqlite3_bind_int(place, 1, i);
        sqlite3_bind_text(place, 2, g_Places[i].name, -1, SQLITE_STATIC);
        sqlite3_bind_text(place, 3, g_Places[i].county, -1, SQLITE_STATIC);
        sqlite3_bind_text(place, 4, g_Places[i].gridRef, -1, SQLITE_STATIC);
        if (sqlite3_step(place) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_reset(place);
    }
    sqlite3_finalize(place);
    Exec("COMMIT");
    Exec("CREATE INDEX hills_gridref6 ON hills (gridref6)");
    Exec("CREATE INDEX hills_number ON hills (number)");
    Exec("ANALYZE");
}

SqliteTables::~SqliteTables() { sqlite3_close(db_); }

// Exec is for statements whose result rows are not needed; on failure it frees SQLite's message
// and throws it with the failing SQL appended.
void SqliteTables::Exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec can fail without setting a message, which is why there is a fallback text.
        const std::string text = error ? error : "sqlite3_exec failed";
        sqlite3_free(error);
        throw std::runtime_error(text + " in " + sql);
    }
}

sqlite3_stmt* SqliteTables::Prepare(const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    // A length of -1 makes SQLite read the SQL up to its terminating NUL.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
    return statement;
}

const char* SqliteTables::HillColumns()
{
    return "number, name, metres, feet, dropm, landranger, gridref6, gridref10, classes";
}

HillRecord SqliteTables::HillFromRow(sqlite3_stmt* s)
{
    HillRecord h{};
    // sqlite3_column_text returns unsigned char pointers, and the cast gives the const char* that
    // the record's fields hold.
    auto text = [s](int column) { return reinterpret_cast<const char*>(sqlite3_column_text(s, column)); };
    h.number = sqlite3_column_int(s, 0);
    h.name = text(1);
    h.heightMetres = sqlite3_column_int(s, 2);
    h.heightFeet = sqlite3_column_int(s, 3);
    h.drop = sqlite3_column_int(s, 4);
    h.landranger = text(5);
    h.gridRef6 = text(6);
    h.gridRef10 = text(7);
    // Bit c of the stored mask becomes flag 0 or 1 for class c, so 5 gives classes[0] = 1,
    // classes[1] = 0 and classes[2] = 1; a flag stored as any other non-zero value comes back as
    // 1.
    const int64_t classes = sqlite3_column_int64(s, 8);
    for (int c = 0; c < kClassCount; ++c)
        h.classes[c] = static_cast<int32_t>((classes >> c) & 1);
    return h;
}
