// CKuvTableRowSource, the row source over a scan of a base table opened through the session:
// the scan writes each row straight into the current-row values bound to it.
//
// Position states: 0 closed, 1 just opened, 4 on a row, 2 past the end, 3 current row deleted.
#pragma once

#include "sqldriver/eval/row_source.h"

class CKuvSessionBase;
class CKuvTableBase;
class CKuvTableScanBase;

class CKuvTableRowSource : public CKuvRowSource {
  public:
    CKuvTableRowSource() = default;
    // Closes the scan and gives the table access back to the session.
    ~CKuvTableRowSource() override;

    int SourceKind() const override { return kKuvSourceTable; }
    // 1 unless the table's flag word says read-only.
    int IsUpdatable() override;
    // A new scan under the key conditions (an empty list when none), every current-row value
    // bound to it.
    int PrepareAccess(CKuvPositionMap* keys) override;
    int Open() override;
    // 1 unless the scan refuses to end, in which case it stays open.
    int Close() override;
    // Runs the scan again from the start unless it was just opened.
    int First() override;
    int Next() override;
    int Fetch() override;
    CKuvValue* GetColumnValue(int i) override;
    int RowCount() override;
    int BeginLoad() override;  // 1, nothing done
    int EndLoad() override;    // 0, nothing done
    int InsertRow(CKuvRow* row) override;
    int DeleteCurrent() override;
    int UpdateCurrent(CKuvRow* row) override;
    // Asked of the table once, then kept.
    CKuvIndexList* KeyList() override;
    // The same session and a fresh access to the same table, by name; no scan.
    CKuvRowSource* Duplicate() const override;

    void SetSession(CKuvSessionBase* session) { session_ = session; }
    void SetTableAccess(CKuvTableBase* table) { table_ = table; }
    CKuvTableBase* GetTable() const { return table_; }
    int GetPositionState() const { return state_; }

  private:
    int FetchRow();

    CKuvSessionBase* session_ = nullptr;
    CKuvTableBase* table_ = nullptr;
    CKuvTableScanBase* scan_ = nullptr;
    CKuvIndexList* key_list_ = nullptr;
    int scan_open_ = 0;
    int state_ = 0;
};
