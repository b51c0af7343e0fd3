// The SQL-92 collating coercibility of character values: the collation of a dyadic result, of a
// comparison, and the checks of comparison and store assignment.
//
// Each operand brings a derivation and a collation (null: plain code order). Result of a dyadic
// operation (KuvResolveCollation), as derivation and collation; "none" is a null collation:
//
//   d1 \ d2        0 coercible  1 implicit             2 no sequence  3 explicit
//   0 coercible    0, c2        1, c2                  2, none        3, c2
//   1 implicit     1, c1        1, c1 if c1 = c2,      0, none        3, c2
//                               else 0, none
//   2 no sequence  0, none      0, none                0, none        3, c2
//   3 explicit     3, c1        3, c1                  3, c1          3, c1 if c1 = c2, else 14248
//
// Collation of a comparison (KuvCompareCollation); "error" raises 14248 ("not permitted
// collating sequence"), as do unknown derivations:
//
//   d1 \ d2   0      1                       2      3
//   0         c2     c2                      error  c2
//   1         c1     c1 if c1 = c2, else     error  c2
//                    error
//   2         error  error                   error  c2
//   3         c1     c1                      c1     c1 if c1 = c2, else error
#pragma once

#include <cstdint>

#include "sqldriver/runtime/error_codes.h"

struct KuvCollation;

inline constexpr EKuvErrorCode kKuvErrCollatingSequence = 14248;  // 37168

enum EKuvCollationDerivation : std::int32_t {
    kKuvCoercible = 0,
    kKuvImplicit = 1,
    kKuvNoCollatingSequence = 2,
    kKuvExplicit = 3,
};

// One operand's collating side.
struct KuvCollationSide {
    std::int32_t derivation;
    const KuvCollation* collation;
};

// The result side of a dyadic operation; an unknown left derivation gives that derivation and
// no collation, an unknown right one under an implicit left gives implicit and none.
KuvCollationSide KuvResolveCollation(KuvCollationSide left, KuvCollationSide right);
// The collation under which the two compare; raises 14248 where the table says error.
const KuvCollation* KuvCompareCollation(KuvCollationSide left, KuvCollationSide right);
// 1 where the comparison table gives a collation; raises 14248 where it says error.
int KuvCheckCompareCollation(KuvCollationSide left, KuvCollationSide right);
// 1 where the comparison table gives a collation, 0 elsewhere without raising, except that
// two different explicit collations raise 14248.
int KuvCheckAssignCollation(KuvCollationSide left, KuvCollationSide right);
