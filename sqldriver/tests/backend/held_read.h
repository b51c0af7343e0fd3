// A read held open on an SQLite file through a connection of its own, for the tests of what a
// back end does when SQLite refuses it: while the read lives, SQLite lets no other connection
// commit a change to the file.
#pragma once

#include <sqlite3.h>

#include <string>

class KuvSqliteHeldRead {
  public:
    // Reads the first row of `table` in `file` and stays on it.
    KuvSqliteHeldRead(const std::string& file, const std::string& table) {
        const std::string query = "SELECT * FROM " + table;
        holds_ = sqlite3_open(file.c_str(), &database_) == SQLITE_OK &&
                 sqlite3_prepare_v2(database_, query.c_str(), -1, &read_, nullptr) == SQLITE_OK &&
                 sqlite3_step(read_) == SQLITE_ROW;
    }
    KuvSqliteHeldRead(const KuvSqliteHeldRead&) = delete;
    KuvSqliteHeldRead& operator=(const KuvSqliteHeldRead&) = delete;
    ~KuvSqliteHeldRead() {
        sqlite3_finalize(read_);
        sqlite3_close(database_);
    }

    // 1 when the read stands on a row.
    bool Holds() const { return holds_; }

  private:
    sqlite3* database_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
    bool holds_ = false;
};
