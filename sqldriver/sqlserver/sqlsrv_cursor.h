// CKuvSqlSrvCursor, a cursor of the SQL Server back end over a prepared query. A forward-only
// cursor reads the pending result row by row; a scrollable one keeps every row it has read in
// a result table, so any orientation reaches a row read before without asking the server again.
#pragma once

#include <cstdint>

#include "sqldriver/driver/statement_base.h"

class CKuvColumnList;
class CKuvRow;
class CKuvSqlSrvConnection;
class CKuvSqlSrvStatement;
class CKuvTempTable;

class CKuvSqlSrvCursor : public CKuvCursorBase {
  public:
    CKuvSqlSrvCursor(CKuvSqlSrvStatement* statement, int scrollable);
    CKuvSqlSrvCursor(const CKuvSqlSrvCursor&) = delete;
    CKuvSqlSrvCursor& operator=(const CKuvSqlSrvCursor&) = delete;
    // Leaves the statement's list and closes.
    ~CKuvSqlSrvCursor() override;

    // Items 2 (open), 4 (scrollable), 5 (1 before the first row, 2 after the last, 4 on a row;
    // 0 when closed); every other item 0.
    int GetInfo(std::int32_t item, std::int32_t* value) override;
    // Runs the query; the position is before the first row. 1, or raises.
    int Open() override;
    // Drops the rows read and discards the pending result. 1.
    int Close() override;
    // The row that `orientation` (kKuvFetchNext … kKuvFetchRelative) and `offset` name, into
    // the request context's row area: 1, or raises 515 (after the last row), 516 (before the
    // first), 512 (no such row), 8710 (an orientation the cursor refuses).
    int Fetch(std::int32_t orientation, std::int32_t offset) override;

    // The statement's cursor list.
    CKuvSqlSrvCursor* next = nullptr;
    CKuvSqlSrvCursor* previous = nullptr;

  private:
    static constexpr int kBeforeFirst = -1;
    static constexpr int kAfterLast = -2;
    static constexpr int kAllRows = -1;  // LAST before the end is known

    int FetchForward(std::int32_t orientation);
    int FetchScrolled(std::int32_t orientation, std::int32_t offset);
    // The result table and the row of the row area's values, at the first scrolled fetch.
    void BuildResultTable();
    void DropResultTable();
    // The row number `orientation` names; raises when there is none.
    int TargetOf(std::int32_t orientation, std::int32_t offset);
    // Raises 512 with the position before the first row for a target below 0, after the last
    // row otherwise (the target then lies at or beyond the row count).
    int OutOfRange(std::int64_t target);
    // Reads rows into the result table until `target` is loaded (all for kAllRows), or the end.
    void LoadUntil(int target);

    CKuvSqlSrvStatement* statement_;
    CKuvSqlSrvConnection* connection_;
    CKuvTempTable* result_table_ = nullptr;
    CKuvRow* row_ = nullptr;
    int loaded_rows_ = 0;
    int position_ = kBeforeFirst;
    int end_reached_ = 0;
    int scrollable_;
    int open_ = 0;
};
