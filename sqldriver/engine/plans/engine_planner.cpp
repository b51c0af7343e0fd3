// The engine's planner object and the ways the plans reach the statement from a context.
#include "sqldriver/engine/plans/engine_planner.h"

#include "sqldriver/driver/session_base.h"
#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/engine/plans/from_plan.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"

// Lets plans reach the engine statement behind a prepare context: its row sources, its parameters
// and its FROM scopes. The reference-returning accessors raise an internal error when their object
// is missing, so callers use the result unchecked, while the innermost scope may be null.
// CKuvScopeEntry puts a FROM list at the front of the scopes during its lifetime, and restrictions
// offered meanwhile go to that list.
CKuvEnginePlanner& KuvEnginePlanner() {
    static CKuvEnginePlanner planner;
    return planner;
}

CKuvEngineStatement& KuvStatementOf(CKuvPrepareContext& context) {
    if (!context.Statement()) KuvRaise(kKuvErrInternal);
    return *context.Statement();
}

CKuvPtrVector& KuvRowSourcesOf(CKuvPrepareContext& context) {
    return KuvStatementOf(context).RowSources();
}

CKuvRowSource& KuvRowSourceAt(CKuvPrepareContext& context, int i) {
    CKuvRowSource* source = KuvRowSourcesOf(context).Get(i);
    if (!source) KuvRaise(kKuvErrInternal);
    return *source;
}

CKuvSessionBase& KuvDriverSessionOf(CKuvPrepareContext& context) {
    auto* session = dynamic_cast<CKuvSessionBase*>(context.Session());
    if (!session) KuvRaise(kKuvErrInternal);
    return *session;
}

// The cast is unchecked, so the scope list may hold nothing but CKuvTableRefListPlan objects, as
// CKuvScopeEntry ensures for its own entries.
CKuvTableRefListPlan* KuvInnermostScope(CKuvPrepareContext& context) {
    if (!context.Statement()) return nullptr;
    return static_cast<CKuvTableRefListPlan*>(context.Statement()->Scopes().GetAt(0));
}

// With no FROM list in scope the offer is simply dropped; the list does not own the predicate
// either way.
void CKuvEnginePlanner::AddRestriction(CKuvPrepareContext& context, CKuvNode* predicate) {
    if (CKuvTableRefListPlan* from = KuvInnermostScope(context)) from->AddRestriction(predicate);
}

void CKuvEnginePlanner::AddParameter(CKuvPrepareContext& context, CKuvNode* parameter) {
    if (!KuvStatementOf(context).Parameters().AddTail(parameter)) {
        KuvRaise(kKuvErrInsufficientMemory);
    }
}

CKuvScopeEntry::CKuvScopeEntry(CKuvPrepareContext& context, CKuvTableRefListPlan* from)
    : statement_(KuvStatementOf(context)), from_(from) {
    // The head is index 0, which KuvInnermostScope reads. If this raises, the destructor does not
    // run, and there is nothing to detach.
    if (!statement_.Scopes().AddHead(from_)) KuvRaise(kKuvErrInsufficientMemory);
}

CKuvScopeEntry::~CKuvScopeEntry() {
    statement_.Scopes().Detach(from_);
}

void KuvPassOuterReference(const CKuvPrepareAttrs& from, CKuvPrepareAttrs* to) {
    // The word is only set, never cleared, so several parts can pass theirs into one `to`.
    if (from[kKuvAttrOuterReference]) (*to)[kKuvAttrOuterReference] = 1;
}

CKuvColumnList* KuvConcatenateColumns(const std::vector<const CKuvColumnList*>& lists) {
    int count = 0;
    for (const CKuvColumnList* list : lists) count += list ? list->GetCount() : 0;
    auto* all = new CKuvColumnList(count);
    int at = 0;
    for (const CKuvColumnList* list : lists) {
        for (int i = 0; list && i < list->GetCount(); ++i) {
            // `at` runs on across the lists: with lists of 2 columns, null and 3 columns, the
            // third list fills slots 2 to 4.
            all->GetColumn(at++).Assign(list->GetColumn(i));
        }
    }
    return all;
}

int KuvFetchFromSource(CKuvPrepareContext& context, int source, CKuvRow* row) {
    CKuvRowSource& from = KuvRowSourceAt(context, source);
    if (from.Fetch() != 1) return 0;
    // The row's width sets how many columns are read; a null row just advances the source.
    for (int i = 0; row && i < row->GetCount(); ++i) row->SetValue(i, from.GetColumnValue(i));
    return 1;
}
