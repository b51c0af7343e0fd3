// Preparing a SELECT query: the FROM list and its table references, WHERE, GROUP BY,
// HAVING and the select list, into the plans of query_plans.h over the statement's row sources.
#include <memory>
#include <vector>

#include "sqldriver/driver/session_base.h"
#include "sqldriver/driver/table_base.h"
#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/expanded_column_ref.h"
#include "sqldriver/engine/plans/from_plan.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/engine/plans/table_ref_plan.h"
#include "sqldriver/eval/group_row_source.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/table_row_source.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/queries/select_query.h"
#include "sqldriver/syntax/queries/table_refs.h"
#include "sqldriver/syntax/values/string_nodes.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"

namespace {

using ColumnsPtr = std::unique_ptr<CKuvColumnList>;

// 14214 when two table references of `list` expose the same name.
void check_exposed_names(const CKuvTableRefList& list, CKuvSessionSettings& session) {
    // Each name is compared with the names kept before it, so a clash is raised at the later of
    // the two references. Items that are no plain table reference are passed over here;
    // PrepareTableRefList judges them by the plan they prepare to.
    std::vector<CKuvExposedName> names;
    for (int i = 0; i < list.Degree(); ++i) {
        const auto* reference = dynamic_cast<const CKuvTableRef*>(list.GetItem(i));
        if (!reference) continue;
        CKuvExposedName name(*reference, session);
        for (const CKuvExposedName& earlier : names) {
            if (earlier.Clashes(name)) KuvRaise(kKuvErrAmbiguousTable);
        }
        names.push_back(name);
    }
}

// A derived column for each of `columns` of `entry`, of the FROM list at `scope`.
void expand_columns(CKuvPrepareContext& context, int scope, const CKuvTableRefPlan& entry,
                    const std::vector<int>& columns,
                    std::vector<std::unique_ptr<CKuvNode>>& items) {
    const CKuvColumnList* all = KuvRowSourcesOf(context).GetColumnsAt(entry.GetRowSourceIndex());
    for (const int column : columns) {
        auto reference =
            std::make_unique<CKuvExpandedColumnRef>(scope, entry.GetRowSourceIndex(), column);
        // The name comes from the row source's own column list. PrepareTableRef attaches that list
        // after renaming, so a derived column name given in FROM is the one the result column
        // shows.
        reference->SetColumnName(all->GetColumn(column).GetName());
        auto item = std::make_unique<CKuvDerivedColumn>();
        item->SetValue(reference.release());
        items.push_back(std::move(item));
    }
}

// Every column of `entry`, in order.
std::vector<int> all_columns(CKuvPrepareContext& context, const CKuvTableRefPlan& entry) {
    const CKuvColumnList* columns =
        KuvRowSourcesOf(context).GetColumnsAt(entry.GetRowSourceIndex());
    std::vector<int> all;
    // A row source without a column list answers an empty vector, not an error; with three columns
    // the answer is 0, 1, 2.
    for (int i = 0; columns && i < columns->GetCount(); ++i) all.push_back(i);
    return all;
}

// qualifier.*: the columns of the first entry of the FROM lists in scope, innermost first, that
// `qualifier` names; 14215 when none does.
void expand_qualified(CKuvPrepareContext& context, const CKuvQualifiedName& qualifier,
                      std::vector<std::unique_ptr<CKuvNode>>& items) {
    CKuvList& scopes = KuvStatementOf(context).Scopes();
    // Scope 0 is the innermost FROM list, the same number expand_select_list uses for "*". The
    // index goes into each made reference, so a qualifier found one query further out yields
    // references with scope 1.
    for (int s = 0; s < scopes.Count(); ++s) {
        auto* from = static_cast<CKuvTableRefListPlan*>(scopes.GetAt(s));
        for (int e = 0; e < from->GetEntryCount(); ++e) {
            const CKuvTableRefPlan& entry = *from->GetEntry(e);
            const int width = static_cast<int>(all_columns(context, entry).size());
            const std::vector<int> named = entry.ColumnsNamedBy(qualifier, width);
            // An empty answer means the qualifier does not name this entry. The first entry it
            // does name ends the search, so an inner table hides an outer one of the same name.
            if (named.empty()) continue;
            expand_columns(context, s, entry, named, items);
            return;
        }
    }
    CKuvSessionSettings& session = *context.Session();
    // The diagnostic names are set before the raise, because nothing after KuvRaise runs. The
    // session's catalog and schema go along with those of the qualifier.
    KuvSetDiagnosticNames(qualifier.GetCatalog(), session.Catalog(), qualifier.GetSchema(),
                          session.Schema(), qualifier.GetName(), CKuvIdentifier());
    KuvRaise(kKuvErrTableUnaccessible);
}

// The select list with "*" and qualifier.* expanded.
std::vector<std::unique_ptr<CKuvNode>> expand_select_list(const CKuvSelectList& list,
                                                          CKuvPrepareContext& context) {
    std::vector<std::unique_ptr<CKuvNode>> items;
    // An empty select list is how "*" is written in the syntax tree; PrepareCursorPlan builds its
    // query that way too. The columns follow the order of FROM: entries with 2 and 3 columns give
    // five items, the second entry starting at item 2.
    if (list.Degree() == 0) {
        CKuvTableRefListPlan* from = KuvInnermostScope(context);
        for (int e = 0; from && e < from->GetEntryCount(); ++e) {
            expand_columns(context, 0, *from->GetEntry(e), all_columns(context, *from->GetEntry(e)),
                           items);
        }
        return items;
    }
    for (int i = 0; i < list.Degree(); ++i) {
        auto* item = static_cast<CKuvNode*>(list.GetItem(i));
        auto* all = dynamic_cast<CKuvAllColumns*>(item);
        if (!all) {
            // The list is the statement's own, so a copy is put among the items to prepare. All
            // items are then owned alike, whether copied or made from a qualifier.
            items.emplace_back(item->Clone());
            continue;
        }
        expand_qualified(context, *all->GetQualifier(), items);
    }
    return items;
}

// Clears the updatable word when two result columns have the same name.
void check_result_names(const CKuvColumnList& columns, CKuvPrepareAttrs* attrs) {
    // Every pair is compared once: for the names A, B, A the pair (0, 2) clears the word. The word
    // is only ever lowered, never set to 1.
    for (int i = 0; i < columns.GetCount(); ++i) {
        for (int j = i + 1; j < columns.GetCount(); ++j) {
            if (columns.GetColumn(i).GetName() == columns.GetColumn(j).GetName()) {
                (*attrs)[kKuvAttrUpdatable] = 0;
            }
        }
    }
}

// Prepares the expanded items in order, item i describing result column i. `*columns` is assigned
// only after the last item succeeded; until then the plan and the column list are held by local
// owners, so a raise on the way frees them.
CKuvSelectListPlan* prepare_select_list(const CKuvSelectList& list, CKuvColumnList** columns,
                                        CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    CKuvPrepareAttrs local(*attrs);
    // Set in the copy alone, so the caller's attributes do not carry the rule on. Only the
    // updatable word and the outer reference are passed back, after each item.
    local[kKuvAttrReferenceRule] = 1;
    std::vector<std::unique_ptr<CKuvNode>> items = expand_select_list(list, context);
    auto plan = std::make_unique<CKuvSelectListPlan>();
    auto result = std::make_unique<CKuvColumnList>(static_cast<int>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        CKuvColumnDesc* raw = nullptr;
        CKuvNode* prepared = items[i]->PrepareValue(&raw, context, &local);
        std::unique_ptr<CKuvColumnDesc> desc(raw);
        // The plan takes the item before the checks below, so that one of them raising does not
        // leak it.
        plan->Add(prepared);
        // One item that is not a plain column makes the whole query read-only. `local` serves all
        // items and nothing in this loop sets the word back to 1, so for a, b + 1, c it is cleared
        // at the second item and the third does not restore it.
        if (prepared->Kind() != kKuvNodeColumnRef) local[kKuvAttrUpdatable] = 0;
        (*attrs)[kKuvAttrUpdatable] = local[kKuvAttrUpdatable];
        KuvPassOuterReference(local, attrs);
        // A result column needs a data type. An item that has none, such as a parameter standing
        // alone, cannot be described and is refused.
        if (!desc || !desc->GetType()) KuvRaise(kKuvErrParameterMisplaced);
        result->GetColumn(static_cast<int>(i)).Assign(*desc);
    }
    if ((*attrs)[kKuvAttrUpdatable] == 1) check_result_names(*result, attrs);
    *columns = result.release();
    return plan.release();
}

// A grouping column prepared with its COLLATE clause: the column itself, comparing under that
// collation (the groups' sort keys take it from the column).
std::unique_ptr<CKuvNode> without_collate_clause(std::unique_ptr<CKuvNode> prepared) {
    // Anything other than a collated column is handed back as it came; prepare_group_by then
    // decides whether it is acceptable.
    auto* collated = dynamic_cast<CKuvCollatedValue*>(prepared.get());
    if (!collated) return prepared;
    auto* column = dynamic_cast<CKuvResolvedColumnRef*>(collated->GetLeft());
    if (!column) return prepared;
    column->SetCollation(static_cast<const KuvCollation*>(collated->GetCollation()));
    // Detaches the column from its wrapper, which is destroyed along with `prepared` on return.
    // Without this both the wrapper and the returned pointer would own the column.
    collated->SetLeft(nullptr);
    return std::unique_ptr<CKuvNode>(column);
}

// Each grouping column ends up in two places: the prepared column goes into the plan, which makes
// the sort keys from it, and a clone is offered to the group row source through the FROM list.
CKuvGroupByListPlan* prepare_group_by(const CKuvGroupByList& list, CKuvPrepareContext& context,
                                      CKuvTableRefListPlan& from) {
    CKuvPrepareAttrs local;
    local[kKuvAttrReferenceRule] = 1;
    local[kKuvAttrClause] = 5;
    // Comes before the loop, since AddGroupValue adds each grouping value to the groups set up
    // here.
    from.MakeGroupSource(context);
    auto plan = std::make_unique<CKuvGroupByListPlan>();
    for (int i = 0; i < list.Degree(); ++i) {
        CKuvColumnDesc* raw = nullptr;
        std::unique_ptr<CKuvNode> prepared(
            static_cast<CKuvNode*>(list.GetItem(i))->PrepareValue(&raw, context, &local));
        std::unique_ptr<CKuvColumnDesc> desc(raw);
        prepared = without_collate_clause(std::move(prepared));
        auto* column = dynamic_cast<CKuvResolvedColumnRef*>(prepared.get());
        // Grouping works on resolved columns only; a prepared item of another kind, or one without
        // a description, stops the preparation.
        if (!column || !desc) KuvRaise(kKuvErrInternal);
        std::unique_ptr<CKuvResolvedColumnRef> value(column->Clone());
        int added = 0;
        from.AddGroupValue(value.get(), *desc, &added);
        // Ownership of the clone passes on only when it was added; otherwise the unique_ptr
        // deletes it. The plan gets its column in either case, so its count always equals the
        // number of items in GROUP BY.
        if (added) value.release();
        prepared.release();
        plan->Add(column);
    }
    return plan.release();
}

// Prepares WHERE or HAVING under a copy of `base`, so clause settings do not leak from one clause
// into the next. The outer reference is the one thing passed back to `attrs`. A missing condition
// gives a null plan.
CKuvNode* prepare_condition(CKuvNode* condition, CKuvPrepareContext& context,
                            const CKuvPrepareAttrs& base, CKuvPrepareAttrs* attrs, int clause,
                            int top) {
    if (!condition) return nullptr;
    CKuvPrepareAttrs local(base);
    // The clause numbers used in this file are 1 for the select list, 3 for WHERE, 4 for HAVING
    // and 5 for GROUP BY.
    local[kKuvAttrClause] = clause;
    local[kKuvAttrTopConjunct] = top;
    // A subquery inside HAVING learns of its place through this word, which PrepareQuerySpec
    // copies from the attributes it is given.
    if (clause == 4) local[kKuvAttrInHaving] = 1;
    CKuvNode* prepared = condition->PreparePredicate(context, &local);
    KuvPassOuterReference(local, attrs);
    return prepared;
}

// FROM is prepared first, because the other clauses look up their columns in its scope. WHERE,
// GROUP BY and HAVING follow in that order, each held by a local owner until the plan takes them
// all over.
CKuvTableExprPlan* prepare_table_expr(const CKuvTableExpr& expr, CKuvPrepareContext& context,
                                      CKuvPrepareAttrs* attrs) {
    CKuvPrepareAttrs local(*attrs);
    CKuvColumnList* raw = nullptr;
    std::unique_ptr<CKuvNode> prepared_from(expr.GetFrom()->PrepareTable(&raw, context, &local));
    ColumnsPtr columns(raw);
    auto* from = dynamic_cast<CKuvTableRefListPlan*>(prepared_from.get());
    if (!from) KuvRaise(kKuvErrInternal);
    // The tables of a FROM list are prepared with the same attributes, so with several of them the
    // word would tell only about the last. A list of more than one entry is therefore never
    // updatable, and grouping clears the word further down.
    int updatable = from->GetEntryCount() == 1 ? local[kKuvAttrUpdatable] : 0;
    KuvPassOuterReference(local, attrs);
    std::unique_ptr<CKuvNode> where, having;
    std::unique_ptr<CKuvGroupByListPlan> group_by;
    {
        // The block bounds the time the FROM list is in scope. PrepareQuerySpec enters the same
        // list again for the select list.
        CKuvScopeEntry scope(context, from);
        where.reset(prepare_condition(expr.GetWhere(), context, *attrs, attrs, 3, 1));
        if (expr.GetGroupBy()) {
            group_by.reset(prepare_group_by(*expr.GetGroupBy(), context, *from));
            // Set before HAVING is prepared, so the FROM list already knows the grouping by then.
            // It receives a plain pointer; the table expression plan becomes the owner in
            // SetParts.
            from->SetGroupByPlan(group_by.get());
            updatable = 0;
        }
        having.reset(prepare_condition(expr.GetHaving(), context, *attrs, attrs, 4, 0));
    }
    std::unique_ptr<CKuvTableExprPlan> plan(expr.IsGrouped() ? new CKuvGroupedTableExprPlan
                                                             : new CKuvTableExprPlan);
    prepared_from.release();
    plan->SetParts(from, where.release(), having.release(), group_by.release());
    plan->SetColumns(columns.release());
    plan->SetUpdatable(updatable);
    return plan.release();
}

}  // namespace

