// The type-class rules of the value operators and CAST: how an operator combines its operands'
// records and which operands it refuses with 14087 (14139 for CAST).
#pragma once

class CKuvExprInfo;
class CKuvValue;

// The marks of a record built over `operand`: a contained set function stays, while the result
// is no longer a column reference, a typed parameter or a subquery.
void KuvCompoundMarks(CKuvExprInfo& result, const CKuvExprInfo& operand);

// Unary + and -: the operand must be numeric or an interval; its other classes go.
void KuvSignClasses(CKuvExprInfo& operand);
// + and -, into `left`: no string classes; a class of either operand stays; a difference of
// two datetimes is an interval.
void KuvAdditiveClasses(CKuvExprInfo& left, const CKuvExprInfo& right, bool subtract);
// * and /: the left operand must be numeric or an interval (checked before the right operand
// is read, KuvCheckMultiplicand); the right one numeric, unless the left is an interval.
void KuvCheckMultiplicand(const CKuvExprInfo& left);
void KuvMultiplicativeClasses(CKuvExprInfo& left, const CKuvExprInfo& right);
// Concatenation: the left operand must be a string (KuvCheckConcatenand); the classes both
// share, strings only.
void KuvCheckConcatenand(const CKuvExprInfo& left);
void KuvConcatClasses(CKuvExprInfo& left, const CKuvExprInfo& right);
// `info` keeps only its string classes (character, bit).
void KuvKeepStringClasses(CKuvExprInfo& info);
// `info` must have a class that `other` has too (else 14087); it keeps only those.
void KuvNarrowClasses(CKuvExprInfo& info, const CKuvExprInfo& other);

// CAST of an operand with record `operand` to `type` (null for a domain): 14139 when the
// operand cannot be cast to it; `result` gets the target's classes.
void KuvCastClasses(const CKuvValue* type, const CKuvExprInfo& operand, CKuvExprInfo& result);
