// Whether two values are of one type: what a value of one holds, a value of the other holds
// the same, without a conversion.
#pragma once

class CKuvValue;

// 1 when `a` and `b` have the same type code and type name (so the same length, precision and
// qualifier), and for character strings the same character set and collation.
int KuvIsSameType(const CKuvValue& a, const CKuvValue& b);
