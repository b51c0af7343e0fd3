// An in-process client of the driver entry over the SQLite test back end (or the back end of
// other driver parts, such as the shipped SQL Server back end): the requests a
// client sends (connect, prepare, allocate, open and close a cursor, fetch), each served with
// its own request context made current as the server's stub does, and the fetched row read
// back from the row area as text. The kuv.ini that names the database must be found from the
// working directory (or KUV).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/service/driver_entry.h"
#include "sqldriver/tests/backend/sqlite_parts.h"

class CKuvEngineCursor;
class CKuvEngineStatement;
class CKuvValue;

namespace kuv_engine_client {

using Row = std::vector<std::optional<std::string>>;  // NULL as nothing

// What a whole query gave: its rows, or the code that refused it.
struct QueryResult {
    int error = 0;
    std::vector<std::string> columns;
    std::vector<Row> rows;
};

class EngineClient {
  public:
    // Starts the back end of `parts` and connects to the kuv.ini section `server` as `user`.
    explicit EngineClient(const std::string& server, const KuvDriverParts& parts = KuvSqliteParts(),
                          const std::string& user = "user");
    EngineClient(const EngineClient&) = delete;
    EngineClient& operator=(const EngineClient&) = delete;
    ~EngineClient();  // closes and frees what is left, disconnects, stops the back end

    int ConnectError() const { return connect_error_; }

    // Prepares `sql` (the engine road when `on_engine`): 0, or the code raised.
    int Prepare(const std::string& sql, bool on_engine = false);
    // A cursor on the prepared statement, then Open, Close and Fetch on it: 0, or the code.
    int Allocate(std::int32_t scroll = 0, const std::string& name = "");
    int Open();
    int Close();
    // The row fetched goes to `row` when the fetch gives one.
    int Fetch(std::int32_t orientation, std::int32_t offset, Row* row);
    // Executes the prepared statement (one that is no query): 0, or the code.
    int Execute();
    // Executes a prepared single-row SELECT into the row area its description gives; the row
    // area's values go to `row` (also when the execution failed).
    int ExecuteInto(Row* row);
    // Frees the statement and its cursor: 0, or the code.
    int Free();
    // Prepares, executes and frees `sql` on a statement of its own, beside the client's
    // statement and cursor: 0, or the code raised; the request's context (its row count and
    // conditions) in `*context`.
    int ExecuteBeside(const std::string& sql, CKuvRequestContext* context);
    // Runs `sql` at once as a statement of its own, beside the prepared one: 0, or the code.
    int ExecuteImmediate(const std::string& sql);

    // Prepares (as Prepare), opens and fetches every row of `sql` with NEXT.
    QueryResult Run(const std::string& sql, bool on_engine = false);

    // The names of the prepared query's result columns.
    std::vector<std::string> ColumnNames();
    // The conditions the last request left, as codes, and as their message texts ("" for a
    // condition without one).
    std::vector<int> Conditions() const;
    std::vector<std::string> ConditionTexts() const;
    CKuvRequestContext& StatementContext() { return statement_context_; }
    CKuvRequestContext& CursorContext() { return cursor_context_; }
    // The engine's objects behind the handles, for tests that look inside (null when none).
    CKuvEngineStatement* Statement() const;
    CKuvEngineCursor* Cursor() const;
    // A cursor information item (GetInfo), or -1 when it cannot be had.
    int CursorInfo(std::int32_t item);

  private:
    template <class Call>
    int Serve(CKuvRequestContext& context, Call&& call);

    const KuvDriverParts& parts_;
    CKuvDriverEntry entry_;
    CKuvRequestContext connection_context_;
    CKuvRequestContext statement_context_;
    CKuvRequestContext cursor_context_;
    CKuvRequestContext* last_ = nullptr;
    KuvServiceHandle connection_ = 0;
    KuvServiceHandle statement_ = 0;
    KuvServiceHandle cursor_ = 0;
    int connect_error_ = 0;
};

// The text of a value as the client reads it (a bit string as its binary digits); nothing for
// NULL.
std::optional<std::string> ValueText(const CKuvValue& value);

}  // namespace kuv_engine_client