CKuvNode* CKuvEnginePlanner::PrepareTableRef(const CKuvTableRef& reference,
                                             CKuvColumnList** columns, CKuvPrepareContext& context,
                                             CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        CKuvSessionBase& session = KuvDriverSessionOf(context);
        std::unique_ptr<CKuvTableName> name(KuvCloneNode(reference.GetTableName()));
        if (!name) KuvRaise(kKuvErrInternal);
        auto source = std::make_unique<CKuvTableRowSource>();
        source->SetSession(&session);
        source->SetTableAccess(session.OpenTable(name.get()));
        // The description goes straight into the caller's list. Derived column names are written
        // there first, and only then is a clone attached to the row source, so both lists carry
        // the same names.
        source->GetTable()->DescribeColumns(columns);
        if (!*columns) KuvRaise(kKuvErrInternal);
        if (const CKuvColumnNameList* derived = reference.GetDerivedColumns()) {
            // Checked before any renaming: T (a, b) over a table of three columns is refused and
            // not renamed in part.
            if (derived->Degree() != (*columns)->GetCount()) KuvRaise(kKuvErrDegreeMismatch);
            for (int i = 0; i < derived->Degree(); ++i) {
                (*columns)->GetColumn(i).SetName(*derived->GetName(i));
            }
        }
        const CKuvExposedName exposed(reference, session);
        source->SetCorrelationName(exposed.Name());
        source->SetTableName(*name);
        source->AttachColumns((*columns)->Clone());
        (*attrs)[kKuvAttrUpdatable] = source->IsUpdatable();
        // The index Push answers is the address by which the plan and the column references find
        // this row source later. The local owner lets go only after Push has returned, so a raise
        // inside it does not leak the source.
        const int index = KuvRowSourcesOf(context).Push(source.get());
        source.release();
        made = new CKuvTableRefPlan(index, exposed);
    });
}

