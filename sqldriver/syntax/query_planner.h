// CKuvQueryPlanner, what the query nodes ask of the layer that builds their plans over the
// statement's row sources: preparing a cursor's query, a single-row SELECT, a query, a set operation, a joined table, a FROM list, its
// table references and a column reference, and taking a prepared predicate into the restriction
// list of the innermost FROM list. The engine implements it (sqldriver/engine/plans/); the prepare
// context carries it, so the nodes of this layer never name a row source.
#pragma once

class CKuvColumnDesc;
class CKuvColumnList;
class CKuvColumnRef;
class CKuvCursorSpec;
class CKuvDeletePositioned;
class CKuvDeleteSearched;
class CKuvDerivedTable;
class CKuvExplicitTable;
class CKuvInsert;
class CKuvJoinBase;
class CKuvJoinedTableRef;
class CKuvNode;
class CKuvPrepareAttrs;
class CKuvPrepareContext;
class CKuvListNode;
class CKuvQueryExpr;
class CKuvQuerySpec;
class CKuvSelectInto;
class CKuvSetFunction;
class CKuvSubquery;
class CKuvTableRef;
class CKuvTableRefList;
class CKuvUpdatePositioned;
class CKuvUpdateSearched;

class CKuvQueryPlanner {
  public:
    virtual CKuvNode* PrepareCursorSpec(const CKuvCursorSpec& cursor,
                                        CKuvPrepareContext& context) = 0;
    // The single-row SELECT, whose Execute hands its one row to the request's row area.
    virtual CKuvNode* PrepareSelectInto(const CKuvSelectInto& statement,
                                        CKuvPrepareContext& context) = 0;
    virtual CKuvNode* PrepareQuerySpec(const CKuvQuerySpec& query, CKuvColumnList** columns,
                                       CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) = 0;
    // UNION, EXCEPT and INTERSECT.
    virtual CKuvNode* PrepareSetOperation(const CKuvQueryExpr& operation, CKuvColumnList** columns,
                                          CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) = 0;
    // TABLE name, as SELECT * FROM name.
    virtual CKuvNode* PrepareExplicitTable(const CKuvExplicitTable& table, CKuvColumnList** columns,
                                           CKuvPrepareContext& context,
                                           CKuvPrepareAttrs* attrs) = 0;
    // A joined table as a query expression of its own.
    virtual CKuvNode* PrepareJoin(const CKuvJoinBase& join, CKuvColumnList** columns,
                                  CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) = 0;
    virtual CKuvNode* PrepareTableRefList(const CKuvTableRefList& list, CKuvColumnList** columns,
                                          CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) = 0;
    virtual CKuvNode* PrepareTableRef(const CKuvTableRef& reference, CKuvColumnList** columns,
                                      CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) = 0;
    // A joined table and a derived table in a FROM list.
    virtual CKuvNode* PrepareJoinedTableRef(const CKuvJoinedTableRef& reference,
                                            CKuvColumnList** columns, CKuvPrepareContext& context,
                                            CKuvPrepareAttrs* attrs) = 0;
    virtual CKuvNode* PrepareDerivedTable(const CKuvDerivedTable& reference,
                                          CKuvColumnList** columns, CKuvPrepareContext& context,
                                          CKuvPrepareAttrs* attrs) = 0;
    // Name resolution: a new resolved reference and its column's descriptor.
    virtual CKuvNode* ResolveColumn(const CKuvColumnRef& reference, CKuvColumnDesc** desc,
                                    CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) = 0;
    // Appends `predicate` (not owned) to the restriction list of the innermost FROM list being
    // prepared; nothing when no FROM list is.
    virtual void AddRestriction(CKuvPrepareContext& context, CKuvNode* predicate) = 0;
    // Appends the prepared dynamic parameter (not owned) to the parameters of the statement
    // being prepared, which binds them before each execution.
    virtual void AddParameter(CKuvPrepareContext& context, CKuvNode* parameter) = 0;

    // A subquery as a value (its first column's descriptor), as a row and as a table (its
    // columns). One that makes no outer reference is evaluated once per execution.
    virtual CKuvNode* PrepareScalarSubquery(const CKuvSubquery& subquery, CKuvColumnDesc** desc,
                                            CKuvPrepareContext& context,
                                            CKuvPrepareAttrs* attrs) = 0;
    virtual CKuvNode* PrepareRowSubquery(const CKuvSubquery& subquery, CKuvColumnList** columns,
                                         CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) = 0;
    virtual CKuvNode* PrepareTableSubquery(const CKuvSubquery& subquery, CKuvColumnList** columns,
                                           CKuvPrepareContext& context,
                                           CKuvPrepareAttrs* attrs) = 0;
    // VALUES (`rows` of row values or single values) and the values of IN (one column).
    virtual CKuvNode* PrepareTableValueConstructor(const CKuvListNode& rows,
                                                   CKuvColumnList** columns,
                                                   CKuvPrepareContext& context,
                                                   CKuvPrepareAttrs* attrs) = 0;
    virtual CKuvNode* PrepareInValueList(const CKuvListNode& values, CKuvColumnList** columns,
                                         CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) = 0;
    // A set function bound to the grouping row source of the innermost query.
    virtual CKuvNode* PrepareSetFunction(const CKuvSetFunction& function, CKuvColumnDesc** desc,
                                         CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) = 0;
    // The statements that change rows: INSERT, the searched DELETE and UPDATE over an internal
    // updatable cursor, and the positioned ones over a cursor of the session.
    virtual CKuvNode* PrepareInsert(const CKuvInsert& statement, CKuvPrepareContext& context) = 0;
    virtual CKuvNode* PrepareDeleteSearched(const CKuvDeleteSearched& statement,
                                            CKuvPrepareContext& context) = 0;
    virtual CKuvNode* PrepareUpdateSearched(const CKuvUpdateSearched& statement,
                                            CKuvPrepareContext& context) = 0;
    virtual CKuvNode* PrepareDeletePositioned(const CKuvDeletePositioned& statement,
                                              CKuvPrepareContext& context) = 0;
    virtual CKuvNode* PrepareUpdatePositioned(const CKuvUpdatePositioned& statement,
                                              CKuvPrepareContext& context) = 0;
    // UNIQUE: 1 when no two rows of the prepared table subquery without NULLs are equal (also
    // when it yields no row), else 0.
    virtual int RowsAreDistinct(CKuvNode& subquery, CKuvPrepareContext& context) = 0;

  protected:
    ~CKuvQueryPlanner() = default;
};

// The context's planner; raises 2560 when the context has none (a query outside the engine).
CKuvQueryPlanner& KuvPlannerOf(CKuvPrepareContext& context);
