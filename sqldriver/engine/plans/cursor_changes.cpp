// The positioned operations of a cursor plan: moving on without delivering a row, and deleting
// or changing the current row through row source 0.
#include "sqldriver/engine/plans/cursor_plan.h"
#include "sqldriver/engine/plans/data_change_plans.h"
#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/syntax/prepare_context.h"

// Gives the query a null row, as nothing is delivered, but keeps position_ and current_ in step as
// Stream does, so that DeleteCurrent and UpdateCurrent find the plan on a row.
int CKuvCursorPlan::Advance(CKuvPrepareContext& context) {
    CKuvRequestContextBase* request = KuvCurrentContext();
    if (!request) return KuvRaise(kKuvErrInvalidDescriptor);
    if (!open_) {
        request->SetCursorOpen(0);
        return 0;
    }
    // Once the end is reached the query is not fetched again.
    if (position_ == kKuvPlanAfterLast) return 0;
    if (!query_->Fetch(context, nullptr)) {
        position_ = kKuvPlanAfterLast;
        return 0;
    }
    position_ = kKuvPlanOnRow;
    ++current_;
    return 1;
}

// The order of the checks decides which error is raised when several apply.
void CKuvCursorPlan::CheckChange(CKuvPrepareContext& context) {
    CKuvRequestContextBase* request = KuvCurrentContext();
    if (!request) KuvRaise(kKuvErrInvalidDescriptor);
    if (!open_) {
        request->SetCursorOpen(0);
        KuvRaise(kKuvErrCursorClosed);
    }
    if (KuvSessionIsReadOnly(context)) KuvRaise(kKuvErrTransactionReadOnly);
    if (!KuvRowSourceAt(context, 0).IsUpdatable()) KuvRaiseTableReadOnly(context, 0);
    if (!updatable_) KuvRaise(kKuvErrCursorReadOnly);
    // Also refuses a second change after DeleteCurrent, until a fetch or Advance reaches another
    // row.
    if (position_ != kKuvPlanOnRow) KuvRaise(kKuvErrNotOnRow);
}

int CKuvCursorPlan::DeleteCurrent(CKuvPrepareContext& context) {
    CheckChange(context);
    // The position moves to deleted only when a row really went; otherwise the plan stays on its
    // row.
    if (KuvRowSourceAt(context, 0).DeleteCurrent() != 1) return 0;
    position_ = kKuvPlanDeleted;
    return 1;
}

int CKuvCursorPlan::UpdateCurrent(CKuvRow* row, CKuvPrepareContext& context) {
    CheckChange(context);
    return KuvRowSourceAt(context, 0).UpdateCurrent(row);
}
