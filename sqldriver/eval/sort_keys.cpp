// The sort keys, on the own heap.
#include "sqldriver/eval/sort_keys.h"

#include <new>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"

CKuvKeySpecArray::CKuvKeySpecArray(int count) {
    // With no room asked for, entries_ stays null, and Set and Get then report the missing memory
    // error, not a bad index.
    if (count <= 0) return;
    KuvTry([&] {
        void* block = KuvMemCalloc(static_cast<std::uint32_t>(count), sizeof(KuvKeySpec));
        if (!block) return;
        entries_ = static_cast<KuvKeySpec*>(block);
        // Zeroed memory is not a valid default entry: column has to start at -1, direction at 1
        // and from_layout at true.
        for (int i = 0; i < count; ++i) new (&entries_[i]) KuvKeySpec;
        // Set last, so a failed allocation leaves a count of 0 that matches the null entries_.
        count_ = count;
    });
}

CKuvKeySpecArray::CKuvKeySpecArray(const CKuvKeySpecArray& other)
    : CKuvKeySpecArray(other.count_) {
    // If the delegated constructor got no memory, count_ is 0 and nothing is copied.
    for (int i = 0; i < count_; ++i) entries_[i] = other.entries_[i];
}

CKuvKeySpecArray::~CKuvKeySpecArray() {
    // The entries hold only plain values, so freeing the block without destroying them is enough.
    KuvMemFree(entries_);
}

int CKuvKeySpecArray::Check(int i) const {
    if (!entries_) return KuvRaise(kKuvErrInsufficientMemory);
    if (i < 0 || i >= count_) return KuvRaise(kKuvErrInvalidArguments);
    return 1;
}

int CKuvKeySpecArray::Set(int i, int column, int direction) {
    return SetWithCompare(i, column, direction, KuvCompareRoutine::Layout());
}

int CKuvKeySpecArray::SetWithCompare(int i, int column, int direction,
                                     KuvCompareRoutine routine) {
    if (!Check(i)) return 0;
    entries_[i] = {column, direction, routine};
    return 1;
}

int CKuvKeySpecArray::Get(int i, int* column, int* direction, KuvCompareRoutine* routine) const {
    if (!Check(i)) return 0;
    if (column) *column = entries_[i].column;
    if (direction) *direction = entries_[i].direction;
    if (routine) *routine = entries_[i].routine;
    return 1;
}
