// The lexer's libFuzzer target: each input, read as 16-bit units, is lexed to its end; a scan
// that ends with a code outside the lexer's is a finding.
#include <cstddef>
#include <cstdint>

#include "sqldriver/parser/fuzz/lex_entry.h"
#include "sqldriver/parser/lexer.h"
#include "sqldriver/runtime/ucstr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CKuvLexer lexer;
    const KuvLexOutcome outcome = KuvLexToEnd(lexer, KuvFuzzText(data, size));
    if (outcome.error != 0 && !KuvIsLexerErrorCode(outcome.error)) __builtin_trap();
    return 0;
}
