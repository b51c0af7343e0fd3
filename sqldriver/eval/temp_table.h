// CKuvTempTable, the in-memory result table: rows packed by the table's layout
// (sort_key_program.h, row_packing.h), appended in arrival order to a row store of marked
// slots (row_store.h) and carved from a row pool shared with the tables made from this one.
// The table sorts itself in place through the sorter's item operations over row positions,
// splits itself into groups of equal keys by the marks, searches by key, and combines with
// another table by the set operations and aggregates.
//
// States: -1 defining, 0 loading (BeginLoad), 1 loaded (EndLoad with at least one row; with
// none it goes back to -1). Flags: bit 0 in a sort (PrepareSort), bit 1 the caller's ORDER BY
// bit, bit 2 ordered by the sort keys, so that the group marks and FindKey may be
// used (ClearMarks). A call in the wrong state answers 0 without raising; so does every call
// on a table whose state block could not be had.
#pragma once

#include <cstdint>

#include "sqldriver/eval/sorter.h"
#include "sqldriver/runtime/object.h"

class CKuvColumnList;
class CKuvKeySpecArray;
class CKuvRow;
class CKuvRowPool;
class CKuvRowStore;
class CKuvSortKeyProgram;
class CKuvUcStr;
class CKuvValue;

struct CKuvTempTableState : CKuvObject {
    ~CKuvTempTableState() override;

    CKuvRowStore* store = nullptr;
    CKuvRowPool* pool = nullptr;
    CKuvSortKeyProgram* layout = nullptr;
    CKuvKeySpecArray* keys = nullptr;
    std::int16_t state = -1;
    std::int16_t flags = 0;
};

class CKuvTempTable : public CKuvObject, public CKuvSorter {
  public:
    static constexpr int kFlagInSort = 1;
    static constexpr int kFlagOrderBy = 2;
    static constexpr int kFlagOrdered = 4;

    CKuvTempTable();
    // Its own state block and row store over the same rows (marks included); the pool and
    // layout shared; a copy of the sort keys.
    CKuvTempTable(const CKuvTempTable& other);
    CKuvTempTable& operator=(const CKuvTempTable&) = delete;
    ~CKuvTempTable() override;

    // The layout for `columns`; 2560 for a column the layout cannot pack, 40968 for one whose
    // largest row would exceed 65,534 bytes (the layout is then dropped).
    int DefineColumns(const CKuvUcStr& table_name, const CKuvColumnList& columns);
    int BeginLoad();
    int InsertRow(const CKuvRow& row);
    int EndLoad();

    int First();
    int Next();
    int SeekRow(int n);
    int GetRowCount() const;
    int GetRowNumber() const;
    // Column i of the current row into `value` (of the column's class); 40971 for a bad
    // column or a null value.
    int GetColumnValue(int i, CKuvValue* value);

    // The sorting protocol: PrepareSort, then Sort (ORDER BY) or RunSort in grouping mode,
    // the groups walked with NextGroup, and ClearMarks.
    int PrepareSort(const CKuvKeySpecArray* keys, int flags);
    int ClearMarks();
    int SetKeySpecs(const CKuvKeySpecArray* keys);
    int NextGroup(int* first, int* last);
    int PeekGroup(int* first, int* last);
    // Positions on the first row equal to the key row under the sort keys (a NULL
    // key value matches a stored NULL): 1; 0 with the position kept.
    int FindKey(const CKuvRow& keys);

    // Set operations: new tables owned by the caller (40972 when neither operand has a state
    // block or their layouts differ).
    CKuvTempTable* Union(CKuvTempTable& b);
    CKuvTempTable* UnionAll(CKuvTempTable& b);
    CKuvTempTable* Except(CKuvTempTable& b);
    CKuvTempTable* ExceptAll(CKuvTempTable& b);
    CKuvTempTable* Intersect(CKuvTempTable& b);
    CKuvTempTable* IntersectAll(CKuvTempTable& b);
    // One row of every group of equal rows, in sorted order; this table is left sorted.
    CKuvTempTable* DistinctCopy();
    // 1 when rows first..last hold no two equal rows without NULLs.
    int IsDistinct(int first, int last);

