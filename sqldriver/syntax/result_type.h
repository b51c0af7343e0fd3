// KuvResultTypeOf, the common type of two operands that meet in one column (set operations,
// CASE, COALESCE, NULLIF).
#pragma once

class CKuvValue;

// A new value (owned by the caller) of the type that values of `a`'s and `b`'s types share,
// the values used only for their types: the longer string, the wider exact number, the more
// precise approximate one, the interval whose qualifier covers both. Raises 14087 "data types
// mismatch" for types that do not compare, creating nothing; null for a type with no common
// form (named binary, row).
CKuvValue* KuvResultTypeOf(const CKuvValue& a, const CKuvValue& b);
