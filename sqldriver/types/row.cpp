// CKuvRow: the pointer array on the own heap.
#include "sqldriver/types/row.h"

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"

// The row is an array of borrowed pointers whose count is set only once the array exists, so after
// a failed allocation the index checks and the copy loop see an empty row.
CKuvRow::CKuvRow(int count) {
    if (count < 0) {
        KuvRaise(kKuvErrInvalidArguments);
        return;
    }
    values_ = static_cast<CKuvValue**>(KuvMemCalloc(count, sizeof(CKuvValue*)));
    if (values_) count_ = count;
}

CKuvRow::CKuvRow(const CKuvRow& other) : CKuvRow(other.count_) {
    for (int i = 0; i < count_; ++i) values_[i] = other.values_[i];
}

CKuvRow::~CKuvRow() {
    FreeArray();
}

void CKuvRow::FreeArray() {
    KuvMemFree(values_);
    // The destructor runs this again after Clear; the null pointer keeps the array from being
    // freed twice.
    values_ = nullptr;
    count_ = 0;
}

int CKuvRow::SetValue(int i, CKuvValue* value) {
    if (i < 0 || i >= count_) return 0;
    values_[i] = value;
    return 1;
}

CKuvValue* CKuvRow::GetValue(int i) const {
    return i < 0 || i >= count_ ? nullptr : values_[i];
}
