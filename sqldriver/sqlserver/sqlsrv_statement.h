// CKuvSqlSrvStatement and CKuvSqlSrvCursor, the prepared statements and cursors of the SQL
// Server back end: a statement keeps the Transact-SQL text its dialect printed, with its
// statement code, and runs it through the connection; a cursor runs a query and fetches its
// rows into the request context's row area.
#pragma once

#include <cstdint>
#include <string>

#include "sqldriver/driver/statement_base.h"

class CKuvSqlSrvConnection;
class CKuvSqlSrvCursor;

class CKuvSqlSrvStatement : public CKuvStatementBase {
  public:
    explicit CKuvSqlSrvStatement(CKuvSqlSrvConnection* connection);
    CKuvSqlSrvStatement(const CKuvSqlSrvStatement&) = delete;
    CKuvSqlSrvStatement& operator=(const CKuvSqlSrvStatement&) = delete;
    // Leaves the connection's list and deletes the cursors.
    ~CKuvSqlSrvStatement() override;

    // Deletes the cursors, then keeps the native text with the statement code of the current
    // request context (and the connection's target name for SET CATALOG and SET SCHEMA).
    // 2560 when the dialect met a construct the server lacks.
    int Prepare(const CKuvUcStr* text) override;
    // Runs the text under the rule of its statement code; a single-row SELECT fetches its row
    // into the request context's row area. 1, or raises.
    int Execute() override;
    // A cursor of a query (1797 for any other statement); scrollable when `scroll` is not 0.
    int AllocateCursor(CKuvCursorBase** cursor, const CKuvIdentifier* name, std::int32_t scroll,
                       std::int32_t sensitivity) override;

    // Message 7 when the connection's current catalog or schema changed since Prepare.
    void CheckContextCounter() const;
    // The SET CATALOG or SET SCHEMA target from dynamic parameter 1: empty without parameter
    // values, message 9 for NULL.
    std::string TargetFromParameter() const;

    const std::string& Text() const { return text_; }
    std::int32_t StatementCode() const { return statement_code_; }
    CKuvSqlSrvConnection* SqlSrvConnection() const { return connection_; }

    // The cursor list (cursors link and unlink themselves).
    void LinkCursor(CKuvSqlSrvCursor* cursor);
    void UnlinkCursor(CKuvSqlSrvCursor* cursor);

    // The connection's statement list.
    CKuvSqlSrvStatement* next = nullptr;
    CKuvSqlSrvStatement* previous = nullptr;

  private:
    void DeleteCursors();
    // A single-row SELECT: its row, 515 without one, 8448 when a second row follows.
    void SelectSingleRow();

    std::string text_;
    std::int32_t statement_code_ = 0;
    std::string target_name_;
    int context_counter_ = 0;
    CKuvSqlSrvConnection* connection_;
    CKuvSqlSrvCursor* cursors_ = nullptr;
};
