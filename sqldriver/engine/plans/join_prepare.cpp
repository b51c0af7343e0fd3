// Preparing joined and derived tables: a join's two sides in a FROM list of their own, its
// result columns (a NATURAL or USING join's common columns first, each the COALESCE of both
// sides), its ON condition (or the equalities of the common columns) offered to that FROM
// list, and its plan; a joined or derived table in a FROM list read through a derived row
// source over that plan.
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
#include "sqldriver/syntax/predicates/predicate_nodes.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/queries/joins.h"
#include "sqldriver/syntax/queries/select_query.h"
#include "sqldriver/syntax/queries/table_refs.h"
#include "sqldriver/syntax/values/conditional_nodes.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"

namespace {

constexpr EKuvErrorCode kKuvErrDuplicateJoinColumn = 14251;  // 37171
constexpr EKuvErrorCode kKuvErrNoCommonColumns = 14252;      // 37172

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

// A new reference to column `column` of `entry`, which its row source learns is used.
CKuvResolvedColumnRef* column_of(CKuvPrepareContext& context, const CKuvTableRefPlan& entry,
                                 int column) {
    CKuvRowSource& source = KuvRowSourceAt(context, entry.GetRowSourceIndex());
    auto reference = std::make_unique<CKuvResolvedColumnRef>();
    reference->SetColumnName(source.GetColumns()->GetColumn(column).GetName());
    reference->SetRowSourceIndex(entry.GetRowSourceIndex());
    reference->SetColumnIndex(column);
    source.AddUsedColumn(*reference);
    return reference.release();
}

// The join's result: its select list, its columns and how qualified references reach them.
struct Result {
    std::unique_ptr<CKuvSelectListPlan> select;
    ColumnsPtr columns;
    Origins origins;
};

// Result column `at`: COALESCE of left column j and right column k, named `name`.
void add_common_column(CKuvPrepareContext& context, const Sides& sides, int j, int k,
                       const CKuvIdentifier& name, Result& result, int at) {
    auto arguments = std::make_unique<CKuvList>();
    for (CKuvNode* argument : {static_cast<CKuvNode*>(column_of(context, sides.Entry(0), j)),
                               static_cast<CKuvNode*>(column_of(context, sides.Entry(1), k))}) {
        if (!arguments->AddTail(argument)) {
            delete argument;
            KuvRaise(kKuvErrInsufficientMemory);
        }
    }
    CKuvCoalesce coalesce;
    coalesce.SetList(arguments.release());
    CKuvPrepareAttrs fresh;
    CKuvColumnDesc* raw = nullptr;
    CKuvNode* prepared = coalesce.PrepareValue(&raw, context, &fresh);
    std::unique_ptr<CKuvColumnDesc> desc(raw);
    result.select->Add(prepared);
    result.columns->GetColumn(at).Assign(*desc);
    result.columns->GetColumn(at).SetName(name);
}

// The position of `name` on `side`; 14216 naming the side's table when it has none.
int common_column(const Sides& sides, int side, const CKuvIdentifier& name) {
    const int at = sides.columns[side]->FindColumn(name);
    if (at >= 0) return at;
    const CKuvIdentifier none;
    KuvSetDiagnosticNames(none, none, none, none, sides.Entry(side).GetExposedName().Name(), name);
    return KuvRaise(kKuvErrColumnUnaccessible);
}

// The common columns (COALESCE of both sides, in `common` order), then every other left
// column, then every other right column; without common columns, all left then all right.
Result build_select_list(CKuvPrepareContext& context, const Sides& sides,
                         const std::vector<CKuvIdentifier>& common) {
    Result result;
    result.select = std::make_unique<CKuvSelectListPlan>();
    const int count = sides.Width(0) + sides.Width(1) - static_cast<int>(common.size());
    result.columns = std::make_unique<CKuvColumnList>(count);
    std::vector<int> positions[2] = {std::vector<int>(sides.Width(0), -1),
                                     std::vector<int>(sides.Width(1), -1)};
    int at = 0;
    for (const CKuvIdentifier& name : common) {
        const int j = common_column(sides, 0, name);
        const int k = common_column(sides, 1, name);
        add_common_column(context, sides, j, k, name, result, at);
        positions[0][j] = at;
        positions[1][k] = at++;
    }
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < sides.Width(side); ++i) {
            if (positions[side][i] >= 0) continue;
            result.select->Add(column_of(context, sides.Entry(side), i));
            result.columns->GetColumn(at).Assign(sides.columns[side]->GetColumn(i));
            positions[side][i] = at++;
        }
        for (CKuvColumnOrigin origin : sides.origins[side]) {
            origin.column = positions[side][origin.column];
            result.origins.push_back(origin);
        }
    }
    return result;
}

