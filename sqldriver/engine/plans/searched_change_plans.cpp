// Preparing and running the searched DELETE and UPDATE, and the SET clause list they and the
// positioned UPDATE evaluate.
#include <memory>

#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/engine/plans/cursor_plan.h"
#include "sqldriver/engine/plans/data_change_plans.h"
#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/queries/cursor_query.h"
#include "sqldriver/syntax/queries/select_query.h"
#include "sqldriver/syntax/queries/table_refs.h"
#include "sqldriver/syntax/statements/data_statements.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

// Both the expressions and the new row have one slot per table column, not one per SET clause.
CKuvSetClauseListPlan::CKuvSetClauseListPlan(int count)
    : values_(static_cast<std::size_t>(count)), new_row_(std::make_unique<CKuvRow>(count)) {}

CKuvSetClauseListPlan::~CKuvSetClauseListPlan() = default;

// Files each SET expression under the position of its column in the table, which is row source 0.
// For a table (a, b, c) and SET c = 1 only slot 2 is filled; the empty slots mark columns that are
// not set.
CKuvSetClauseListPlan* CKuvSetClauseListPlan::Prepare(const CKuvSetClauseList& clauses,
                                                      const CKuvCursorPlan& plan,
                                                      CKuvPrepareContext& context) {
    const CKuvColumnList* table = KuvRowSourcesOf(context).GetColumnsAt(0);
    if (!table || !plan.GetColumns()) KuvRaise(kKuvErrInternal);
    auto prepared = std::make_unique<CKuvSetClauseListPlan>(table->GetCount());
    for (int i = 0; i < clauses.Degree(); ++i) {
        const CKuvSetClause& clause = *clauses.GetClause(i);
        const CKuvIdentifier& name = clause.GetColumnName();
        const int column = table->FindColumn(name);
        // The column must exist in the table and also among the columns of the cursor. The
        // diagnostic names carry only the column name, the other parts being empty identifiers.
        if (column < 0 || plan.GetColumns()->FindColumn(name) < 0) {
            const CKuvIdentifier none;
            KuvSetDiagnosticNames(none, none, none, none, none, name);
            KuvRaise(kKuvErrColumnUnaccessible);
        }
        // Without a list of update columns there is no further restriction; with one, a column
        // outside it is refused.
        if (plan.GetUpdateColumns() && plan.GetUpdateColumns()->FindColumn(name) < 0) {
            KuvRaise(kKuvErrNotUpdatableColumn);
        }
        CKuvNode* value = clause.GetValue();
        // DEFAULT stands only in an INSERT.
        if (value->Kind() == kKuvNodeDefaultSpec) KuvRaise(kKuvErrFeatureNotSupported);
        CKuvPrepareAttrs attrs;
        CKuvColumnDesc* raw = nullptr;
        auto& slot = prepared->values_[static_cast<std::size_t>(column)];
        slot.reset(value->PrepareValue(&raw, context, &attrs));
        const std::unique_ptr<CKuvColumnDesc> desc(raw);
        // NULL brings no data type to compare, so it needs no check against the column.
        if (value->Kind() == kKuvNodeNullSpec) continue;
        CKuvValue* type = table->GetColumn(column).GetType();
        const CKuvValue* given = desc ? desc->GetType() : nullptr;
        // A value without a type of its own is a parameter, which takes its description from the
        // column it is assigned to. Any other value must be assignable to the column's type.
        if (!given) {
            slot->DescribeParam(type, 1, 0);
        } else if (!type->IsAssignableFrom(given)) {
            KuvRaise(kKuvErrDataTypesMismatch);
        }
    }
    return prepared.release();
}

// Evaluates the expressions against the row sources' current row, so it is called anew for each
// row. Columns without a SET clause are given a null pointer. The same row object is refilled and
// returned every time; the plan owns it, and the next call overwrites its contents.
CKuvRow* CKuvSetClauseListPlan::Evaluate(CKuvPrepareContext& context) {
    for (std::size_t i = 0; i < values_.size(); ++i) {
        new_row_->SetValue(static_cast<int>(i),
                           values_[i] ? values_[i]->EvaluateValue(context) : nullptr);
    }
    return new_row_.get();
}

CKuvSearchedChangePlan::~CKuvSearchedChangePlan() {
    delete cursor_plan_;
}

void CKuvSearchedChangePlan::SetCursorPlan(CKuvCursorPlan* plan) {
    delete cursor_plan_;
    cursor_plan_ = plan;
}

