// The comparison nodes and operator objects of key conditions.
#include "sqldriver/eval/key_conditions.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/node_kinds.h"

// Turns the comparison kind of a key condition into a new node that the caller owns. Any kind
// outside the six cases gives null, so a caller has to test the result before using it.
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
