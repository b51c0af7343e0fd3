// What the plans of the data statements share: the statement's row sources kept as templates
// and refilled for an execution, the row count, the session's access mode and the read-only
// table's condition.
#include <exception>

#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/engine/plans/data_change_plans.h"
#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/runtime/condition.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/syntax/link_name.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/syntax/table_name.h"

void KuvKeepRowSourcesAsTemplates(CKuvPrepareContext& context) {
    KuvStatementOf(context).TemplateRowSources().TakeAll(KuvRowSourcesOf(context));
}

CKuvWorkingRowSources::CKuvWorkingRowSources(CKuvPrepareContext& context)
    : context_(context), raised_before_(std::uncaught_exceptions()) {
    CKuvPtrVector& sources = KuvRowSourcesOf(context);
    const CKuvPtrVector& templates = KuvStatementOf(context).TemplateRowSources();
    if (sources.GetCount() != templates.GetCount()) sources.DuplicateAll(templates);
}

CKuvWorkingRowSources::~CKuvWorkingRowSources() {
    // Table sources serve the next execution as they are; copies, groups and cached subquery
    // results are made again, and so is everything after a failure.
    CKuvPtrVector& sources = KuvRowSourcesOf(context_);
    if (std::uncaught_exceptions() > raised_before_ || sources.HasSelectSource() ||
        sources.HasSubquerySource()) {
        sources.DeleteAll();
    }
}

void KuvSetRowCount(int count) {
    if (CKuvRequestContextBase* request = KuvCurrentContext()) request->SetRowCount(count);
}

int KuvSessionIsReadOnly(CKuvPrepareContext& context) {
    return context.Session() && context.Session()->AccessMode() == 1;
}

int KuvRaiseTableReadOnly(CKuvPrepareContext& context, int source) {
    const CKuvTableName& table = KuvRowSourceAt(context, source).GetTableName();
    const CKuvIdentifier none;
    if (const CKuvQualifiedName* name = table.GetQualifiedName()) {
        KuvSetDiagnosticNames(name->GetCatalog(), none, name->GetSchema(), none, name->GetName(),
                              none);
    }
    if (table.HasLinkName()) {
        // The server part only: a delimited link name also carries the login.
        if (CKuvRequestContextBase* request = KuvCurrentContext()) {
            request->AddConditionItem(kKuvItemServerName,
                                      KuvSplitLinkName(table.GetLinkName()).server);
        }
    }
    return KuvRaise(kKuvErrTableReadOnly);
}
