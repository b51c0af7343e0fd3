// The message-source parser: a line tokenizer (words, quoted strings, comments) and one handler
// per statement.
#include "tools/xmxc/source_parser.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace xmx {
namespace {

// Thrown inside the parser to stop at the first problem; caught by parse_source.
struct SourceError {
    // Carries no line number: parse_source knows the current line and adds it when it builds the
    // Diagnostic.
    std::string text;
};

// Being noreturn, it lets functions such as read_string end in a failure without a return value,
// and lets the code after a failed check rely on that check.
[[noreturn]] void fail_parsing(std::string text) {
    throw SourceError{std::move(text)};
}

// The flag keeps quoted text apart from words, so a quoted "pinned" or "module" is not taken for
// an option or keyword.
struct Token {
    bool is_string = false;
    std::string text;  // a string's bytes with its escapes resolved
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the string that starts at line[pos] (the opening quote); leaves pos after its end.
std::string read_string(std::string_view line, std::size_t& pos) {
    std::string value;
    // The first ++pos steps over the opening quote. Every branch of the body leaves pos on the
    // last character it used, and the loop's own ++pos moves on from there.
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return value;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        // A backslash as the last character of the line has nothing to escape, so it leaves the
        // loop for the "unterminated string" error.
        if (++pos == line.size()) break;
        switch (line[pos]) {
            case 'n':
                value += '\n';
                break;
            case 't':
                value += '\t';
                break;
            case '\\':
                value += '\\';
                break;
            case '"':
                value += '"';
                break;
            case 'x': {
                // A digit beyond the end of the line counts as -1, the same as a character that is
                // not a digit, so both cases share one error. Exactly two digits are read: \x41B
                // is the byte 0x41 followed by the letter B.
                const int high = pos + 1 < line.size() ? hex_digit(line[pos + 1]) : -1;
                const int low = pos + 2 < line.size() ? hex_digit(line[pos + 2]) : -1;
                if (high < 0 || low < 0)
                    fail_parsing("bad escape \\x: it takes two hexadecimal digits");
                value += static_cast<char>(high * 16 + low);
                // Moves from the x to the second digit. With the x at index 5 the digits are at 6
                // and 7; pos becomes 7 and the loop goes on at 8.
                pos += 2;
                break;
            }
            default:
                fail_parsing(std::string("bad escape \\") + line[pos] +
                             " (known: \\n \\t \\\\ \\\" \\xHH)");
        }
    }
    // Reached when the line runs out before a closing quote. A string cannot continue on the next
    // line, because the parser is handed one line at a time.
    fail_parsing("unterminated string");
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Splits a line into words and strings; adjacent strings are joined, "#" starts a comment.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const char c = line[pos];
        if (is_blank(c)) {
            ++pos;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string value = read_string(line, pos);
            // Joins strings with nothing but blanks between them: "ab" "cd" becomes the single
            // token abcd, so later code can ask for one string. An empty string still makes a
            // token, which is how an empty text differs from a missing one.
            if (!tokens.empty() && tokens.back().is_string) {
                tokens.back().text += value;
            } else {
                tokens.push_back({true, std::move(value)});
            }
        } else {
            const std::size_t start = pos;
            // A quote or "#" ends a word even without a blank before it, so 1"text" gives the word
            // 1 and a string. The first character has already been found to be none of the
            // stopping ones, so a word has at least one character and the outer loop always moves
            // on.
            while (pos < line.size() && !is_blank(line[pos]) && line[pos] != '"' &&
                   line[pos] != '#') {
                ++pos;
            }
            tokens.push_back({false, std::string(line.substr(start, pos - start))});
        }
    }
    return tokens;
}

