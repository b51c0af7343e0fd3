// Length and comparisons of bare 16-bit text.
#include "sqldriver/runtime/ucs_text.h"

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/runtime/unicode_case.h"

// Measures and compares bare 16-bit texts. The checked comparisons reject null texts and a zero
// count, then measure both sides and leave the ordering to KuvUcsOrder, which takes explicit
// lengths and an optional case mapping. Native text is first decoded into a temporary string.
int KuvUcsLen(const char16_t* text) {
    int length = 0;
    while (text && text[length]) ++length;
    return length;
}

int KuvUcsOrder(const char16_t* a, int a_length, const char16_t* b, int b_length, int n,
                char16_t (*fold)(char16_t)) {
    // Emptiness is settled before `n` or any unit is looked at: an empty run against "abc" gives
    // -1, not -97.
    if (a_length == 0 || b_length == 0) return (a_length != 0) - (b_length != 0);
    for (int i = 0; n < 0 || i < n; ++i) {
        char16_t x = i < a_length ? a[i] : 0, y = i < b_length ? b[i] : 0;
        if (fold) {
            x = fold(x);
            y = fold(y);
        }
        // A shorter run reads as 0 past its end, so "ab" against "abc" gives 0 - 99 = -99. Two
        // equal zeros end the loop, which is what stops it when n is negative.
        if (x != y || x == 0) return static_cast<int>(x) - static_cast<int>(y);
    }
    return 0;
}

namespace {

int compare_checked(const char16_t* a, const char16_t* b, int n, char16_t (*fold)(char16_t)) {
    if (!a || !b || n == 0) {
        KuvRaise(kKuvErrInvalidArguments);
        return 0;
    }
    return KuvUcsOrder(a, KuvUcsLen(a), b, KuvUcsLen(b), n, fold);
}

int compare_native(const char16_t* a, const char* native, int n, const KuvCharSet* set,
                   char16_t (*fold)(char16_t)) {
    if (!native) {
        KuvRaise(kKuvErrInvalidArguments);
        return 0;
    }
    // The whole native text is decoded even for a small n, and the string must outlive the
    // comparison that reads its buffer.
    const CKuvUcStr decoded(native, set);
    return compare_checked(a, decoded.Data(), n, fold);
}

}  // namespace

int KuvUcsCompare(const char16_t* a, const char16_t* b, int n) {
    return compare_checked(a, b, n, nullptr);
}

int KuvUcsCompareNoCase(const char16_t* a, const char16_t* b, int n) {
    return compare_checked(a, b, n, KuvUcToUpper);
}

int KuvUcsCompareNative(const char16_t* a, const char* native, int n, const KuvCharSet* set) {
    return compare_native(a, native, n, set, nullptr);
}

int KuvUcsCompareNativeNoCase(const char16_t* a, const char* native, int n, const KuvCharSet* set) {
    return compare_native(a, native, n, set, KuvUcToUpper);
}
