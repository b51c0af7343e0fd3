// CKuvRow, a plain row: a fixed array of pointers to value objects, one per column.
//
// The row never owns the values it points to: whoever put them there deletes them (the row value
// of row_value.h deletes its columns itself). A new row's slots are all null.
#pragma once

#include "sqldriver/runtime/object.h"

class CKuvValue;

class CKuvRow : public CKuvObject {
  public:
    CKuvRow() = default;  // no slots
    // `count` null slots from the own heap (40971 for a negative count, 40968 when the array
    // cannot be had; the row then has no slots).
    explicit CKuvRow(int count);
    CKuvRow(const CKuvRow& other);  // the same pointers
    CKuvRow& operator=(const CKuvRow&) = delete;
    ~CKuvRow() override;  // frees the array only

    int GetCount() const { return count_; }
    // Stores the pointer at i: 1, or 0 with nothing stored when i is outside 0..count-1. The
    // pointer replaced is not deleted.
    int SetValue(int i, CKuvValue* value);
    // The pointer at i, or null when i is outside 0..count-1.
    CKuvValue* GetValue(int i) const;

    CKuvRow* Clone() const override { return new CKuvRow(*this); }
    // Frees the pointer array (used on error paths before the row is discarded); count 0.
    void Clear() override { FreeArray(); }
    void FreeArray();

  private:
    CKuvValue** values_ = nullptr;
    int count_ = 0;
};
