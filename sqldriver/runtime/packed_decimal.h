// A double as 18 packed decimal digits with a sign and a decimal exponent, computed exactly from
// the double's bits and rounded to nearest, ties to even.
#pragma once

#include <cstdint>

// Fills `exponent`, `negative` (1 or 0) and `digits` so that x = 0.d1 d2 ... d18 x 10^exponent:
//   digits[0]     the sign: 0x80 for a negative value, else 0
//   digits[1..9]  18 decimal digits, two per byte, the higher digit in the high nibble,
//                 digits[1] holding d1 d2; d1 is not 0 unless x is 0
// x = 0 gives exponent 0, negative 0 and all digits 0. Examples: 1 -> 10 00 .. 00, exponent 1;
// -2.5 -> negative, 25 00 .. 00, exponent 1; 0.001 -> 10 00 .. 00, exponent -2.
void KuvDoubleToBcd(double x, std::int32_t* exponent, std::int32_t* negative,
                    std::uint8_t digits[10]);

// Stores x x 10^scale as an 18-digit signed packed decimal integer, scale = n - r where r is
// log10(|x|) rounded to the nearest integer. Layout of `packed`: bytes 0..8 the digits, least
// significant pair first (low nibble the lower digit), byte 9 the sign (0x80 negative). For x
// = 0 (or not finite) scale = n and `packed` is not written. n is at most 18, so the value
// fits the 18 digits.
void KuvScaleToBcd(int n, const double* x, std::int32_t* scale, std::uint8_t packed[10]);
