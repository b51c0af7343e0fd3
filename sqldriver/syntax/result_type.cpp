// The common type of two operands.
#include "sqldriver/syntax/result_type.h"

#include <algorithm>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/float.h"
#include "sqldriver/types/interval.h"
#include "sqldriver/types/numeric.h"

namespace {

// Picks the common type of two operands by first rejecting types that do not compare, then
// switching on the first operand's type code. The result is a copy of one operand, or a newly
// built number when precision or scale must be combined. Exact numbers go through a helper whose
// null result means that the second operand's type wins.
bool is_binary_integer(int type) {
    return type == kKuvTypeInteger || type == kKuvTypeSmallint;
}

// NUMERIC or DECIMAL of the wider precision and scale of two scaled numbers.
template <class Scaled>
CKuvValue* widened(const CKuvValue& a, const CKuvValue& b) {
    // Precision and scale are maximised independently: (10,2) with (8,4) gives (10,4).
    return new Scaled(static_cast<std::uint32_t>(std::max(a.GetPrecision(), b.GetPrecision())),
                      static_cast<std::uint32_t>(std::max(a.GetScale(), b.GetScale())));
}

// The exact-number rule of `a`'s type: the common type, or null for "a copy of b".
CKuvValue* exact_common(int ta, const CKuvValue& a, const CKuvValue& b) {
    // INTEGER with SMALLINT copies a, while SMALLINT with INTEGER returns null so that the caller
    // copies b; either order gives INTEGER. An approximate b also ends in null.
    const int tb = b.GetTypeCode();
    switch (ta) {
        case kKuvTypeNumeric:
            if (tb == kKuvTypeNumeric) return widened<CKuvNumeric>(a, b);
            if (tb == kKuvTypeDecimal) return widened<CKuvDecimal>(a, b);
            return is_binary_integer(tb) ? a.Clone() : nullptr;
        case kKuvTypeDecimal:
            if (tb == kKuvTypeNumeric || tb == kKuvTypeDecimal) return widened<CKuvDecimal>(a, b);
            return is_binary_integer(tb) ? a.Clone() : nullptr;
        case kKuvTypeInteger:
            return is_binary_integer(tb) ? a.Clone() : nullptr;
        default:  // SMALLINT
            return tb == kKuvTypeSmallint ? a.Clone() : nullptr;
    }
}

}  // namespace

CKuvValue* KuvResultTypeOf(const CKuvValue& a, const CKuvValue& b) {
    // Must come first: the cases below choose by a's code and often do not check that b belongs to
    // the same family.
    if (a.IsComparableWith(&b) != 1) {
        KuvRaise(kKuvErrDataTypesMismatch);
        return nullptr;
    }
    const int ta = a.GetTypeCode(), tb = b.GetTypeCode();
    switch (ta) {
        case kKuvTypeCharacter:
        case kKuvTypeCharacterVarying:
        case kKuvTypeBit:
        case kKuvTypeBitVarying:
            // Lengths 10 and 5 copy a; on equal lengths b is copied, so its fixed or varying type
            // decides.
            return b.GetLength() < a.GetLength() ? a.Clone() : b.Clone();
        case kKuvTypeNumeric:
        case kKuvTypeDecimal:
        case kKuvTypeInteger:
        case kKuvTypeSmallint: {
            CKuvValue* common = exact_common(ta, a, b);
            return common ? common : b.Clone();
        }
        case kKuvTypeFloat:
            // The range test relies on the type codes of the exact numbers being contiguous from
            // NUMERIC to SMALLINT.
            if (tb >= kKuvTypeNumeric && tb <= kKuvTypeSmallint) return a.Clone();
            if (tb == kKuvTypeFloat) {
                return new CKuvFloat(
                    static_cast<std::uint32_t>(std::max(a.GetPrecision(), b.GetPrecision())));
            }
            return b.Clone();
        case kKuvTypeReal:
            // REAL wins over codes from NUMERIC up to itself; a higher code such as DOUBLE takes
            // b.
            return tb >= kKuvTypeNumeric && tb <= kKuvTypeReal ? a.Clone() : b.Clone();
        case kKuvTypeDouble:
        case kKuvTypeDatetime:
            return a.Clone();
        case kKuvTypeInterval: {
            const auto* start = dynamic_cast<const CKuvIntervalQualifier*>(&b);
            const auto& end = static_cast<const CKuvIntervalQualifier&>(a);
            return end.CanEndQualifier(start) == 1 ? a.Clone() : b.Clone();
        }
        default:
            return nullptr;
    }
}
