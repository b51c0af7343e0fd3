// Statement boundaries of a batch.
#include "standins/dblib/batch_split.h"

#include <string_view>

namespace dblib {
namespace {

bool is_any(const Token& token, std::initializer_list<std::string_view> keywords) {
    for (std::string_view keyword : keywords) {
        if (is_keyword(token, keyword)) return true;
    }
    return false;
}

bool starts_statement(const Token& token) {
    return is_any(token, {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER",
                          "GRANT", "REVOKE", "USE", "BEGIN", "COMMIT", "ROLLBACK", "EXEC",
                          "EXECUTE"});
}

bool is_operator(const Token& token, std::string_view text) {
    return token.kind == TokenKind::kOperator && token.text == text;
}

}  // namespace

std::vector<std::vector<Token>> split_batch(std::vector<Token> tokens) {
    std::vector<std::vector<Token>> statements;
    std::vector<Token> current;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t first = kNone;     // index of the first meaningful token of the current statement
    std::size_t previous = kNone;  // index of the last meaningful token
    bool insert_has_select = false;
    bool alter_has_drop = false;
    int depth = 0;
    const auto finish = [&] {
        if (first != kNone) statements.push_back(std::move(current));
        current.clear();
        first = previous = kNone;
        insert_has_select = alter_has_drop = false;
    };
    for (Token& token : tokens) {
        if (is_filler(token)) {
            current.push_back(std::move(token));
            continue;
        }
        if (is_operator(token, "(")) ++depth;
        if (is_operator(token, ")") && depth > 0) --depth;
        if (depth == 0 && is_operator(token, ";")) {
            finish();
            continue;
        }
        if (depth == 0 && first != kNone && starts_statement(token)) {
            const Token& before = current[previous];
            const bool continues =
                is_operator(before, "(") || is_operator(before, ",") ||
                is_any(before, {"ON", "AS", "UNION", "ALL", "EXCEPT", "INTERSECT", "FOR",
                                   "GRANT", "REVOKE", "WITH"}) ||
                (is_keyword(token, "SELECT") && is_keyword(current[first], "INSERT") &&
                 !insert_has_select) ||
                (is_keyword(token, "DROP") && is_keyword(current[first], "ALTER") &&
                 !alter_has_drop);
            if (!continues) finish();
        }
        if (is_keyword(token, "SELECT")) insert_has_select = true;
        if (is_keyword(token, "DROP")) alter_has_drop = true;
        current.push_back(std::move(token));
        previous = current.size() - 1;
        if (first == kNone) first = previous;
    }
    finish();
    return statements;
}

}  // namespace dblib
