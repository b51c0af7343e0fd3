// The group row source: groups of a sorted result table.
#include "sqldriver/eval/group_row_source.h"

#include <memory>

#include "sqldriver/eval/sort_keys.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/types/value.h"

// Cuts a sorted result table into runs of equal keys and shows one run at a time as the inclusive
// row range first_..last_. SetKeySpecs sorts the table, so it belongs before the first fetch.
// First and Next hand the rows still ahead to the table's NextGroup, which narrows the range to
// one group, and SeekGroupStart then loads that group's first row. Load and FetchNext walk the
// rows of the range through the table's own position, and the set functions pass the same range to
// the table.
CKuvGroupRowSource::~CKuvGroupRowSource() {
    delete keys_;
}

// The sort runs here and nowhere else in the class, so the table has to be set and filled by now.
// Passing the current keys again keeps them alive and sorts anew.
int CKuvGroupRowSource::SetKeySpecs(CKuvKeySpecArray* keys) {
    if (keys != keys_) delete keys_;
    keys_ = keys;
    CKuvTempTable* table = GetTempTable();
    if (keys_ && table && table->PrepareSort(keys_, CKuvTempTable::kFlagOrdered)) {
        table->RunSort(4, 0, table->GetRowCount() - 1);
    }
    return 1;
}

// Needs a table; First and Next return before this call without one. After the last of 10 rows
// first_ is 10, which is not below the row count, so the values are cleared and 0 comes back.
int CKuvGroupRowSource::SeekGroupStart() {
    CKuvTempTable* table = GetTempTable();
    const int found = first_ < table->GetRowCount() && table->SeekRow(first_);
    if (found) {
        LoadValues();
    } else {
        ClearValues();
    }
    // Cleared after a failed seek too, so that a later Fetch goes on with Next and does not start
    // over.
    SetRewound(0);
    return found;
}

int CKuvGroupRowSource::First() {
    CKuvTempTable* table = GetTempTable();
    if (!table) {
        first_ = last_ = 0;
        SetRewound(0);
        return 1;
    }
    first_ = 0;
    last_ = table->GetRowCount() - 1;
    // With keys A A B the range goes in as 0..2 and comes back as 0..1; Next then starts at row 2.
    if (keys_) table->NextGroup(&first_, &last_);
    const int found = SeekGroupStart();
    // Without keys the whole input is one group, also when it holds no row: set functions
    // over an empty input still give their one row.
    return keys_ ? found : 1;
}

int CKuvGroupRowSource::Next() {
    CKuvTempTable* table = GetTempTable();
    SetRewound(0);
    // The single group of a source without table or keys was already given by First.
    if (!table || !keys_) return 0;
    first_ = last_ + 1;
    last_ = table->GetRowCount() - 1;
    table->NextGroup(&first_, &last_);
    return SeekGroupStart();
}

int CKuvGroupRowSource::Fetch() {
    return IsRewound() ? First() : Next();
}

// The keys are not copied, because both destructors would delete them; the copy has no groups by
// key until it gets its own SetKeySpecs.
CKuvRowSource* CKuvGroupRowSource::Duplicate() const {
    auto copy = std::make_unique<CKuvGroupRowSource>();
    copy->CopyBase(*this);
    return copy.release();
}

// The last row is inclusive, and both limits are -1 before the first fetch.
int CKuvGroupRowSource::GetLimits(int* first, int* last) const {
    *first = first_;
    *last = last_;
    return 1;
}

int CKuvGroupRowSource::Load() {
    CKuvTempTable* table = GetTempTable();
    if (!table) return 1;
    // first_ is still -1 when no group has been fetched.
    if (first_ < 0 || !table->SeekRow(first_)) return 0;
    LoadValues();
    return 1;
}

int CKuvGroupRowSource::FetchNext() {
    CKuvTempTable* table = GetTempTable();
    // Goes by the table's current row, so Load has to come first: in a group 3..5 it gives rows 4
    // and 5, then 0.
    if (!table || table->GetRowNumber() >= last_) return 0;
    const int moved = table->Next();
    if (moved) LoadValues();
    return moved;
}

// Without a table this and the next three give 0 and leave the value and *null_met as they were.
int CKuvGroupRowSource::Max(CKuvValue* value, int column, int* null_met) {
    CKuvTempTable* table = GetTempTable();
    return table ? table->Max(column, value, first_, last_, null_met) : 0;
}

int CKuvGroupRowSource::Min(CKuvValue* value, int column, int* null_met) {
    CKuvTempTable* table = GetTempTable();
    return table ? table->Min(column, value, first_, last_, null_met) : 0;
}

int CKuvGroupRowSource::Avg(CKuvValue* value, int distinct, int column, int* null_met) {
    CKuvTempTable* table = GetTempTable();
    return table ? table->Avg(column, value, first_, last_, distinct, null_met) : 0;
}

int CKuvGroupRowSource::Sum(CKuvValue* value, int distinct, int column, int* null_met) {
    CKuvTempTable* table = GetTempTable();
    return table ? table->Sum(column, value, first_, last_, distinct, null_met) : 0;
}

int CKuvGroupRowSource::Count(CKuvValue* value, int distinct, int column, int* null_met) {
    CKuvTempTable* table = GetTempTable();
    // Starts at 0 so that the value is set to a count of 0 even without a table.
    int n = 0;
    const int result = table ? table->Count(column, &n, first_, last_, distinct, null_met) : 0;
    value->SetLong(n);
    return result;
}
