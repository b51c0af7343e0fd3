// The lexer's fuzzing entry.
#include "sqldriver/parser/fuzz/lex_entry.h"

#include <algorithm>
#include <string>

#include "sqldriver/parser/lexer.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

KuvLexOutcome KuvLexRest(CKuvLexer& lexer) {
    KuvLexOutcome outcome;
    const int done = KuvTry([&] {
        while (lexer.NextToken() != kKuvTokenEnd) outcome.tokens.push_back(lexer.Token());
    });
    if (!done) outcome.error = KuvErrorCode();
    return outcome;
}

KuvLexOutcome KuvLexToEnd(CKuvLexer& lexer, const CKuvUcStr& text) {
    lexer.SetText(text);
    return KuvLexRest(lexer);
}

bool KuvIsLexerErrorCode(EKuvErrorCode code) {
    static constexpr EKuvErrorCode kCodes[] = {
        8707,   // numeric value out of range
        8711,   // invalid datetime format
        8712,   // datetime field overflow
        8713,   // invalid time zone displacement
        8718,   // invalid interval format
        8719,   // interval field overflow
        14081,  // wrong string format
        14082,  // string too long
        14083,  // missing right quote
        14084,  // wrong hexadecimal digit
        14085,  // wrong binary digit
        14152,  // wrong token
        14199,  // character set expected
        14247,  // misleading character set name
        // An introducer's character set that cannot be loaded: kuv.ini does not define it,
        // or there is no kuv.ini.
        40988,
        45075,
    };
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

CKuvUcStr KuvUnitText(const std::u16string& units) {
    std::u16string stored = units;
    std::replace(stored.begin(), stored.end(), u'\0', u' ');  // assigning stops at a NUL
    CKuvUcStr text;
    text.AssignN(stored.data(), static_cast<int>(stored.size()));
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i] == 0) text.SetAt(static_cast<int>(i), u'\0');
    return text;
}

CKuvUcStr KuvFuzzText(const std::uint8_t* data, std::size_t size) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    return KuvUnitText(units);
}
