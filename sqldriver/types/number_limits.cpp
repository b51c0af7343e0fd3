// Checked integer conversions and the bounded text copy of the number classes.
#include "sqldriver/types/number_limits.h"

#include <cmath>
#include <cstring>

#include "sqldriver/runtime/raise.h"

// Both conversions test the magnitude with a negated <=, so a NaN, which fails the comparison, is
// refused too.
int KuvCheckedLong(double x, std::int32_t* out) {
    if (!(std::fabs(x) <= 2147483647.0)) return KuvRaiseError(kKuvErrOutOfRange);
    *out = static_cast<std::int32_t>(x);
    return 1;
}

int KuvCheckedShort(double x, std::int16_t* out) {
    if (!(std::fabs(x) <= 32767.0)) return KuvRaiseError(kKuvErrOutOfRange);
    *out = static_cast<std::int16_t>(x);
    return 1;
}

void KuvCopyText(const char* text, char* buffer, int size) {
    // Without this, size - 1 could be negative and become a huge unsigned count; a size of 1 still
    // writes the terminator.
    if (size <= 0) return;
    const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}
