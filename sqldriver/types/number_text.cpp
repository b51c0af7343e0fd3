// Digits of a double, the numeric layouts, and the numeric text reader.
#include "sqldriver/types/number_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sqldriver/runtime/packed_decimal.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/runtime/unicode_class.h"
#include "sqldriver/types/number_limits.h"

namespace {

// Numbers become text in two steps: KuvDoubleToDigits makes 17 rounded digits and a decimal
// exponent, and a formatter, working on its own copy of them, rounds further and lays them out
// through TextOut. In the other direction both readers copy their input into a bounded,
// zero-filled buffer and share read_prefix, which measures the number before strtod converts it.
// They set the caller's value only after checking what follows the number.
constexpr int kReadLimit = 64;

// Folds the digits behind guard position g into it (a digit that reached ten counts as above
// '4') and clears them; a carry out of D[0] gives '1' and a larger exponent.
void fold(KuvDigits& d, int g) {
    // Rounding climbs digit by digit from the right, which removes binary noise: 0.29 arrives as
    // 28999999999999998, and with g = 2 the carries run through the nines and turn the leading 28
    // into 29.
    int carry = 0;
    for (int i = 16; i > g; --i) {
        carry = d.digit[i] + carry > '4' ? 1 : 0;
        d.digit[i] = '0';
    }
    for (int i = g; i >= 0 && carry; --i) {
        if (++d.digit[i] > '9') {
            d.digit[i] = '0';
        } else {
            carry = 0;
        }
    }
    if (carry && d.digit[0] == '0') {
        d.digit[0] = '1';
        ++d.exponent;
    }
}

// Appends to a text under construction.
struct TextOut {
    char* text;
    int length = 0;
    void put(char c) { text[length++] = c; }
    void digits(const KuvDigits& d, int from, int count) {
        for (int i = 0; i < count; ++i) put(d.digit[from + i]);
    }
    void zeros(int count) {
        for (int i = 0; i < count; ++i) put('0');
    }
    // "E", the sign and three digits.
    void exponent(char sign, int magnitude) {
        // A double's exponent has at most three digits, so the five characters and snprintf's
        // terminator fit in 8; the terminator is not counted in length.
        length += std::snprintf(text + length, 8, "E%c%03d", sign, magnitude);
    }
    // Drops trailing zeros behind the point, then a bare point.
    void trim_fraction() {
        // The text is not terminated yet, so the search is bounded by length. Without a point the
        // zeros belong to the integer part and stay.
        const char* point = static_cast<const char*>(std::memchr(text, '.', length));
        if (!point) return;
        while (text[length - 1] == '0') --length;
        if (text[length - 1] == '.') --length;
    }
    void end() { text[length] = '\0'; }
};

int clamp_count(int n) {
    return std::max(n, 0);
}

// D[0], ".", `count` more digits without trailing zeros, the exponent (positive or negative).
void exponent_form(TextOut& out, const KuvDigits& d, int count, bool positive) {
    out.put(d.digit[0]);
    out.put('.');
    out.digits(d, 1, clamp_count(count));
    while (out.text[out.length - 1] == '0') --out.length;
    // The digits mean 0.D[0]D[1]..., so putting D[0] before the point lowers the exponent by one:
    // 1e20 has exponent 21 and prints E+020.
    if (positive) {
        out.exponent('+', d.exponent - 1);
    } else {
        out.exponent('-', 1 - d.exponent);
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the decimal number at the start of `s` (white space included), 0 when none.
int number_prefix(const char* s) {
    int i = 0;
    while (std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (s[i] == '+' || s[i] == '-') ++i;
    int mantissa_digits = 0;
    while (is_digit(s[i])) ++i, ++mantissa_digits;
    if (s[i] == '.') {
        ++i;
        while (is_digit(s[i])) ++i, ++mantissa_digits;
    }
    // A lone sign or point is no number, while "5." and ".5" both are.
    if (mantissa_digits == 0) return 0;
    if (s[i] == 'e' || s[i] == 'E') {
        // The exponent counts only when a digit follows it; "12e" gives length 2 and leaves the e
        // for the caller to refuse.
        int j = i + 1;
        if (s[j] == '+' || s[j] == '-') ++j;
        if (is_digit(s[j])) {
            while (is_digit(s[j])) ++j;
            i = j;
        }
    }
    return i;
}

// Converts the number at the start of the terminated `bytes`; its length, 0 after raising.
int read_prefix(const char* bytes, double* value) {
    const int length = number_prefix(bytes);
    if (length == 0) {
        KuvRaiseError(kKuvErrInvalidCast);
        return 0;
    }
    // Cutting the text at the measured length keeps strtod to the decimal form; given "0x10"
    // whole, it would read a hexadecimal number. The length fits because callers pass at most
    // kReadLimit bytes.
    char number[kReadLimit + 1];
    std::memcpy(number, bytes, static_cast<std::size_t>(length));
    number[length] = '\0';
    *value = std::strtod(number, nullptr);
    return length;
}

}  // namespace

void KuvDoubleToDigits(double x, KuvDigits* d) {
    std::int32_t exponent = 0, negative = 0;
    std::uint8_t bcd[10];
    KuvDoubleToBcd(x, &exponent, &negative, bcd);
    char all[18];
    for (int i = 0; i < 18; ++i) {
        // Each byte from 1 on holds two digits, high half first: 0x12 gives '1', then '2'.
        const std::uint8_t pair = bcd[1 + i / 2];
        all[i] = static_cast<char>('0' + (i % 2 ? pair & 0x0F : pair >> 4));
    }
    std::memcpy(d->digit, all, 17);
    d->exponent = exponent;
    d->negative = negative && all[0] != '0';
    if (all[17] < '5') return;
    // Nines turn to zeros until a digit can take the one; seventeen nines become 1 and sixteen
    // zeros, one power of ten higher.
    int i = 16;
    for (; i >= 0 && d->digit[i] == '9'; --i) d->digit[i] = '0';
    if (i >= 0) {
        ++d->digit[i];
    } else {
        d->digit[0] = '1';
        ++d->exponent;
    }
}

void KuvFormatDigits(KuvDigits d, int p, int s, char* text) {
    TextOut out{text};
    if (d.negative) out.put('-');
    const int e = d.exponent;
    if (e > p - s || e > 16) {
        fold(d, p == 0 ? 0 : std::min(p, 15));
        exponent_form(out, d, std::min(p - 1, 15), true);
    } else if (e >= 1) {
        // The guard is the first digit behind the scale and is not printed, so it only passes on a
        // carry: at scale 2, 1.239 prints 1.23, but in 1.2396 the 6 lifts the 9 and gives 1.24.
        fold(d, std::min(s + e, 15));
        // The exponent is read again after folding, since a carry may add an integer digit: 9.9996
        // at scale 2 prints 10.
        out.digits(d, 0, d.exponent);
        out.put('.');
        out.digits(d, d.exponent, clamp_count(std::min(15 - d.exponent, s)));
        out.trim_fraction();
    } else if (-e <= s) {
        fold(d, clamp_count(std::min(s + e, 15)));
        out.put('0');
        out.put('.');
        out.zeros(-d.exponent);
        out.digits(d, 0, clamp_count(std::min(s + d.exponent, 15)));
        out.trim_fraction();
    } else {
        fold(d, std::min(p, 15));
        exponent_form(out, d, std::min(p - 1, 15), false);
    }
    out.end();
}

void KuvFormatDecimalDigits(KuvDigits d, int p, int s, char* text) {
    TextOut out{text};
    if (d.negative) out.put('-');
    const int e = d.exponent;
    // A positive number may show one integer digit more than a negative one: for DECIMAL(5,0),
    // 123456 has e = 6 and w = 6 and stays plain, while -123456 has w = 5 and takes the exponent
    // form.
    const int w = d.negative ? p : p + 1;
    const int n = p + s;
    if (e > w || e > 16) {
        fold(d, clamp_count(std::min(n, 15)));
        exponent_form(out, d, std::min(n - 1, 15), true);
    } else if (e >= 1) {
        fold(d, std::min(s + e, 15));
        out.digits(d, 0, d.exponent);
        out.put('.');
        out.digits(d, d.exponent, clamp_count(std::min({15 - d.exponent, w - 1, s})));
        out.trim_fraction();
    } else if (-e <= w) {
        // Here s caps the digits behind the leading zeros, not the decimal places: DECIMAL(5,2)
        // prints 0.0123 as 0.012.
        fold(d, clamp_count(std::min({p + e, 15, s})));
        out.put('0');
        out.put('.');
        out.zeros(-d.exponent);
        out.digits(d, 0, clamp_count(std::min({p + d.exponent, 15, s})));
        out.trim_fraction();
    } else {
        fold(d, clamp_count(std::min(n, 15)));
        exponent_form(out, d, std::min(n - 1, 15), false);
    }
    out.end();
}

void KuvFormatApproxDigits(KuvDigits d, char* text) {
    TextOut out{text};
    if (d.negative) out.put('-');
    // The seventeenth digit serves only to round the other sixteen half up; n starts at 16, so it
    // is never printed.
    if (d.digit[16] >= '5') {
        int i = 15;
        for (; i >= 0 && d.digit[i] == '9'; --i) d.digit[i] = '0';
        if (i >= 0) {
            ++d.digit[i];
        } else {
            d.digit[0] = '1';
            ++d.exponent;
        }
    }
    int n = 16;
    while (n > 1 && d.digit[n - 1] == '0') --n;
    const int e = d.exponent;
    // For a negative e, n - e counts the places behind the point. 1E-15 has n = 1 and e = -14, so
    // 15 places, and stays plain; 1/30 has n = 16 and e = -1, so 17, and takes an exponent.
    if (e >= 17 || e <= -17 || (e < 0 && n - e >= 16)) {
        out.put(d.digit[0]);
        if (n > 1 || e >= 17 || e <= -17) out.put('.');
        out.digits(d, 1, n - 1);
        if (e >= 17) {
            out.exponent('+', e - 1);
        } else {
            out.exponent('-', 1 - e);
        }
    } else if (e >= 1) {
        out.digits(d, 0, std::min(n, e));
        // Zeros trimmed from n are put back up to the point: 1200 has n = 2 and e = 4, giving 12
        // and two zeros.
        out.zeros(e - std::min(n, e));
        if (n > e) {
            out.put('.');
            out.digits(d, e, n - e);
        }
    } else if (d.digit[0] == '0') {
        out.put('0');
    } else {
        out.put('0');
        out.put('.');
        out.zeros(-e);
        out.digits(d, 0, n);
    }
    out.end();
}

int KuvReadNumberText(const char* text, int length, double* value) {
    // One byte beyond the limit keeps the buffer terminated after a full copy. A null text or a
    // length of 0 or less leaves it empty, which raises 8722.
    char bytes[kReadLimit + 1] = {};
    if (text) {
        const int limit = std::clamp(length, 0, kReadLimit);
        const void* nul = std::memchr(text, '\0', static_cast<std::size_t>(limit));
        const int n = nul ? static_cast<int>(static_cast<const char*>(nul) - text) : limit;
        std::memcpy(bytes, text, static_cast<std::size_t>(n));
    }
    double number = 0;
    const int used = read_prefix(bytes, &number);
    if (used == 0) return 0;
    for (const char* rest = bytes + used; *rest; ++rest) {
        if (*rest != ' ') return KuvRaiseError(kKuvErrInvalidCast);
    }
    *value = number;
    return 1;
}

int KuvReadNumberString(const CKuvUcStr& text, double* value) {
    char bytes[kReadLimit + 1] = {};
    text.ToNative(bytes, kReadLimit + 1);
    double number = 0;
    // The number's bytes are ASCII, one per unit, so its length counts units too.
    const int used = read_prefix(bytes, &number);
    if (used == 0) return 0;
    // The tail is tested on the string itself, because the buffer holds at most 64 bytes of it.
    for (int i = used; i < text.Length(); ++i) {
        if (!KuvUcIsSpace(*text.At(i))) return KuvRaiseError(kKuvErrInvalidCast);
    }
    *value = number;
    return 1;
}
