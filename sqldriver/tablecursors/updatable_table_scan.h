// CKuvUpdatableTableScan, one scan of an updatable table cursor: a cursor on the cursor's own
// connection over "Select * From <table> WHERE <key conditions>" (with " for read only" for
// mode 0).
//
// Prepare, when the scan is made, prepares the select through the service and allocates the
// scan's cursor on the statement it gives; Open, Close and Fetch are those of
// table_cursor_scan.h, on that cursor, every bound value of column i read from column i of the
// row. UpdateCurrentRow sends "UPDATE <table> SET ... WHERE CURRENT OF C<n>" and
// DeleteCurrentRow "DELETE FROM <table> WHERE CURRENT OF C<n>" in the scan's second (change)
// context. Destruction closes an open cursor and frees the statement through the connection.
#pragma once

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/tablecursors/table_cursor_scan.h"

class CKuvCursorBase;
class CKuvStatementBase;
class CKuvUpdatableTableCursor;

class CKuvUpdatableTableScan : public CKuvTableCursorScan {
  public:
    CKuvUpdatableTableScan(CKuvUpdatableTableCursor* owner, const CKuvPositionMap* keys);
    ~CKuvUpdatableTableScan() override;

    // Prepares the select for open mode `mode` and allocates its cursor; a failure frees what
    // was made.
    void Prepare(std::int32_t mode);

    int UpdateCurrentRow(CKuvRow* row) override;
    int DeleteCurrentRow() override;

  protected:
    int Ready() override { return cursor_ != nullptr; }
    void OpenCursor() override;
    void CloseCursor() override;
    int FetchNext() override;
    bool SelectsEveryColumn() const override { return true; }

  private:
    void FreeStatement();
    // Prepares, executes and frees `text` in the change context.
    void RunChange(const CKuvUcStr& text);

    CKuvUpdatableTableCursor* owner_;
    CKuvStatementBase* statement_ = nullptr;  // the connection's
    CKuvCursorBase* cursor_ = nullptr;        // the statement's
    CKuvRequestContext change_context_;       // capacity 10
};
