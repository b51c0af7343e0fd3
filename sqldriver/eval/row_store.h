// CKuvRowStore, the row directory of a result table: pages of 1024 row-address slots reached
// through a directory that starts with 100 page slots and grows one slot at a time. Row
// position i lives in page i >> 10, slot i & 0x3FF.
//
// Every packed row sits at an even address, so bit 0 of a slot is free: it marks the last row
// of a run or group. Reading a row through its slot always clears the mark.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/object.h"

class CKuvRowStore : public CKuvObject {
  public:
    static constexpr int kPageRows = 1024;
    static constexpr int kFirstDirectorySlots = 100;

    CKuvRowStore();  // page 0 allocated; 40968 when it cannot be had
    CKuvRowStore(const CKuvRowStore& other);  // the same slots, marks included
    CKuvRowStore& operator=(const CKuvRowStore&) = delete;
    ~CKuvRowStore() override;

    // Appends a row address, unmarked (40968 when a page cannot be had).
    void Append(std::uint8_t* row);
    int GetCount() const { return count_; }
    int GetDirectorySlots() const { return directory_slots_; }

    // Positions 0..count-1; the caller checks the bounds.
    std::uint8_t* RowAt(int i) const {
        return reinterpret_cast<std::uint8_t*>(Slot(i) & ~std::uintptr_t{1});
    }
    int IsMarked(int i) const { return static_cast<int>(Slot(i) & 1); }
    void SetMark(int i) { Slot(i) |= 1; }
    void ClearMark(int i) { Slot(i) &= ~std::uintptr_t{1}; }
    void ClearAllMarks();
    // Exchanges the row addresses of two positions; each keeps its own mark.
    void SwapRows(int a, int b);

    int current = 0;  // the current position

  private:
    std::uintptr_t& Slot(int i) const { return directory_[i >> 10][i & 0x3FF]; }
    std::uintptr_t* NewPage();

    std::uintptr_t** directory_ = nullptr;
    int directory_slots_ = 0;
    int rows_in_last_page_ = 0;
    int last_page_ = 0;
    int count_ = 0;
};
