// The select row source: a result table read in order or by key.
#include "sqldriver/eval/select_row_source.h"

#include <memory>

#include "sqldriver/eval/position_map.h"
#include "sqldriver/eval/row_comparator.h"
#include "sqldriver/eval/sort_keys.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/compare_ops.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

namespace {

// The equality operator object of the value's family, or null for a family without one.
CKuvCompareOp* NewEqualityFor(const CKuvValue& value) {
    if (value.IsCharString()) return new CKuvCharEqualOp;
    if (value.IsNumeric()) return new CKuvNumericEqualOp;
    if (value.IsDatetime()) return new CKuvDatetimeEqualOp;
    if (value.IsInterval()) return new CKuvIntervalEqualOp;
    if (value.IsBitString()) return new CKuvBitEqualOp;
    return nullptr;
}

}  // namespace

CKuvSelectRowSource::~CKuvSelectRowSource() {
    DropKeyAccess();
    delete table_;
}

// Frees the two key rows and the comparator but not the values in the rows, which belong to the
// key list and to the current row. Null key_values_ afterwards means reading in plain table order.
void CKuvSelectRowSource::DropKeyAccess() {
    delete key_values_;
    delete key_columns_;
    delete comparator_;
    key_values_ = key_columns_ = nullptr;
    comparator_ = nullptr;
}

// Translates a column number used by references into a slot of the current row. An empty map is
// the identity; with map_ = {2, 0}, column 0 gives slot 2, column 1 gives slot 0 and column 2
// gives -1.
int CKuvSelectRowSource::SlotOf(int i) const {
    if (map_.empty()) return i;
    return i >= 0 && i < static_cast<int>(map_.size()) ? map_[static_cast<std::size_t>(i)] : -1;
}

// Sets up keyed reading, or plain reading when there are no keys. The table should already be
// loaded and the used columns' value objects in place, because key_columns_ keeps pointers to the
// objects found in the slots now.
int CKuvSelectRowSource::PrepareAccess(CKuvPositionMap* keys) {
    // The old key rows point at values reached through the old key list, so they go before
    // KeepKeys deletes that list.
    DropKeyAccess();
    KeepKeys(keys);
    const int n = keys ? keys->GetCount() : 0;
    if (n > 0) {
        CKuvKeySpecArray specs(n);
        key_values_ = new CKuvRow(n);
        key_columns_ = new CKuvRow(n);
        comparator_ = new CKuvRowComparator(n);
        for (int i = 0; i < n; ++i) {
            const CKuvPositionMapEntry& entry = *keys->GetAt(i);
            const int slot = SlotOf(entry.GetColumn());
            specs.Set(i, slot, 1);
            key_values_->SetValue(i, entry.GetValue());
            key_columns_->SetValue(i, SlotValue(slot));
            if (entry.GetValue()) comparator_->Set(i, NewEqualityFor(*entry.GetValue()));
        }
        // Sorting on the key columns puts rows with equal keys next to each other, which lets Next
        // stop at the first row that differs.
        if (table_ && table_->PrepareSort(&specs, CKuvTempTable::kFlagOrderBy)) {
            table_->Sort(0, table_->GetRowCount() - 1);
            table_->ClearMarks();
        }
    }
    SetPrepared();
    return 1;
}

// Nothing is read yet; the flag makes the next Fetch call First.
int CKuvSelectRowSource::Open() {
    rewind_ = 1;
    return 1;
}

int CKuvSelectRowSource::Close() {
    rewind_ = 1;
    return 0;
}

// Slots without a value object are columns nobody uses, and they are skipped. The index here is
// the table's own column number, so SlotOf is not applied.
void CKuvSelectRowSource::LoadValues() {
    CKuvColumnList* columns = GetColumns();
    const int count = columns ? columns->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (CKuvValue* value = SlotValue(i)) table_->GetColumnValue(i, value);
    }
}

