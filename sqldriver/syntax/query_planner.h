// CKuvQueryPlanner, what the query nodes ask of the layer that builds their plans over the
// statement's row sources: preparing a query, a FROM list, a table reference and a column
// reference, and taking a prepared predicate into the restriction list of the innermost FROM
// list. The engine implements it (sqldriver/engine/plans/); the prepare context carries it, so
// the nodes of this layer never name a row source.
#pragma once

class CKuvColumnDesc;
class CKuvColumnList;
class CKuvColumnRef;
class CKuvCursorSpec;
class CKuvNode;
class CKuvPrepareAttrs;
class CKuvPrepareContext;
class CKuvQuerySpec;
class CKuvTableRef;
class CKuvTableRefList;

class CKuvQueryPlanner {
  public:
    virtual CKuvNode* PrepareCursorSpec(const CKuvCursorSpec& cursor,
                                        CKuvPrepareContext& context) = 0;
    virtual CKuvNode* PrepareQuerySpec(const CKuvQuerySpec& query, CKuvColumnList** columns,
                                       CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) = 0;
    virtual CKuvNode* PrepareTableRefList(const CKuvTableRefList& list, CKuvColumnList** columns,
                                          CKuvPrepareContext& context,
                                          CKuvPrepareAttrs* attrs) = 0;
    virtual CKuvNode* PrepareTableRef(const CKuvTableRef& reference, CKuvColumnList** columns,
                                      CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) = 0;
    // Name resolution: a new resolved reference and its column's descriptor.
    virtual CKuvNode* ResolveColumn(const CKuvColumnRef& reference, CKuvColumnDesc** desc,
                                    CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) = 0;
    // Appends `predicate` (not owned) to the restriction list of the innermost FROM list being
    // prepared; nothing when no FROM list is.
    virtual void AddRestriction(CKuvPrepareContext& context, CKuvNode* predicate) = 0;
    // Appends the prepared dynamic parameter (not owned) to the parameters of the statement
    // being prepared, which binds them before each execution.
    virtual void AddParameter(CKuvPrepareContext& context, CKuvNode* parameter) = 0;

  protected:
    ~CKuvQueryPlanner() = default;
};

// The context's planner; raises 2560 when the context has none (a query outside the engine).
CKuvQueryPlanner& KuvPlannerOf(CKuvPrepareContext& context);
