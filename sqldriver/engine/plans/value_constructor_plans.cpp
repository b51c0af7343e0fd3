// Preparing VALUES and IN value lists, and reading their rows.
#include "sqldriver/engine/plans/value_constructor_plans.h"

#include <memory>

#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/list_node.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/result_type.h"
#include "sqldriver/syntax/values/row_values.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/row_value.h"
#include "sqldriver/types/value.h"

namespace {

// Item `item` of a constructor prepared as a row on a copy of `attrs` (a row value constructor
// or a row subquery as a row, any other value as a row of one), passing an outer reference up.
CKuvNode* prepare_row(CKuvNode& item, bool whole_rows, CKuvColumnList** columns,
                      CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    // Each item starts from the same attrs, so what one item sets does not reach the next. Only an
    // outer reference is carried up, since it concerns the whole constructor.
    CKuvPrepareAttrs copy(*attrs);
    const int kind = item.Kind();
    // In a value list whole_rows is false, so even a subquery or a row constructor takes the value
    // path there.
    CKuvNode* row = whole_rows && (kind == kKuvNodeRowValueConstructor || kind == kKuvNodeSubquery)
                        ? item.PrepareAsRow(columns, context, &copy)
                        : KuvPrepareValueAsRow(item, columns, context, &copy);
    if (copy[kKuvAttrOuterReference]) (*attrs)[kKuvAttrOuterReference] = 1;
    return row;
}

// Column `column` of the result takes the common type of its type and `type`; an untyped
// one takes `type`.
void widen_column(CKuvColumnDesc& column, const CKuvValue* type) {
    // An untyped element, such as a parameter, says nothing about the column and leaves its type
    // as it is.
    if (!type) return;
    if (!column.GetType()) {
        column.SetType(type);
        return;
    }
    // Types are folded row by row: the third row is combined with the common type of the first
    // two, not with either one alone. The new value is freed when this function ends.
    std::unique_ptr<CKuvValue> common(KuvResultTypeOf(*column.GetType(), *type));
    column.SetType(common.get());
}

// The rows of `rows` prepared into a new plan: 8448 for rows of different degree; every
// untyped element takes its column's type.
CKuvNode* prepare_rows(const CKuvListNode& rows, bool whole_rows, CKuvColumnList** columns,
                       CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        auto* plan = new CKuvTableValueConstructorPlan;
        made = plan;
        for (int r = 0; r < rows.Degree(); ++r) {
            CKuvColumnList* raw = nullptr;
            // The row joins the plan as soon as it is prepared, so a raise for a later row leaves
            // it with an owner.
            plan->Add(prepare_row(*static_cast<CKuvNode*>(rows.GetItem(r)), whole_rows, &raw,
                                  context, attrs));
            std::unique_ptr<CKuvColumnList> row(raw);
            // The first row's column list becomes the result's. The lists of later rows are only
            // compared with it and then freed.
            if (!*columns) {
                *columns = row.release();
                continue;
            }
            // For VALUES (1, 2), (3) the second row has one column against two, and the
            // preparation ends here.
            if (row->GetCount() != (*columns)->GetCount()) KuvRaise(kKuvErrCardinality);
            for (int i = 0; i < row->GetCount(); ++i) {
                widen_column((*columns)->GetColumn(i), row->GetColumn(i).GetType());
            }
        }
        // Only a constructor without rows gets here with no columns.
        if (!*columns) KuvRaise(kKuvErrInternal);
        // This needs a pass of its own after the last row: the type of a column is final only
        // then, and an untyped element in the first row may owe its type to the third. A column
        // untyped in each row is left alone.
        for (int i = 0; i < (*columns)->GetCount(); ++i) {
            CKuvValue* type = (*columns)->GetColumn(i).GetType();
            if (type) plan->DescribeParam(type, 1, i);
        }
        // The plan clones the widened columns for EvaluateTable, so this must follow the loops
        // above, and the caller keeps its own list.
        plan->SetResultColumns(*columns);
        (*attrs)[kKuvAttrUpdatable] = 0;
    });
}

}  // namespace

CKuvTableValueConstructorPlan::~CKuvTableValueConstructorPlan() {
    for (CKuvNode* row : rows_) delete row;
    delete columns_;
}

int CKuvTableValueConstructorPlan::Open(CKuvPrepareContext&) {
    open_ = 1;
    // Going back to the first row lets the same prepared rows be read again, and they are
    // evaluated anew each time.
    position_ = 0;
    return 1;
}

int CKuvTableValueConstructorPlan::Fetch(CKuvPrepareContext& context, CKuvRow* row) {
    if (!open_ || position_ >= rows_.size()) return 0;
    CKuvNode* prepared = rows_[position_];
    const CKuvRowValue* values = prepared->EvaluateRow(context);
    // The position moves only after the row was evaluated, so a raise during evaluation leaves it
    // on that row.
    ++position_;
    // Null for a row prepared as another kind of plan, such as a row subquery. Its slots are then
    // filled without looking for DEFAULT.
    const auto* elements = dynamic_cast<const CKuvRowValueConstructorPlan*>(prepared);
    for (int i = 0; row && values && i < row->GetCount(); ++i) {
        // DEFAULT leaves its slot empty: the table gives the column its default.
        const bool is_default =
            elements && i < elements->Degree() &&
            elements->GetElement(i)->Kind() == kKuvNodeDefaultSpec;
        row->SetValue(i, is_default ? nullptr : values->GetColumn(i));
    }
    return 1;
}

int CKuvTableValueConstructorPlan::Close(CKuvPrepareContext&) {
    // The position stays where it was, but Fetch answers 0 until Open resets both.
    open_ = 0;
    return 1;
}

CKuvTempTable* CKuvTableValueConstructorPlan::EvaluateTable(CKuvPrepareContext& context) {
    // The columns are set at the end of prepare_rows. Without them there is no shape for the
    // table.
    if (!columns_) KuvRaise(kKuvErrInternal);
    return KuvEvaluateIntoTable(*this, *columns_, context);
}

int CKuvTableValueConstructorPlan::DescribeParam(CKuvValue* type, int nullable, int index) {
    // The type goes to the element at this index in each row, and the rows' own answers are not
    // looked at.
    for (CKuvNode* row : rows_) row->DescribeParam(type, nullable, index);
    return 1;
}

int CKuvTableValueConstructorPlan::SetResultColumns(CKuvColumnList* columns) {
    delete columns_;
    // Null clears the columns, after which EvaluateTable raises.
    columns_ = columns ? columns->Clone() : nullptr;
    return 1;
}

CKuvNode* CKuvEnginePlanner::PrepareTableValueConstructor(const CKuvListNode& rows,
                                                          CKuvColumnList** columns,
                                                          CKuvPrepareContext& context,
                                                          CKuvPrepareAttrs* attrs) {
    // Whole rows are allowed here, so (1, 2) becomes one row of two columns.
    return prepare_rows(rows, true, columns, context, attrs);
}

CKuvNode* CKuvEnginePlanner::PrepareInValueList(const CKuvListNode& values,
                                                CKuvColumnList** columns,
                                                CKuvPrepareContext& context,
                                                CKuvPrepareAttrs* attrs) {
    // Each item becomes a row of one column: IN (1, 2, 3) gives three rows.
    return prepare_rows(values, false, columns, context, attrs);
}
