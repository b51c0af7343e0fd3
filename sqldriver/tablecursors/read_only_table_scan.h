// CKuvReadOnlyTableScan, one scan of a linked table: a cursor of its own on the other server.
//
// The first Open prepares "Select <the bound columns> FROM <table> WHERE <key conditions> for
// read only" (cursor_texts.h) there and allocates the scan's cursor on it; Open, Close and
// Fetch are those of table_cursor_scan.h, over the outgoing service. Changes raise 40986. A
// failure is handed to the caller's conditions and raised again. Destruction closes an open
// cursor and frees the remote statement.
#pragma once

#include "sqldriver/driver/service.h"
#include "sqldriver/tablecursors/table_cursor_scan.h"

class CKuvReadOnlyTableCursor;

class CKuvReadOnlyTableScan : public CKuvTableCursorScan {
  public:
    CKuvReadOnlyTableScan(CKuvReadOnlyTableCursor* owner, const CKuvPositionMap* keys);
    ~CKuvReadOnlyTableScan() override;

    int UpdateCurrentRow(CKuvRow* row) override;  // 40986
    int DeleteCurrentRow() override;              // 40986

  protected:
    int Ready() override;
    void OpenCursor() override;
    void CloseCursor() override;
    int FetchNext() override;
    bool SelectsEveryColumn() const override { return false; }

  private:
    void PrepareSelect();

    CKuvReadOnlyTableCursor* owner_;
    KuvServiceHandle statement_ = 0;
    KuvServiceHandle cursor_ = 0;
    int prepared_ = 0;
};