// 14251 when a side holds a column name twice.
void check_distinct_names(const Sides& sides) {
    for (int side = 0; side < 2; ++side) {
        const CKuvColumnList& columns = *sides.columns[side];
        for (int i = 0; i < columns.GetCount(); ++i) {
            if (columns.FindColumn(columns.GetColumn(i).GetName()) != i) {
                KuvRaise(kKuvErrDuplicateJoinColumn);
            }
        }
    }
}

// The common columns of a NATURAL or USING join: the USING list, or the left names the right
// side also has (14252 when there is none); none for other joins.
std::vector<CKuvIdentifier> common_names(const CKuvJoinBase& join, const Sides& sides) {
    std::vector<CKuvIdentifier> names;
    const auto* qualified = dynamic_cast<const CKuvQualifiedJoinBase*>(&join);
    if (!qualified || (!qualified->GetNatural() && !qualified->GetUsing())) return names;
    check_distinct_names(sides);
    if (const CKuvColumnNameList* list = qualified->GetUsing()) {
        for (int i = 0; i < list->GetCount(); ++i) names.push_back(*list->GetName(i));
        return names;
    }
    for (int i = 0; i < sides.Width(0); ++i) {
        const CKuvIdentifier& name = sides.columns[0]->GetColumn(i).GetName();
        if (sides.columns[1]->FindColumn(name) >= 0) names.push_back(name);
    }
    if (names.empty()) KuvRaise(kKuvErrNoCommonColumns);
    return names;
}

// left.name = right.name for each common name, joined by AND.
std::unique_ptr<CKuvNode> common_condition(CKuvPrepareContext& context, const Sides& sides,
                                           const std::vector<CKuvIdentifier>& common) {
    std::unique_ptr<CKuvNode> condition;
    for (const CKuvIdentifier& name : common) {
        auto equals = std::make_unique<CKuvEquals>();
        equals->SetLeft(column_of(context, sides.Entry(0), common_column(sides, 0, name)));
        equals->SetRight(column_of(context, sides.Entry(1), common_column(sides, 1, name)));
        if (!condition) {
            condition = std::move(equals);
            continue;
        }
        auto conjunction = std::make_unique<CKuvAnd>();
        conjunction->SetLeft(condition.release());
        conjunction->SetRight(equals.release());
        condition = std::move(conjunction);
    }
    return condition;
}

// The join condition, offered to the join's FROM list while it is prepared.
CKuvNode* prepare_condition(CKuvNode* condition, CKuvPrepareContext& context,
                            CKuvTableRefListPlan& from, CKuvPrepareAttrs* attrs) {
    if (!condition) return nullptr;
    const CKuvScopeEntry scope(context, &from);
    CKuvPrepareAttrs fresh;
    fresh[kKuvAttrClause] = 3;
    fresh[kKuvAttrTopConjunct] = 1;
    CKuvNode* prepared = condition->PreparePredicate(context, &fresh);
    KuvPassOuterReference(fresh, attrs);
    return prepared;
}

// The matching pairs of the two sides (a table expression over their FROM list).
CKuvTableExprPlan* pairs_plan(Sides& sides, CKuvNode* condition) {
    auto table = std::make_unique<CKuvTableExprPlan>();
    table->SetParts(sides.from.release(), condition, nullptr, nullptr);
    table->SetColumns(KuvConcatenateColumns({sides.columns[0].get(), sides.columns[1].get()}));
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
    auto plan = std::make_unique<CKuvOuterJoinPlan>(table.get(), result.select.get(),
                                                    result.columns->Clone(), unmatched[0].get(),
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
        const std::vector<CKuvIdentifier> common = common_names(join, sides);
        Result result = build_select_list(context, sides, common);
        const int kind = join.Kind();
        if (kind == kKuvNodeUnionJoin) {
            made = new CKuvUnionJoinPlan(sides.from.get(), result.select.get(),
                                         result.columns->Clone());
            sides.from.release();
            result.select.release();
        } else if (kind == kKuvNodeCrossJoin) {
            made = query_plan(sides, result, nullptr, *attrs);
        } else {
            std::unique_ptr<CKuvNode> generated = common_condition(context, sides, common);
            CKuvNode* given = static_cast<const CKuvQualifiedJoinBase&>(join).GetCondition();
            CKuvNode* condition =
                prepare_condition(generated ? generated.get() : given, context, *sides.from, attrs);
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
