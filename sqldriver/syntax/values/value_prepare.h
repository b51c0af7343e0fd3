// What the preparing of the value expressions shares: preparing an operand on a copy of the
// caller's attributes, folding a node over literals into a literal, and the common type and
// equality operator of values that meet in one result.
#pragma once

#include <memory>

#include "sqldriver/syntax/node.h"
#include "sqldriver/types/column_desc.h"

class CKuvCompareOp;
class CKuvPrepareAttrs;
class CKuvPrepareContext;

using KuvDescHolder = std::unique_ptr<CKuvColumnDesc>;
using KuvTypeHolder = std::unique_ptr<CKuvValue>;

// The longest character and bit strings of the value types.
inline constexpr int kKuvLongestText = 256;
inline constexpr int kKuvLongestBits = 2048;

// Datetime codes (CKuvValue::GetDatetimeCode): 1 DATE, 2 and 4 TIME, 3 and 5 TIMESTAMP.
inline constexpr int kKuvDatetimeDate = 1;
inline bool KuvIsTimeCode(int code) {
    return code == 2 || code == 4;
}
// The leading precision of a time-zone displacement, INTERVAL HOUR(2) TO MINUTE.
inline constexpr int kKuvZoneLeading = 2;

// CHARACTER VARYING(length), or BIT VARYING(length) when `bits`, new.
CKuvValue* KuvNewVarying(bool bits, int length);

// Prepares `operand` as a value on a copy of `attrs`, passing an outer reference (word 8) up;
// its descriptor goes to `desc`.
CKuvNode* KuvPrepareOperand(CKuvNode* operand, KuvDescHolder& desc, CKuvPrepareContext& context,
                            CKuvPrepareAttrs* attrs);
// Prepares `operand` with the caller's attributes themselves.
CKuvNode* KuvPrepareOperandShared(CKuvNode* operand, KuvDescHolder& desc,
                                  CKuvPrepareContext& context, CKuvPrepareAttrs* attrs);

// Prepares both operands of `source` into `target`, each on a copy of `attrs` when `copies`
// (an outer reference passed up), else with `attrs` themselves.
void KuvPrepareBothOperands(const CKuvBinaryNode& source, CKuvBinaryNode& target,
                            KuvDescHolder& left, KuvDescHolder& right,
                            CKuvPrepareContext& context, CKuvPrepareAttrs* attrs, bool copies);

// Evaluates the operands of a prepared binary node, the right one only when the left is not
// NULL: true with both set when neither is NULL, else false with the node's result set to NULL.
bool KuvEvaluateBothOperands(CKuvBinaryNode& node, CKuvPrepareContext& context, CKuvValue*& left,
                             CKuvValue*& right);

// The type of a prepared operand, new: a clone of its own, which `accepts` must answer true for
// (else 14087), or, for an untyped parameter, `fallback`, with which it is described
// (nullable 1). `fallback` is taken over either way.
CKuvValue* KuvOperandTypeOr(CKuvNode* operand, const KuvDescHolder& desc,
                            bool (*accepts)(const CKuvValue&), CKuvValue* fallback);
// The checks operands are put to.
bool KuvIsCharType(const CKuvValue& type);
bool KuvIsStringType(const CKuvValue& type);  // a character or a bit string
bool KuvIsNumericType(const CKuvValue& type);

// The type a descriptor gives, null for none (an undescribed dynamic parameter).
inline const CKuvValue* KuvTypeOf(const KuvDescHolder& desc) {
    return desc ? desc->GetType() : nullptr;
}

// 1 when `node` is a literal; a missing operand (null) counts as one.
bool KuvIsLiteralOrAbsent(const CKuvNode* node);

// Evaluates the prepared `node` now and answers a new literal holding the value it gave; the
// node gives the value up and is deleted (when the evaluation raises, the node is left to the
// caller).
CKuvNode* KuvFoldIntoLiteral(CKuvNode* node, CKuvPrepareContext& context);

// The common tail of the dyadic operators: a new descriptor in `*desc` (not a direct column,
// a clone of `type`), then `node` folded into a literal when both its operands are literals;
// null when it is not folded.
CKuvNode* KuvFoldConstant(CKuvPrepareContext& context, CKuvColumnDesc** desc,
                          const CKuvValue* type, CKuvBinaryNode* node);

// The type so far (owned, or null) combined with the next (or null): KuvResultTypeOf of both
// (14087 when they do not combine; the old type is deleted), else a clone of whichever exists.
CKuvValue* KuvCombineResultType(CKuvValue* so_far, const CKuvValue* next);

// The equality operator for values of `type`: numeric, character, datetime, interval or bit;
// 14087 for any other type.
CKuvCompareOp* KuvNewEqualOp(const CKuvValue& type);
