// The set-operation plans and the CORRESPONDING projections.
#include "sqldriver/engine/plans/set_operation_plans.h"

#include <memory>
#include <utility>

#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/eval/select_row_source.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"

// Runs a set operation by evaluating both operands into temp tables, combining them and reading
// the outcome through a select row source. Open installs the combined table in the source at
// result_source_, so it must come before Fetch and Close, which work on that source alone.
// EvaluateTable leaves the source untouched and returns the table, which lets one operation serve
// as the operand of another. A CORRESPONDING projection wraps an operand and needs SetColumns
// before it is evaluated.
CKuvSetOperationPlan::CKuvSetOperationPlan(int kind, int all, int result_source, CKuvNode* left,
                                           CKuvNode* right)
    : kind_(kind), all_(all), result_source_(result_source), left_(left), right_(right) {}

CKuvSetOperationPlan::~CKuvSetOperationPlan() {
    delete left_;
    delete right_;
}

int CKuvSetOperationPlan::SetResultColumns(CKuvColumnList* columns) {
    left_->SetResultColumns(columns);
    right_->SetResultColumns(columns);
    return 1;
}

void CKuvSetOperationPlan::DropResult(CKuvPrepareContext& context) {
    // The cast holds because PrepareSetOperation pushed a select row source at this index.
    static_cast<CKuvSelectRowSource&>(KuvRowSourceAt(context, result_source_)).DropTempTable();
}

int CKuvSetOperationPlan::ReleaseResults(CKuvPrepareContext& context) {
    left_->ReleaseResults(context);
    right_->ReleaseResults(context);
    DropResult(context);
    return 1;
}

int CKuvSetOperationPlan::ResetResults(CKuvPrepareContext& context) {
    DropResult(context);
    left_->ResetResults(context);
    right_->ResetResults(context);
    return 1;
}

CKuvTempTable* CKuvSetOperationPlan::Combine(CKuvTempTable& left, CKuvTempTable& right) const {
    switch (kind_) {
        case kKuvNodeUnion:
            return all_ ? left.UnionAll(right) : left.Union(right);
        case kKuvNodeExcept:
            return all_ ? left.ExceptAll(right) : left.Except(right);
        default:
            // Any kind other than UNION and EXCEPT is run as INTERSECT.
            return all_ ? left.IntersectAll(right) : left.Intersect(right);
    }
}

CKuvTempTable* CKuvSetOperationPlan::EvaluateTable(CKuvPrepareContext& context) {
    // The operand tables live only until this function returns; the combined table passes to the
    // caller.
    std::unique_ptr<CKuvTempTable> left(left_->EvaluateTable(context));
    std::unique_ptr<CKuvTempTable> right(right_->EvaluateTable(context));
    if (!left || !right) KuvRaise(kKuvErrInternal);
    return Combine(*left, *right);
}

int CKuvSetOperationPlan::Open(CKuvPrepareContext& context) {
    auto& result = static_cast<CKuvSelectRowSource&>(KuvRowSourceAt(context, result_source_));
    // The new table is complete before the old one is dropped, so a failing evaluation leaves the
    // source as it was.
    std::unique_ptr<CKuvTempTable> table(EvaluateTable(context));
    result.DropTempTable();
    result.SetTempTable(table.release());
    // Needed on the first Open only; later ones reuse the prepared access with the new table.
    if (!result.IsAccessPrepared()) result.PrepareAccess(nullptr);
    return result.Open();
}

int CKuvSetOperationPlan::Fetch(CKuvPrepareContext& context, CKuvRow* row) {
    return KuvFetchFromSource(context, result_source_, row);
}

int CKuvSetOperationPlan::Close(CKuvPrepareContext& context) {
    KuvRowSourceAt(context, result_source_).Close();
    return 1;
}

CKuvCorrespondingProjection::CKuvCorrespondingProjection(CKuvNode* source, int source_count,
                                                         std::vector<int> map)
    : map_(std::move(map)), source_(source), source_count_(source_count) {}

CKuvCorrespondingProjection::~CKuvCorrespondingProjection() {
    delete columns_;
    delete source_;
}

void CKuvCorrespondingProjection::SetColumns(const CKuvColumnList& columns) {
    delete columns_;
    columns_ = columns.Clone();
}

CKuvTempTable* CKuvCorrespondingProjection::EvaluateTable(CKuvPrepareContext& context) {
    if (!columns_) KuvRaise(kKuvErrInternal);
    // With map_ {2, 0} over three source columns, result column 0 takes operand column 2 and
    // result column 1 takes operand column 0.
    return KuvEvaluateIntoTable(*source_, *columns_, context, &map_, source_count_);
}
