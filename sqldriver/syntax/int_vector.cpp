// The bounded integer vector.
#include "sqldriver/syntax/int_vector.h"

#include "sqldriver/runtime/heap.h"

// Holds the integers in one heap array sized once here. A capacity of 0 or less, or a failed
// allocation, leaves an empty vector in which Push answers 0 and Contains finds nothing.
CKuvIntVector::CKuvIntVector(int capacity) : capacity_(capacity > 0 ? capacity : 0) {
    if (capacity_ > 0) {
        values_ = static_cast<std::int32_t*>(
            KuvMemAlloc(static_cast<std::uint32_t>(capacity_) * sizeof(std::int32_t)));
        if (!values_) capacity_ = 0;  // the heap's raise returned: an empty vector
    }
}

CKuvIntVector::~CKuvIntVector() {
    KuvMemFree(values_);
}

int CKuvIntVector::Push(std::int32_t value) {
    if (count_ >= capacity_) return 0;
    values_[count_++] = value;
    return 1;
}

int CKuvIntVector::Contains(std::int32_t value) const {
    for (int i = 0; i < count_; ++i) {
        if (values_[i] == value) return 1;
    }
    return 0;
}
