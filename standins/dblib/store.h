// Small owners over the SQLite interface: a prepared statement that finalizes itself, with the
// binds and reads the stand-in uses, and running a text without results.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "standins/dblib/conversions.h"

namespace dblib {

class StoreStatement {
  public:
    StoreStatement() = default;
    StoreStatement(StoreStatement&& other) noexcept : statement_(other.statement_) {
        other.statement_ = nullptr;
    }
    StoreStatement& operator=(StoreStatement&& other) noexcept;
    StoreStatement(const StoreStatement&) = delete;
    StoreStatement& operator=(const StoreStatement&) = delete;
    ~StoreStatement() { reset(); }

    // Prepares the first statement of `sql`; `tail` receives the unused rest. SQLITE_OK or the
    // error code (the text is sqlite3_errmsg of `db`).
    int prepare(sqlite3* db, std::string_view sql, std::string_view* tail = nullptr);

    void bind_text(int index, std::string_view text);
    void bind_int(int index, std::int64_t value);

    // sqlite3_step.
    int step() { return sqlite3_step(statement_); }

    std::string text(int column) const;
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    // The column of the current row; its bytes stay valid until the next step.
    ValueView value(int column) const;

    sqlite3_stmt* get() const { return statement_; }
    explicit operator bool() const { return statement_ != nullptr; }
    void reset();

  private:
    sqlite3_stmt* statement_ = nullptr;
};

// Runs `sql` (statements without parameters); SQLITE_OK or the error code.
int run_store_text(sqlite3* db, const char* sql);

// `name` as a delimited name of the store: "name" with inner quotes doubled.
std::string store_name(std::string_view name);

}  // namespace dblib
