// Case mapping and alternate forms of 16-bit codes, as the strings and comparisons use them.
//
// With the Unicode tables loaded (unicode_tables.h), a lower-case code (table 4) maps to upper
// case and an upper-case code (table 7) to lower case through the one case-partner table 10
// (0xFFFD when the partner's row is missing); every other code is returned unchanged. Until
// then only codes below 256 map, by the run-time library's Latin-1 case mapping (ASCII and
// U+00C0..U+00DE with U+00E0..U+00FE, the multiplication and division signs excepted); every
// other code is returned unchanged.
#pragma once

char16_t KuvUcToUpper(char16_t unit);
char16_t KuvUcToLower(char16_t unit);

// The alternate form of `unit` by table 11; the unit itself when it has none (or before the
// tables are loaded).
char16_t KuvUcMapAlternate(char16_t unit);