// Positions on the first row, or on the first row with the wanted key, and loads it. Key values
// are read at each call, so a changed key value takes effect with the next First.
int CKuvSelectRowSource::First() {
    if (!table_) return 0;
    int found = 0;
    if (key_values_) {
        // A NULL key equals nothing, so one NULL or absent key value means no row is found and the
        // table is not searched.
        bool null_key = false;
        for (int i = 0; i < key_values_->GetCount(); ++i) {
            const CKuvValue* value = key_values_->GetValue(i);
            if (!value || value->IsNull()) null_key = true;
        }
        found = null_key ? 0 : table_->FindKey(*key_values_);
    } else {
        found = table_->First();
    }
    if (found) {
        LoadValues();
    } else {
        ClearValues();
    }
    rewind_ = 0;
    return found;
}

int CKuvSelectRowSource::Next() {
    if (!table_) return 0;
    int result = table_->Next();
    if (result) {
        LoadValues();
        // The row must be loaded first: key_columns_ shares its value objects with the current
        // row, so the comparison sees what LoadValues has just stored.
        if (key_values_) result = comparator_->Matches(*key_values_, *key_columns_);
    }
    // A keyed read that ran past its key leaves no row's values behind either.
    if (!result) ClearValues();
    rewind_ = 0;
    return result;
}

int CKuvSelectRowSource::Fetch() {
    return rewind_ ? First() : Next();
}

CKuvValue* CKuvSelectRowSource::GetColumnValue(int i) {
    return SlotValue(SlotOf(i));
}

int CKuvSelectRowSource::RowCount() {
    return table_ ? table_->GetRowCount() : 0;
}

int CKuvSelectRowSource::BeginLoad() {
    return table_ ? table_->BeginLoad() : 0;
}

int CKuvSelectRowSource::EndLoad() {
    return table_ ? table_->EndLoad() : 0;
}

int CKuvSelectRowSource::InsertRow(CKuvRow* row) {
    return table_ && row ? table_->InsertRow(*row) : 0;
}

CKuvRowSource* CKuvSelectRowSource::Duplicate() const {
    auto copy = std::make_unique<CKuvSelectRowSource>();
    copy->CopyBase(*this);
    copy->CopySelectState(*this);
    return copy.release();
}

// Without columns no table is made and the answer is still 1; First, Next and RowCount then answer
// 0.
int CKuvSelectRowSource::CreateTempTable() {
    delete table_;
    table_ = nullptr;
    if (!GetColumns()) return 1;
    table_ = new CKuvTempTable;
    return table_->DefineColumns(CKuvUcStr("tbl"), *GetColumns());
}

int CKuvSelectRowSource::DropTempTable() {
    delete table_;
    table_ = nullptr;
    return 1;
}

// The caller becomes the owner of the table, and this row source behaves as if it had none.
CKuvTempTable* CKuvSelectRowSource::DetachTempTable() {
    CKuvTempTable* table = table_;
    table_ = nullptr;
    return table;
}

// The old table is the source of the distinct copy, so it is deleted only after the copy is made.
int CKuvSelectRowSource::RebuildTempTable() {
    if (!table_) return 0;
    CKuvTempTable* distinct = table_->DistinctCopy();
    delete table_;
    table_ = distinct;
    return 1;
}

// Takes over the value objects of the row source this one replaces, so pointers held to them
// elsewhere stay valid. Attaching its own column list again empties the current row first. The
// result is the number of own columns.
int CKuvSelectRowSource::Assign(CKuvRowSource& replaced) {
    CKuvColumnList* columns = GetColumns();
    AttachColumns(columns);
    const int own = columns ? columns->GetCount() : 0;
    const CKuvRow* others = replaced.GetCurrentRow();
    const int their = others ? others->GetCount() : 0;
    for (int i = 0; i < own; ++i) {
        for (int j = 0; j < their; ++j) {
            // Here j is a column of the replaced source and i the own slot it maps to. With map_ =
            // {2, 0}, its value 0 moves to slot 2 and its value 1 to slot 0, while slot 1 stays
            // empty. If several columns map to one slot, the lowest j wins and the others stay
            // behind.
            if (SlotOf(j) != i) continue;
            int owned = 0;
            CKuvValue* value = replaced.TakeValue(j, &owned);
            // The ownership flag moves along with the value, so exactly one of the two row sources
            // deletes an owned object.
            SetSlot(i, value, owned);
            break;
        }
    }
    return own;
}
