// Preparing and evaluating concatenation, a value with a COLLATE clause, UPPER and LOWER.
#include <memory>

#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/values/string_nodes.h"
#include "sqldriver/syntax/values/value_prepare.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/concat_ops.h"
#include "sqldriver/types/operand.h"

namespace {

// Turns concatenation, collated values and case conversions into typed nodes, then computes their
// values. Preparing builds a new node, prepares its operands, settles a type (describing an
// untyped parameter on the way) and fills the caller's descriptor; concatenations and case
// conversions over literals are evaluated at once and replaced by a literal. Evaluation relies on
// what preparing left in the node: the result value, the concatenation operator or the collation
// handle. Concatenation and case conversion overwrite the node's result value, while a collated
// value marks and passes on its operand's value.
constexpr int kCollationNameMax = 127;
constexpr int kDerivationExplicit = 3;

template <class CaseNode>
CKuvNode* prepare_case_conversion(const CaseNode& node, const char* name, CKuvColumnDesc** desc,
                                  CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    // Shared by UPPER and LOWER, which differ only in node class and column name. The new node is
    // reachable through `made` before any step that can raise.
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* prepared = new CaseNode;
        made = prepared;
        KuvDescHolder operand_desc;
        CKuvNode* operand =
            KuvPrepareOperandShared(node.GetOperand(), operand_desc, context, attrs);
        // The operand is handed to the node before the type check below, which raises for anything
        // but a character string.
        prepared->SetOperand(operand);
        // A typed operand gives a clone of its own type, so the result keeps the operand's length;
        // an untyped parameter is described as CHARACTER(256), and the result takes that type too.
        KuvTypeHolder type(KuvOperandTypeOr(operand, operand_desc, KuvIsCharType,
                                         new CKuvCharString(kKuvLongestText)));
        *desc = new CKuvColumnDesc;
        (*desc)->SetType(type.get());
        (*desc)->SetName(CKuvIdentifier(name));
        // Releasing comes last because the descriptor is still given the type through the holder
        // above; from here the node has it as the value that evaluation writes into.
        prepared->SetResultValue(type.release());
        // UPPER ('ab') becomes the literal 'AB' here. Folding deletes `prepared`, so `made` has to
        // be replaced in the same step; the descriptor built above stays valid for the literal.
        if (KuvIsLiteralOrAbsent(operand)) made = KuvFoldIntoLiteral(prepared, context);
    });
}

// UPPER or LOWER of the operand's value into the node's result value.
CKuvValue* evaluate_case_conversion(CKuvUnaryNode& node, CKuvPrepareContext& context, bool upper) {
    // The cast relies on preparing, which lets only character types become the result value; an
    // unprepared node must not get here.
    auto* result = static_cast<CKuvCharString*>(node.GetResultValue());
    CKuvValue* value = node.GetOperand()->EvaluateValue(context);
    const auto* text = KuvOperandAs<CKuvCharString>(value);
    if (!text || text->IsNull()) {
        result->SetNull();
        return result;
    }
    // The case maps unit for unit, so it may follow the assignment.
    result->AssignString(*text);
    // The conversion works in place on the result's copy, so the operand's own value keeps its
    // case.
    result->ConvertCase(upper);
    return result;
}

}  // namespace

// Settles the type in three ways: two typed operands combine through ConcatResultType, a single
// typed one decides for the untyped parameter beside it, and two untyped ones raise. The operands
// share the caller's attributes, so what the left changes in them is seen by the right.
CKuvNode* CKuvConcat::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                   CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* node = new CKuvConcat;
        made = node;
        KuvDescHolder left_desc, right_desc;
        KuvPrepareBothOperands(*this, *node, left_desc, right_desc, context, attrs, false);
        CKuvNode* left = node->GetLeft();
        CKuvNode* right = node->GetRight();
        const CKuvValue* l = KuvTypeOf(left_desc);
        const CKuvValue* r = KuvTypeOf(right_desc);
        // In ? || ? neither side says whether characters or bits are meant, so no type can be
        // derived.
        if (!l && !r) KuvRaise(kKuvErrParameterMisplaced);
        KuvTypeHolder type;
        if (l && r) {
            // A null answer means the two types cannot be concatenated.
            type.reset(l->ConcatResultType(r));
            if (!type) KuvRaise(kKuvErrDataTypesMismatch);
        } else {
            const CKuvValue& typed = l ? *l : *r;
            if (!typed.IsCharString() && !typed.IsBitString()) KuvRaise(kKuvErrDataTypesMismatch);
            const bool bits = typed.IsBitString() != 0;
            const int longest = bits ? kKuvLongestBits : kKuvLongestText;
            // The parameter gets the room left beside the typed side: with a CHARACTER(100)
            // operand it becomes CHARACTER VARYING(256 - 100 = 156), and the result is CHARACTER
            // VARYING(256). Beside BIT(48) it becomes BIT VARYING(2000).
            const KuvTypeHolder described(KuvNewVarying(bits, longest - typed.GetLength()));
            // Nothing is known of the parameter's own nullability, so it takes that of the typed
            // side.
            const int nullable = (l ? left_desc : right_desc)->GetNullable();
            (l ? right : left)->DescribeParam(described.get(), nullable, 0);
            type.reset(KuvNewVarying(bits, longest));
        }
        // The node gets a clone because `type` is still needed for the descriptor in
        // KuvFoldConstant.
        node->SetResultValue(type->Clone());
        // The operator is chosen once from the result type, so evaluation needs no type test. It
        // must be in place before KuvFoldConstant, which may evaluate the node.
        node->SetExtra(type->IsCharString() ? static_cast<CKuvConcatOp*>(new CKuvCharConcatOp)
                                            : new CKuvBitConcatOp);
        CKuvNode* folded = KuvFoldConstant(context, desc, type.get(), node);
        // A result may be NULL when either operand may be.
        (*desc)->SetNullable(left_desc->GetNullable() == 1 || right_desc->GetNullable() == 1);
        // When folding took place, `node` is already deleted and `made` must point to the literal
        // instead.
        if (folded) made = folded;
    });
}

