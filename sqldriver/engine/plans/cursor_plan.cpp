// Preparing a cursor query into its plan, and the plan's options, Open and Close.
#include "sqldriver/engine/plans/cursor_plan.h"

#include <memory>

#include "sqldriver/driver/descriptor_areas.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/engine/plans/data_change_plans.h"
#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/engine/plans/result_area.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/eval/sort_keys.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/values/string_nodes.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

namespace {

// The result column a sort key names: by number from 1, or by name; 14229 otherwise.
int resolve_sort_column(const CKuvSortSpec& sort_key, const CKuvColumnList& columns) {
    // A negative number means the key was given by name. With 3 result columns, 3 gives index 2,
    // while 0 and 4 raise.
    const int number = sort_key.GetColumnNumber();
    if (number >= 0) {
        if (number >= 1 && number <= columns.GetCount()) return number - 1;
        return KuvRaise(kKuvErrInvalidOrderBy);
    }
    const int found = columns.FindColumn(sort_key.GetColumnName());
    if (found < 0) KuvRaise(kKuvErrInvalidOrderBy);
    return found;
}

// The array stays in a unique_ptr until every key is set, so a key that raises does not leak it.
// The caller owns the result.
CKuvKeySpecArray* build_sort_keys(const CKuvOrderBy& order_by, const CKuvColumnList& columns) {
    auto keys = std::make_unique<CKuvKeySpecArray>(order_by.GetCount());
    for (int i = 0; i < order_by.GetCount(); ++i) {
        const CKuvSortSpec& sort_key = *order_by.GetSortSpec(i);
        const int column = resolve_sort_column(sort_key, columns);
        // Used unless the key has a COLLATE clause, which is allowed only on a character column.
        KuvCompareRoutine routine = KuvCompareRoutine::Layout();
        if (const auto* collate = dynamic_cast<const CKuvCollateClause*>(sort_key.GetCollate())) {
            if (!dynamic_cast<const CKuvCharString*>(columns.GetColumn(column).GetType())) {
                KuvRaise(kKuvErrCollationNotCharacter);
            }
            char name[128] = "";
            if (collate->GetName()) collate->GetName()->GetName().Text().ToNative(name, sizeof name);
            routine = KuvCompareRoutine::Using(KuvGetCollation(name));
        }
        keys->SetWithCompare(i, column, sort_key.GetDirection(), routine);
    }
    return keys.release();
}

// The FOR UPDATE OF columns, each a result column (14239 otherwise); null for every column.
// READ ONLY clears `updatable`.
CKuvColumnList* build_update_columns(const CKuvUpdatabilityClause& clause,
                                     const CKuvColumnList& columns, int* updatable) {
    if (clause.GetMode() == 0) {
        *updatable = 0;
        return nullptr;
    }
    const CKuvColumnNameList* names = clause.GetColumns();
    if (!names) return nullptr;
    // The list carries names only; types stay with the result columns.
    auto list = std::make_unique<CKuvColumnList>(names->Degree());
    for (int i = 0; i < names->Degree(); ++i) {
        const CKuvIdentifier& name = *names->GetName(i);
        if (columns.FindColumn(name) < 0) {
            const CKuvIdentifier none;
            KuvSetDiagnosticNames(none, none, none, none, none, name);
            KuvRaise(kKuvErrForUpdateColumn);
        }
        list->GetColumn(i).SetName(name);
    }
    return list.release();
}

}  // namespace

// Prepares the query first, because the ORDER BY keys and the FOR UPDATE columns are both resolved
// against its result columns. Updatability starts from what the query reports and can only be
// lowered from there.
CKuvNode* CKuvEnginePlanner::PrepareCursorSpec(const CKuvCursorSpec& cursor,
                                               CKuvPrepareContext& context) {
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        auto* plan = new CKuvCursorPlan;
        // Handed over at once, so that the plan is already in `made` if a later step raises.
        made = plan;
        CKuvPrepareAttrs attrs;
        CKuvColumnList* raw = nullptr;
        std::unique_ptr<CKuvNode> query(cursor.GetQueryExpr()->PrepareTable(&raw, context, &attrs));
        // Takes ownership of the column list right after the call, before anything else can raise.
        std::unique_ptr<CKuvColumnList> columns(raw);
        if (!columns) KuvRaise(kKuvErrInternal);
        int updatable = attrs[kKuvAttrUpdatable];
        std::unique_ptr<CKuvKeySpecArray> keys;
        if (cursor.GetOrderBy()) {
            keys.reset(build_sort_keys(*cursor.GetOrderBy(), *columns));
            // Sorted rows come from a materialised table, so positioned changes are ruled out. A
            // FOR UPDATE clause below cannot bring them back.
            updatable = 0;
        }
        std::unique_ptr<CKuvColumnList> update_columns;
        if (cursor.GetUpdatability()) {
            update_columns.reset(
                build_update_columns(*cursor.GetUpdatability(), *columns, &updatable));
        }
        // Has to come before the release below, while `columns` still holds the list.
        KuvDescribeResult(*columns, kKuvStatementCursorSpec);
        plan->SetParts(query.release(), columns.release(), keys.release(),
                       update_columns.release(), updatable);
    });
}

CKuvCursorPlan::CKuvCursorPlan() = default;

// The plan owns all of these; the ones never set are null. A plan destroyed while open also frees
// its table here.
CKuvCursorPlan::~CKuvCursorPlan() {
    delete query_;
    delete columns_;
    delete sort_keys_;
    delete update_columns_;
    delete row_buffer_;
    delete table_;
}

