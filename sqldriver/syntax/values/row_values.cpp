// Preparing and evaluating row value constructors and a single value as a row; VALUES and the
// values of IN are prepared by the context's planner.
#include "sqldriver/syntax/values/row_values.h"

#include <memory>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/query_planner.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row_value.h"

// Builds rows of prepared elements and evaluates them into one reusable row value. The constructor
// makes a row value with `count` columns but no elements; Add must then be called once per column,
// in order, because Degree() counts the elements added so far. EvaluateRow overwrites the same row
// value on each call, so a caller that needs an earlier row must copy it first. The table forms
// only pass themselves to the planner.
CKuvRowValueConstructorPlan::CKuvRowValueConstructorPlan(int count) {
    SetResultValue(new CKuvRowValue(count));
    elements_.reserve(static_cast<std::size_t>(count));
}

CKuvRowValueConstructorPlan::~CKuvRowValueConstructorPlan() {
    for (CKuvNode* element : elements_) delete element;
}

// The element is pushed first, so its column index is the new size less one: the third Add types
// column 2. A null type leaves the column empty until DescribeParam supplies one.
void CKuvRowValueConstructorPlan::Add(CKuvNode* element, const CKuvValue* type) {
    elements_.push_back(element);
    if (type) {
        static_cast<CKuvRowValue*>(GetResultValue())
            ->SetColumnType(static_cast<int>(elements_.size()) - 1, type);
    }
}

int CKuvRowValueConstructorPlan::DescribeParam(CKuvValue* type, int nullable, int index) {
    // An index out of range or a null type is ignored, yet still answers 1.
    if (index < 0 || index >= Degree() || !type) return 1;
    elements_[static_cast<std::size_t>(index)]->DescribeParam(type, nullable, 0);
    auto* row = static_cast<CKuvRowValue*>(GetResultValue());
    // A type set while preparing wins; the described type fills only a column that has none.
    if (!row->GetColumn(index)) row->SetColumnType(index, type);
    return 1;
}

CKuvRowValue* CKuvRowValueConstructorPlan::EvaluateRow(CKuvPrepareContext& context) {
    auto* row = static_cast<CKuvRowValue*>(GetResultValue());
    for (int i = 0; i < Degree(); ++i) {
        const CKuvValue* value = elements_[static_cast<std::size_t>(i)]->EvaluateValue(context);
        CKuvValue* column = row->GetColumn(i);
        // The element has already been evaluated here; a column that never got a type has nowhere
        // to keep the value and is skipped.
        if (!column) continue;
        if (value) {
            column->Assign(*value);
        } else {
            column->SetNull();
        }
    }
    return row;
}

CKuvNode* KuvPrepareValueAsRow(CKuvNode& value, CKuvColumnList** columns,
                               CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        CKuvColumnDesc* raw = nullptr;
        // The smart pointers hold the element and its descriptor until Add takes the element over,
        // so a raise in between leaks neither.
        std::unique_ptr<CKuvNode> element(value.PrepareValue(&raw, context, attrs));
        std::unique_ptr<CKuvColumnDesc> desc(raw);
        auto* row = new CKuvRowValueConstructorPlan(1);
        made = row;
        row->Add(element.release(), desc ? desc->GetType() : nullptr);
        *columns = new CKuvColumnList(1);
        if (desc) (*columns)->GetColumn(0).Assign(*desc);
    });
}

CKuvNode* CKuvRowValueConstructor::PrepareAsRow(CKuvColumnList** columns,
                                                CKuvPrepareContext& context,
                                                CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        const int count = Degree();
        auto* row = new CKuvRowValueConstructorPlan(count);
        // The row is handed to `made` before any element is prepared, so the helper can already
        // reach it if a later element raises.
        made = row;
        *columns = new CKuvColumnList(count);
        const CKuvRequestContextBase* request = KuvCurrentContext();
        const bool in_insert = request && request->StatementCode() == kKuvStatementInsert;
        for (int i = 0; i < count; ++i) {
            auto* item = static_cast<CKuvNode*>(GetItem(i));
            // DEFAULT is refused here before its own PrepareValue runs, so a row reports this
            // error instead of the one raised there. With no current request `in_insert` is false,
            // and DEFAULT is refused too.
            if (item->Kind() == kKuvNodeDefaultSpec && !in_insert) {
                KuvRaise(kKuvErrDefaultOutsideInsert);
            }
            CKuvColumnDesc* raw = nullptr;
            std::unique_ptr<CKuvNode> element(item->PrepareValue(&raw, context, attrs));
            std::unique_ptr<CKuvColumnDesc> desc(raw);
            if (desc) (*columns)->GetColumn(i).Assign(*desc);
            row->Add(element.release(), desc ? desc->GetType() : nullptr);
        }
    });
}

CKuvNode* CKuvTableValueConstructor::PrepareTable(CKuvColumnList** columns,
                                                  CKuvPrepareContext& context,
                                                  CKuvPrepareAttrs* attrs) {
    return KuvPlannerOf(context).PrepareTableValueConstructor(*this, columns, context, attrs);
}

CKuvNode* CKuvInValueList::PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                                        CKuvPrepareAttrs* attrs) {
    return KuvPlannerOf(context).PrepareInValueList(*this, columns, context, attrs);
}
