// Case mapping of 16-bit codes, as the strings and comparisons use it.
//
// Until the Unicode tables are loaded these map ASCII and the Latin-1 letters (U+00C0..U+00DE
// and U+00E0..U+00FE, the multiplication and division signs excepted; U+00FF to U+0178) and
// leave every other code unchanged.
#pragma once

char16_t KuvUcToUpper(char16_t unit);
char16_t KuvUcToLower(char16_t unit);
