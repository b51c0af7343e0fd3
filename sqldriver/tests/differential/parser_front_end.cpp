// Parsing and printing through our parser.
#include "sqldriver/tests/differential/parser_front_end.h"

#include <memory>

#include "sqldriver/parser/parser.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/tests/differential/cursor_sort_keys.h"

namespace kuv_differential {

// Carries a statement from bytes to the parser's tree and back to bytes. An error raised while
// parsing or printing returns its code alone, without print or sort keys. Otherwise the sort keys
// are read from the same tree that was printed.
ParsedText ParserFrontEnd::Parse(const std::string& text) {
    ParsedText parsed;
    std::u16string units;
    // The step through unsigned char keeps byte 0xE9 as unit 0x00E9; a signed char would widen to
    // 0xFFE9.
    for (const char c : text) units += static_cast<char16_t>(static_cast<unsigned char>(c));
    CKuvParser parser(CKuvUcStr(units.c_str()));
    std::unique_ptr<CKuvStatementNode> tree;
    CKuvUcStr sql;
    if (!KuvTry([&] {
            tree.reset(parser.Parse());
            tree->PrintSql(sql);
        })) {
        parsed.error = KuvErrorCode();
        return parsed;
    }
    for (int i = 0; i < sql.Length(); ++i) {
        const char16_t unit = *sql.At(i);
        parsed.printed += unit < 0x100 ? static_cast<char>(unit) : '?';
    }
    parsed.sort_keys = CursorSortKeys(*tree);
    return parsed;
}

}  // namespace kuv_differential
