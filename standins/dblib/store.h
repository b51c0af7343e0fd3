// Small owners over the SQLite interface: a prepared statement that finalizes itself, with the
// binds and reads the stand-in uses, and running a text without results.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "standins/dblib/conversions.h"

namespace dblib {

// Prepared statements of one database kept by their text, so that a text run again is not
// parsed again; at most kCapacity of them, the oldest finalized first. A kept statement is lent
// to one StoreStatement at a time and comes back reset, its bindings cleared. The store prepares
// a kept statement again by itself when the schema has changed since.
class StoreStatementCache {
  public:
    static constexpr std::size_t kCapacity = 16;

    StoreStatementCache() = default;
    StoreStatementCache(const StoreStatementCache&) = delete;
    StoreStatementCache& operator=(const StoreStatementCache&) = delete;
    ~StoreStatementCache() { clear(); }

    // Finalizes every kept statement (before the database closes).
    void clear();

  private:
    friend class StoreStatement;
    // The kept statement of `sql`, no longer kept; null when there is none.
    sqlite3_stmt* take(std::string_view sql);
    void keep(std::string sql, sqlite3_stmt* statement);

    std::vector<std::pair<std::string, sqlite3_stmt*>> kept_;  // oldest first
};

class StoreStatement {
  public:
    StoreStatement() = default;
    StoreStatement(StoreStatement&& other) noexcept
        : statement_(other.statement_), home_(other.home_), kept_text_(std::move(other.kept_text_)) {
        other.statement_ = nullptr;
        other.home_ = nullptr;
    }
    StoreStatement& operator=(StoreStatement&& other) noexcept;
    StoreStatement(const StoreStatement&) = delete;
    StoreStatement& operator=(const StoreStatement&) = delete;
    ~StoreStatement() { reset(); }

    // Prepares the first statement of `sql`; `tail` receives the unused rest. SQLITE_OK or the
    // error code (the text is sqlite3_errmsg of `db`).
    int prepare(sqlite3* db, std::string_view sql, std::string_view* tail = nullptr);
    // As prepare, through `cache`, which must outlive this statement: a statement of exactly
    // this text is taken from it (`tail` then empty), and one whose text has nothing after its
    // statement goes back to it at reset.
    int prepare_kept(sqlite3* db, StoreStatementCache& cache, std::string_view sql,
                     std::string_view* tail);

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
    // Finalizes the statement, or gives it back to the cache it came from.
    void reset();

  private:
    sqlite3_stmt* statement_ = nullptr;
    StoreStatementCache* home_ = nullptr;  // where reset gives the statement back; null: finalize
    std::string kept_text_;
};

// Runs `sql` (statements without parameters); SQLITE_OK or the error code.
int run_store_text(sqlite3* db, const char* sql);

// `name` as a delimited name of the store: "name" with inner quotes doubled.
std::string store_name(std::string_view name);

}  // namespace dblib
