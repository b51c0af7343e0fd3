// CKuvRowComparator, the matching of two rows on several key columns, one equality operator
// object per position (owned). Its own Compare of two values answers 0; rows are matched with
// Matches.
#pragma once

#include <vector>

#include "sqldriver/types/compare_ops.h"

class CKuvRow;

class CKuvRowComparator : public CKuvCompareOp {
  public:
    explicit CKuvRowComparator(int count);
    CKuvRowComparator(const CKuvRowComparator&) = delete;
    CKuvRowComparator& operator=(const CKuvRowComparator&) = delete;
    ~CKuvRowComparator() override;

    int Compare(const CKuvValue& left, const CKuvValue& right) const override;
    // Stores `op` at position i, taken over; i.
    int Set(int i, CKuvCompareOp* op);
    // 1 when every position of `a` compares true (or -1) with the same position of `b`; a
    // missing value or operator does not match.
    int Matches(const CKuvRow& a, const CKuvRow& b) const;

  private:
    std::vector<CKuvCompareOp*> ops_;
};
