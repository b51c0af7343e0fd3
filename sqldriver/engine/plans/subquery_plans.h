// The prepared subqueries: the plan of the query expression as operand, evaluated as a value,
// a row or a table. A subquery that makes no outer reference keeps its result, for the rest of
// an execution, in a row source that preparing added to the statement: a scalar one its value
// (CKuvSubqueryRowSource), a table one its rows (CKuvSelectRowSource). Every execution starts
// from fresh duplicates of them, so each evaluates its query once per execution; a correlated
// one runs its query whenever the enclosing node asks.
#pragma once

#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"

class CKuvSubqueryPlan : public CKuvUnaryNode {
  public:
    int Kind() const override { return kKuvNodeSubquery; }

    // The row source that keeps the result of an uncorrelated subquery; -1 for a correlated one.
    void SetCacheIndex(int index) { cache_index_ = index; }
    int GetCacheIndex() const { return cache_index_; }
    int IsUncorrelated() const { return cache_index_ >= 0; }

  private:
    int cache_index_ = -1;
};

// The first column of the only row; NULL without a row, 8448 for a second row.
class CKuvScalarSubqueryPlan : public CKuvSubqueryPlan {
  public:
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
};

// The columns of the only row; NULLs without a row, 8448 for a second row.
class CKuvRowSubqueryPlan : public CKuvSubqueryPlan {
  public:
    int Degree() const override;
    CKuvRowValue* EvaluateRow(CKuvPrepareContext& context) override;
};

class CKuvTableSubqueryPlan : public CKuvSubqueryPlan {
  public:
    int Open(CKuvPrepareContext& context) override;
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    int Close(CKuvPrepareContext& context) override;
    CKuvTempTable* EvaluateTable(CKuvPrepareContext& context) override;
    // 1 when no two result rows without NULLs are equal (also with no row), else 0.
    int RowsAreDistinct(CKuvPrepareContext& context);

  private:
    // The cached rows, evaluated on first use in an execution.
    CKuvTempTable& CachedRows(CKuvPrepareContext& context);
};
