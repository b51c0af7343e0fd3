// Preparing joined and derived tables: a join's two sides in a FROM list of their own, its
// result columns, its ON condition offered to that FROM list, and its plan; a joined or derived
// table in a FROM list read through a derived row source over that plan.
#include <memory>
#include <utility>
#include <vector>

#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/from_plan.h"
#include "sqldriver/engine/plans/join_plans.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/engine/plans/table_ref_plan.h"
#include "sqldriver/eval/derived_row_source.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/queries/joins.h"
#include "sqldriver/syntax/queries/select_query.h"
#include "sqldriver/syntax/queries/table_refs.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"

namespace {

using ColumnsPtr = std::unique_ptr<CKuvColumnList>;
using Origins = std::vector<CKuvColumnOrigin>;

// A join's two sides, prepared into a two-entry FROM list.
struct Sides {
    std::unique_ptr<CKuvTableRefListPlan> from;
    ColumnsPtr columns[2];
    Origins origins[2];

    CKuvTableRefPlan& Entry(int side) const { return *from->GetEntry(side); }
    int Width(int side) const { return columns[side]->GetCount(); }
};

// How qualified references reach the columns of `entry`: by its exposed name, or, for a joined
// table, by the operand tables of its own join.
Origins origins_of(const CKuvTableRefPlan& entry, int width) {
    if (entry.IsJoined()) return entry.GetOrigins();
    Origins origins;
    for (int i = 0; i < width; ++i) origins.push_back({entry.GetExposedName(), i});
    return origins;
}

// 14214 when a table of one side exposes the name of a table of the other.
void check_side_names(const Sides& sides) {
    for (const CKuvColumnOrigin& left : sides.origins[0]) {
        for (const CKuvColumnOrigin& right : sides.origins[1]) {
            if (left.table.Clashes(right.table)) KuvRaise(kKuvErrAmbiguousTable);
        }
    }
}

Sides prepare_sides(const CKuvJoinBase& join, CKuvPrepareContext& context,
                    CKuvPrepareAttrs* attrs) {
    Sides sides;
    sides.from = std::make_unique<CKuvTableRefListPlan>();
    CKuvNode* operands[2] = {join.GetLeft(), join.GetRight()};
    for (int side = 0; side < 2; ++side) {
        if (!operands[side]) KuvRaise(kKuvErrInternal);
        CKuvPrepareAttrs fresh;
        CKuvColumnList* raw = nullptr;
        std::unique_ptr<CKuvNode> prepared(operands[side]->PrepareTable(&raw, context, &fresh));
        sides.columns[side].reset(raw);
        auto* entry = dynamic_cast<CKuvTableRefPlan*>(prepared.get());
        if (!entry || !raw) KuvRaise(kKuvErrInternal);
        prepared.release();
        sides.from->AddEntry(entry);
        sides.origins[side] = origins_of(*entry, raw->GetCount());
        KuvPassOuterReference(fresh, attrs);
    }
    check_side_names(sides);
    return sides;
}

// Appends to `select` a reference to column `column` of `entry` and its descriptor at `at` of
// `out`; the row source learns that the column is used.
void add_column(CKuvPrepareContext& context, const CKuvTableRefPlan& entry, int column,
                CKuvSelectListPlan& select, CKuvColumnList& out, int at) {
    CKuvRowSource& source = KuvRowSourceAt(context, entry.GetRowSourceIndex());
    const CKuvColumnDesc& desc = source.GetColumns()->GetColumn(column);
    auto reference = std::make_unique<CKuvResolvedColumnRef>();
    reference->SetColumnName(desc.GetName());
    reference->SetRowSourceIndex(entry.GetRowSourceIndex());
    reference->SetColumnIndex(column);
    source.AddUsedColumn(*reference);
    select.Add(reference.release());
    out.GetColumn(at).Assign(desc);
}

// The join's result: every left column, then every right column.
struct Result {
    std::unique_ptr<CKuvSelectListPlan> select;
    ColumnsPtr columns;
    Origins origins;
};

Result build_select_list(CKuvPrepareContext& context, const Sides& sides) {
    Result result;
    result.select = std::make_unique<CKuvSelectListPlan>();
    result.columns = std::make_unique<CKuvColumnList>(sides.Width(0) + sides.Width(1));
    int at = 0;
    for (int side = 0; side < 2; ++side) {
        const int offset = at;
        for (int i = 0; i < sides.Width(side); ++i) {
            add_column(context, sides.Entry(side), i, *result.select, *result.columns, at++);
        }
        for (CKuvColumnOrigin origin : sides.origins[side]) {
            origin.column += offset;
            result.origins.push_back(origin);
        }
    }
    return result;
}

// The ON condition, offered to the join's FROM list while it is prepared.
CKuvNode* prepare_on(const CKuvQualifiedJoinBase& join, CKuvPrepareContext& context,
                     CKuvTableRefListPlan& from, CKuvPrepareAttrs* attrs) {
    if (join.GetNatural() || join.GetUsing()) KuvRaise(kKuvErrFeatureNotSupported);
    if (!join.GetCondition()) return nullptr;
    const CKuvScopeEntry scope(context, &from);
    CKuvPrepareAttrs fresh;
    fresh[kKuvAttrClause] = 3;
    fresh[kKuvAttrTopConjunct] = 1;
    CKuvNode* prepared = join.GetCondition()->PreparePredicate(context, &fresh);
    KuvPassOuterReference(fresh, attrs);
    return prepared;
}

// The matching pairs of the two sides (a table expression over their FROM list).
CKuvTableExprPlan* pairs_plan(Sides& sides, CKuvNode* condition) {
    auto table = std::make_unique<CKuvTableExprPlan>();
    table->SetParts(sides.from.release(), condition, nullptr, nullptr);
    table->SetColumns(
        KuvConcatenateColumns({sides.columns[0].get(), sides.columns[1].get()}));
    table->SetUpdatable(0);
    return table.release();
}

// A SELECT query plan over the pairs: the plan of cross and inner joins.
CKuvNode* query_plan(Sides& sides, Result& result, CKuvNode* condition,
                     const CKuvPrepareAttrs& attrs) {
    std::unique_ptr<CKuvNode> held(condition);
    std::unique_ptr<CKuvTableExprPlan> table(pairs_plan(sides, held.release()));
    auto plan = std::make_unique<CKuvQuerySpecPlan>();
    plan->SetParts(result.select.release(), table.release());
    plan->SetResultColumns(result.columns.get());
    plan->SetUpdatable(0);
    plan->SetOuterReference(attrs[kKuvAttrOuterReference]);
    return plan.release();
}

CKuvNode* outer_join_plan(CKuvPrepareContext& context, int kind, Sides& sides, Result& result,
                          CKuvNode* condition) {
    std::unique_ptr<CKuvNode> held(condition);
    std::unique_ptr<CKuvUnmatchedRowsPlan> unmatched[2];
    const bool keeps[2] = {kind != kKuvNodeRightJoin, kind != kKuvNodeLeftJoin};
    for (int side = 0; side < 2; ++side) {
        if (!keeps[side]) continue;
        CKuvTableRefPlan& entry = sides.Entry(side);
        unmatched[side] = std::make_unique<CKuvUnmatchedRowsPlan>(
            &entry, KuvRowSourceAt(context, entry.GetRowSourceIndex()), *sides.columns[side]);
    }
    std::unique_ptr<CKuvTableExprPlan> table(pairs_plan(sides, held.release()));
    auto plan = std::make_unique<CKuvOuterJoinPlan>(
        table.get(), result.select.get(), result.columns->Clone(), unmatched[0].get(),
        unmatched[1].get());
    table.release();
    result.select.release();
    unmatched[0].release();
    unmatched[1].release();
    return plan.release();
}

// The plan of `join` and its result columns; `origins` (may be null) receives how qualified
// references reach them.
CKuvNode* prepare_join(const CKuvJoinBase& join, CKuvColumnList** columns,
                       CKuvPrepareContext& context, CKuvPrepareAttrs* attrs, Origins* origins) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        Sides sides = prepare_sides(join, context, attrs);
        Result result = build_select_list(context, sides);
        const int kind = join.Kind();
        if (kind == kKuvNodeUnionJoin) {
            made = new CKuvUnionJoinPlan(sides.from.get(), result.select.get(),
                                         result.columns->Clone());
            sides.from.release();
            result.select.release();
        } else if (kind == kKuvNodeCrossJoin) {
            made = query_plan(sides, result, nullptr, *attrs);
        } else {
            const auto& qualified = static_cast<const CKuvQualifiedJoinBase&>(join);
            CKuvNode* condition = prepare_on(qualified, context, *sides.from, attrs);
            made = kind == kKuvNodeInnerJoin
                       ? query_plan(sides, result, condition, *attrs)
                       : outer_join_plan(context, kind, sides, result, condition);
        }
        (*attrs)[kKuvAttrUpdatable] = 0;
        if (origins) *origins = std::move(result.origins);
        *columns = result.columns.release();
    });
}

