// Fetching from a cursor plan: streaming NEXT, loading the scroll table as far as a fetch
// reaches, and fetching any orientation from a materialised or scroll table.
#include <climits>

#include "sqldriver/engine/plans/cursor_plan.h"
#include "sqldriver/engine/plans/result_area.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/types/row.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/types/value.h"

int CKuvCursorPlan::CurrentRow() const {
    if (position_ == kKuvPlanBeforeFirst) return -1;
    // Without a table there is no row count to give, so 0 stands in.
    if (position_ == kKuvPlanAfterLast) return table_ ? table_->GetRowCount() : 0;
    return current_;
}

int CKuvCursorPlan::Fetch(std::int32_t orientation, std::int32_t offset,
                          CKuvPrepareContext& context) {
    if (!open_) return KuvRaise(kKuvErrCursorClosed);
    // Only NEXT is refused here; on a scrollable cursor PRIOR or LAST may still move back from the
    // end.
    if (orientation == kKuvFetchNext && position_ == kKuvPlanAfterLast) {
        return KuvRaise(kKuvErrEndOfSelection);
    }
    if (orientation < kKuvFetchNext || orientation > kKuvFetchRelative) {
        return KuvRaise(kKuvErrInvalidArguments);
    }
    if (orientation != kKuvFetchNext && !scrollable_) return KuvRaise(kKuvErrOnlyFetchNext);
    // A plan that is neither materialised nor scrollable keeps no rows and reads straight from the
    // query. A materialised table is already full, so only a scroll table needs Load before the
    // shared table fetch.
    if (!materialized_ && !scrollable_) return Stream(context);
    if (!materialized_) Load(orientation, offset, context);
    return FetchFromTable(orientation, offset, context);
}

int CKuvCursorPlan::Stream(CKuvPrepareContext& context) {
    CKuvRequestContextBase* request = KuvCurrentContext();
    if (!request) return KuvRaise(kKuvErrInvalidDescriptor);
    if (!query_->Fetch(context, row_buffer_)) {
        position_ = kKuvPlanAfterLast;
        return KuvRaise(kKuvErrEndOfSelection);
    }
    position_ = kKuvPlanOnRow;
    ++current_;
    for (int i = 0; i < row_buffer_->GetCount(); ++i) {
        KuvStoreResultValue(*request, i, row_buffer_->GetValue(i));
    }
    return 1;
}

// Fetches from the query until the table holds `wanted` rows or the query ends. Rows already held
// are not read again.
void CKuvCursorPlan::Load(std::int32_t orientation, std::int32_t offset,
                          CKuvPrepareContext& context) {
    if (complete_ || !table_) return;
    const int current = CurrentRow();
    long long wanted = 0;  // rows the table must hold
    switch (orientation) {
        case kKuvFetchNext:
            // The next row has index current + 1, so the table must hold current + 2 rows: 1 from
            // before the first row, where current is -1.
            wanted = static_cast<long long>(current) + 2;
            break;
        case kKuvFetchFirst:
            wanted = 1;
            break;
        case kKuvFetchLast:
            // No table reaches this count, so the loop runs until the query ends.
            wanted = LLONG_MAX;
            break;
        case kKuvFetchAbsolute:
            // A negative offset counts from the end, which is known only once all rows are loaded.
            // Offset 0 loads nothing.
            wanted = offset < 0 ? LLONG_MAX : offset;
            break;
        case kKuvFetchRelative:
            // From row index 4, an offset of 3 aims at index 7 and so needs 8 rows. The sum is
            // done in long long so that a large offset cannot overflow.
            wanted = static_cast<long long>(current) + 1 + offset;
            break;
        // PRIOR aims at a row the table already holds, so nothing is loaded.
        default:
            break;
    }
    while (table_->GetRowCount() < wanted) {
        if (!query_->Fetch(context, row_buffer_)) {
            table_->EndLoad();
            // Later calls return at once and do not fetch from a query that has ended.
            complete_ = 1;
            return;
        }
        table_->InsertRow(*row_buffer_);
    }
}

int CKuvCursorPlan::FetchFromTable(std::int32_t orientation, std::int32_t offset,
                                   CKuvPrepareContext& context) {
    if (!table_) return KuvRaise(kKuvErrNoData);
    if (orientation == kKuvFetchPrior && position_ == kKuvPlanBeforeFirst) {
        return KuvRaise(kKuvErrTopOfSelection);
    }
    const long long count = table_->GetRowCount();
    const long long current = CurrentRow();
    long long row = -1;
    switch (orientation) {
        case kKuvFetchNext:
            row = current + 1;
            break;
        case kKuvFetchPrior:
            row = current - 1;
            break;
        case kKuvFetchFirst:
            row = 0;
            break;
        case kKuvFetchLast:
            row = count - 1;
            break;
        case kKuvFetchAbsolute:
            // With 10 rows, offset 3 gives index 2, -1 gives 9, and -12 gives -2, which is before
            // the first row.
            row = offset > 0 ? offset - 1LL : (offset < 0 ? count + offset : -1);
            break;
        default:  // relative
            row = current + offset;
            break;
    }
    // Any negative index becomes -1 here, so that a computed -2 is not taken for the mark that
    // means after the last row.
    if (row < 0) return Deliver(-1, context);
    if (row >= count) return Deliver(-2, context);
    return Deliver(static_cast<int>(row), context);
}

int CKuvCursorPlan::Deliver(int row, CKuvPrepareContext&) {
    CKuvRequestContextBase* request = KuvCurrentContext();
    if (!request) return KuvRaise(kKuvErrInvalidDescriptor);
    // -1 is caught before the seek, while -2 relies on SeekRow failing. Any other row that cannot
    // be sought also leaves the plan after the last row.
    if (row == -1 || !table_->SeekRow(row)) {
        const int after = row != -1;
        position_ = after ? kKuvPlanAfterLast : kKuvPlanBeforeFirst;
        current_ = after ? table_->GetRowCount() : -1;
        return KuvRaise(after ? kKuvErrEndOfSelection : kKuvErrTopOfSelection);
    }
    position_ = kKuvPlanOnRow;
    current_ = row;
    for (int i = 0; i < static_cast<int>(table_values_.size()); ++i) {
        CKuvValue* value = table_values_[static_cast<std::size_t>(i)].get();
        // A column without a type has no value object, so nothing is read for it and null is
        // passed on.
        if (value) table_->GetColumnValue(i, value);
        KuvStoreResultValue(*request, i, value);
    }
    return 1;
}
