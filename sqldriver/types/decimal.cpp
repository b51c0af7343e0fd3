// DECIMAL's store rule and text layout.
#include "sqldriver/types/decimal.h"

int CKuvDecimal::SetDouble(double value) {
    return StoreTruncated(value);
}

void CKuvDecimal::Format(const KuvDigits& digits, char* text) const {
    KuvFormatDecimalDigits(digits, GetPrecision(), GetScale(), text);
}
