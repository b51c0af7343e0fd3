// CKuvRowValue: a row whose column values it owns.
#include "sqldriver/types/row_value.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/double.h"

// This class adds ownership to a CKuvRow, which only stores pointers: replacing a column deletes
// its old value, and DeleteRow deletes the values before the row that lists them. Columns start
// empty, so one needs a value object, such as SetColumnType makes, before AssignColumn can work on
// it.
CKuvRowValue::CKuvRowValue(int count) : row_(new CKuvRow(count)) {}

CKuvRowValue::CKuvRowValue(const CKuvRowValue& other) : CKuvValue(other) {
    if (!other.row_) return;
    row_ = new CKuvRow(other.row_->GetCount());
    // A clone that raises leaves the copy unfinished, so its destructor would not run: the
    // columns made so far are deleted here.
    if (!KuvTry([&] {
            for (int i = 0; i < row_->GetCount(); ++i) {
                if (const CKuvValue* value = other.row_->GetValue(i)) {
                    row_->SetValue(i, value->Clone());
                }
            }
        })) {
        DeleteRow();
        // The error that KuvTry stopped is raised again, so the caller still learns of it.
        KuvRaise(KuvErrorCode());
    }
}

CKuvRowValue::~CKuvRowValue() {
    DeleteRow();
}

void CKuvRowValue::DeleteRow() {
    if (!row_) return;
    for (int i = 0; i < row_->GetCount(); ++i) delete row_->GetValue(i);
    delete row_;
    row_ = nullptr;
}

int CKuvRowValue::GetColumnCount() const {
    return row_ ? row_->GetCount() : 0;
}

int CKuvRowValue::SetColumnType(int i, const CKuvValue* value) {
    if (!row_ || !value || i < 0 || i >= row_->GetCount()) return 0;
    // The new value is made before the old one is deleted, so `value` may be the column being
    // replaced, and a clone that raises leaves the column as it was.
    CKuvValue* column = value->IsNumeric() ? new CKuvDouble() : value->Clone();
    delete row_->GetValue(i);
    row_->SetValue(i, column);
    return 1;
}

int CKuvRowValue::AssignColumn(int i, const CKuvValue* value) {
    CKuvValue* column = GetColumn(i);
    if (!column || !value) return 0;
    column->Assign(*value);
    return 1;
}

CKuvValue* CKuvRowValue::GetColumn(int i) const {
    return row_ ? row_->GetValue(i) : nullptr;
}

int CKuvRowValue::GetTypeName(CKuvUcStr&) const {
    return 0;
}
int CKuvRowValue::GetLiteral(CKuvUcStr&) const {
    return 0;
}
