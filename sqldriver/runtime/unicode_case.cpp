// Case maps through the Unicode tables, with the Latin-1 maps used until they are loaded.
#include "sqldriver/runtime/unicode_case.h"

#include "sqldriver/runtime/unicode_tables.h"

namespace {

constexpr char16_t kMultiplication = 0xD7;
constexpr char16_t kDivision = 0xF7;

bool is_latin_lower(char16_t u) {
    return (u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != kDivision);
}
bool is_latin_upper(char16_t u) {
    return (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != kMultiplication);
}

// The case partner of a code of table `from`, or the code itself.
char16_t partner_if(EKuvUcTable from, char16_t unit) {
    return KuvUcBitmapTest(from, unit) ? KuvUcMapLookup(kKuvUcCasePartner, unit) : unit;
}

}  // namespace

char16_t KuvUcToUpper(char16_t unit) {
    if (KuvUcTablesLoaded()) return partner_if(kKuvUcLower, unit);
    return is_latin_lower(unit) ? static_cast<char16_t>(unit - 0x20) : unit;
}

char16_t KuvUcToLower(char16_t unit) {
    if (KuvUcTablesLoaded()) return partner_if(kKuvUcUpper, unit);
    return is_latin_upper(unit) ? static_cast<char16_t>(unit + 0x20) : unit;
}

char16_t KuvUcMapAlternate(char16_t unit) {
    const char16_t alternate = KuvUcMapLookup(kKuvUcAlternate, unit);
    return alternate == kKuvUcNoEntry ? unit : alternate;
}
