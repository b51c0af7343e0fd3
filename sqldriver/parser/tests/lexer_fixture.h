// What the parser's tests share: lexing a text to its end, and the first literal's value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sqldriver/parser/fuzz/lex_entry.h"
#include "sqldriver/parser/lexer.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/tests/value_maker.h"
#include "sqldriver/types/value.h"

namespace kuv_parser_test {

// A text of 8-bit characters as 16-bit units, NUL units included.
inline CKuvUcStr Units(const std::string& text) {
    return KuvUnitText(std::u16string(text.begin(), text.end()));
}

// Every token code up to the end token, and the code the scan raised.
inline KuvLexOutcome ScanAll(CKuvLexer& lexer) {
    return KuvLexRest(lexer);
}

inline KuvLexOutcome ScanAll(const CKuvUcStr& text) {
    CKuvLexer lexer;
    return KuvLexToEnd(lexer, text);
}

inline KuvLexOutcome ScanAll(const std::string& text) {
    return ScanAll(Units(text));
}

// The value of the text's first token, which must be a literal (null otherwise), and the code
// its scan raised.
struct FirstLiteral {
    std::unique_ptr<CKuvValue> value;
    EKuvErrorCode error = 0;
};

inline FirstLiteral LiteralOf(const std::string& text) {
    CKuvLexer lexer(Units(text));
    FirstLiteral first;
    first.error = KuvTry([&] {
        if (lexer.NextToken() == kKuvTokenLiteral) first.value.reset(lexer.Literal()->Clone());
    })
                      ? 0
                      : KuvErrorCode();
    return first;
}

}  // namespace kuv_parser_test
