// The row-source vector.
#include "sqldriver/eval/ptr_vector.h"

#include "sqldriver/eval/row_source.h"
#include "sqldriver/runtime/raise.h"

CKuvPtrVector::~CKuvPtrVector() {
    DeleteAll();
}

int CKuvPtrVector::Push(CKuvRowSource* entry) {
    if (count_ == kCapacity) {
        KuvRaise(kKuvErrInsufficientMemory);
        return -1;
    }
    entries_[count_] = entry;
    return count_++;
}

CKuvRowSource* CKuvPtrVector::Get(int i) const {
    return i >= 0 && i < count_ ? entries_[i] : nullptr;
}

int CKuvPtrVector::Replace(int i, CKuvRowSource* entry) {
    if (i < 0 || i >= count_) return 0;
    delete entries_[i];
    entries_[i] = entry;
    return 1;
}

CKuvRowSource* CKuvPtrVector::Exchange(int i, CKuvRowSource* entry) {
    if (i < 0 || i >= count_) return nullptr;
    CKuvRowSource* previous = entries_[i];
    entries_[i] = entry;
    return previous;
}

int CKuvPtrVector::Release(int i) {
    if (i < 0 || i >= count_) return 0;
    entries_[i] = nullptr;
    return 1;
}

void CKuvPtrVector::DeleteAll() {
    for (int i = 0; i < count_; ++i) {
        delete entries_[i];
        entries_[i] = nullptr;
    }
    count_ = 0;
}

void CKuvPtrVector::DuplicateAll(const CKuvPtrVector& other) {
    if (&other == this) return;
    DeleteAll();
    for (int i = 0; i < other.count_; ++i) {
        entries_[i] = other.entries_[i] ? other.entries_[i]->Duplicate() : nullptr;
        count_ = i + 1;
    }
}

int CKuvPtrVector::HasSelectSource() const {
    for (int i = 0; i < count_; ++i) {
        if (entries_[i] && entries_[i]->SourceKind() == kKuvSourceSelect) return 1;
    }
    return 0;
}
