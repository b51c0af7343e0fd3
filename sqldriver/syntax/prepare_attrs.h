// CKuvPrepareAttrs, the record of eleven words a parent hands to the prepare operation of a
// child. A parent usually prepares each child with its own copy, changes some words for it and
// copies the child's outer-reference word back into its own record afterwards.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/object.h"

enum EKuvPrepareAttr : int {
    // Which FROM lists column references may resolve in: 0 any, 1 only the innermost (local),
    // 2 only an outer one.
    kKuvAttrReferenceRule = 0,
    // 1 inside the argument of a set function (references go through the grouping source).
    kKuvAttrInSetFunction = 1,
    // The clause being prepared: 1 select list, 3 WHERE (and ON), 4 HAVING, 5 GROUP BY.
    kKuvAttrClause = 2,
    // 1 when a DISTINCT already applies to the SELECT being prepared.
    kKuvAttrDistinct = 3,
    kKuvAttrUnused = 4,
    // 1 when a subquery may have more than one column (EXISTS).
    kKuvAttrManyColumns = 5,
    // Out: 1 when the prepared table expression is updatable. Default 1.
    kKuvAttrUpdatable = 6,
    // 1 while a HAVING clause is prepared, inherited by its subqueries.
    kKuvAttrInHaving = 7,
    // Out: 1 when the prepared expression contains an outer reference.
    kKuvAttrOuterReference = 8,
    // 1 while the predicate is a top-level conjunct of a WHERE clause. Default 1.
    kKuvAttrTopConjunct = 9,
    // Out: the index of the grouping row source of this query, -1 when none. Default -1.
    kKuvAttrGroupSource = 10,
};

class CKuvPrepareAttrs : public CKuvObject {
  public:
    static constexpr int kWords = 11;

    CKuvPrepareAttrs() = default;
    CKuvPrepareAttrs(const CKuvPrepareAttrs& other) : CKuvObject(other) { Assign(other); }
    CKuvPrepareAttrs& operator=(const CKuvPrepareAttrs& other) {
        Assign(other);
        return *this;
    }

    // Copies all eleven words.
    void Assign(const CKuvPrepareAttrs& other) {
        if (&other == this) return;
        for (int i = 0; i < kWords; ++i) words_[i] = other.words_[i];
    }

    std::int32_t& operator[](EKuvPrepareAttr word) { return words_[word]; }
    std::int32_t operator[](EKuvPrepareAttr word) const { return words_[word]; }

  private:
    std::int32_t words_[kWords] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, -1};
};