// A FROM-list entry reading `plan` (taken over) through a new derived row source over
// `columns`, exposing `exposed` and the joined columns' `origins`.
CKuvTableRefPlan* derived_entry(CKuvPrepareContext& context, std::unique_ptr<CKuvNode> plan,
                                const CKuvColumnList& columns, const CKuvExposedName& exposed,
                                Origins origins) {
    auto source = std::make_unique<CKuvDerivedRowSource>();
    source->SetCorrelationName(exposed.Name());
    source->AttachColumns(columns.Clone());
    source->SetSourceNode(plan.get());
    source->SetOwner(&context);
    const int index = KuvRowSourcesOf(context).Push(source.get());
    CKuvDerivedRowSource* pushed = source.release();
    pushed->SetOwnIndex(index);
    auto entry = std::make_unique<CKuvTableRefPlan>(index, exposed);
    entry->SetSourcePlan(plan.release());
    entry->SetOrigins(std::move(origins));
    return entry.release();
}

}  // namespace

CKuvNode* CKuvEnginePlanner::PrepareJoin(const CKuvJoinBase& join, CKuvColumnList** columns,
                                         CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    return prepare_join(join, columns, context, attrs, nullptr);
}

CKuvNode* CKuvEnginePlanner::PrepareJoinedTableRef(const CKuvJoinedTableRef& reference,
                                                   CKuvColumnList** columns,
                                                   CKuvPrepareContext& context,
                                                   CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        const CKuvNode* node = reference.GetJoin();
        while (node && node->Kind() == kKuvNodeJoinedTableRef) {
            node = static_cast<const CKuvJoinedTableRef*>(node)->GetJoin();
        }
        const auto* join = dynamic_cast<const CKuvJoinBase*>(node);
        if (!join) KuvRaise(kKuvErrInternal);
        CKuvPrepareAttrs fresh;
        Origins origins;
        std::unique_ptr<CKuvNode> plan(prepare_join(*join, columns, context, &fresh, &origins));
        KuvPassOuterReference(fresh, attrs);
        (*attrs)[kKuvAttrUpdatable] = 0;
        made = derived_entry(context, std::move(plan), **columns, CKuvExposedName(),
                             std::move(origins));
    });
}

