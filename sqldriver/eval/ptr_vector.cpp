// The row-source vector.
#include "sqldriver/eval/ptr_vector.h"

#include "sqldriver/eval/row_source.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"

// Holds row sources in a fixed array where the index is the name other code keeps, so entries are
// never shifted. A slot can become null through Release or Exchange while the count stays, which
// is why the lookups test the entry as well as the range. DuplicateAll and TakeAll rebuild the
// whole vector and keep each source at its index.
CKuvPtrVector::~CKuvPtrVector() {
    DeleteAll();
}

int CKuvPtrVector::Push(CKuvRowSource* entry) {
    // A full vector does not take the entry over; it still belongs to the caller.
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
    // The old entry goes first, so the new one has to be a different object.
    delete entries_[i];
    entries_[i] = entry;
    return 1;
}

// Ownership of the previous entry passes to the caller, and that of the new one to the vector.
CKuvRowSource* CKuvPtrVector::Exchange(int i, CKuvRowSource* entry) {
    if (i < 0 || i >= count_) return nullptr;
    CKuvRowSource* previous = entries_[i];
    entries_[i] = entry;
    return previous;
}

int CKuvPtrVector::Release(int i) {
    if (i < 0 || i >= count_) return 0;
    // The count stays, so the indexes behind this slot remain valid.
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
    // Deleting the own entries would otherwise destroy the very sources to be copied.
    if (&other == this) return;
    DeleteAll();
    for (int i = 0; i < other.count_; ++i) {
        // An empty slot is copied as an empty slot to keep later indexes in line.
        entries_[i] = other.entries_[i] ? other.entries_[i]->Duplicate() : nullptr;
        // Raised entry by entry, so the copies made so far are already owned if a later Duplicate
        // does not return.
        count_ = i + 1;
    }
}

void CKuvPtrVector::TakeAll(CKuvPtrVector& other) {
    if (&other == this) return;
    DeleteAll();
    for (int i = 0; i < other.count_; ++i) {
        entries_[i] = other.entries_[i];
        // Leaves each row source with one owner, so it is not deleted twice.
        other.entries_[i] = nullptr;
    }
    count_ = other.count_;
    other.count_ = 0;
}

int CKuvPtrVector::HasSourceOfKind(int kind) const {
    for (int i = 0; i < count_; ++i) {
        if (entries_[i] && entries_[i]->SourceKind() == kind) return 1;
    }
    return 0;
}

int CKuvPtrVector::HasSelectSource() const {
    return HasSourceOfKind(kKuvSourceSelect);
}

int CKuvPtrVector::HasSubquerySource() const {
    return HasSourceOfKind(kKuvSourceSubquery);
}

CKuvColumnList* CKuvPtrVector::GetColumnsAt(int i) const {
    const CKuvRowSource* entry = Get(i);
    return entry ? entry->GetColumns() : nullptr;
}

// A released slot raises just like an index out of range, since Get gives null for both.
const CKuvIdentifier* CKuvPtrVector::GetCorrelationNameAt(int i) const {
    const CKuvRowSource* entry = Get(i);
    if (!entry) {
        KuvRaise(kKuvErrInsufficientMemory);
        return nullptr;
    }
    return &entry->GetCorrelationName();
}

const CKuvTableName* CKuvPtrVector::GetTableNameAt(int i) const {
    const CKuvRowSource* entry = Get(i);
    if (!entry) {
        KuvRaise(kKuvErrInsufficientMemory);
        return nullptr;
    }
    return &entry->GetTableName();
}

CKuvIndexList* CKuvPtrVector::GetIndexListAt(int i) const {
    CKuvRowSource* entry = Get(i);
    return entry ? entry->KeyList() : nullptr;
}

// Released slots are skipped, and with equal names the lowest index wins.
int CKuvPtrVector::FindByCorrelationName(const CKuvIdentifier& name) const {
    for (int i = 0; i < count_; ++i) {
        if (entries_[i] && entries_[i]->GetCorrelationName() == name) return i;
    }
    return -1;
}

CKuvValue* CKuvPtrVector::GetColumnValueAt(int source, int column) const {
    CKuvRowSource* entry = Get(source);
    return entry ? entry->GetColumnValue(column) : nullptr;
}
