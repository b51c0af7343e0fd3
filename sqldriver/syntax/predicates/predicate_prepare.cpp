// Preparing NOT, OR, AND, IS NULL and the comparisons into new prepared nodes, and the cost
// classes by which the join planner orders the restrictions they offer.
#include <memory>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/query_planner.h"
#include "sqldriver/syntax/predicates/comparisons.h"
#include "sqldriver/syntax/predicates/connectives.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/value.h"

namespace {

// The access classes a cost is made of (CKuvNode::AccessClass).
constexpr int kAccessConstant = 5;
constexpr int kCostUnusable = 100;
constexpr int kCostIsNull = 8;
constexpr int kCostColumnWithConstant = 7;

// Prepares `operand` as a condition on a copy of `attrs` whose top-level word is `top`, and
// passes an outer reference up.
CKuvNode* prepare_condition(CKuvNode* operand, CKuvPrepareContext& context,
                            CKuvPrepareAttrs* attrs, int top) {
    CKuvPrepareAttrs copy(*attrs);
    copy[kKuvAttrTopConjunct] = top;
    CKuvNode* prepared = operand->PreparePredicate(context, &copy);
    if (copy[kKuvAttrOuterReference]) (*attrs)[kKuvAttrOuterReference] = 1;
    return prepared;
}

// Prepares `operand` as a value on a copy of `attrs`, passing an outer reference up.
CKuvNode* prepare_operand(CKuvNode* operand, CKuvColumnDesc** desc, CKuvPrepareContext& context,
                          CKuvPrepareAttrs* attrs) {
    CKuvPrepareAttrs copy(*attrs);
    CKuvNode* prepared = operand->PrepareValue(desc, context, &copy);
    if (copy[kKuvAttrOuterReference]) (*attrs)[kKuvAttrOuterReference] = 1;
    return prepared;
}

// A connective of two conditions; `top` is the top-level word its operands get.
template <class Connective>
CKuvNode* prepare_binary(const Connective& node, CKuvPrepareContext& context,
                         CKuvPrepareAttrs* attrs, int top) {
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        auto* prepared = new Connective;
        made = prepared;
        prepared->SetLeft(prepare_condition(node.GetLeft(), context, attrs, top));
        prepared->SetRight(prepare_condition(node.GetRight(), context, attrs, top));
    });
}

// The type the two operands compare in; an untyped parameter takes the other's type.
const CKuvValue* comparison_type(CKuvNode* left, const CKuvColumnDesc* left_desc, CKuvNode* right,
                                 const CKuvColumnDesc* right_desc) {
    const CKuvValue* l = left_desc ? left_desc->GetType() : nullptr;
    const CKuvValue* r = right_desc ? right_desc->GetType() : nullptr;
    if (!l && !r) KuvRaise(kKuvErrParameterMisplaced);
    if (!l) {
        left->DescribeParam(const_cast<CKuvValue*>(r), 1, 0);
        return r;
    }
    if (!r) {
        right->DescribeParam(const_cast<CKuvValue*>(l), 1, 0);
        return l;
    }
    if (!l->IsComparableWith(r)) KuvRaise(kKuvErrDataTypesMismatch);
    return l;
}

// Offers a prepared comparison to the innermost FROM list: a column with a column, a column with
// a constant, or (equality only, turned round) a constant with a column.
void offer_comparison(CKuvComparison& node, CKuvPrepareContext& context) {
    CKuvNode* left = node.GetLeft();
    CKuvNode* right = node.GetRight();
    const bool left_column = left->Kind() == kKuvNodeColumnRef;
    const bool right_column = right->Kind() == kKuvNodeColumnRef;
    if (left_column && (right_column || right->TableIndex() == -2)) {
        KuvPlannerOf(context).AddRestriction(context, &node);
    } else if (left->TableIndex() == -2 && right_column && node.Kind() == kKuvNodeEquals) {
        node.SetLeft(right);
        node.SetRight(left);
        KuvPlannerOf(context).AddRestriction(context, &node);
    }
}

}  // namespace

