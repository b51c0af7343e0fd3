// CKuvKeySpecArray, the keys of a sort or a key search over a result table: for each key the
// column, the direction (1 ascending, -1 descending) and the collation that compares a text
// column (or the layout's collation of that column).
#pragma once

#include "sqldriver/runtime/object.h"

struct KuvCollation;

// How a text column is compared: under the layout's collation of the column, or under
// `collation` (null: plain code order).
struct KuvCompareRoutine {
    bool from_layout = true;
    const KuvCollation* collation = nullptr;

    static KuvCompareRoutine Layout() { return {}; }
    static KuvCompareRoutine Using(const KuvCollation* collation) { return {false, collation}; }
};

struct KuvKeySpec {
    int column = -1;
    int direction = 1;
    KuvCompareRoutine routine;
};

class CKuvKeySpecArray : public CKuvObject {
  public:
    // Room for `count` keys; when it cannot be had (40968 absorbed) the array has none.
    explicit CKuvKeySpecArray(int count);
    CKuvKeySpecArray(const CKuvKeySpecArray& other);
    CKuvKeySpecArray& operator=(const CKuvKeySpecArray&) = delete;
    ~CKuvKeySpecArray() override;

    CKuvKeySpecArray* Clone() const override { return new CKuvKeySpecArray(*this); }

    // Each answers 1; without entries 40968, with i outside 0..count-1 40971 (0 when no frame
    // is open).
    int Set(int i, int column, int direction);  // the layout's collation
    int SetWithCompare(int i, int column, int direction, KuvCompareRoutine routine);
    int Get(int i, int* column, int* direction, KuvCompareRoutine* routine) const;
    int GetCount() const { return count_; }
    // Key i; the caller keeps i within 0..count-1.
    const KuvKeySpec& At(int i) const { return entries_[i]; }

  private:
    int Check(int i) const;

    KuvKeySpec* entries_ = nullptr;
    int count_ = 0;
};
