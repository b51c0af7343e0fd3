// The decimal text of numbers: a double as 17 digits, the three layouts that print them
// (NUMERIC, DECIMAL, approximate), and the reader of numeric text.
//
// Layouts (p precision, s scale; exponents always "E", a sign and three digits):
//   NUMERIC(10,2) 123.45 -> 123.45      NUMERIC(5,0) 123456 -> 1.2345E+005
//   NUMERIC(32,0) 1e20   -> 1.E+020     NUMERIC(10,2) 0.000015 -> 1.5E-005
//   DECIMAL(5,0) 123456  -> 123456      DECIMAL(5,0) -123456 -> -1.2345E+005
//   DOUBLE 1/30 -> 3.333333333333333E-002, 1E16 -> 1.E+016, 1E-15 -> 0.000000000000001
// No text is longer than 40 characters; the approximate one has at most 16 significant digits.
#pragma once

class CKuvUcStr;

// Room for any numeric text with its terminator.
inline constexpr int kKuvNumberTextSize = 48;

// |x| = 0.D[0]D[1]...D[16] x 10^exponent; D[0] is not '0' unless x is 0 (of either sign),
// which gives seventeen '0', exponent 0 and negative 0.
struct KuvDigits {
    char digit[17];
    int exponent;
    int negative;
};

// The 17 digits of a finite double: its 18 exact digits rounded half up on the 18th.
void KuvDoubleToDigits(double x, KuvDigits* digits);

// The NUMERIC(p,s), DECIMAL(p,s) and approximate layouts; each writes a terminated text into
// `text` (at least kKuvNumberTextSize bytes).
void KuvFormatDigits(KuvDigits digits, int precision, int scale, char* text);
void KuvFormatDecimalDigits(KuvDigits digits, int precision, int scale, char* text);
void KuvFormatApproxDigits(KuvDigits digits, char* text);

// Reads a decimal number from at most 64 bytes of `text` (fewer when a NUL comes first):
// optional white space, an optional sign, digits with an optional point, an optional
// exponent; only blanks may follow. 1 with *value set, or raises 8722 (0, *value unchanged)
// when there is no number or something other than blanks follows it.
int KuvReadNumberText(const char* text, int length, double* value);

// The same for a 16-bit string (converted to at most 64 bytes of native text); every unit
// behind the number, to the string's end, must be white space (KuvUcIsSpace).
int KuvReadNumberString(const CKuvUcStr& text, double* value);