// Overwrites the pointers without freeing earlier ones, so it is meant for a fresh plan.
void CKuvCursorPlan::SetParts(CKuvNode* query, CKuvColumnList* columns,
                              CKuvKeySpecArray* sort_keys, CKuvColumnList* update_columns,
                              int updatable) {
    query_ = query;
    columns_ = columns;
    sort_keys_ = sort_keys;
    update_columns_ = update_columns;
    // Kept apart from updatable_ because SetOptions may clear that one and needs the query's
    // answer again on a later call.
    query_updatable_ = updatable;
    updatable_ = updatable;
}

int CKuvCursorPlan::SetOptions(std::int32_t scroll, std::int32_t insensitive,
                               CKuvPrepareContext& context) {
    scrollable_ = scroll ? 1 : 0;
    // Starts over from the query's own answer, so a refusal from an earlier call does not stick.
    updatable_ = query_updatable_;
    if (scrollable_) updatable_ = 0;
    // ORDER BY forces materialising whatever the options say, as sorting needs all rows.
    materialized_ = sort_keys_ ? 1 : (insensitive ? 1 : 0);
    if (!sort_keys_ && insensitive) updatable_ = 0;
    if (KuvSessionIsReadOnly(context)) updatable_ = 0;
    if (updatable_) {
        CKuvRowSource& first = KuvRowSourceAt(context, 0);
        if (first.IsUpdatable()) {
            // Done only after every other test has passed, so a cursor that ends up read-only does
            // not set this status on row source 0.
            first.SetStatus(1);
        } else {
            updatable_ = 0;
        }
    }
    const int width = columns_ ? columns_->GetCount() : 0;
    // The buffer and the values below are created once and reused by later calls, as the column
    // list does not change.
    if (!row_buffer_) row_buffer_ = new CKuvRow(width);
    if (table_values_.empty()) {
        for (int i = 0; i < width; ++i) {
            const CKuvValue* type = columns_->GetColumn(i).GetType();
            // A column without a type still gets a null entry, so that indexes match the result
            // columns.
            table_values_.emplace_back(type ? KuvNewColumnValue(*type) : nullptr);
        }
    }
    CKuvRequestContextBase& request = KuvCurrentRequest();
    // Only a client's cursor delivers rows into the row area (the searched changes advance
    // theirs without delivering).
    auto* query = dynamic_cast<CKuvQuerySpecPlan*>(query_);
    // Binding suits only rows that come straight from the query; materialised and scrollable
    // cursors deliver from a table through table_values_.
    if (!materialized_ && !scrollable_ && query && query->Kind() == kKuvNodeQuerySpec &&
        request.StatementCode() == kKuvStatementCursorSpec) {
        CKuvRowArea* area = KuvRowAreaOf(request);
        // Counts as bound only when the query reports at least one bound value.
        binds_row_area_ = area && query->BindRowArea(context, request) > 0;
        if (binds_row_area_) bound_row_area_.reset(area->Clone());
    }
    request.SetCursorOpen(0);
    request.SetCursorAttribute(updatable_);
    return 1;
}

int CKuvCursorPlan::Open(CKuvPrepareContext& context) {
    CKuvRequestContextBase& request = KuvCurrentRequest();
    if (open_) {
        request.SetCursorOpen(1);
        return KuvRaise(kKuvErrCursorOpen);
    }
    if (materialized_) {
        // Runs the whole query here. The result may be null, which counts as 0 rows and makes a
        // later fetch raise kKuvErrNoData.
        table_ = query_->EvaluateTable(context);
        const int rows = table_ ? table_->GetRowCount() : 0;
        // Fewer than two rows need no sorting, and this also keeps a null table from being used.
        if (sort_keys_ && rows > 1 &&
            table_->PrepareSort(sort_keys_, CKuvTempTable::kFlagOrderBy)) {
            table_->Sort(0, rows - 1);
            table_->ClearMarks();
        }
        // Reported only for a materialised cursor, as the other kinds do not know their row count
        // at this point.
        request.SetRowCount(rows);
    } else {
        // The scroll table starts empty and is filled by Load as fetches reach further. A cursor
        // that only streams has no table.
        if (scrollable_) {
            complete_ = 0;
            auto table = std::make_unique<CKuvTempTable>();
            table->DefineColumns(CKuvUcStr("scsr"), *columns_);
            table->BeginLoad();
            table_ = table.release();
        }
        query_->Open(context);
    }
    position_ = kKuvPlanBeforeFirst;
    current_ = -1;
    // Set only after the rows or the query are ready, so an error above leaves open_ at 0.
    open_ = 1;
    request.SetCursorOpen(1);
    return 1;
}

// Frees the rows but keeps the query, sort keys and buffers, so the plan can be opened again and
// then evaluates its query anew. Open resets the position.
int CKuvCursorPlan::Close(CKuvPrepareContext& context) {
    CKuvRequestContextBase& request = KuvCurrentRequest();
    if (!open_) {
        request.SetCursorOpen(0);
        return KuvRaise(kKuvErrCursorClosed);
    }
    complete_ = 0;
    // Cleared before the query is closed, so the plan counts as closed even if that raises.
    open_ = 0;
    delete table_;
    table_ = nullptr;
    request.SetCursorOpen(0);
    return query_->Close(context);
}

int CKuvCursorPlan::Fetch(CKuvPrepareContext&, CKuvRow*) {
    return KuvRaise(kKuvErrFeatureNotSupported);
}
