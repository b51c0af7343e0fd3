// Preparing and evaluating the quantified comparisons and IN: the left value against every row
// of the one-column table on the right, in three-valued logic.
#include <memory>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/predicates/quantified_comparisons.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

namespace {

// How the right side of IN differs from a quantified comparison's subquery.
struct QuantifiedRules {
    EKuvErrorCode too_wide;  // raised for more than one column
    bool is_in;              // the value's type decides, and the right side takes it
};

// Prepares `node`'s operands into `made`: the value, the right side as a table and the operator
// object of the type they compare in.
void prepare_quantified(const CKuvBinaryNode& node, CKuvQuantifiedComparison& made,
                        const QuantifiedRules& rules, CKuvPrepareContext& context,
                        CKuvPrepareAttrs* attrs) {
    CKuvPrepareAttrs left_attrs(*attrs);
    CKuvColumnDesc* raw_desc = nullptr;
    CKuvNode* left = node.GetLeft()->PrepareValue(&raw_desc, context, &left_attrs);
    made.SetLeft(left);
    std::unique_ptr<CKuvColumnDesc> desc(raw_desc);
    if (left_attrs[kKuvAttrOuterReference]) (*attrs)[kKuvAttrOuterReference] = 1;

    CKuvPrepareAttrs right_attrs(*attrs);
    CKuvColumnList* raw_columns = nullptr;
    CKuvNode* right = node.GetRight()->PrepareTable(&raw_columns, context, &right_attrs);
    made.SetRight(right);
    std::unique_ptr<CKuvColumnList> columns(raw_columns);
    if (right_attrs[kKuvAttrOuterReference]) (*attrs)[kKuvAttrOuterReference] = 1;

    if (!columns || columns->GetCount() < 1) KuvRaise(kKuvErrInternal);
    if (columns->GetCount() > 1) KuvRaise(rules.too_wide);
    const CKuvColumnDesc& column = columns->GetColumn(0);
    CKuvValue* value_type = desc ? desc->GetType() : nullptr;
    CKuvValue* column_type = column.GetType();
    if (!value_type && !column_type) KuvRaise(kKuvErrParameterMisplaced);
    if (!value_type) {
        left->DescribeParam(column_type, rules.is_in ? column.GetNullable() : 1, 0);
        value_type = column_type;
    }
    if (!column_type) {
        // A column of no known type has no operator to compare with.
        if (!rules.is_in) KuvRaise(kKuvErrParameterMisplaced);
    } else if (!value_type->IsComparableWith(column_type)) {
        KuvRaise(kKuvErrDataTypesMismatch);
    }
    if (rules.is_in) right->DescribeParam(value_type, 1, 0);
    made.SetExtra(KuvNewCompareOp(made, rules.is_in ? *value_type : *column_type));
}

// The comparisons of the left value with each row of the right side, `decisive` ending the
// scan (0 for ALL, 1 for ANY): `decisive` when one comparison gave it, else -1 when a row or
// the value was NULL, else the opposite of `decisive`. Over no row the answer is the opposite
// of `decisive`, a NULL value included, as SQL-92 defines it.
int evaluate_quantified(CKuvQuantifiedComparison& node, CKuvPrepareContext& context,
                        int decisive) {
    const CKuvValue* value = node.GetLeft()->EvaluateValue(context);
    const bool unknown_value = !value || value->IsNull();
    const auto* op = static_cast<const CKuvCompareOp*>(node.GetExtra());
    CKuvNode& rows = *node.GetRight();
    CKuvRow row(1);
    return KuvReadOpened(rows, context, [&] {
        bool null_met = false;
        while (rows.Fetch(context, &row) == 1) {
            const CKuvValue* x = row.GetValue(0);
            if (unknown_value) return -1;
            if (!x || x->IsNull()) {
                null_met = true;
            } else if (op->Compare(*value, *x) == decisive) {
                return decisive;
            }
        }
        return null_met ? -1 : 1 - decisive;
    });
}

}  // namespace

CKuvNode* CKuvQuantifiedComparison::PreparePredicate(CKuvPrepareContext& context,
                                                     CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        CKuvQuantifiedComparison* prepared = CreateEmpty();
        made = prepared;
        prepare_quantified(*this, *prepared, {kKuvErrDegreeMismatch, false}, context, attrs);
    });
}

CKuvNode* CKuvInPredicate::PreparePredicate(CKuvPrepareContext& context,
                                            CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        auto* prepared = new CKuvEqualsAny;
        made = prepared;
        prepare_quantified(*this, *prepared, {kKuvErrFeatureNotSupported, true}, context, attrs);
    });
}

int CKuvAllComparison::EvaluatePredicate(CKuvPrepareContext& context) {
    return evaluate_quantified(*this, context, 0);
}

int CKuvAnyComparison::EvaluatePredicate(CKuvPrepareContext& context) {
    return evaluate_quantified(*this, context, 1);
}
