// CKuvIntVector, a bounded vector of 32-bit integers: its capacity is fixed at construction
// (the array taken from the own heap only when it is above 0) and it never grows. The table
// sets of access planning are such vectors of row-source indexes.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/object.h"

class CKuvIntVector : public CKuvObject {
  public:
    explicit CKuvIntVector(int capacity);
    CKuvIntVector(const CKuvIntVector&) = delete;
    CKuvIntVector& operator=(const CKuvIntVector&) = delete;
    ~CKuvIntVector() override;

    // 1, or 0 when the vector is full.
    int Push(std::int32_t value);
    // 1 when `value` is among the entries.
    int Contains(std::int32_t value) const;
    int GetCapacity() const { return capacity_; }
    int GetCount() const { return count_; }
    // Entry i; the caller keeps i below the count.
    std::int32_t Get(int i) const { return values_[i]; }

  private:
    std::int32_t* values_ = nullptr;
    int capacity_;
    int count_ = 0;
};