    // Aggregates of column c over rows first..last; *null_met 1 when a NULL was passed over.
    int Min(int c, CKuvValue* value, int first, int last, int* null_met);
    int Max(int c, CKuvValue* value, int first, int last, int* null_met);
    int Avg(int c, CKuvValue* value, int first, int last, int distinct, int* null_met);
    int Sum(int c, CKuvValue* value, int first, int last, int distinct, int* null_met);
    int Count(int c, int* count, int first, int last, int distinct, int* null_met);

    // The sorter's item operations over row positions.
    int Compare(int a, int b) override;
    void Swap(int a, int b) override;
    int CompareSwap(int a, int b) override;
    int MarkGroupEnd(int first, int last) override;
    int NextRun(int* first, int* last) override;

    int GetState() const { return state_ ? state_->state : -1; }
    int GetFlags() const { return state_ ? state_->flags : 0; }
    const CKuvSortKeyProgram* GetLayout() const { return state_ ? state_->layout : nullptr; }
    const CKuvRowStore* GetStore() const { return state_ ? state_->store : nullptr; }

  private:
    enum class SetOp { kUnion, kUnionAll, kExcept, kExceptAll, kIntersect, kIntersectAll };

    int IsLoaded() const { return state_ && state_->state == 1; }
    int CanMark() const;
    std::uint8_t* CurrentRow() const;
    // A result sharing this table's pool and layout, loaded, with a new row store.
    CKuvTempTable* NewResult() const;
    // An empty result with this table's layout only.
    CKuvTempTable* NewEmpty() const;
    // A result with no rows goes back to state -1.
    static CKuvTempTable* Finish(CKuvTempTable* result);
    // One key per column, ascending, each text column under its own collation.
    CKuvKeySpecArray* NewAllColumnsKeys() const;
    // PrepareSort(keys, 4) and RunSort in grouping mode over every row.
    void SortIntoGroups(const CKuvKeySpecArray& keys);
    // Row a of this table against row b of `other` on every column.
    int CompareAllColumns(const std::uint8_t* a, const std::uint8_t* b) const;
    // Copies a packed row of another table into this table's pool and appends it.
    void AppendCopy(const std::uint8_t* row, const CKuvSortKeyProgram& layout);

    CKuvTempTable* Combine(CKuvTempTable& b, SetOp op);
    CKuvTempTable* DegenerateCombine(CKuvTempTable& b, SetOp op);
    CKuvTempTable* Concatenate(CKuvTempTable& b);
    void Merge(CKuvTempTable& b, SetOp op, CKuvTempTable& result);

    // Calls visit(start, end) for each group from row `first` on, as the marks end them, up
    // to row `last`; a visit that answers false ends the walk.
    template <class Visit>
    void ForEachGroup(int first, int last, Visit&& visit);
    // Sorts rows first..last into groups under `keys` as one run. A table already in a sort
    // keeps its sort keys in *saved (the answer is then true) for EndRangeGroups.
    bool BeginRangeGroups(const CKuvKeySpecArray& keys, int first, int last,
                          CKuvKeySpecArray** saved);
    // Ends it: the saved sort keys back (the marks cleared first when `clear` is
    // set), or for a table that was in no sort the marks cleared and the flags 0.
    void EndRangeGroups(bool in_sort, CKuvKeySpecArray* saved, bool clear);
    // The distinct aggregates' walk: rows first..last sorted by column c and one call of
    // `use(row)` per group.
    template <class Use>
    void ForEachDistinct(int c, int first, int last, Use&& use);
    // The checks and bounds common to the aggregates: 0 when it must answer 0.
    int BeginAggregate(int c, int* first, int* last, int* null_met);
    int SumOrAvg(int c, CKuvValue* value, int first, int last, int distinct, int* null_met,
                 bool average);

    CKuvTempTableState* state_ = nullptr;
};

template <class Visit>
void CKuvTempTable::ForEachGroup(int first, int last, Visit&& visit) {
    for (int start = first; start <= last;) {
        int end = last;
        NextGroup(&start, &end);
        if (!visit(start, end)) return;
        start = end + 1;
    }
}
