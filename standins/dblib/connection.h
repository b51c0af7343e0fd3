// One connection to a server: its database handles, current database, transaction, command
// buffer and the results of the batch being read. The interface layer (dblib.cpp) checks the
// arguments of each call and hands the work here; reports go back through a Reporter, which
// calls the installed handlers.
//
// Each database the connection uses has its own store handle; the current database's handle
// runs the statements, and a statement naming another database attaches that one to it. A
// transaction (BEGIN TRAN, nested by count) begins a deferred store transaction on each handle
// when the handle first runs a statement in it; COMMIT TRAN and ROLLBACK TRAN end them all, and
// so does closing (by rolling back). SAVE TRAN name is a store savepoint of the current
// database's handle, and ROLLBACK TRAN with that name rolls back to it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "standins/dblib/row_table.h"
#include "standins/dblib/sql_tokenizer.h"
#include "standins/dblib/sql_translator.h"
#include "standins/dblib/store.h"
#include "standins/dblib/store_functions.h"

namespace dblib {

// Where a connection's reports go.
class Reporter {
  public:
    virtual ~Reporter() = default;
    virtual void server_message(const ServerMessage& message) = 0;
    // A library-level error; answers the handler's DB_INT_CONTINUE or DB_INT_CANCEL.
    virtual int library_error(int severity, int number, const std::string& text) = 0;
};

// The lock time-out of every connection in seconds (dbsettime); 0 waits indefinitely.
void set_lock_timeout(int seconds);

class Connection {
  public:
    // Opens (creating when missing, mode 0700) the server directory and its database "master"
    // for `user`. Null with `failure` set when that is not possible.
    static std::unique_ptr<Connection> open(const std::string& directory, const std::string& user,
                                            Reporter& reporter, std::string& failure);
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void append_command(std::string_view text);
    bool execute_batch();
    DbRetCode next_result();
    void cancel();

    int row_count() const { return result_.count; }
    int column_count() const { return static_cast<int>(result_.columns.size()); }
    // Column `column` (1-based) of the current result; null when out of range.
    const ResultColumn* column(int column) const;
    DbRetCode next_row();
    // The current row's column in binary form (empty: NULL); null when out of range or no row.
    const std::vector<std::uint8_t>* cell(int column) const;
    // Fails (reporting) when the column cannot take the bind type.
    bool bind(int column, int bind_type, int length, std::uint8_t* address);

  private:
    struct Handle {
        sqlite3* db = nullptr;
        std::string name;
        int applied_timeout = -1;
        std::set<std::string> attached;  // lower-case database names
        StoreStatementCache kept;        // the statements run_sql prepared
    };
    struct Binding {
        int column;
        int type;
        int length;
        std::uint8_t* address;
    };
    struct Result {
        std::vector<ResultColumn> columns;
        StoreStatement statement;  // rows from the store, or
        RowTable table;            // rows held in memory
        std::size_t next_table_row = 0;
        bool row_pending = false;  // the statement's first row is stepped to but not read
        bool has_row = false;
        int count = -1;
        std::vector<std::vector<std::uint8_t>> cells;
        std::vector<Binding> bindings;
    };
    enum class BatchState { kIdle, kFirstReady, kReading, kEnded };
    class CharacterColumns;

    Connection(std::string directory, Reporter& reporter);

    std::string database_path(std::string_view name) const;
    // The handle of database `name`, opened on first use (created when `create`); null after
    // reporting.
    Handle* handle_for(std::string_view name, bool create);
    bool attach(std::string_view name);
    std::string schema_of(const ObjectName& name) const;
    bool run_statement(const std::vector<Token>& tokens);
    bool run_sql(const TranslatedStatement& statement, bool counts_rows);
    bool run_procedure(const TranslatedStatement& statement);
    bool end_transaction(bool commit);
    bool save_transaction(const std::string& name);
    bool rollback_to(std::vector<std::pair<std::string, Handle*>>::iterator saved);
    bool begin_in_transaction();
    bool check_owners(const TranslatedStatement& statement);
    void describe_columns(const TranslatedStatement& statement);
    int step(StoreStatement& statement);
    void apply_timeout(Handle& handle);
    void encode_row();
    bool report_store_error(sqlite3* db);
    void report(const ServerMessage& message) { reporter_.server_message(message); }
    void discard_results();

    std::string directory_;
    Reporter& reporter_;
    SessionNames names_;  // user and current database, for the store functions
    std::map<std::string, std::unique_ptr<Handle>> handles_;  // by lower-case name
    Handle* current_ = nullptr;
    int transaction_depth_ = 0;
    // SAVE TRAN names in order, with the handle whose store transaction holds each.
    std::vector<std::pair<std::string, Handle*>> savepoints_;
    std::string command_buffer_;
    bool buffer_sent_ = false;
    std::string batch_text_;  // the text of the batch being read, which batch_ views
    std::vector<std::vector<Token>> batch_;
    std::size_t next_statement_ = 0;
    BatchState state_ = BatchState::kIdle;
    Result result_;
};

}  // namespace dblib
