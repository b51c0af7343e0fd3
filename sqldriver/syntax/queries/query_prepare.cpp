// Preparing the query nodes: a cursor query, a SELECT, a set operation, a joined table, the FROM
// list and its table references and subqueries are prepared by the context's planner, which
// holds the row sources; a select-list item is its value prepared.
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/queries/cursor_query.h"
#include "sqldriver/syntax/queries/joins.h"
#include "sqldriver/syntax/queries/select_query.h"
#include "sqldriver/syntax/queries/set_operations.h"
#include "sqldriver/syntax/queries/table_refs.h"
#include "sqldriver/syntax/query_planner.h"
#include "sqldriver/types/column_desc.h"

// Routes the preparing of query nodes to the planner of the context, passing the parsed node
// itself along with the caller's output pointer and attribute record. The virtual call picks the
// node class, and each override picks the planner operation that matches it. The record is handed
// on uncopied, so words the planner writes into it reach the caller. The select-list item is the
// exception: it prepares its value directly and needs no planner itself.
CKuvNode* CKuvCursorSpec::PrepareStatement(CKuvPrepareContext& context) {
    return KuvPlannerOf(context).PrepareCursorSpec(*this, context);
}

CKuvNode* CKuvQuerySpec::PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                                      CKuvPrepareAttrs* attrs) {
    // A missing planner raises before anything is stored in `*columns`, so a caller that deletes
    // the list afterwards must have set its pointer to null first.
    return KuvPlannerOf(context).PrepareQuerySpec(*this, columns, context, attrs);
}

CKuvNode* CKuvTableRefList::PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                                         CKuvPrepareAttrs* attrs) {
    return KuvPlannerOf(context).PrepareTableRefList(*this, columns, context, attrs);
}

CKuvNode* CKuvTableRef::PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                                     CKuvPrepareAttrs* attrs) {
    return KuvPlannerOf(context).PrepareTableRef(*this, columns, context, attrs);
}

CKuvNode* CKuvSubquery::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                     CKuvPrepareAttrs* attrs) {
    // The caller's choice of method decides what a subquery becomes: a single value here, a row or
    // a table in the two methods below. The same parsed node can serve any of them.
    return KuvPlannerOf(context).PrepareScalarSubquery(*this, desc, context, attrs);
}

CKuvNode* CKuvSubquery::PrepareAsRow(CKuvColumnList** columns, CKuvPrepareContext& context,
                                     CKuvPrepareAttrs* attrs) {
    return KuvPlannerOf(context).PrepareRowSubquery(*this, columns, context, attrs);
}

CKuvNode* CKuvSubquery::PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                                     CKuvPrepareAttrs* attrs) {
    // The table form leaves the column count to the attributes: EXISTS, for instance, calls
    // PrepareTable on its operand with the many-columns word set to 1.
    return KuvPlannerOf(context).PrepareTableSubquery(*this, columns, context, attrs);
}

CKuvNode* CKuvQueryExpr::PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                                      CKuvPrepareAttrs* attrs) {
    // A query expression node stands for a set operation, so it goes to that planner operation,
    // not to the one for a plain SELECT.
    return KuvPlannerOf(context).PrepareSetOperation(*this, columns, context, attrs);
}

CKuvNode* CKuvExplicitTable::PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                                          CKuvPrepareAttrs* attrs) {
    return KuvPlannerOf(context).PrepareExplicitTable(*this, columns, context, attrs);
}

CKuvNode* CKuvJoinBase::PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                                     CKuvPrepareAttrs* attrs) {
    // Defined once on the base, this serves the cross, union and qualified joins alike; the
    // planner receives a base reference and can tell them apart only by the node's kind or dynamic
    // type.
    return KuvPlannerOf(context).PrepareJoin(*this, columns, context, attrs);
}

CKuvNode* CKuvJoinedTableRef::PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                                           CKuvPrepareAttrs* attrs) {
    return KuvPlannerOf(context).PrepareJoinedTableRef(*this, columns, context, attrs);
}

CKuvNode* CKuvDerivedTable::PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                                         CKuvPrepareAttrs* attrs) {
    return KuvPlannerOf(context).PrepareDerivedTable(*this, columns, context, attrs);
}

CKuvNode* CKuvDerivedColumn::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                          CKuvPrepareAttrs* attrs) {
    // The item makes no node of its own: the prepared value takes its place in the prepared tree,
    // and the alias survives only in the column description. `value_` must be set.
    CKuvNode* prepared = value_->PrepareValue(desc, context, attrs);
    // Runs after the value is prepared because that call supplies the description to rename.
    // Without an alias the description keeps the name it came with, and a null description is left
    // alone.
    if (alias_.Text().Length() > 0 && *desc) (*desc)->SetName(alias_);
    return prepared;
}
