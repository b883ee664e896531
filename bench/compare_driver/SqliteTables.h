// The built-in hill table and gazetteer copied into an in-memory SQLite database, as the peer of
// the hover and find pairs would hold them.
#pragma once
#include <cstdint>
#include <string>

#include <sqlite3.h>

#include "data/HillTable.h"

class SqliteTables {
public:
    SqliteTables();   // throws std::runtime_error on any SQLite failure
    ~SqliteTables();
    SqliteTables(const SqliteTables&) = delete;
    SqliteTables& operator=(const SqliteTables&) = delete;

    sqlite3* db() const { return db_; }
    sqlite3_stmt* Prepare(const std::string& sql);   // owned by the caller (sqlite3_finalize)

    // The hill columns every hill query selects, in the order HillFromRow reads them.
    static const char* HillColumns();
    // A record over the row's texts (valid until the statement steps on) and flags.
    static HillRecord HillFromRow(sqlite3_stmt* statement);

private:
    void Exec(const std::string& sql);
    sqlite3* db_ = nullptr;
};
