// The Latin-1 case maps used until the Unicode tables are loaded.
#include "sqldriver/runtime/unicode_case.h"

namespace {

constexpr char16_t kMultiplication = 0xD7;
constexpr char16_t kDivision = 0xF7;
constexpr char16_t kSmallYDiaeresis = 0xFF;
constexpr char16_t kCapitalYDiaeresis = 0x178;

bool is_latin_lower(char16_t u) {
    return (u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != kDivision);
}
bool is_latin_upper(char16_t u) {
    return (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != kMultiplication);
}

}  // namespace

char16_t KuvUcToUpper(char16_t unit) {
    if (unit == kSmallYDiaeresis) return kCapitalYDiaeresis;
    return is_latin_lower(unit) ? static_cast<char16_t>(unit - 0x20) : unit;
}

char16_t KuvUcToLower(char16_t unit) {
    if (unit == kCapitalYDiaeresis) return kSmallYDiaeresis;
    return is_latin_upper(unit) ? static_cast<char16_t>(unit + 0x20) : unit;
}