CKuvNode* CKuvEnginePlanner::PrepareTableRefList(const CKuvTableRefList& list,
                                                 CKuvColumnList** columns,
                                                 CKuvPrepareContext& context,
                                                 CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        if (list.Degree() == 0) return;
        check_exposed_names(list, *context.Session());
        auto* plan = new CKuvTableRefListPlan;
        made = plan;
        std::vector<ColumnsPtr> lists;
        std::vector<const CKuvColumnList*> parts;
        for (int i = 0; i < list.Degree(); ++i) {
            CKuvColumnList* raw = nullptr;
            CKuvNode* prepared =
                static_cast<CKuvNode*>(list.GetItem(i))->PrepareTable(&raw, context, attrs);
            // `lists` owns the column lists of the single tables and `parts` holds the same
            // pointers for the concatenation, which must therefore happen before the lambda ends.
            lists.emplace_back(raw);
            parts.push_back(raw);
            auto* entry = dynamic_cast<CKuvTableRefPlan*>(prepared);
            if (!entry) {
                // The plan has not taken this node over yet, so it has to be deleted here before
                // the raise.
                delete prepared;
                KuvRaise(kKuvErrFeatureNotSupported);
            }
            plan->AddEntry(entry);
        }
        *columns = KuvConcatenateColumns(parts);
    });
}

