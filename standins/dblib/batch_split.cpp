// Statement boundaries of a batch.
#include "standins/dblib/batch_split.h"

#include <string_view>
#include <unordered_set>

namespace dblib {
namespace {

bool is_any(const Token& token, std::initializer_list<std::string_view> keywords) {
    for (std::string_view keyword : keywords) {
        if (is_keyword(token, keyword)) return true;
    }
    return false;
}

bool starts_statement(const Token& token) {
    static const std::unordered_set<std::string_view> kStatementWords = {
        "SELECT", "INSERT", "UPDATE", "DELETE", "CREATE",   "DROP", "ALTER", "GRANT",
        "REVOKE", "USE",    "BEGIN",  "COMMIT", "ROLLBACK", "SAVE", "EXEC",  "EXECUTE"};
    return is_keyword_in(token, kStatementWords);
}

bool is_operator(const Token& token, std::string_view text) {
    return token.kind == TokenKind::kOperator && token.text == text;
}

}  // namespace

std::vector<std::vector<Token>> split_batch(std::vector<Token> tokens) {
    // First the [begin, end) ranges of the statements, then one move of each range.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t begin = 0;
    std::size_t first = kNone;     // the current statement's first meaningful token
    std::size_t previous = kNone;  // its last meaningful token
    bool insert_has_select = false;
    bool alter_has_drop = false;
    int depth = 0;
    // Closes the current statement at end and begins the next at next_begin. A stretch of only
    // blanks and comments leaves first at kNone and is dropped, so ";;" yields no empty statement.
    // Both calls inside the loop happen at depth 0, so depth needs no reset.
    const auto finish = [&](std::size_t end, std::size_t next_begin) {
        if (first != kNone) ranges.emplace_back(begin, end);
        begin = next_begin;
        first = previous = kNone;
        insert_has_select = alter_has_drop = false;
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (is_filler(token)) continue;
        if (is_operator(token, "(")) ++depth;
        // A stray ")" is ignored; a negative depth would fail the depth == 0 tests below and hide
        // later statement ends.
        if (is_operator(token, ")") && depth > 0) --depth;
        if (depth == 0 && is_operator(token, ";")) {
            finish(i, i + 1);
            continue;
        }
        if (depth == 0 && first != kNone && starts_statement(token)) {
            const Token& before = tokens[previous];
            // The two flags let a word continue its statement only once: in "INSERT INTO t SELECT
            // a SELECT b" the first SELECT belongs to the INSERT and the second begins a new
            // statement.
            const bool continues =
                is_operator(before, "(") || is_operator(before, ",") ||
                is_any(before, {"ON", "AS", "UNION", "ALL", "EXCEPT", "INTERSECT", "FOR", "GRANT",
                                "REVOKE", "WITH"}) ||
                (is_keyword(token, "SELECT") && is_keyword(tokens[first], "INSERT") &&
                 !insert_has_select) ||
                (is_keyword(token, "DROP") && is_keyword(tokens[first], "ALTER") &&
                 !alter_has_drop);
            // The word at i is the end of one range and the start of the next, and becomes the new
            // first token below. Blanks and comments before it stay with the earlier statement.
            if (!continues) finish(i, i);
        }
        // Set after the test above, so that a word does not count against itself. Depth is not
        // looked at: a SELECT inside parentheses counts too.
        if (is_keyword(token, "SELECT")) insert_has_select = true;
        if (is_keyword(token, "DROP")) alter_has_drop = true;
        previous = i;
        if (first == kNone) first = i;
    }
    finish(tokens.size(), tokens.size());
    std::vector<std::vector<Token>> statements;
    if (ranges.size() == 1 && ranges[0].first == 0 && ranges[0].second == tokens.size()) {
        statements.push_back(std::move(tokens));
        return statements;
    }
    // The ranges ascend and do not overlap, so no token is moved twice.
    for (const auto& [from, to] : ranges) {
        statements.emplace_back(std::make_move_iterator(tokens.begin() + static_cast<long>(from)),
                                std::make_move_iterator(tokens.begin() + static_cast<long>(to)));
    }
    return statements;
}

}  // namespace dblib
