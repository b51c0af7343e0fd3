// The engine's query planner (CKuvQueryPlanner of the syntax layer): it prepares queries, FROM
// lists, table references and column references over the engine statement's row sources and
// scopes, and the helpers the plans share to reach them from a prepare context.
#pragma once

#include <vector>

#include "sqldriver/syntax/query_planner.h"

class CKuvEngineStatement;
class CKuvPrepareAttrs;
class CKuvPtrVector;
class CKuvRow;
class CKuvRowSource;
class CKuvSessionBase;
class CKuvTableRefListPlan;

class CKuvEnginePlanner : public CKuvQueryPlanner {
  public:
    CKuvNode* PrepareCursorSpec(const CKuvCursorSpec& cursor, CKuvPrepareContext& context) override;
    // select_into_plan.cpp
    CKuvNode* PrepareSelectInto(const CKuvSelectInto& statement,
                                CKuvPrepareContext& context) override;
    CKuvNode* PrepareQuerySpec(const CKuvQuerySpec& query, CKuvColumnList** columns,
                               CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareTableRefList(const CKuvTableRefList& list, CKuvColumnList** columns,
                                  CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareTableRef(const CKuvTableRef& reference, CKuvColumnList** columns,
                              CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* ResolveColumn(const CKuvColumnRef& reference, CKuvColumnDesc** desc,
                            CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    void AddRestriction(CKuvPrepareContext& context, CKuvNode* predicate) override;
    // subquery_plans.cpp
    CKuvNode* PrepareScalarSubquery(const CKuvSubquery& subquery, CKuvColumnDesc** desc,
                                    CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareRowSubquery(const CKuvSubquery& subquery, CKuvColumnList** columns,
                                 CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareTableSubquery(const CKuvSubquery& subquery, CKuvColumnList** columns,
                                   CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    int RowsAreDistinct(CKuvNode& subquery, CKuvPrepareContext& context) override;
    // value_constructor_plans.cpp
    CKuvNode* PrepareTableValueConstructor(const CKuvListNode& rows, CKuvColumnList** columns,
                                           CKuvPrepareContext& context,
                                           CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareInValueList(const CKuvListNode& values, CKuvColumnList** columns,
                                 CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    // set_function_plans.cpp
    CKuvNode* PrepareSetFunction(const CKuvSetFunction& function, CKuvColumnDesc** desc,
                                 CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareSetOperation(const CKuvQueryExpr& operation, CKuvColumnList** columns,
                                  CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareExplicitTable(const CKuvExplicitTable& table, CKuvColumnList** columns,
                                   CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareJoin(const CKuvJoinBase& join, CKuvColumnList** columns,
                          CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareJoinedTableRef(const CKuvJoinedTableRef& reference, CKuvColumnList** columns,
                                    CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareDerivedTable(const CKuvDerivedTable& reference, CKuvColumnList** columns,
                                  CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    void AddParameter(CKuvPrepareContext& context, CKuvNode* parameter) override;
    // insert_plan.cpp, searched_change_plans.cpp, positioned_change_plans.cpp
    CKuvNode* PrepareInsert(const CKuvInsert& statement, CKuvPrepareContext& context) override;
    CKuvNode* PrepareDeleteSearched(const CKuvDeleteSearched& statement,
                                    CKuvPrepareContext& context) override;
    CKuvNode* PrepareUpdateSearched(const CKuvUpdateSearched& statement,
                                    CKuvPrepareContext& context) override;
    CKuvNode* PrepareDeletePositioned(const CKuvDeletePositioned& statement,
                                      CKuvPrepareContext& context) override;
    CKuvNode* PrepareUpdatePositioned(const CKuvUpdatePositioned& statement,
                                      CKuvPrepareContext& context) override;
};

// The next row of row source `source`: 1, or 0 at the end; with a row given, slot i receives
// its column i.
int KuvFetchFromSource(CKuvPrepareContext& context, int source, CKuvRow* row);

// Passes the outer-reference word of `from` up into `to`.
void KuvPassOuterReference(const CKuvPrepareAttrs& from, CKuvPrepareAttrs* to);
// The columns of `lists` (null ones skipped) one after the other, in a new list.
CKuvColumnList* KuvConcatenateColumns(const std::vector<const CKuvColumnList*>& lists);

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
