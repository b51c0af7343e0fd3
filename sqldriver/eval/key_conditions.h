// The comparisons of key conditions (a column against a value, node kinds 65..70), for the
// derived row source's key condition and for back-end scans.
#pragma once

class CKuvComparison;
class CKuvCompareOp;
class CKuvValue;

// The comparison node of `kind` (65 > 66 >= 67 = 68 <= 69 < 70 <>), or null for another kind.
CKuvComparison* KuvNewComparison(int kind);
// The operator object of the comparison's relation for the value's family, tested in the
// order character, numeric, interval, datetime, and the bit family's for a bit string; 2560
// for any other value.
CKuvCompareOp* KuvNewCompareOp(const CKuvComparison& comparison, const CKuvValue& value);