// Builds the syntax tree of a query by hand and has the planner prepare it like any cursor. The
// table name and the condition are cloned, because the tree owns its parts while the statement
// keeps its own. The caller owns the plan returned.
CKuvCursorPlan* CKuvSearchedChangePlan::PrepareCursorPlan(const CKuvTableName* table,
                                                          const CKuvNode* condition,
                                                          CKuvPrepareContext& context) {
    if (!table) KuvRaise(kKuvErrMissingTableName);
    // SELECT * FROM table [WHERE condition], as a cursor query.
    auto reference = std::make_unique<CKuvTableRef>();
    reference->SetParts(table->Clone(), CKuvIdentifier(), nullptr);
    auto items = std::make_unique<CKuvList>();
    // The list takes the reference only when AddTail succeeds, so the local owner releases it
    // after the check.
    if (!items->AddTail(reference.get())) KuvRaise(kKuvErrInsufficientMemory);
    reference.release();
    auto from = std::make_unique<CKuvTableRefList>();
    from->SetList(items.release());
    auto table_expr = std::make_unique<CKuvTableExpr>();
    table_expr->SetParts(from.release(), condition ? condition->Clone() : nullptr, nullptr,
                         nullptr);
    auto query = std::make_unique<CKuvQuerySpec>();
    // The empty select list stands for "*", so every column of the table is in the cursor.
    query->SetParts(0, new CKuvSelectList, table_expr.release());
    CKuvCursorSpec cursor;
    cursor.SetParts(query.release(), nullptr, nullptr);
    std::unique_ptr<CKuvNode> prepared(KuvEnginePlanner().PrepareCursorSpec(cursor, context));
    auto* plan = dynamic_cast<CKuvCursorPlan*>(prepared.get());
    if (!plan) KuvRaise(kKuvErrInternal);
    // Done while `prepared` still owns the plan, so a raise from here frees it.
    plan->SetOptions(0, 0, context);
    prepared.release();
    return plan;
}

namespace {

// Prepares a searched statement over `table` and `condition` into a new plan; with `clauses`,
// an UPDATE, whose SET values resolve in the scope of the cursor's FROM list.
CKuvNode* prepare_searched(const CKuvTableName* table, const CKuvNode* condition,
                           const CKuvSetClauseList* clauses, CKuvPrepareContext& context) {
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        // The statement works through an unnamed cursor of its own, placed in a context that
        // otherwise shares the session, statement, row sources and planner of the caller.
        CKuvEngineCursor working(&KuvStatementOf(context), CKuvIdentifier());
        CKuvPrepareContext local(context.Session(), context.Statement(), &working,
                                 context.RowSources(), context.Planner());
        auto* plan = new CKuvSearchedChangePlan;
        made = plan;
        plan->SetCursorPlan(CKuvSearchedChangePlan::PrepareCursorPlan(table, condition, local));
        if (clauses) {
            const auto* query = static_cast<CKuvQuerySpecPlan*>(plan->GetCursorPlan()->GetQuery());
            // The scope opened while the query was prepared has ended, so the FROM list is entered
            // again. This lets the right side of SET n = n + 1 find the column n.
            const CKuvScopeEntry scope(local, query->GetTablePlan()->GetFromPlan());
            plan->SetSetClauses(
                CKuvSetClauseListPlan::Prepare(*clauses, *plan->GetCursorPlan(), local));
        }
        // Comes last, when the cursor query and the SET values have pushed their row sources.
        KuvKeepRowSourcesAsTemplates(context);
    });
}

}  // namespace

CKuvNode* CKuvEnginePlanner::PrepareDeleteSearched(const CKuvDeleteSearched& statement,
                                                   CKuvPrepareContext& context) {
    // The null clause list makes this a DELETE; Execute tells the two statements apart by whether
    // the plan has SET clauses.
    return prepare_searched(statement.GetTableName(), statement.GetCondition(), nullptr, context);
}

CKuvNode* CKuvEnginePlanner::PrepareUpdateSearched(const CKuvUpdateSearched& statement,
                                                   CKuvPrepareContext& context) {
    return prepare_searched(statement.GetTableName(), statement.GetCondition(),
                            statement.GetSetClauses(), context);
}

// Moves the cursor through the rows the condition accepts and changes each one where it stands.
// Any error ends the loop through the raise, so a count is recorded only when all rows went
// through.
int CKuvSearchedChangePlan::Execute(CKuvPrepareContext& context) {
    // Declared first and so destroyed last, after the cursor and the context that are used with
    // these row sources.
    CKuvWorkingRowSources working_sources(context);
    CKuvEngineCursor working(&KuvStatementOf(context), CKuvIdentifier());
    CKuvPrepareContext local(context.Session(), context.Statement(), &working,
                             context.RowSources(), context.Planner());
    // Updatability follows the transaction the statement runs in, not the one it was
    // prepared in; row source 0 opens for update.
    cursor_plan_->SetOptions(0, 0, local);
    const int count = KuvReadOpened(*cursor_plan_, local, [&] {
        int changed = 0;
        // SET values are evaluated after the move, so they read the old values of the row about to
        // be changed.
        while (cursor_plan_->Advance(local)) {
            const int done =
                set_clauses_ ? cursor_plan_->UpdateCurrent(set_clauses_->Evaluate(local), local)
                             : cursor_plan_->DeleteCurrent(local);
            // A row the table no longer had is an error of the statement, not a change.
            if (done != 1) KuvRaise(kKuvErrInvalidCursorState);
            ++changed;
        }
        return changed;
    });
    // Stored before the raise below, so that a statement which changed nothing still leaves a row
    // count of 0 behind.
    KuvSetRowCount(count);
    if (count == 0) KuvRaise(kKuvErrNotModified);
    return 1;
}