CKuvNode* CKuvEnginePlanner::PrepareDerivedTable(const CKuvDerivedTable& reference,
                                                 CKuvColumnList** columns,
                                                 CKuvPrepareContext& context,
                                                 CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        // A derived table is read through its query each time: a subquery's own query is
        // prepared, without the caching of an uncorrelated table subquery.
        CKuvNode* query = reference.GetSubquery();
        if (query && query->Kind() == kKuvNodeSubquery) {
            query = static_cast<CKuvSubquery*>(query)->GetOperand();
        }
        if (!query) KuvRaise(kKuvErrInternal);
        CKuvPrepareAttrs fresh;
        std::unique_ptr<CKuvNode> plan(query->PrepareTable(columns, context, &fresh));
        KuvPassOuterReference(fresh, attrs);
        if (const CKuvColumnNameList* derived = reference.GetDerivedColumns()) {
            if (derived->Degree() != (*columns)->GetCount()) KuvRaise(kKuvErrDegreeMismatch);
            for (int i = 0; i < derived->Degree(); ++i) {
                (*columns)->GetColumn(i).SetName(*derived->GetName(i));
            }
        }
        (*attrs)[kKuvAttrUpdatable] = 0;
        made = derived_entry(context, std::move(plan), **columns,
                             CKuvExposedName(reference.GetCorrelationName()), {});
    });
}
