// Preparing UNION, EXCEPT and INTERSECT over their two operands (with CORRESPONDING, their
// projections onto the corresponding columns), and TABLE name as SELECT * FROM name.
#include <memory>
#include <vector>

#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/set_operation_plans.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/select_row_source.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/queries/select_query.h"
#include "sqldriver/syntax/queries/set_operations.h"
#include "sqldriver/syntax/queries/table_refs.h"
#include "sqldriver/syntax/result_type.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/value.h"

namespace {

// Turns set operations and TABLE name into plans. For a set operation both operands are prepared
// first, then their columns are merged into one list, either by name through projections or by
// position. That list describes the result to the caller, and a clone of it shapes the row source
// from which the plan reads its result. TABLE name is rebuilt as a small query specification and
// goes through PrepareQuerySpec.
constexpr EKuvErrorCode kKuvErrNoCorrespondingColumns = 14223;    // 37143
constexpr EKuvErrorCode kKuvErrWrongCorrespondingColumn = 14224;  // 37144

using ColumnsPtr = std::unique_ptr<CKuvColumnList>;

// An operand's plan and its columns.
struct Operand {
    std::unique_ptr<CKuvNode> plan;
    ColumnsPtr columns;
};

// Each operand gets fresh attributes, so what preparing one of them sets cannot affect the other.
// Only the HAVING mark is carried in, and an outer reference is passed back to the caller's
// attributes.
Operand prepare_operand(CKuvNode* query, CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    if (!query) KuvRaise(kKuvErrInternal);
    CKuvPrepareAttrs fresh;
    fresh[kKuvAttrInHaving] = (*attrs)[kKuvAttrInHaving];
    CKuvColumnList* raw = nullptr;
    Operand operand;
    operand.plan.reset(query->PrepareTable(&raw, context, &fresh));
    operand.columns.reset(raw);
    if (!raw) KuvRaise(kKuvErrInternal);
    KuvPassOuterReference(fresh, attrs);
    return operand;
}

// Column i of `out` takes the type both columns share.
void set_common_type(CKuvColumnList& out, int i, const CKuvColumnDesc& a, const CKuvColumnDesc& b) {
    // A column without a type leaves nothing to derive a common type from, so it is refused before
    // the types are compared.
    if (!a.GetType() || !b.GetType()) KuvRaise(kKuvErrParameterMisplaced);
    std::unique_ptr<CKuvValue> type(KuvResultTypeOf(*a.GetType(), *b.GetType()));
    if (!type) KuvRaise(kKuvErrDataTypesMismatch);
    out.GetColumn(i).SetType(type.get());
}

// The CORRESPONDING names: the BY list's, else the left names that the right side also has.
std::vector<CKuvIdentifier> corresponding_names(const CKuvQueryExpr& operation,
                                                const CKuvColumnList& left,
                                                const CKuvColumnList& right) {
    std::vector<CKuvIdentifier> names;
    if (const CKuvColumnNameList* by = operation.GetCorrespondingList()) {
        // The BY names are taken unchecked; project_corresponding raises for one that either side
        // lacks.
        for (int i = 0; i < by->GetCount(); ++i) names.push_back(*by->GetName(i));
        return names;
    }
    for (int i = 0; i < left.GetCount(); ++i) {
        const CKuvIdentifier& name = left.GetColumn(i).GetName();
        // Unnamed columns cannot correspond. The left order decides: left A, B, C and right C, A
        // give A, C.
        if (name.Text().Length() > 0 && right.FindColumn(name) >= 0) names.push_back(name);
    }
    if (names.empty()) KuvRaise(kKuvErrNoCorrespondingColumns);
    return names;
}

// Both operands projected onto the corresponding columns, which `out` receives.
void project_corresponding(const CKuvQueryExpr& operation, Operand operands[2], ColumnsPtr& out) {
    const std::vector<CKuvIdentifier> names =
        corresponding_names(operation, *operands[0].columns, *operands[1].columns);
    out = std::make_unique<CKuvColumnList>(static_cast<int>(names.size()));
    std::vector<int> maps[2];
    for (std::size_t i = 0; i < names.size(); ++i) {
        // For names A, C over left A, B, C and right C, A the maps become {0, 2} for the left and
        // {1, 0} for the right.
        for (int side = 0; side < 2; ++side) {
            const int at = operands[side].columns->FindColumn(names[i]);
            if (at < 0) {
                const CKuvIdentifier none;
                // Set before raising, so that the diagnostics carry the name of the missing
                // column.
                KuvSetDiagnosticNames(none, none, none, none, none, names[i]);
                KuvRaise(kKuvErrWrongCorrespondingColumn);
            }
            maps[side].push_back(at);
        }
        // The last entry of each map is the position just found for this name, so the two columns
        // compared are the corresponding ones.
        set_common_type(*out, static_cast<int>(i), operands[0].columns->GetColumn(maps[0].back()),
                        operands[1].columns->GetColumn(maps[1].back()));
        out->GetColumn(static_cast<int>(i)).SetName(names[i]);
    }
    // A separate loop, because SetColumns clones the list and so needs the types and names of all
    // columns in place.
    for (int side = 0; side < 2; ++side) {
        auto projection = std::make_unique<CKuvCorrespondingProjection>(
            operands[side].plan.get(), operands[side].columns->GetCount(), maps[side]);
        // Released only once the projection exists and owns the plan; if creating it throws, the
        // operand still frees the plan.
        operands[side].plan.release();
        projection->SetColumns(*out);
        operands[side].plan = std::move(projection);
    }
}

// Both operands as they are: the same degree, the columns' common types, a name where both
// sides have the same one.
void combine_columns(Operand operands[2], ColumnsPtr& out) {
    const CKuvColumnList& left = *operands[0].columns;
    const CKuvColumnList& right = *operands[1].columns;
    // Must come first, as the loop below indexes the right columns by the left count.
    if (left.GetCount() != right.GetCount()) KuvRaise(kKuvErrDegreeMismatch);
    out = std::make_unique<CKuvColumnList>(left.GetCount());
    for (int i = 0; i < left.GetCount(); ++i) {
        set_common_type(*out, i, left.GetColumn(i), right.GetColumn(i));
        // Where the names differ, as in SELECT A ... UNION SELECT B ..., no name is set on the
        // result column.
        if (left.GetColumn(i).GetName() == right.GetColumn(i).GetName()) {
            out->GetColumn(i).SetName(left.GetColumn(i).GetName());
        }
    }
    // Hands the finished common columns to both operands; a nested set operation passes them on to
    // its own two.
    for (int side = 0; side < 2; ++side) operands[side].plan->SetResultColumns(out.get());
}

}  // namespace

