// CKuvSelectRowSource, the row source over an in-memory result table that it fills or is
// handed, with optional keyed (equality) access: the table is sorted once by the key columns
// and each First seeks the key values the key conditions' live objects hold at that moment.
//
// A column map is present when the row source replaced another over more columns: callers keep
// the column numbers of the replaced one, and entry j gives the position of its column j here
// (-1: not held).
#pragma once

#include <vector>

#include "sqldriver/eval/row_source.h"

class CKuvRowComparator;
class CKuvTempTable;

class CKuvSelectRowSource : public CKuvRowSource {
  public:
    CKuvSelectRowSource() = default;
    ~CKuvSelectRowSource() override;

    int SourceKind() const override { return kKuvSourceSelect; }
    // Keys: equality on each entry's column (its comparison kind is not read); the bit family
    // has its equality too.
    int PrepareAccess(CKuvPositionMap* keys) override;
    int Open() override;   // rewinds: 1
    int Close() override;  // rewinds: 0
    // With keys: the first row equal to the key values; none when a key value is NULL, since
    // NULL equals nothing.
    int First() override;
    // With keys, 0 at the first row whose key columns differ.
    int Next() override;
    int Fetch() override;
    CKuvValue* GetColumnValue(int i) override;
    int RowCount() override;
    int BeginLoad() override;
    int EndLoad() override;
    int InsertRow(CKuvRow* row) override;
    CKuvRowSource* Duplicate() const override;

    void SetColumnMap(std::vector<int> map) { map_ = std::move(map); }
    const std::vector<int>& GetColumnMap() const { return map_; }
    // Stores a table, taken over (one held before is not deleted).
    void SetTempTable(CKuvTempTable* table) { table_ = table; }
    CKuvTempTable* GetTempTable() const { return table_; }
    // A new result table "tbl" over the columns (none without columns): DefineColumns' result.
    int CreateTempTable();
    int DropTempTable();
    CKuvTempTable* DetachTempTable();
    // The table becomes its distinct copy: 1, or 0 without a table.
    int RebuildTempTable();
    // Takes over the current values of `replaced` through the column map; the own column count.
    int Assign(CKuvRowSource& replaced);

  protected:
    // Current-row slot for column i as callers number it.
    int SlotOf(int i) const;
    // Unpacks the current row of the table into the current-row values.
    void LoadValues();
    int IsRewound() const { return rewind_; }
    void SetRewound(int rewind) { rewind_ = rewind; }
    void CopySelectState(const CKuvSelectRowSource& other) { rewind_ = other.rewind_; }

  private:
    void DropKeyAccess();

    std::vector<int> map_;
    CKuvTempTable* table_ = nullptr;
    int rewind_ = 1;
    CKuvRow* key_values_ = nullptr;
    CKuvRow* key_columns_ = nullptr;
    CKuvRowComparator* comparator_ = nullptr;
};