CKuvCompareOp* KuvNewCompareOp(const CKuvCompareOpMaker& maker, const CKuvValue& type) {
    if (type.IsNumeric()) return maker.CreateNumericCompareOp();
    if (type.IsCharString()) return maker.CreateCharCompareOp();
    if (type.IsDatetime()) return maker.CreateDatetimeCompareOp();
    if (type.IsInterval()) return maker.CreateIntervalCompareOp();
    if (type.IsBitString()) return maker.CreateBitCompareOp();
    KuvRaise(kKuvErrFeatureNotSupported);
    return nullptr;
}

CKuvNode* CKuvOr::PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    return prepare_binary(*this, context, attrs, 0);
}

CKuvNode* CKuvAnd::PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    return prepare_binary(*this, context, attrs, (*attrs)[kKuvAttrTopConjunct]);
}

CKuvNode* CKuvNot::PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        auto* prepared = new CKuvNot;
        made = prepared;
        prepared->SetOperand(prepare_condition(GetOperand(), context, attrs, 0));
    });
}

CKuvNode* CKuvIsNull::PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    std::unique_ptr<CKuvColumnDesc> desc;
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        auto* prepared = new CKuvIsNull;
        made = prepared;
        CKuvColumnDesc* raw = nullptr;
        prepared->SetOperand(GetOperand()->PrepareValue(&raw, context, attrs));
        desc.reset(raw);
        if (!desc || !desc->GetType()) KuvRaise(kKuvErrParameterMisplaced);
        if ((*attrs)[kKuvAttrTopConjunct] == 1 && prepared->TableIndex() >= 0) {
            KuvPlannerOf(context).AddRestriction(context, prepared);
        }
    });
}

int CKuvIsNull::TableIndex() const {
    return GetOperand() ? GetOperand()->TableIndex() : -1;
}

int CKuvIsNull::Cost(const CKuvIntVector*, CKuvPrepareContext&) {
    return kCostIsNull;
}

CKuvNode* CKuvComparison::PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    std::unique_ptr<CKuvColumnDesc> left_desc, right_desc;
    CKuvNode* left = nullptr;
    CKuvNode* right = nullptr;
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        CKuvColumnDesc* raw = nullptr;
        // Held by `made` at once, so that a failure deletes them.
        CKuvComparison* prepared = CreateEmpty();
        made = prepared;
        left = prepare_operand(GetLeft(), &raw, context, attrs);
        prepared->SetLeft(left);
        left_desc.reset(raw);
        raw = nullptr;
        right = prepare_operand(GetRight(), &raw, context, attrs);
        prepared->SetRight(right);
        right_desc.reset(raw);
        const CKuvValue* type =
            comparison_type(left, left_desc.get(), right, right_desc.get());
        prepared->SetExtra(KuvNewCompareOp(*this, *type));
        if ((*attrs)[kKuvAttrTopConjunct] == 1) offer_comparison(*prepared, context);
    });
}

int CKuvComparison::Cost(const CKuvIntVector* tables, CKuvPrepareContext& context) {
    const int left = GetLeft()->AccessClass(tables, context);
    const int right = GetRight()->AccessClass(tables, context);
    return left == kAccessConstant || right == kAccessConstant ? kCostColumnWithConstant
                                                               : kCostUnusable;
}

int CKuvEquals::Cost(const CKuvIntVector* tables, CKuvPrepareContext& context) {
    // Row: the left operand's access class, column: the right one's.
    static constexpr int kCosts[6][6] = {
        {100, 100, 100, 100, 100, 100}, {100, 11, 6, 5, 10, 7}, {100, 6, 3, 5, 4, 3},
        {100, 5, 5, 5, 2, 1},           {100, 10, 4, 2, 100, 100}, {100, 100, 100, 100, 100, 100},
    };
    const int left = GetLeft()->AccessClass(tables, context);
    const int right = GetRight()->AccessClass(tables, context);
    if (left < 0 || left > 5 || right < 0 || right > 5) return kCostUnusable;
    return kCosts[left][right];
}
