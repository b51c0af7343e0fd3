// The shared steps of preparing value expressions.
#include "sqldriver/syntax/values/value_prepare.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/result_type.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/compare_ops.h"
#include "sqldriver/types/value.h"

// Holds the steps that value nodes go through when they are prepared: operands are prepared into a
// target node, a type is taken from them or imposed on an untyped parameter, types meeting in one
// result are combined, and a node over literals is replaced by its value. Types, operators and
// literals are returned as raw pointers that the caller must take over, while descriptors go into
// the caller's holders. KuvEvaluateBothOperands serves the later evaluation and needs a node whose
// result value is already set.
CKuvValue* KuvNewVarying(bool bits, int length) {
    if (bits) {
        auto* value = new CKuvBitString(static_cast<std::uint32_t>(length));
        value->SetVarying();
        return value;
    }
    auto* value = new CKuvCharString(static_cast<std::uint32_t>(length));
    value->SetVarying();
    return value;
}

CKuvNode* KuvPrepareOperand(CKuvNode* operand, KuvDescHolder& desc, CKuvPrepareContext& context,
                            CKuvPrepareAttrs* attrs) {
    // On a copy, whatever the operand changes in the attributes stays invisible to its siblings.
    // Only the outer reference mark is carried back, and it is only ever set here, not cleared.
    CKuvPrepareAttrs copy(*attrs);
    CKuvNode* prepared = KuvPrepareOperandShared(operand, desc, context, &copy);
    if (copy[kKuvAttrOuterReference]) (*attrs)[kKuvAttrOuterReference] = 1;
    return prepared;
}

CKuvNode* KuvPrepareOperandShared(CKuvNode* operand, KuvDescHolder& desc,
                                  CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    if (!operand) KuvRaise(kKuvErrFeatureNotSupported);
    // PrepareValue fills a raw pointer, which the holder takes over afterwards. If it stays null
    // the holder is empty, and KuvTypeOf then reports the operand as untyped.
    CKuvColumnDesc* raw = nullptr;
    CKuvNode* prepared = operand->PrepareValue(&raw, context, attrs);
    desc.reset(raw);
    return prepared;
}

bool KuvEvaluateBothOperands(CKuvBinaryNode& node, CKuvPrepareContext& context, CKuvValue*& left,
                             CKuvValue*& right) {
    left = node.GetLeft()->EvaluateValue(context);
    // The right value stays null when the left is missing or NULL, so the single test below covers
    // both operands.
    right = left && !left->IsNull() ? node.GetRight()->EvaluateValue(context) : nullptr;
    if (right && !right->IsNull()) return true;
    node.GetResultValue()->SetNull();
    return false;
}

void KuvPrepareBothOperands(const CKuvBinaryNode& source, CKuvBinaryNode& target,
                            KuvDescHolder& left, KuvDescHolder& right,
                            CKuvPrepareContext& context, CKuvPrepareAttrs* attrs, bool copies) {
    // With shared attributes the order counts: the left operand is prepared first, and the right
    // one sees its changes.
    auto prepare = copies ? KuvPrepareOperand : KuvPrepareOperandShared;
    target.SetLeft(prepare(source.GetLeft(), left, context, attrs));
    target.SetRight(prepare(source.GetRight(), right, context, attrs));
}

CKuvValue* KuvOperandTypeOr(CKuvNode* operand, const KuvDescHolder& desc,
                            bool (*accepts)(const CKuvValue&), CKuvValue* fallback) {
    // Held from the start, so the fallback is freed when a typed operand's clone replaces it.
    std::unique_ptr<CKuvValue> type(fallback);
    if (const CKuvValue* typed = KuvTypeOf(desc)) {
        if (!accepts(*typed)) KuvRaise(kKuvErrDataTypesMismatch);
        type.reset(typed->Clone());
    } else {
        // The parameter is described with the same type that is returned, so operand and result
        // agree; UPPER (?) yields CHARACTER(256) for both.
        operand->DescribeParam(type.get(), 1, 0);
    }
    return type.release();
}

bool KuvIsCharType(const CKuvValue& type) {
    return type.IsCharString() != 0;
}

bool KuvIsStringType(const CKuvValue& type) {
    return type.IsCharString() || type.IsBitString();
}

bool KuvIsNumericType(const CKuvValue& type) {
    return type.IsNumeric() != 0;
}

bool KuvIsLiteralOrAbsent(const CKuvNode* node) {
    return !node || node->Kind() == kKuvNodeLiteral;
}

CKuvNode* KuvFoldIntoLiteral(CKuvNode* node, CKuvPrepareContext& context) {
    // Evaluated first: when the evaluation raises, the caller still owns the node.
    CKuvValue* value = node->EvaluateValue(context);
    auto literal = std::make_unique<CKuvLiteral>();
    // The literal prints its value and evaluates to it; an operand's own value is copied.
    literal->SetValue(value ? value->Clone() : nullptr);
    // The node's own result value is moved into the literal. It has to be detached first, or
    // deleting the node below would destroy the value the literal now holds.
    if (value && value == node->GetResultValue()) {
        node->SetResultValue(nullptr);
        literal->SetResultValue(value);
    } else {
        // This value is not the node's own result, as when a node returns its operand's value, so
        // the literal needs its own copy before the node goes.
        literal->SetResultValue(value ? value->Clone() : nullptr);
    }
    delete node;
    return literal.release();
}

CKuvNode* KuvFoldConstant(CKuvPrepareContext& context, CKuvColumnDesc** desc,
                          const CKuvValue* type, CKuvBinaryNode* node) {
    *desc = new CKuvColumnDesc;
    (*desc)->SetDirectColumn(0);
    (*desc)->SetType(type);
    // The null tests are needed because KuvIsLiteralOrAbsent accepts a missing operand. 'a' || 'b'
    // folds to 'ab', while 'a' || ? stays a node. The descriptor is complete before this point, so
    // it serves either outcome.
    const bool literals = node->GetLeft() && KuvIsLiteralOrAbsent(node->GetLeft()) &&
                          node->GetRight() && KuvIsLiteralOrAbsent(node->GetRight());
    return literals ? KuvFoldIntoLiteral(node, context) : nullptr;
}

// Suited to a loop over several values: start with null, and pass each answer in as the next
// `so_far`. The answer replaces the pointer passed in, which must not be used afterwards.
CKuvValue* KuvCombineResultType(CKuvValue* so_far, const CKuvValue* next) {
    if (so_far && next) {
        // Takes over the old type so that it is deleted on leaving, but only after KuvResultTypeOf
        // has read it.
        std::unique_ptr<CKuvValue> old(so_far);
        CKuvValue* combined = KuvResultTypeOf(*so_far, *next);
        if (!combined) KuvRaise(kKuvErrDataTypesMismatch);
        return combined;
    }
    // Already owned by the caller, so it is handed back as it is; `next` is borrowed and has to be
    // cloned.
    if (so_far) return so_far;
    return next ? next->Clone() : nullptr;
}

// The caller owns the new operator. The operand types should be combined beforehand, since only
// this one type selects the comparison.
CKuvCompareOp* KuvNewEqualOp(const CKuvValue& type) {
    if (type.IsNumeric()) return new CKuvNumericEqualOp;
    if (type.IsCharString()) return new CKuvCharEqualOp;
    if (type.IsDatetime()) return new CKuvDatetimeEqualOp;
    if (type.IsInterval()) return new CKuvIntervalEqualOp;
    if (type.IsBitString()) return new CKuvBitEqualOp;
    KuvRaise(kKuvErrDataTypesMismatch);
    return nullptr;
}
