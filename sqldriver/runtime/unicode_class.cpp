// Character classes through the Unicode tables, or the run-time library before they are loaded.
#include "sqldriver/runtime/unicode_class.h"

#include <cctype>
#include <initializer_list>

#include "sqldriver/runtime/unicode_tables.h"

namespace {

// The class of the tables, or of the run-time library's test on the low byte.
int classify(char16_t code, std::initializer_list<EKuvUcTable> tables, int (*unloaded)(int)) {
    // The mask keeps the argument in 0 to 255, the range the run-time library's tests accept;
    // 0x0130 is tested as 0x30 and so counts as a digit. Those tests may return any non-zero
    // value, hence the 1 or 0.
    if (!KuvUcTablesLoaded()) return unloaded(code & 0xFF) ? 1 : 0;
    for (EKuvUcTable table : tables) {
        // One hit settles the union, so the order of the tables affects only how soon the search
        // ends.
        if (KuvUcBitmapTest(table, code)) return 1;
    }
    return 0;
}

}  // namespace

int KuvUcIsUpper(char16_t code) {
    // The lambda captures nothing, so it converts to the plain function pointer that classify
    // takes; the other tests do the same.
    return classify(code, {kKuvUcUpper}, [](int c) { return std::isupper(c); });
}
int KuvUcIsLower(char16_t code) {
    return classify(code, {kKuvUcLower}, [](int c) { return std::islower(c); });
}
int KuvUcIsAlpha(char16_t code) {
    return classify(code, {kKuvUcLower, kKuvUcUpper, kKuvUcOtherLetter},
                    [](int c) { return std::isalpha(c); });
}
int KuvUcIsDigit(char16_t code) {
    return classify(code, {kKuvUcDigit}, [](int c) { return std::isdigit(c); });
}
int KuvUcIsXDigit(char16_t code) {
    return classify(code, {kKuvUcHexDigit}, [](int c) { return std::isxdigit(c); });
}
int KuvUcIsSpace(char16_t code) {
    return classify(code, {kKuvUcWhiteSpace}, [](int c) { return std::isspace(c); });
}
int KuvUcIsPunct(char16_t code) {
    return classify(code, {kKuvUcPunctuation}, [](int c) { return std::ispunct(c); });
}
int KuvUcIsAlnum(char16_t code) {
    return classify(code, {kKuvUcUpper, kKuvUcLower, kKuvUcOtherLetter, kKuvUcDigit},
                    [](int c) { return std::isalnum(c); });
}
int KuvUcIsGraph(char16_t code) {
    return classify(code,
                    {kKuvUcPunctuation, kKuvUcUpper, kKuvUcLower, kKuvUcOtherLetter, kKuvUcDigit},
                    [](int c) { return std::isgraph(c); });
}
int KuvUcIsPrint(char16_t code) {
    // These are the tables of KuvUcIsGraph plus the printable blanks, so with tables loaded each
    // graph code is also a print code.
    return classify(code,
                    {kKuvUcLower, kKuvUcUpper, kKuvUcPunctuation, kKuvUcOtherLetter, kKuvUcDigit,
                     kKuvUcPrintableBlank},
                    [](int c) { return std::isprint(c); });
}
int KuvUcIsCntrl(char16_t code) {
    return classify(code, {kKuvUcControl}, [](int c) { return std::iscntrl(c); });
}
int KuvUcIsCombining(char16_t code) {
    // The load fills the combining rows step by step; asking for the loaded state first keeps the
    // answer at 0 until the whole load has succeeded.
    return KuvUcTablesLoaded() ? KuvUcBitmapTest(kKuvUcCombining, code) : 0;
}
