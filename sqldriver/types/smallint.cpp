// SMALLINT's own conversions and store assignment.
#include "sqldriver/types/smallint.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/number_limits.h"

// Names the type and guards what goes into its 16 bits: SetLong checks the range itself, while
// Assign leaves that to the source number's GetShort and becomes NULL when it gives no value.
int CKuvSmallint::GetTypeName(CKuvUcStr& out) const {
    out = "SMALLINT";
    return 1;
}

int CKuvSmallint::SetLong(std::int32_t value) {
    if (value > kMax || value < -kMax) return KuvRaiseError(kKuvErrOutOfRange);
    return Store(static_cast<std::int16_t>(value));
}

int CKuvSmallint::GetShort(std::int16_t* out) const {
    if (IsNull()) return 0;
    *out = value_;
    return 1;
}

int CKuvSmallint::Assign(const CKuvValue& other) {
    if (&other == this) return 1;
    if (other.IsNull()) return SetNull();
    if (!other.IsNumeric()) return AssignOther(other);
    std::int16_t v = 0;
    if (!other.GetShort(&v)) return SetNull();
    return Store(v);
}
