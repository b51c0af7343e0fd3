// Splitting batch text into tokens.
#include "standins/dblib/sql_tokenizer.h"

namespace dblib {
namespace {

// ASCII classes, without the locale.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Bytes from 0x80 up count as word characters, which keeps a UTF-8 sequence inside one word. The
// cast is needed because such bytes are negative where char is signed.
bool is_word_char(char c) {
    return is_letter(c) || is_digit(c) || c == '_' || c == '@' || c == '#' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The end of a quoted token opened at `start` by `open` and closed by `close`, a doubled `close`
// standing for itself; npos when it is not closed. Appends the unquoted content to `value`.
std::size_t quoted_end(std::string_view text, std::size_t start, char close, std::string& value) {
    std::size_t pos = start + 1;
    while (pos < text.size()) {
        if (text[pos] == close) {
            // A doubled closer adds one character and the scan goes on: 'it''s' gives it's. This
            // check must come before the return, or the token would end at the first of the pair.
            if (pos + 1 < text.size() && text[pos + 1] == close) {
                value += close;
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        value += text[pos++];
    }
    return std::string_view::npos;
}

std::size_t number_end(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_digit(text[pos])) ++pos;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && is_digit(text[pos])) ++pos;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        // The exponent counts only when a digit follows: "1e+5" is one number, while "1e" ends
        // after the 1 and leaves "e" to start a word.
        if (exponent < text.size() && is_digit(text[exponent])) {
            pos = exponent;
            while (pos < text.size() && is_digit(text[pos])) ++pos;
        }
    }
    return pos;
}

}  // namespace

bool tokenize(std::string_view text, std::vector<Token>& tokens, TokenizeError& error) {
    tokens.clear();
    // One token per three bytes is a guess that saves regrowth; more tokens still fit.
    tokens.reserve(text.size() / 3 + 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
        Token token{TokenKind::kOperator, {}, {}};
        // Each branch below leaves end beyond pos, so the loop moves on; a character that no
        // branch claims stays a one-character operator.
        std::size_t end = pos + 1;
        if (is_space(c)) {
            token.kind = TokenKind::kSpace;
            while (end < text.size() && is_space(text[end])) ++end;
        } else if (c == '-' && next == '-') {
            token.kind = TokenKind::kComment;
            // The line end stays outside the comment and starts the next blank token.
            end = text.find('\n', pos);
            end = end == std::string_view::npos ? text.size() : end;
        } else if (c == '/' && next == '*') {
            token.kind = TokenKind::kComment;
            end = text.find("*/", pos + 2);
            if (end == std::string_view::npos) {
                error = {std::string(text.substr(pos, 40)), false};
                return false;
            }
            end += 2;
        } else if (c == '\'' || c == '"' || c == '[') {
            token.kind = c == '\'' ? TokenKind::kString : TokenKind::kQuotedName;
            end = quoted_end(text, pos, c == '[' ? ']' : c, token.unquoted);
            if (end == std::string_view::npos) {
                // Double quotes delimit names here just as brackets do, so in_name is false only
                // for a single quote.
                error = {std::string(text.substr(pos, 40)), c != '\''};
                return false;
            }
        } else if (c == '0' && (next == 'x' || next == 'X')) {
            // Tested ahead of numbers, since "0x1F" would otherwise split into the number 0 and
            // the word x1F. A bare "0x" gives a hex token without digits.
            token.kind = TokenKind::kHex;
            end = pos + 2;
            while (end < text.size() && is_hex_digit(text[end])) ++end;
        } else if (is_digit(c) || (c == '.' && is_digit(next))) {
            // Tested ahead of words, because is_word_char accepts digits too.
            token.kind = TokenKind::kNumber;
            end = number_end(text, pos);
        } else if (is_word_char(c)) {
            token.kind = TokenKind::kWord;
            while (end < text.size() && is_word_char(text[end])) ++end;
        } else if ((c == '<' && (next == '=' || next == '>')) || (c == '>' && next == '=') ||
                   (c == '!' && (next == '=' || next == '<' || next == '>')) ||
                   (c == '|' && next == '|')) {
            end = pos + 2;  // <= <> >= != !< !> ||
        }
        // The next token starts where this one ends, which is what leaves no byte out and none in
        // two tokens.
        token.text = text.substr(pos, end - pos);
        tokens.push_back(std::move(token));
        pos = end;
    }
    return true;
}

namespace {

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// Only the token is raised to upper case, so a keyword passed with lower-case letters matches
// nothing.
bool is_keyword(const Token& token, std::string_view keyword) {
    if (token.kind != TokenKind::kWord || token.text.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        if (ascii_upper(token.text[i]) != keyword[i]) return false;
    }
    return true;
}

bool is_keyword_in(const Token& token, const std::unordered_set<std::string_view>& keywords) {
    // Longer words are refused before the copy into the fixed buffer, so a set entry of more than
    // 16 bytes could not be found.
    constexpr std::size_t kLongest = 16;
    if (token.kind != TokenKind::kWord || token.text.size() > kLongest) return false;
    char upper[kLongest] = {};
    for (std::size_t i = 0; i < token.text.size(); ++i) upper[i] = ascii_upper(token.text[i]);
    return keywords.count(std::string_view(upper, token.text.size())) != 0;
}

}  // namespace dblib
