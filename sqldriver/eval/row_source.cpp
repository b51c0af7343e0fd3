// The row-source base: names, columns, the current row and its value objects.
#include "sqldriver/eval/row_source.h"

#include "sqldriver/eval/position_map.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

// The caller owns the object returned. CopyBase also passes a live value as the model, so a number
// of another numeric type still becomes a DOUBLE PRECISION object.
CKuvValue* KuvNewColumnValue(const CKuvValue& model) {
    if (model.IsNumeric()) return new CKuvDouble;
    return static_cast<CKuvValue*>(model.Clone());
}

CKuvRowSource::~CKuvRowSource() {
    DeleteRow();
    delete columns_;
    delete keys_;
}

// Only values the row source owns are deleted; caller-bound ones stay with their caller. The
// ownership flags must outlive the loop, because IsOwned answers 0 for an index beyond
// caller_bound_ and the owned values would then leak.
void CKuvRowSource::DeleteRow() {
    if (row_) {
        for (int i = 0; i < row_->GetCount(); ++i) {
            if (!IsOwned(i)) continue;
            delete row_->GetValue(i);
        }
    }
    delete row_;
    row_ = nullptr;
    caller_bound_.clear();
}

int CKuvRowSource::IsUpdatable() {
    return 0;
}
int CKuvRowSource::PrepareAccess(CKuvPositionMap* keys) {
    // Ownership of the key list passes in even here, and the base has no use for it, so it is
    // deleted at once.
    delete keys;
    return 0;
}
int CKuvRowSource::Open() {
    return 0;
}
int CKuvRowSource::Close() {
    return 0;
}
int CKuvRowSource::First() {
    return 0;
}
int CKuvRowSource::Next() {
    return 0;
}
int CKuvRowSource::Fetch() {
    return 0;
}
CKuvValue* CKuvRowSource::GetColumnValue(int) {
    return nullptr;
}
int CKuvRowSource::RowCount() {
    return 0;
}
int CKuvRowSource::BeginLoad() {
    return 0;
}
int CKuvRowSource::EndLoad() {
    return 0;
}
int CKuvRowSource::InsertRow(CKuvRow*) {
    return 0;
}
int CKuvRowSource::DeleteCurrent() {
    return 0;
}
int CKuvRowSource::UpdateCurrent(CKuvRow*) {
    return 0;
}
CKuvIndexList* CKuvRowSource::KeyList() {
    return nullptr;
}

// Passing the list already attached is allowed and keeps it alive, which is how CreateValues,
// AddUsedColumn and the select variant's Assign get a new row over unchanged columns. The old row
// and its owned values are gone afterwards in either case.
void CKuvRowSource::AttachColumns(CKuvColumnList* columns) {
    DeleteRow();
    if (columns != columns_) delete columns_;
    columns_ = columns;
    const int count = columns_ ? columns_->GetCount() : 0;
    row_ = new CKuvRow(count);
    caller_bound_.assign(static_cast<std::size_t>(count), 0);
}

// Fills an empty slot only, so repeated calls are harmless and a value bound by a caller is not
// displaced. A column without a type stays without a value.
void CKuvRowSource::MakeValueSlot(int i) {
    const CKuvValue* model = columns_ ? columns_->GetColumn(i).GetType() : nullptr;
    if (!model || !row_ || row_->GetValue(i)) return;
    SetSlot(i, KuvNewColumnValue(*model), 1);
}

void CKuvRowSource::CreateValues() {
    if (!row_) AttachColumns(columns_);
    for (int i = 0; i < row_->GetCount(); ++i) MakeValueSlot(i);
}

// Two references count as the same column when both the row source index and the column index
// agree; the second one is not recorded again.
int CKuvRowSource::AddUsedColumn(const CKuvResolvedColumnRef& reference) {
    for (int i = 0; i < used_.Count(); ++i) {
        const auto* used = static_cast<const CKuvResolvedColumnRef*>(used_.GetAt(i));
        if (used->GetRowSourceIndex() == reference.GetRowSourceIndex() &&
            used->GetColumnIndex() == reference.GetColumnIndex()) {
            return 1;
        }
    }
    if (!row_) AttachColumns(columns_);
    const int column = reference.GetColumnIndex();
    // A column outside the row gets no value object, yet its reference is still recorded below.
    if (column >= 0 && column < row_->GetCount()) MakeValueSlot(column);
    used_.AddTail(reference.Clone());
    return 1;
}

void CKuvRowSource::PutValue(int i, CKuvValue* value) {
    if (!row_ || !value || i < 0 || i >= row_->GetCount()) return;
    if (value->IsNumeric() && value->GetTypeCode() == kKuvTypeDouble) return;
    SetSlot(i, value, 0);
}

// Caller-bound values are set to NULL too, so the caller sees the change in its own objects.
void CKuvRowSource::ClearValues() {
    if (!row_) return;
    for (int i = 0; i < row_->GetCount(); ++i) {
        if (CKuvValue* value = row_->GetValue(i)) value->SetNull();
    }
}

void CKuvRowSource::CopyBase(const CKuvRowSource& other) {
    open_mode_ = other.open_mode_;
    table_name_.Assign(other.table_name_);
    correlation_name_ = other.correlation_name_;
    // Each row source deletes its own column list, so the copy needs a clone rather than the same
    // pointer.
    AttachColumns(other.columns_ ? other.columns_->Clone() : nullptr);
    for (int i = 0; i < other.used_.Count(); ++i) {
        CKuvObject* used = const_cast<CKuvList&>(other.used_).GetAt(i);
        used_.AddTail(used ? used->Clone() : nullptr);
    }
    if (!other.row_) return;
    for (int i = 0; i < other.row_->GetCount() && i < row_->GetCount(); ++i) {
        CKuvValue* value = other.row_->GetValue(i);
        if (!value) continue;
        if (other.IsOwned(i)) {
            SetSlot(i, KuvNewColumnValue(*value), 1);
        } else {
            SetSlot(i, value, 0);
        }
    }
}

void CKuvRowSource::KeepKeys(CKuvPositionMap* keys) {
    if (keys != keys_) delete keys_;
    keys_ = keys;
}

CKuvValue* CKuvRowSource::SlotValue(int i) const {
    return row_ ? row_->GetValue(i) : nullptr;
}

// A flag of 0 means owned, so an empty slot counts as owned too; deleting its null pointer does
// nothing.
int CKuvRowSource::IsOwned(int i) const {
    return i >= 0 && i < static_cast<int>(caller_bound_.size()) && !caller_bound_[i];
}

void CKuvRowSource::SetSlot(int i, CKuvValue* value, int owned) {
    if (!row_ || i < 0 || i >= row_->GetCount()) return;
    CKuvValue* previous = row_->GetValue(i);
    // Rebinding the object already in the slot must not delete it; then only the ownership flag
    // changes.
    if (previous != value && IsOwned(i)) delete previous;
    row_->SetValue(i, value);
    caller_bound_[static_cast<std::size_t>(i)] = owned ? 0 : 1;
}

void CKuvRowSource::ReleaseSlot(int i) {
    if (!row_ || i < 0 || i >= row_->GetCount()) return;
    row_->SetValue(i, nullptr);
    caller_bound_[static_cast<std::size_t>(i)] = 0;
}

// Ownership is read before ReleaseSlot, which resets the flag to 0 and would make every value look
// owned. When `owned` comes back 1, the caller has to delete the value or hand it on.
CKuvValue* CKuvRowSource::TakeValue(int i, int* owned) {
    CKuvValue* value = SlotValue(i);
    *owned = IsOwned(i);
    ReleaseSlot(i);
    return value;
}