// Leaves behind a plan and a new row source in the statement, tied together by the source's index.
CKuvNode* CKuvEnginePlanner::PrepareSetOperation(const CKuvQueryExpr& operation,
                                                 CKuvColumnList** columns,
                                                 CKuvPrepareContext& context,
                                                 CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        // The braces fix the order: the left operand is fully prepared before the right one, and
        // so are the row sources each of them adds.
        Operand operands[2] = {prepare_operand(operation.GetLeft(), context, attrs),
                               prepare_operand(operation.GetRight(), context, attrs)};
        ColumnsPtr out;
        if (operation.GetCorresponding()) {
            project_corresponding(operation, operands, out);
        } else {
            combine_columns(operands, out);
        }
        auto result = std::make_unique<CKuvSelectRowSource>();
        // The source gets a clone, since out itself goes to the caller as the column list.
        result->AttachColumns(out->Clone());
        result->CreateValues();
        // The source is released only after Push has returned, so it is not lost if the push
        // fails. The index is how the plan finds it at execution.
        const int index = KuvRowSourcesOf(context).Push(result.get());
        result.release();
        made = new CKuvSetOperationPlan(operation.Kind(), operation.GetAll(), index,
                                        operands[0].plan.release(), operands[1].plan.release());
        (*attrs)[kKuvAttrUpdatable] = 0;
        *columns = out.release();
    });
}

// Builds the syntax tree of the equivalent SELECT in locals and prepares that, so columns,
// attributes and errors come out as for a written query.
CKuvNode* CKuvEnginePlanner::PrepareExplicitTable(const CKuvExplicitTable& table,
                                                  CKuvColumnList** columns,
                                                  CKuvPrepareContext& context,
                                                  CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        // SELECT * FROM name, the table exposed by the text "TABLE name" (delimited), which no
        // column reference can name.
        if (!table.GetTable()) KuvRaise(kKuvErrInternal);
        CKuvUcStr name;
        table.GetTable()->PrintSql(name);
        CKuvUcStr text("TABLE ");
        text.AppendStr(name);
        CKuvIdentifier exposed(text);
        // The text holds a space, as in TABLE T, so it can stand only as a delimited identifier.
        exposed.MarkDelimited();
        auto reference = std::make_unique<CKuvTableRef>();
        // The table name is cloned because it still belongs to the statement being prepared.
        reference->SetParts(KuvCloneNode(table.GetTable()), exposed, nullptr);
        auto items = std::make_unique<CKuvList>();
        // The reference stays owned here until the list has accepted it, so a failed AddTail does
        // not leak it.
        if (!items->AddTail(reference.get())) KuvRaise(kKuvErrInsufficientMemory);
        reference.release();
        auto from = std::make_unique<CKuvTableRefList>();
        from->SetList(items.release());
        auto expr = std::make_unique<CKuvTableExpr>();
        expr->SetParts(from.release(), nullptr, nullptr, nullptr);
        CKuvQuerySpec query;
        // The select list without items stands for the *.
        query.SetParts(0, new CKuvSelectList, expr.release());
        made = PrepareQuerySpec(query, columns, context, attrs);
    });
}
