// The engine's query planner (CKuvQueryPlanner of the syntax layer): it prepares queries, FROM
// lists, table references and column references over the engine statement's row sources and
// scopes, and the helpers the plans share to reach them from a prepare context.
#pragma once

#include "sqldriver/syntax/query_planner.h"

class CKuvEngineStatement;
class CKuvPtrVector;
class CKuvRowSource;
class CKuvSessionBase;
class CKuvTableRefListPlan;

class CKuvEnginePlanner : public CKuvQueryPlanner {
  public:
    CKuvNode* PrepareCursorSpec(const CKuvCursorSpec& cursor, CKuvPrepareContext& context) override;
    CKuvNode* PrepareQuerySpec(const CKuvQuerySpec& query, CKuvColumnList** columns,
                               CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareTableRefList(const CKuvTableRefList& list, CKuvColumnList** columns,
                                  CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareTableRef(const CKuvTableRef& reference, CKuvColumnList** columns,
                              CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* ResolveColumn(const CKuvColumnRef& reference, CKuvColumnDesc** desc,
                            CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    void AddRestriction(CKuvPrepareContext& context, CKuvNode* predicate) override;
    void AddParameter(CKuvPrepareContext& context, CKuvNode* parameter) override;
};

// The one planner the engine's statements hand their contexts.
CKuvEnginePlanner& KuvEnginePlanner();

// The context's engine statement, its row sources, row source i (40972 when there is none),
// its session as the driver interface sees it, and the innermost FROM list in scope (null when
// none is).
CKuvEngineStatement& KuvStatementOf(CKuvPrepareContext& context);
CKuvPtrVector& KuvRowSourcesOf(CKuvPrepareContext& context);
CKuvRowSource& KuvRowSourceAt(CKuvPrepareContext& context, int i);
CKuvSessionBase& KuvDriverSessionOf(CKuvPrepareContext& context);
CKuvTableRefListPlan* KuvInnermostScope(CKuvPrepareContext& context);

// Puts `from` at the front of the statement's scopes for as long as it lives.
class CKuvScopeEntry {
  public:
    CKuvScopeEntry(CKuvPrepareContext& context, CKuvTableRefListPlan* from);
    CKuvScopeEntry(const CKuvScopeEntry&) = delete;
    CKuvScopeEntry& operator=(const CKuvScopeEntry&) = delete;
    ~CKuvScopeEntry();

  private:
    CKuvEngineStatement& statement_;
    CKuvTableRefListPlan* from_;
};
