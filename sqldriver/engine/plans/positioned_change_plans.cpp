// Preparing and running the positioned DELETE and UPDATE: the current row of a cursor of the
// session, found by name at prepare and again at every execution.
#include <memory>

#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/engine/plans/cursor_plan.h"
#include "sqldriver/engine/plans/data_change_plans.h"
#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/engine/session.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/statements/data_statements.h"
#include "sqldriver/syntax/statements/name_completion.h"
#include "sqldriver/syntax/table_name.h"

namespace {

// The context of a change through `cursor`: its own statement and row sources.
CKuvPrepareContext cursor_context(CKuvPrepareContext& context, CKuvEngineCursor& cursor) {
    // The cursor's statement, not the caller's, supplies the row sources, because the cursor's
    // plan and the SET expressions address columns by index into that list. Session and planner
    // still come from the caller.
    CKuvEngineStatement* inner = cursor.InnerStatement();
    return CKuvPrepareContext(context.Session(), inner, &cursor, &inner->RowSources(),
                              context.Planner());
}

// The qualified name of `table` completed from the session.
CKuvQualifiedName completed(const CKuvTableName& table, CKuvPrepareContext& context) {
    // Works on a copy, so the name held by the statement or row source stays as it was written. A
    // table without a qualified name starts from an empty one.
    CKuvQualifiedName name;
    if (table.GetQualifiedName()) name.Assign(*table.GetQualifiedName());
    KuvCompleteObjectName(name, context);
    return name;
}

}  // namespace

// Raises when the session has no cursor of that name or the cursor has no plan yet. With a null
// `table` this is all that is checked; otherwise the named table must also be the one behind the
// cursor's row source 0.
CKuvEngineCursor& CKuvPositionedChangePlan::FindCursor(const CKuvIdentifier& name,
                                                       const CKuvTableName* table,
                                                       CKuvPrepareContext& context) {
    auto* session = dynamic_cast<CKuvSession*>(context.Session());
    CKuvEngineCursor* cursor = session ? session->FindCursor(name) : nullptr;
    if (!cursor || !cursor->Plan()) KuvRaise(kKuvErrCursorNameNotFound);
    if (!table) return *cursor;
    CKuvEngineStatement& inner = *cursor->InnerStatement();
    // A cursor that has not been given row sources yet is checked against its templates instead.
    const CKuvRowSource* source = inner.RowSources().Get(0);
    if (!source) source = inner.TemplateRowSources().Get(0);
    const CKuvQualifiedName given = completed(*table, context);
    // Both names are completed before they are compared, so a short name and a fully qualified one
    // for the same table match. The link name is compared separately.
    if (!source || !completed(source->GetTableName(), context).Equals(given) ||
        !(source->GetTableName().GetLinkName() == table->GetLinkName())) {
        const CKuvIdentifier none;
        KuvSetDiagnosticNames(given.GetCatalog(), none, given.GetSchema(), none, given.GetName(),
                              none);
        KuvRaise(kKuvErrTableUnaccessible);
    }
    return *cursor;
}

// The table name is cloned because Execute needs it again at each run; a null table stays null and
// skips the table check there too.
CKuvPositionedChangePlan::CKuvPositionedChangePlan(const CKuvIdentifier& cursor,
                                                   const CKuvTableName* table)
    : cursor_(cursor), table_(table ? table->Clone() : nullptr) {}

CKuvPositionedChangePlan::~CKuvPositionedChangePlan() {
    delete table_;
}

// The cursor found here is used only to report errors at prepare. The plan keeps names, not a
// cursor pointer, and no SET clauses, which is what makes Execute delete.
CKuvNode* CKuvEnginePlanner::PrepareDeletePositioned(const CKuvDeletePositioned& statement,
                                                     CKuvPrepareContext& context) {
    CKuvPositionedChangePlan::FindCursor(statement.GetCursorName(), statement.GetTableName(),
                                         context);
    return new CKuvPositionedChangePlan(statement.GetCursorName(), statement.GetTableName());
}

CKuvNode* CKuvEnginePlanner::PrepareUpdatePositioned(const CKuvUpdatePositioned& statement,
                                                     CKuvPrepareContext& context) {
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        CKuvEngineCursor& cursor = CKuvPositionedChangePlan::FindCursor(
            statement.GetCursorName(), statement.GetTableName(), context);
        auto* plan =
            new CKuvPositionedChangePlan(statement.GetCursorName(), statement.GetTableName());
        // Handed to `made` before the checks below, which can raise while the plan is still
        // incomplete.
        made = plan;
        CKuvCursorPlan& cursor_plan = *cursor.Plan();
        const auto* query = dynamic_cast<const CKuvQuerySpecPlan*>(cursor_plan.GetQuery());
        // Only a cursor over a plain query plan that is also marked updatable can be changed
        // through its current row.
        if (!query || !cursor_plan.IsUpdatable()) KuvRaise(kKuvErrCursorReadOnly);
        CKuvEngineStatement& inner = *cursor.InnerStatement();
        // The SET values name the cursor's columns through its own row sources, made as its
        // Open makes them when it has none yet.
        CKuvPtrVector& sources = inner.RowSources();
        // Must be read before the templates are duplicated, since afterwards the list is no longer
        // empty.
        const bool open = sources.GetCount() > 0;
        if (!open) sources.DuplicateAll(inner.TemplateRowSources());
        CKuvRowSource& table = *sources.Get(0);
        // Preparing the SET clauses can append to the used columns, so the earlier count marks
        // where the new ones begin.
        const int used = table.GetUsedColumnCount();
        CKuvPrepareContext local = cursor_context(context, cursor);
        // Column names in the SET clauses resolve against the cursor's own FROM list while this
        // scope lives.
        const CKuvScopeEntry scope(local, query->GetTablePlan()->GetFromPlan());
        plan->SetSetClauses(
            CKuvSetClauseListPlan::Prepare(*statement.GetSetClauses(), cursor_plan, local));
        // A column the open cursor does not read has no value bound to its scan.
        if (open && table.GetUsedColumnCount() != used) KuvRaise(kKuvErrColumnUnaccessible);
        // Columns first used by the SET clauses are added to the template too, so row sources
        // duplicated from it later also read them. With 2 columns used before and 3 after, only
        // the one at index 2 is copied.
        CKuvRowSource* kept = inner.TemplateRowSources().Get(0);
        for (int i = used; kept && i < table.GetUsedColumnCount(); ++i) {
            kept->AddUsedColumn(*static_cast<CKuvResolvedColumnRef*>(table.GetUsedColumns().GetAt(i)));
        }
    });
}

// Looks the cursor up afresh, repeating the prepare checks, then updates if SET clauses were
// prepared and deletes otherwise. The new values are evaluated in the cursor's context, so they
// see its current row.
int CKuvPositionedChangePlan::Execute(CKuvPrepareContext& context) {
    CKuvEngineCursor& cursor = FindCursor(cursor_, table_, context);
    CKuvPrepareContext local = cursor_context(context, cursor);
    CKuvCursorPlan& plan = *cursor.Plan();
    const int done = set_clauses_ ? plan.UpdateCurrent(set_clauses_->Evaluate(local), local)
                                  : plan.DeleteCurrent(local);
    // The row was gone from the table: an error, not a success without a row count.
    if (done != 1) KuvRaise(kKuvErrInvalidCursorState);
    KuvSetRowCount(1);
    return 1;
}
