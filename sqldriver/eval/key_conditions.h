// The comparisons of key conditions (a column against a value, node kinds 65..70), for the
// derived row source's key condition and for back-end scans.
// Their operator objects come from KuvNewCompareOp (syntax/predicates/comparisons.h).
#pragma once

#include "sqldriver/syntax/predicates/comparisons.h"

// The comparison node of `kind` (65 > 66 >= 67 = 68 <= 69 < 70 <>), or null for another kind.
CKuvComparison* KuvNewComparison(int kind);
