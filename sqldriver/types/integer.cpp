// INTEGER's own conversions and store assignment.
#include "sqldriver/types/integer.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/number_limits.h"

int CKuvInteger::GetTypeName(CKuvUcStr& out) const {
    out = "INTEGER";
    return 1;
}

int CKuvInteger::GetShort(std::int16_t* out) const {
    if (IsNull()) return 0;
    if (value_ > 32767 || value_ < -32767) return KuvRaiseError(kKuvErrOutOfRange);
    *out = static_cast<std::int16_t>(value_);
    return 1;
}

int CKuvInteger::Assign(const CKuvValue& other) {
    if (&other == this) return 1;
    if (other.IsNull()) return SetNull();
    if (!other.IsNumeric()) return AssignOther(other);
    // GetLong checks the range as AsLong does; when its raise returns (no frame open) nothing
    // is stored.
    std::int32_t v = 0;
    if (!static_cast<const CKuvNumber&>(other).GetLong(&v)) return 0;
    return Store(v);
}
