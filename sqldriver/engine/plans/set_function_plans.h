// CKuvSetFunctionPlan, a prepared set function: bound to the grouping row source of its query,
// it computes COUNT(*), COUNT, MAX, MIN, AVG or SUM over the rows of the current group. A plain
// column argument is aggregated by the row source over its sorted table; any other argument is
// evaluated row by row over the group. NULL arguments are skipped and reported by the warning
// 01003.
#pragma once

#include "sqldriver/syntax/node.h"

class CKuvGroupRowSource;

class CKuvSetFunctionPlan : public CKuvUnaryNode {
  public:
    // `kind` the set function's node kind; `distinct` 1 for DISTINCT; `group_source` the index
    // of the grouping row source.
    CKuvSetFunctionPlan(int kind, int distinct, int group_source)
        : kind_(kind), distinct_(distinct), group_source_(group_source) {}

    int Kind() const override { return kind_; }
    // The function's value over the current group (held as the result value).
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;

  private:
    // The value over the rows of the group, the argument evaluated for each; *null_met 1 when
    // a NULL was passed over (SUM and AVG not counting NULLs before the first value).
    void EvaluateRows(CKuvGroupRowSource& groups, CKuvPrepareContext& context, int* null_met);

    int kind_;
    int distinct_;
    int group_source_;
};
