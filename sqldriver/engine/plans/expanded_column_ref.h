// CKuvExpandedColumnRef, a column reference made by expanding "*" or qualifier.* in a select
// list: it names its column by position in a FROM list in scope, so that columns of equal names
// (the two sides of a join) stay apart. Name resolution takes the position as found.
#pragma once

#include "sqldriver/syntax/column_ref.h"

class CKuvExpandedColumnRef : public CKuvColumnRef {
  public:
    // Column `column` of row source `source`, of the FROM list at `scope` (0 innermost).
    CKuvExpandedColumnRef(int scope, int source, int column)
        : scope_(scope), source_(source), column_(column) {}
    CKuvExpandedColumnRef(const CKuvExpandedColumnRef& other) = default;

    CKuvExpandedColumnRef* Clone() const override { return new CKuvExpandedColumnRef(*this); }

    int GetScope() const { return scope_; }
    int GetSource() const { return source_; }
    int GetColumn() const { return column_; }

  private:
    int scope_;
    int source_;
    int column_;
};