// Prepares the table expression, then the select list in the scope of its FROM list, and last
// picks the kind of plan. The attributes start afresh for this query: of the enclosing ones only
// the HAVING word is read, and only the outer reference and updatable words are written back.
CKuvNode* CKuvEnginePlanner::PrepareQuerySpec(const CKuvQuerySpec& query, CKuvColumnList** columns,
                                              CKuvPrepareContext& context,
                                              CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        CKuvPrepareAttrs local;
        int updatable = 1;
        if (query.GetDistinct()) {
            local[kKuvAttrDistinct] = 1;
            updatable = 0;
        }
        local[kKuvAttrInHaving] = (*attrs)[kKuvAttrInHaving];
        std::unique_ptr<CKuvTableExprPlan> table(
            prepare_table_expr(*query.GetTableExpr(), context, &local));
        // A DISTINCT query has already settled on 0 and does not ask the table expression.
        if (updatable) updatable = table->IsUpdatable();
        int outer = local[kKuvAttrOuterReference];
        local[kKuvAttrClause] = 1;
        local[kKuvAttrUpdatable] = updatable;
        local[kKuvAttrInHaving] = 0;
        std::unique_ptr<CKuvSelectListPlan> select;
        {
            CKuvScopeEntry scope(context, table->GetFromPlan());
            select.reset(prepare_select_list(*query.GetSelectList(), columns, context, &local));
        }
        updatable = local[kKuvAttrUpdatable];
        outer |= local[kKuvAttrOuterReference];
        if (outer) (*attrs)[kKuvAttrOuterReference] = 1;
        // Runs once GROUP BY, HAVING and the select list have all been prepared, and before the
        // plan is put together.
        table->GetFromPlan()->AttachGroupColumns(context);
        std::unique_ptr<CKuvQuerySpecPlan> plan;
        // Tested before DISTINCT: SELECT DISTINCT COUNT(*) yields a single row, so there are no
        // duplicates to drop and the counting plan serves it as well. With GROUP BY or HAVING the
        // query goes to one of the other plans.
        if (select->IsCountAllOnly() && !table->GetHaving() && !table->GetGroupByPlan()) {
            plan = std::make_unique<CKuvCountAllQuerySpecPlan>();
        } else if (query.GetDistinct()) {
            auto result = std::make_unique<CKuvSelectRowSource>();
            // The columns are attached first, as the values are created for them; the finished
            // source is pushed last and its index handed to the plan.
            result->AttachColumns((*columns)->Clone());
            result->CreateValues();
            plan = std::make_unique<CKuvDistinctQuerySpecPlan>(
                KuvRowSourcesOf(context).Push(result.get()));
            result.release();
        } else {
            plan = std::make_unique<CKuvQuerySpecPlan>();
        }
        plan->SetParts(select.release(), table.release());
        // The plan keeps a clone, so `*columns` still belongs to the caller.
        plan->SetResultColumns(*columns);
        plan->SetUpdatable(updatable);
        plan->SetOuterReference(outer);
        (*attrs)[kKuvAttrUpdatable] = updatable;
        made = plan.release();
    });
}