// A decimal number or a 0x-prefixed hexadecimal one, at most `max`.
std::uint64_t parse_number(std::string_view word, std::uint64_t max, std::string_view what) {
    int base = 10;
    std::string_view digits = word;
    // The prefix is removed here because from_chars does not accept it. A bare "0x" has nothing
    // after the prefix, stays decimal and fails at the x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const auto [end, status] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // This covers values that do not fit 64 bits; the caller's own limit is tested further down,
    // once the word is known to be a well-formed number.
    if (status == std::errc::result_out_of_range)
        fail_parsing(std::string(what) + " '" + std::string(word) + "' is too large");
    // Comparing `end` with the end of the word rejects trailing characters, as in 12ab, which
    // from_chars would accept as 12. Signs are refused too, since the target is unsigned, and so
    // is the empty value that "flags=" leaves.
    if (status != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        fail_parsing("bad " + std::string(what) + " '" + std::string(word) + "'");
    }
    if (value > max) {
        fail_parsing(std::string(what) + " " + std::string(word) + " is out of range (at most " +
                     std::to_string(max) + ")");
    }
    return value;
}

// A byte of a kind-7 message: one or two hexadecimal digits, "0x" optional.
std::uint8_t parse_hex_byte(std::string_view word) {
    std::string_view digits = word;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
    }
    int value = 0;
    // E9 gives 14 * 16 + 9 = 233. With more than two digits the first pass already fails, so the
    // value stays within a byte. Words are not empty, so at least one digit is looked at.
    for (const char c : digits) {
        const int digit = hex_digit(c);
        if (digit < 0 || digits.size() > 2) {
            fail_parsing("bad byte '" + std::string(word) +
                         "': bytes are one or two hexadecimal digits");
        }
        value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value);
}

// The tokens of one statement, consumed from the front.
class Statement {
  public:
    // The tokens do not change after construction, so the references and views that peek, take and
    // take_word hand out stay valid as long as the statement lives.
    explicit Statement(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    bool at_end() const { return next_ == tokens_.size(); }
    // Needs a token to be left: callers test at_end() first.
    const Token& peek() const { return tokens_[next_]; }

    const Token& take(std::string_view expected) {
        if (at_end()) fail_parsing("expected " + std::string(expected));
        return tokens_[next_++];
    }
    std::string take_string(std::string_view expected) {
        const Token& token = take(expected);
        if (!token.is_string)
            fail_parsing("expected " + std::string(expected) + ", found '" + token.text + "'");
        return token.text;
    }
    std::string_view take_word(std::string_view expected) {
        const Token& token = take(expected);
        if (token.is_string) fail_parsing("expected " + std::string(expected) + ", found a string");
        return token.text;
    }
    // Handlers call this after their last token, so that leftover words or strings are an error
    // instead of being ignored.
    void end() const {
        if (at_end()) return;
        fail_parsing("unexpected " +
                     (peek().is_string ? std::string("string") : "'" + peek().text + "'") +
                     " at the end of the statement");
    }

  private:
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
};

// Splits "name=value" words.
bool split_option(std::string_view word, std::string_view& name, std::string_view& value) {
    // Splits at the first "=", so a=b=c gives the name a and the value b=c. Both parts are views
    // into `word`, and either may be empty. Without a "=" the outputs are left untouched.
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos) return false;
    name = word.substr(0, equals);
    value = word.substr(equals + 1);
    return true;
}

class SourceParser {
  public:
    MessageSource& source() { return source_; }

    // Handles one line without its line ending. line_ is set first because the handlers stamp it
    // on what they store; blank and comment lines leave no tokens and end here.
    void parse_line(std::string_view line, unsigned number) {
        line_ = number;
        Statement statement(tokenize(line));
        if (statement.at_end()) return;
        if (statement.peek().is_string)
            fail_parsing("a statement starts with a keyword or a message number");
        const std::string keyword = statement.peek().text;
        // A leading digit marks a message. Its number is left in the statement for message() to
        // take, whereas the keyword of the other statements is consumed before their handler runs.
        if (keyword[0] >= '0' && keyword[0] <= '9') return message(statement);
        static constexpr struct {
            std::string_view name;
            void (SourceParser::*handler)(Statement&);
        } kStatements[] = {
            {"description", &SourceParser::description}, {"name", &SourceParser::second_name},
            {"charset", &SourceParser::charset},         {"language", &SourceParser::language},
            {"version", &SourceParser::version},         {"per-entry", &SourceParser::per_entry},
            {"budget", &SourceParser::budget},           {"alpha-mode", &SourceParser::alpha_mode},
            {"char", &SourceParser::char_entry},         {"module", &SourceParser::module},
        };
        for (const auto& known : kStatements) {
            if (known.name != keyword) continue;
            statement.take_word(keyword);
            // Once a module exists, just module and message statements are accepted, so the header
            // is complete before the first message.
            if (known.handler != &SourceParser::module && !source_.modules.empty()) {
                fail_parsing("'" + keyword + "': header statements come before the first module");
            }
            return (this->*known.handler)(statement);
        }
        fail_parsing("unknown statement '" + keyword + "'");
    }

