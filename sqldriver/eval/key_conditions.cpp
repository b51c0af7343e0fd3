// The comparison nodes and operator objects of key conditions.
#include "sqldriver/eval/key_conditions.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/predicates/comparisons.h"
#include "sqldriver/types/value.h"

CKuvComparison* KuvNewComparison(int kind) {
    switch (kind) {
        case kKuvNodeGreater:
            return new CKuvGreater;
        case kKuvNodeGreaterEqual:
            return new CKuvGreaterEqual;
        case kKuvNodeEquals:
            return new CKuvEquals;
        case kKuvNodeLessEqual:
            return new CKuvLessEqual;
        case kKuvNodeLess:
            return new CKuvLess;
        case kKuvNodeNotEquals:
            return new CKuvNotEquals;
        default:
            return nullptr;
    }
}

CKuvCompareOp* KuvNewCompareOp(const CKuvComparison& comparison, const CKuvValue& value) {
    if (value.IsCharString()) return comparison.CreateCharCompareOp();
    if (value.IsNumeric()) return comparison.CreateNumericCompareOp();
    if (value.IsInterval()) return comparison.CreateIntervalCompareOp();
    if (value.IsDatetime()) return comparison.CreateDatetimeCompareOp();
    if (value.IsBitString()) return comparison.CreateBitCompareOp();
    KuvRaise(kKuvErrFeatureNotSupported);
    return nullptr;
}

