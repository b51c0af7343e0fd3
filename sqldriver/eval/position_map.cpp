// The key conditions of a row-source access.
#include "sqldriver/eval/position_map.h"

#include "sqldriver/runtime/raise.h"

// Keeps key conditions as clones in a list, with Add as the one way in, so that count_ always
// follows the list.
CKuvPositionMap::CKuvPositionMap(int n) {
    for (int i = 0; i < n; ++i) Add(CKuvPositionMapEntry());
}

CKuvPositionMap::CKuvPositionMap(const CKuvPositionMap& other) : CKuvObject(other) {
    // The entries are cloned, but the values they point to stay shared with the other map.
    for (int i = 0; i < other.count_; ++i) Add(*other.GetAt(i));
}

int CKuvPositionMap::Add(const CKuvPositionMapEntry& entry) {
    entries_.AddTail(entry.Clone());
    count_ = entries_.Count();
    return count_;
}

CKuvPositionMapEntry* CKuvPositionMap::GetAt(int i) const {
    // The range test comes first, so the list is not asked for a bad index.
    CKuvObject* entry = i >= 0 && i < count_ ? entries_.GetAt(i) : nullptr;
    if (!entry) KuvRaise(kKuvErrIndexOutOfRange);
    return static_cast<CKuvPositionMapEntry*>(entry);
}