  private:
    // A line of 0 means the setting still has its default, which works because parse_source counts
    // lines from 1. The test looks at the line and not the value, so restating a default also
    // counts as giving it.
    template <typename T>
    void set(Setting<T>& setting, T value, std::string_view keyword) {
        if (setting.line != 0) {
            fail_parsing("'" + std::string(keyword) + "' given twice (first on line " +
                         std::to_string(setting.line) + ")");
        }
        setting = {std::move(value), line_};
    }

    void text_setting(Statement& statement, Setting<std::string>& setting,
                      std::string_view keyword) {
        std::string value = statement.take_string("a quoted text");
        statement.end();
        set(setting, std::move(value), keyword);
    }
    // The limit comes from the setting's type, 65535 for 16 bits and 4294967295 for 32, so the
    // cast below loses nothing. Nothing else about the value is checked here; 0 passes.
    template <typename T>
    void number_setting(Statement& statement, Setting<T>& setting, std::string_view keyword) {
        const auto value =
            parse_number(statement.take_word("a number"), std::numeric_limits<T>::max(), keyword);
        statement.end();
        set(setting, static_cast<T>(value), keyword);
    }

    void description(Statement& s) { text_setting(s, source_.description, "description"); }
    void second_name(Statement& s) { text_setting(s, source_.second_name, "name"); }
    void charset(Statement& s) { text_setting(s, source_.charset, "charset"); }
    void language(Statement& s) { text_setting(s, source_.language, "language"); }
    void version(Statement& s) { number_setting(s, source_.version, "version"); }
    void per_entry(Statement& s) { number_setting(s, source_.per_entry, "per-entry"); }
    void alpha_mode(Statement& s) { number_setting(s, source_.alpha_mode, "alpha-mode"); }

    void budget(Statement& statement) {
        const std::string_view word = statement.take_word("a number of bytes or none");
        // Stays empty for "none", which is different from a budget of 0; that is why
        // number_setting does not serve here.
        std::optional<std::uint32_t> value;
        if (word != "none")
            value = static_cast<std::uint32_t>(parse_number(word, 0xFFFFFFFFu, "budget"));
        statement.end();
        set(source_.budget, value, "budget");
    }

    void char_entry(Statement& statement) {
        const auto byte = static_cast<std::uint8_t>(
            parse_number(statement.take_word("a byte value"), 0xFF, "character"));
        // Fields that are not given keep their ASCII values: for "char 0xE9 partner=0x00C9" the
        // class stays 0xE9 and the flags stay those of ascii_char_flags.
        CharOverride override{byte, ascii_char_entry(byte), line_};
        bool given[3] = {false, false, false};
        while (!statement.at_end()) {
            const std::string_view word = statement.take_word("flags=, partner= or class=");
            std::string_view name;
            std::string_view value;
            if (!split_option(word, name, value))
                fail_parsing("bad char field '" + std::string(word) + "'");
            static constexpr std::string_view kFields[] = {"flags", "partner", "class"};
            // Runs parallel to kFields: the index found by name selects both the target and the
            // `given` flag, so the two arrays must keep the same order and length.
            std::uint16_t* const targets[] = {&override.entry.flags, &override.entry.partner,
                                              &override.entry.collating_class};
            std::size_t field = 0;
            while (field < 3 && kFields[field] != name) ++field;
            if (field == 3)
                fail_parsing("unknown char field '" + std::string(name) +
                             "' (known: flags, partner, class)");
            if (given[field]) fail_parsing("char field '" + std::string(name) + "' given twice");
            given[field] = true;
            *targets[field] = static_cast<std::uint16_t>(parse_number(value, 0xFFFF, name));
        }
        // Statements are kept in source order, and two for the same byte are both stored; the
        // parser does not compare them.
        source_.chars.push_back(override);
    }

