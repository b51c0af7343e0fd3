// NUMERIC's store rule and text layout.
#include "sqldriver/types/numeric.h"

#include <cmath>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/number_limits.h"

// The range check sees the value before truncation and refuses a NaN as well: NUMERIC(5,2) accepts
// 999.999, below 10^3, and StoreTruncated then cuts it to the scale.
int CKuvNumeric::SetDoubleChecked(double value) {
    if (!(std::fabs(value) < KuvPowerOfTen[GetPrecision() - GetScale()])) {
        SetNull();
        return KuvRaiseError(kKuvErrOutOfRange);
    }
    return StoreTruncated(value);
}

void CKuvNumeric::Format(const KuvDigits& digits, char* text) const {
    KuvFormatDigits(digits, GetPrecision(), GetScale(), text);
}
