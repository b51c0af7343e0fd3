// The tokenizer of Transact-SQL batch texts. Every byte of the text belongs to exactly one token,
// so a text can be rebuilt from its tokens; the translator rewrites tokens, never raw text, so
// nothing inside quotes or comments is touched.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace dblib {

enum class TokenKind {
    kSpace,       // blanks, tabs, line ends
    kComment,     // "-- ..." to the line end, or "/* ... */"
    kWord,        // identifier or keyword: letters, digits, "_", "@", "#", "$"
    kQuotedName,  // [name] with "]]" for "]", or "name" with """" for """
    kString,      // 'text' with "''" for "'"
    kNumber,      // 12, 12., 1.5, .5, 1e10
    kHex,         // 0x0AFF
    kOperator,    // one of <= >= <> != !< !> || or any other single character
};

struct Token {
    TokenKind kind;
    std::string_view text;  // the source bytes, in the tokenized text
    std::string unquoted;   // kQuotedName and kString: the name or text without its quotes

    // The name or text a token stands for: unquoted for kQuotedName and kString, else the text.
    std::string_view value() const {
        return kind == TokenKind::kQuotedName || kind == TokenKind::kString ? unquoted : text;
    }
};

struct TokenizeError {
    std::string near;  // the text from the unclosed quote on (at most 40 bytes)
    bool in_name;      // an unclosed delimited name rather than a string
};

// The tokens of `text`, which must outlive them (they view it); false and `error` filled when
// a quote, bracket or comment is not closed.
bool tokenize(std::string_view text, std::vector<Token>& tokens, TokenizeError& error);

// True for a word token equal to `keyword` (upper case) ignoring case.
bool is_keyword(const Token& token, std::string_view keyword);

// True for a word token equal, ignoring case, to one of `keywords` (upper case, looked up by
// hashing, for long lists).
bool is_keyword_in(const Token& token, const std::unordered_set<std::string_view>& keywords);

}  // namespace dblib