    void module(Statement& statement) {
        // The parser accepts whatever fits 32 bits: neither kMaxModuleId nor a repeated id is
        // checked at this point.
        const auto id = parse_number(statement.take_word("a module id"), 0xFFFFFFFFu, "module id");
        statement.end();
        source_.modules.push_back({static_cast<std::uint32_t>(id), {}, line_});
    }

    void message(Statement& statement) {
        const auto number =
            parse_number(statement.take_word("a message number"), 0xFFFFFFFFu, "message number");
        if (source_.modules.empty()) fail_parsing("message before the first 'module' statement");
        // Messages belong to the latest module statement. The reference stays valid because the
        // module list does not grow while a message is read.
        Module& module = source_.modules.back();
        // The model stores no numbers, just positions, so the written number has to match the next
        // position: after two messages only 3 is accepted.
        if (number != module.messages.size() + 1) {
            fail_parsing("message number " + std::to_string(number) + " where " +
                         std::to_string(module.messages.size() + 1) +
                         " is expected (numbers run from 1 without gaps)");
        }
        Message message;
        message.line = line_;
        // Must run before the value is read, because the kind decides whether units, bytes or one
        // string follow.
        message_options(statement, message);
        if (unit_width(message.kind) != 0) {
            while (!statement.at_end()) {
                // Units are read as 64-bit values whatever the kind, so 0x12345 passes here even
                // for the 2-byte units of kind 9. A message without units is accepted as well.
                message.units.push_back(parse_number(statement.take_word("a unit value"),
                                                     std::numeric_limits<std::uint64_t>::max(),
                                                     "unit value"));
            }
        } else if (message.kind == kKindBytes) {
            while (!statement.at_end())
                message.bytes += static_cast<char>(parse_hex_byte(statement.take_word("a byte")));
        } else {
            message.bytes = statement.take_string("a quoted text");
            statement.end();
        }
        module.messages.push_back(std::move(message));
    }

    // The options between the number and the value: kind=K and pinned, each at most once.
    static void message_options(Statement& statement, Message& message) {
        bool kind_given = false;
        // Looks at a word before taking it, because the first word that is no option already
        // belongs to the value. In "2 kind=9 0x0041" the option is taken, 0x0041 matches neither
        // form, and the function returns with it still in place.
        while (!statement.at_end() && !statement.peek().is_string) {
            const std::string_view word = statement.peek().text;
            std::string_view name;
            std::string_view value;
            if (word == "pinned") {
                if (message.pinned) fail_parsing("'pinned' given twice");
                message.pinned = true;
            } else if (split_option(word, name, value) && name == "kind") {
                // Needs its own flag, since a kind of 2 looks the same whether it was written or
                // is the default; for pinned the field itself shows it.
                if (kind_given) fail_parsing("'kind' given twice");
                kind_given = true;
                message.kind = static_cast<std::uint8_t>(parse_number(value, 0xFF, "kind"));
            } else {
                return;
            }
            statement.take_word("an option");
        }
    }

    MessageSource source_;
    unsigned line_ = 0;
};

}  // namespace

// Feeds the text to one SourceParser line by line and stops at the first problem. The result then
// holds the diagnostic and an empty model; what had been read so far is dropped.
ParseResult parse_source(std::string_view text) {
    SourceParser parser;
    unsigned number = 0;
    try {
        while (!text.empty()) {
            ++number;
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // Removes the line together with its newline. A last line without one takes the rest
            // of the text, and a newline at the very end adds no extra empty line.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            // Accepts CRLF line endings; a carriage return left in place would become part of the
            // last word or a word of its own.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            parser.parse_line(line, number);
        }
    } catch (const SourceError& error) {
        return {{}, Diagnostic{number, error.text}};
    }
    return {std::move(parser.source()), std::nullopt};
}

}  // namespace xmx
