// The coercibility tables of character values.
#include "sqldriver/types/char_collation.h"

#include "sqldriver/runtime/raise.h"

// Works row by row on the left derivation. Two implicit sides with different collations fall back
// to coercible with no collation and raise nothing; only the clash of two explicit collations
// raises.
KuvCollationSide KuvResolveCollation(KuvCollationSide left, KuvCollationSide right) {
    const KuvCollationSide none{kKuvCoercible, nullptr};
    switch (left.derivation) {
        case kKuvCoercible:
            // The right side's collation is dropped here, so a result without a collating sequence
            // carries a null collation even if the operand had one.
            if (right.derivation == kKuvNoCollatingSequence)
                return {kKuvNoCollatingSequence, nullptr};
            return {right.derivation, right.collation};
        case kKuvImplicit:
            switch (right.derivation) {
                case kKuvCoercible:
                    return left;
                case kKuvImplicit:
                    return left.collation == right.collation ? left : none;
                case kKuvNoCollatingSequence:
                    return none;
                case kKuvExplicit:
                    return right;
                default:
                    return {kKuvImplicit, nullptr};
            }
        case kKuvNoCollatingSequence:
            // The table is not symmetric: 2 with 0 gives 0, while 0 with 2 gives 2, so the
            // operands must not be swapped.
            return right.derivation == kKuvExplicit ? right : none;
        case kKuvExplicit:
            // Collations are compared by address, here and in the comparison table.
            if (right.derivation == kKuvExplicit && left.collation != right.collation) {
                KuvRaiseError(kKuvErrCollatingSequence);
                return none;
            }
            return left;
        default:
            return {left.derivation, nullptr};
    }
}

namespace {

// The comparison table: true with *collation set where it gives one.
bool compare_collation(KuvCollationSide left, KuvCollationSide right,
                       const KuvCollation** collation) {
    // The range test relies on the enum's order from 0 to 3. Past it, each test below can rule out
    // one derivation for good.
    const bool known = left.derivation >= kKuvCoercible && left.derivation <= kKuvExplicit &&
                       right.derivation >= kKuvCoercible && right.derivation <= kKuvExplicit;
    if (!known) return false;
    if (left.derivation == kKuvExplicit) {
        *collation = left.collation;
        return right.derivation != kKuvExplicit || left.collation == right.collation;
    }
    // The left side is not explicit from here on, so an explicit right side decides, even against
    // a left side without a collating sequence.
    if (right.derivation == kKuvExplicit) {
        *collation = right.collation;
        return true;
    }
    if (left.derivation == kKuvNoCollatingSequence || right.derivation == kKuvNoCollatingSequence)
        return false;
    if (left.derivation == kKuvCoercible) {
        *collation = right.collation;
        return true;
    }
    *collation = left.collation;
    // Both sides are now coercible or implicit, and the left one is implicit. For 1 with 1 and
    // different collations *collation is already set, so callers must go by the return value.
    return right.derivation == kKuvCoercible || left.collation == right.collation;
}

}  // namespace

const KuvCollation* KuvCompareCollation(KuvCollationSide left, KuvCollationSide right) {
    const KuvCollation* collation = nullptr;
    if (!compare_collation(left, right, &collation)) KuvRaiseError(kKuvErrCollatingSequence);
    return collation;
}

int KuvCheckCompareCollation(KuvCollationSide left, KuvCollationSide right) {
    const KuvCollation* collation = nullptr;
    if (compare_collation(left, right, &collation)) return 1;
    return KuvRaiseError(kKuvErrCollatingSequence);
}

int KuvCheckAssignCollation(KuvCollationSide left, KuvCollationSide right) {
    const KuvCollation* collation = nullptr;
    if (compare_collation(left, right, &collation)) return 1;
    // The table has already refused the pair, so two explicit sides here are known to have
    // different collations.
    if (left.derivation == kKuvExplicit && right.derivation == kKuvExplicit)
        return KuvRaiseError(kKuvErrCollatingSequence);
    return 0;
}