CKuvValue* CKuvConcat::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* result = GetResultValue();
    CKuvValue *left, *right;
    // On false the result has already been set to NULL, so it can be returned as it stands.
    if (!KuvEvaluateBothOperands(*this, context, left, right)) return result;
    return &static_cast<const CKuvConcatOp*>(GetExtra())->Apply(*result, *left, *right);
}

const KuvCollation* CKuvCollateClause::ResolveCollation(const CKuvColumnDesc& desc,
                                                        CKuvPrepareContext&) const {
    if (!desc.GetType() || !desc.GetType()->IsCharString()) {
        KuvRaise(kKuvErrCollationNotCharacter);
    }
    // Zero-filled with one unit beyond the longest name for the terminator; a clause without a
    // name leaves the buffer empty for the lookup.
    char name[kCollationNameMax + 1] = {};
    if (name_) name_->GetName().Text().ToNative(name, sizeof name);
    return KuvGetCollation(name);
}

// The prepared node keeps only the value and the collation handle; the clause is resolved here and
// not carried over. Unlike concatenation, a literal operand is not folded.
CKuvNode* CKuvCollatedValue::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                          CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* node = new CKuvCollatedValue;
        made = node;
        KuvDescHolder value_desc;
        CKuvNode* value = KuvPrepareOperandShared(GetLeft(), value_desc, context, attrs);
        node->SetLeft(value);
        KuvTypeHolder type(KuvOperandTypeOr(value, value_desc, KuvIsCharType,
                                         KuvNewVarying(false, kKuvLongestText)));
        const auto* clause = static_cast<const CKuvCollateClause*>(GetRight());
        if (!clause) KuvRaise(kKuvErrFeatureNotSupported);
        // The descriptor is given the type twice: first so that ResolveCollation can check that it
        // is a character string, and again below because the collation and derivation are set on
        // `type` only after that check.
        value_desc->SetType(type.get());
        const KuvCollation* collation = clause->ResolveCollation(*value_desc, context);
        auto* text = static_cast<CKuvCharString*>(type.get());
        text->SetCollation(collation);
        text->SetDerivation(kDerivationExplicit);
        value_desc->SetType(type.get());
        node->SetCollation(collation);
        *desc = value_desc.release();
    });
}

// Has no result value of its own: the operand's value is changed and returned. A NULL string also
// receives the collation, and a value that is no character string passes through untouched.
CKuvValue* CKuvCollatedValue::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* value = GetLeft()->EvaluateValue(context);
    if (auto* text = dynamic_cast<CKuvCharString*>(value)) {
        text->SetCollation(static_cast<const KuvCollation*>(GetCollation()));
        text->SetDerivation(kDerivationExplicit);
    }
    return value;
}

CKuvNode* CKuvUpper::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                  CKuvPrepareAttrs* attrs) {
    return prepare_case_conversion(*this, "UPPER", desc, context, attrs);
}

CKuvValue* CKuvUpper::EvaluateValue(CKuvPrepareContext& context) {
    return evaluate_case_conversion(*this, context, true);
}

CKuvNode* CKuvLower::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                  CKuvPrepareAttrs* attrs) {
    return prepare_case_conversion(*this, "LOWER", desc, context, attrs);
}

// Overwrites the node's one result value, so a caller that needs an earlier result after
// evaluating again must have copied it.
CKuvValue* CKuvLower::EvaluateValue(CKuvPrepareContext& context) {
    return evaluate_case_conversion(*this, context, false);
}
