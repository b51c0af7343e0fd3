// Translation of one statement: classification by its first words, then the token rewrites of
// SQL text (names and literals in one pass, "+" chains in a second), then the result types of the
// leading select items.
#include "standins/dblib/sql_translator.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <forward_list>
#include <map>
#include <unordered_set>

#include "platform/case_blind.h"
#include "standins/dblib/batch_split.h"
#include "standins/dblib/datetime_text.h"
#include "standins/dblib/dblib.h"
#include "standins/dblib/server_types.h"

namespace dblib {
namespace {

// Words that are never names; they also end a "+" chain.
const std::unordered_set<std::string_view> kReserved = {
    "ADD",        "ALL",     "ALTER",     "AND",        "ANY",    "AS",      "ASC",      "BEGIN",
    "BETWEEN",    "BROWSE",  "BY",        "CASE",       "CHECK",  "COLLATE", "COLUMN",   "COMMIT",
    "CONSTRAINT", "CREATE",  "CROSS",     "DEFAULT",    "DELETE", "DESC",    "DISTINCT", "DROP",
    "ELSE",       "END",     "ESCAPE",    "EXCEPT",     "EXEC",   "EXECUTE", "EXISTS",   "FOR",
    "FOREIGN",    "FROM",    "FULL",      "GRANT",      "GROUP",  "HAVING",  "IN",       "INDEX",
    "INNER",      "INSERT",  "INTERSECT", "INTO",       "IS",     "JOIN",    "KEY",      "LEFT",
    "LIKE",       "NOT",     "NULL",      "OF",         "ON",     "OPTION",  "OR",       "ORDER",
    "OUTER",      "PRIMARY", "PUBLIC",    "REFERENCES", "REVOKE", "RIGHT",   "ROLLBACK", "SELECT",
    "SET",        "SOME",    "TABLE",     "THEN",       "TO",     "UNION",   "UNIQUE",   "UPDATE",
    "USE",        "VALUES",  "VIEW",      "WHEN",       "WHERE",  "WITH",
};

// Quoted names are not word tokens, so [order] stays usable as a name while a bare order does not.
bool is_reserved(const Token& token) {
    return is_keyword_in(token, kReserved);
}

// Statements of the store itself, which a batch must not run.
constexpr std::string_view kStoreOnly[] = {"ATTACH",  "DETACH",    "PRAGMA",  "VACUUM", "REINDEX",
                                           "ANALYZE", "SAVEPOINT", "RELEASE", "END",    "REPLACE"};

// Functions whose value is character, for "+" chains.
constexpr std::string_view kCharacterFunctions[] = {
    "LTRIM", "RTRIM", "SUBSTRING", "UPPER", "LOWER", "USER_NAME", "SUSER_NAME", "DB_NAME",
    "CHAR",  "SPACE", "REPLICATE", "RIGHT", "LEFT",  "REVERSE",   "STR"};

// The words must be in upper case, as is_keyword compares them unchanged. The search is linear,
// which suits the short lists here.
bool is_one_of(const Token& token, const auto& words) {
    return std::any_of(std::begin(words), std::end(words),
                       [&](std::string_view word) { return is_keyword(token, word); });
}

// Quotes inside the text are doubled, so O'Brien in single quotes becomes 'O''Brien'. It serves
// both for literals and, with double quotes, for names.
std::string sql_quoted(std::string_view text, char quote) {
    std::string result(1, quote);
    for (char c : text) {
        result += c;
        if (c == quote) result += quote;
    }
    result += quote;
    return result;
}

// Per parenthesis depth, whether a FROM list is being read there (depths past 63 never are).
class FromLists {
  public:
    // The new depth starts with its bit cleared, so it inherits nothing from an earlier
    // parenthesis at the same depth. The bits of the outer depths stay, and close() brings them
    // back into force.
    void open() {
        ++depth_;
        // The guard matters because shifting a 64-bit value by 64 or more is undefined.
        if (depth_ < 64) bits_ &= ~(std::uint64_t{1} << depth_);
    }
    void close() {
        // A stray ")" leaves the depth at 0 instead of making it negative, which would break the
        // shifts.
        if (depth_ > 0) --depth_;
    }
    void enter() {
        if (depth_ < 64) bits_ |= std::uint64_t{1} << depth_;
    }
    bool inside() const { return depth_ < 64 && (bits_ >> depth_ & 1) != 0; }
    bool at_top() const { return depth_ == 0; }

  private:
    int depth_ = 0;
    std::uint64_t bits_ = 0;
};

// One part of a dotted name: its value and its text for the store.
struct NamePart {
    // The value is unquoted, for comparing and looking up; the text is already quoted where the
    // source was. Both are empty for the left-out owner in "a..b".
    std::string value;
    std::string text;
};

// Rewrites one statement by changing the store text of single tokens and joining them at the end,
// so blanks and comments between untouched tokens survive. Methods take meaningful positions,
// which skip filler; sig_ maps these to token indexes, which out_ uses. Mixing the two kinds of
// index would change the wrong token.
class Translator {
  public:
    // The tokens, the schema and the statement are held by reference and the database name as a
    // view, so they must outlive the translator.
    Translator(const std::vector<Token>& tokens, std::string_view current_database,
               SchemaLookup& schema, TranslatedStatement& statement)
        : tokens_(tokens),
          current_database_(current_database),
          schema_(schema),
          statement_(statement) {
        out_.reserve(tokens.size());
        sig_.reserve(tokens.size());
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            out_.push_back(tokens[i].text);
            if (is_filler(tokens[i])) continue;
            sig_.push_back(i);
            // Grows in step with sig_, so it is indexed by meaningful position and not by token
            // index.
            reserved_.push_back(is_reserved(tokens[i]));
        }
    }

    bool run(ServerMessage& error);

  private:
    std::size_t size() const { return sig_.size(); }
    // Unchecked: p must be below size(). The helpers op, kw and is_name check the bound
    // themselves, so they may look ahead past the end.
    const Token& at(std::size_t p) const { return tokens_[sig_[p]]; }
    bool op(std::size_t p, std::string_view text) const {
        return p < size() && at(p).kind == TokenKind::kOperator && at(p).text == text;
    }
    bool kw(std::size_t p, std::string_view word) const {
        return p < size() && is_keyword(at(p), word);
    }
    bool is_name(std::size_t p) const {
        return p < size() && ((at(p).kind == TokenKind::kWord && !reserved_[p]) ||
                              at(p).kind == TokenKind::kQuotedName);
    }
    // Brackets become double quotes: [my table] gives "my table". Plain words pass as written.
    std::string part_text(std::size_t p) const {
        return at(p).kind == TokenKind::kQuotedName ? sql_quoted(at(p).value(), '"')
                                                    : std::string(at(p).text);
    }

    // The meaningful position of the ")" that closes the "(" at `p`; size() when none.
    std::size_t closing(std::size_t p) const;
    // The statement's text from meaningful position `from` on, as written.
    std::string text_from(std::size_t from) const;
    // Replaces the tokens of meaningful positions first..last by `text`.
    void replace(std::size_t first, std::size_t last, std::string text);

    bool classify(ServerMessage& error);
    bool procedure_call(std::size_t name, ServerMessage& error);
    // "a.b", "a..b", "a.b.c" from `p`: the parts and the position of the last one.
    std::size_t name_chain(std::size_t p, std::vector<NamePart>& parts) const;
    bool rewrite_names_and_literals(ServerMessage& error);
    // "(query) [AS] d (c1, c2)" from the "(" at `open`: the store names no columns of a derived
    // table, so it becomes "(WITH d(c1, c2) AS (query) SELECT * FROM d) d"; `list` and
    // `list_end` get the positions of the column list, which no longer prints.
    void name_derived_columns(std::size_t open, std::size_t& list, std::size_t& list_end);
    bool table_name(std::size_t first, std::size_t last, const std::vector<NamePart>& parts,
                    ServerMessage& error);
    // Rewrites the "+" chains of meaningful positions [begin, end); true when the range's value
    // is character.
    bool rewrite_additions(std::size_t begin, std::size_t end);
    void note_result_types();

    const std::vector<Token>& tokens_;
    std::string_view current_database_;
    SchemaLookup& schema_;
    TranslatedStatement& statement_;
    // Sets the store text of token `index`.
    void set_text(std::size_t index, std::string text) {
        // A list node does not move when more are added, so the views in out_ stay valid. In a
        // vector of strings, growth could move short texts and leave the views dangling.
        out_[index] = owned_.emplace_front(std::move(text));
    }

    std::vector<std::string_view> out_;                 // the text of each token for the store
    std::forward_list<std::string> owned_;              // the rewritten texts out_ refers to
    std::vector<std::size_t> sig_;                      // indexes of the meaningful tokens
    std::vector<bool> reserved_;                        // per meaningful token: a reserved word
    // Filled while names are rewritten and read by the two later steps, which need the type
    // without its added quotes.
    std::map<std::size_t, std::string> convert_types_;  // CONVERT position -> its type text
};

std::size_t Translator::closing(std::size_t p) const {
    int depth = 0;
    for (std::size_t q = p; q < size(); ++q) {
        if (op(q, "(")) ++depth;
        if (op(q, ")") && --depth == 0) return q;
    }
    return size();
}

// Reads the source tokens and not out_, so the comments and spacing in between are kept; only
// blanks at the end are cut.
std::string Translator::text_from(std::size_t from) const {
    std::string text;
    for (std::size_t i = sig_[from]; i < tokens_.size(); ++i) text += tokens_[i].text;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// The whole text goes into the first token and the rest are emptied, including blanks and comments
// lying between them.
void Translator::replace(std::size_t first, std::size_t last, std::string text) {
    set_text(sig_[first], std::move(text));
    for (std::size_t i = sig_[first] + 1; i <= sig_[last]; ++i) out_[i] = {};
}

// The tokens must hold at least one meaningful one, since the first is read unchecked.
// Classification comes first and may finish the job; plain SQL then goes through names, additions
// and result types in that order.
bool Translator::run(ServerMessage& error) {
    if (is_one_of(at(0), kStoreOnly)) {
        error = syntax_error_near(at(0).text);
        return false;
    }
    if (!classify(error)) return false;
    // The other kinds are described by the fields classify has set, so no SQL is assembled from
    // out_ for them.
    if (statement_.kind != StatementKind::kSql) return true;
    if (!rewrite_names_and_literals(error)) return false;
    if (std::any_of(sig_.begin(), sig_.end(),
                    [&](std::size_t i) { return tokens_[i].text == "+"; })) {
        // Must follow the name pass, which fills the table list and the CONVERT types that decide
        // whether a chain is character.
        rewrite_additions(0, size());
    }
    note_result_types();
    // The total is added up first so that the final text is built with one allocation at most.
    std::size_t size = 0;
    for (std::string_view text : out_) size += text.size();
    statement_.sql.reserve(size);
    for (std::string_view text : out_) statement_.sql += text;
    return true;
}

// Sets the kind, and the fields that go with it, for statements recognised by their first words.
// Other SQL returns true with the kind as it was. Checks run in order, so the procedure call
// without EXEC has to come last.
bool Translator::classify(ServerMessage& error) {
    // Reports the token at p, or the last one when the statement ended too early. It returns false
    // so that callers can return its result directly.
    const auto bad = [&](std::size_t p) {
        error = syntax_error_near(p < size() ? at(p).text : at(size() - 1).text);
        return false;
    };
    const auto transaction_word = [&](std::size_t p) {
        return kw(p, "TRAN") || kw(p, "TRANSACTION");
    };
    // BEGIN TRAN [name], COMMIT [TRAN [name] | WORK], ROLLBACK likewise, SAVE TRAN name.
    const auto transaction = [&](StatementKind kind, bool word_required) {
        std::size_t p = 1;
        // For "BEGIN TRAN t1" the name at position 2 becomes the target and p moves to 3, the
        // size. A bare "COMMIT" has p = 1, which is its size too.
        if (transaction_word(p)) {
            if (is_name(p + 1)) statement_.target = at(p + 1).value();
            p = is_name(p + 1) ? p + 2 : p + 1;
        } else if (word_required) {
            // BEGIN and SAVE need the transaction word, so the error is reported near the first
            // word itself.
            return bad(0);
        } else if (kw(p, "WORK")) {
            ++p;
        }
        // Anything left over after the accepted form is an error, not ignored.
        if (p != size()) return bad(p);
        statement_.kind = kind;
        return true;
    };
    if (kw(0, "USE")) {
        if (size() != 2 || !is_name(1)) return bad(1);
        statement_.kind = StatementKind::kUse;
        statement_.target = at(1).value();
        return true;
    }
    if (kw(0, "BEGIN")) return transaction(StatementKind::kBeginTran, true);
    if (kw(0, "COMMIT")) return transaction(StatementKind::kCommitTran, false);
    if (kw(0, "ROLLBACK")) return transaction(StatementKind::kRollbackTran, false);
    if (kw(0, "SAVE")) {
        if (!transaction(StatementKind::kSaveTran, true)) return false;
        // The shared helper lets the name be absent, but a savepoint needs one.
        return !statement_.target.empty() || bad(size() - 1);
    }
    if (kw(0, "GRANT") || kw(0, "REVOKE")) {
        statement_.kind = StatementKind::kPermission;
        // The rest is not parsed here; the statement is handed on as written.
        statement_.sql = text_from(0);
        return true;
    }
    if (kw(0, "CREATE") && kw(1, "DATABASE")) {
        if (size() != 3 || !is_name(2)) return bad(2);
        statement_.kind = StatementKind::kCreateDatabase;
        statement_.target = at(2).value();
        return true;
    }
    if (kw(0, "EXEC") || kw(0, "EXECUTE")) {
        if (!is_name(1)) return bad(1);
        return procedure_call(1, error);
    }
    // A first word that is a name, with no "." or "(" after it, is a procedure call without EXEC.
    // This relies on kReserved: a statement word missing from that list and not handled above
    // would be taken for a procedure.
    if (is_name(0) && !op(1, ".") && !op(1, "(")) return procedure_call(0, error);
    return true;
}

// name [arg {, arg}], each arg a name, text or number, optionally "@parameter = value".
bool Translator::procedure_call(std::size_t name, ServerMessage& error) {
    statement_.kind = StatementKind::kProcedure;
    statement_.target = at(name).value();
    std::size_t p = name + 1;
    while (p < size()) {
        // The parameter name and "=" are skipped and not kept, so arguments are recorded by their
        // written order alone.
        if (at(p).kind == TokenKind::kWord && at(p).text.front() == '@' && op(p + 1, "=")) p += 2;
        std::string sign;
        // The tokenizer gives "-" as a token of its own, so -5 is put together again here. A sign
        // before a name or a text is refused.
        if (op(p, "-")) {
            sign = "-";
            ++p;
        }
        const bool value = p < size() && (is_name(p) || at(p).kind == TokenKind::kString ||
                                          at(p).kind == TokenKind::kNumber);
        if (!value || (!sign.empty() && at(p).kind != TokenKind::kNumber)) {
            error = syntax_error_near(p < size() ? at(p).text : at(name).text);
            return false;
        }
        // Texts lose their quotes here, so 'it''s' is passed on as it's and can no longer be told
        // from a name.
        statement_.arguments.push_back(sign + std::string(at(p).value()));
        ++p;
        if (p < size() && !op(p, ",")) {
            error = syntax_error_near(at(p).text);
            return false;
        }
        if (p < size()) ++p;
    }
    return true;
}

// Gives "pubs..titles" as three parts with an empty middle one, so the count shows the place of
// each part. The parts hold copies, and the returned position lets the caller replace the whole
// chain.
std::size_t Translator::name_chain(std::size_t p, std::vector<NamePart>& parts) const {
    parts = {{std::string(at(p).value()), part_text(p)}};
    std::size_t last = p;
    std::size_t q = p + 1;
    while (op(q, ".")) {
        if (op(q + 1, ".") && is_name(q + 2)) {  // "a..b": no owner
            parts.push_back({"", ""});
            parts.push_back({std::string(at(q + 2).value()), part_text(q + 2)});
            last = q + 2;
        } else if (is_name(q + 1)) {
            parts.push_back({std::string(at(q + 1).value()), part_text(q + 1)});
            last = q + 1;
        } else {
            // A dot without a name after it, as in "t.*", is left outside the chain.
            break;
        }
        q = last + 1;
    }
    return last;
}

// Records a table and reduces its name to what the store needs: the owner is dropped from the
// text, and the database is kept only when it is not the current one. With master current,
// "pubs..titles" becomes "pubs".titles; with pubs current, just titles.
bool Translator::table_name(std::size_t first, std::size_t last, const std::vector<NamePart>& parts,
                            ServerMessage& error) {
    if (parts.size() > 3) {
        error = syntax_error_near(at(first).text);
        return false;
    }
    ObjectName name;
    name.name = parts.back().value;
    if (parts.size() >= 2) name.owner = parts[parts.size() - 2].value;
    if (parts.size() == 3) name.database = parts[0].value;
    std::string text = parts.back().text;
    if (!name.database.empty() && !platform::equal_case_blind(name.database, current_database_)) {
        text = sql_quoted(name.database, '"') + "." + text;
        // Added once per mention, so a database can appear repeatedly.
        statement_.databases.push_back(name.database);
    }
    // An unquoted single name already prints correctly and is left alone.
    if (last != first || text != at(first).text) replace(first, last, text);
    // The test on first keeps the unsigned subtraction from wrapping at position 0. Only the first
    // table or view of the statement is noted as created or dropped.
    if (first >= 1 && (kw(first - 1, "TABLE") || kw(first - 1, "VIEW"))) {
        if (kw(0, "CREATE") && !statement_.created) statement_.created = name;
        if (kw(0, "DROP") && !statement_.dropped) statement_.dropped = name;
    }
    // The name is moved away here, so this must stay after its other uses.
    statement_.tables.push_back(std::move(name));
    return true;
}

// Walks the statement once from left to right. The words before a name decide its treatment:
// expect_table is set by words such as FROM or INTO and used up by the next name, so the alias in
// "FROM titles t" passes as a plain name. Branches that handle several tokens set p to the last of
// them, as the loop then adds one.
bool Translator::rewrite_names_and_literals(ServerMessage& error) {
    bool expect_table = false;
    bool expect_index = false;  // DROP INDEX table.index
    FromLists in_from_list;
    // Position 2 covers a word in between, as in CREATE UNIQUE INDEX. In such a statement ON
    // introduces a table; elsewhere it starts a join condition.
    const bool create_index = kw(0, "CREATE") && (kw(1, "INDEX") || kw(2, "INDEX"));
    std::size_t column_list = size();  // a derived table's column list, rewritten already
    std::size_t column_list_end = size();
    for (std::size_t p = 0; p < size(); ++p) {
        const Token& token = at(p);
        // The list was moved into the text of the opening parenthesis. Walking it again could set
        // the text of a quoted name and print it a second time.
        if (p == column_list) {
            p = column_list_end;
            continue;
        }
        if (op(p, "(")) {
            // Only the parentheses and the column list are handled there; the query inside is
            // still walked by this loop.
            if (expect_table && kw(p + 1, "SELECT")) {
                name_derived_columns(p, column_list, column_list_end);
            }
            in_from_list.open();
            expect_table = false;
        } else if (op(p, ")")) {
            // What follows a closed derived table is its alias, not another table.
            in_from_list.close();
            expect_table = false;
        } else if (op(p, ",")) {
            expect_table = in_from_list.inside();
        } else if (token.kind == TokenKind::kString) {
            // A string that parses as a datetime is put into the one form format_datetime_text
            // gives; other strings keep their source text.
            if (const std::optional<DateTimeParts> parts = parse_datetime_text(token.value())) {
                set_text(sig_[p], sql_quoted(format_datetime_text(*parts), '\''));
            }
        } else if (token.kind == TokenKind::kHex) {
            // An odd number of digits gets one leading zero to make whole bytes: 0xAFF becomes
            // X'0AFF', and a bare 0x becomes X''.
            const std::string digits(token.text.substr(2));
            set_text(sig_[p], "X'" + std::string(digits.size() % 2, '0') + digits + "'");
        } else if (token.kind == TokenKind::kWord && reserved_[p]) {
            if (is_keyword(token, "FROM")) {
                in_from_list.enter();
                expect_table = true;
            } else if (is_one_of(token, std::initializer_list<std::string_view>{
                                            "JOIN", "INTO", "UPDATE", "TABLE", "VIEW"})) {
                expect_table = true;
            } else if (is_keyword(token, "ON")) {
                expect_table = create_index;
            } else if (is_keyword(token, "INDEX")) {
                // Only DROP INDEX names an index through its table; CREATE INDEX gives a plain
                // name.
                expect_index = kw(0, "DROP");
            } else if ((is_keyword(token, "FOR") && kw(p + 1, "BROWSE") && in_from_list.at_top()) ||
                       (is_keyword(token, "WITH") && kw(0, "CREATE") && kw(1, "VIEW") &&
                        kw(p + 1, "CHECK") && kw(p + 2, "OPTION") && p + 3 == size())) {
                // Dropped: the store has no browse mode, and its views take no changes, so a
                // view's check option has nothing to check.
                for (std::size_t i = sig_[p]; i < out_.size(); ++i) out_[i] = {};
                break;
            } else {
                expect_table = false;
            }
        } else if (is_keyword(token, "CONVERT") && op(p + 1, "(")) {
            // Finds the comma that ends the type. Counting parentheses skips the one inside
            // numeric(8,2), which is at depth 1.
            std::size_t comma = p + 2;
            int depth = 0;
            while (comma < size() && !(depth == 0 && (op(comma, ",") || op(comma, ")")))) {
                if (op(comma, "(")) ++depth;
                if (op(comma, ")")) --depth;
                ++comma;
            }
            if (!op(comma, ",") || comma == p + 2) {
                error = syntax_error_near("CONVERT");
                return false;
            }
            std::string type;
            // Joined from the source tokens, so blanks inside the type text are kept.
            for (std::size_t i = sig_[p + 2]; i < sig_[comma]; ++i) type += tokens_[i].text;
            while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) {
                type.pop_back();
            }
            // The key is the position of the word CONVERT, where the later steps look it up.
            convert_types_[p] = type;
            // The type becomes a text argument: CONVERT(varchar(10), x) turns into
            // CONVERT('varchar(10)', x), so the store need not read a type there.
            replace(p + 2, comma - 1, sql_quoted(type, '\''));
            // The loop jumps over this parenthesis, so it is counted by hand; otherwise its ")"
            // would close one level too many.
            in_from_list.open();  // the "(" after CONVERT
            p = comma - 1;
        } else if (is_keyword(token, "DATEPART") && op(p + 1, "(") &&
                   at(p + 2).kind == TokenKind::kWord && op(p + 3, ",")) {
            // The date part is passed as a text, so DATEPART(month, d) becomes DATEPART('month',
            // d) and month is not read as a column.
            set_text(sig_[p + 2], sql_quoted(at(p + 2).text, '\''));
            in_from_list.open();
            p += 2;
        } else if (is_name(p) && !expect_table && !op(p + 1, ".")) {  // a plain name
            if (token.kind == TokenKind::kQuotedName) set_text(sig_[p], part_text(p));
            expect_index = false;
        } else if (is_name(p)) {
            std::vector<NamePart> parts;
            const std::size_t last = name_chain(p, parts);
            if (expect_table) {
                if (!table_name(p, last, parts, error)) return false;
            } else if (expect_index && parts.size() == 2) {
                // DROP INDEX titles.title_ind keeps just title_ind.
                replace(p, last, parts.back().text);
            } else if (parts.size() >= 3) {
                // A column keeps its table and its own name: dbo.titles.price becomes
                // titles.price, and pubs..titles.price gives the same.
                replace(p, last, parts[parts.size() - 2].text + "." + parts.back().text);
            } else if (parts.size() == 2) {
                replace(p, last, parts[0].text + "." + parts[1].text);
            }
            // One name uses up either expectation, so neither carries over to the alias or the
            // next word.
            expect_table = expect_index = false;
            p = last;
        } else {
            expect_table = false;
        }
    }
    return true;
}

// For example, "(SELECT a, b FROM t) AS d (x, y)" becomes "(WITH d(x, y) AS (SELECT a, b FROM t)
// SELECT * FROM d) AS d". The checks come before the first change, so a form that fails them is
// left exactly as written.
void Translator::name_derived_columns(std::size_t open, std::size_t& list, std::size_t& list_end) {
    const std::size_t close = closing(open);
    std::size_t name = close + 1;
    if (kw(name, "AS")) ++name;
    if (close >= size() || !is_name(name) || !op(name + 1, "(")) return;
    const std::size_t end = closing(name + 1);
    std::string columns;
    for (std::size_t p = name + 2; p < end; ++p) {
        // Counted from the alias, names stand at offsets 2, 4, 6 and commas at 3, 5, so an odd
        // offset must be a comma.
        const bool separator = (p - name) % 2 == 1;
        if (separator ? !op(p, ",") : !is_name(p)) return;  // not a plain list of names
        columns += separator ? ", " : part_text(p);
    }
    if (end >= size() || columns.empty()) return;
    const std::string alias = part_text(name);
    set_text(sig_[open], "(WITH " + alias + "(" + columns + ") AS (");
    set_text(sig_[close], ") SELECT * FROM " + alias + ")");
    // Only the list is emptied; the alias before it still prints after the new closing
    // parenthesis.
    replace(name + 1, end, "");
    list = name + 1;
    list_end = end;
}

// The store joins texts with "||", so "+" is changed where a chain has a character operand: "lname
// + ', ' + fname" gets two "||", while "1 + 2" keeps its plus. Pluses are collected first and
// changed when the chain ends, because the deciding operand may come last. Parentheses are handled
// by recursion as ranges of their own.
bool Translator::rewrite_additions(std::size_t begin, std::size_t end) {
    bool range_is_character = false;
    bool chain_is_character = false;
    bool have_operand = false;
    std::vector<std::size_t> pluses;        // "+" positions of the chain
    std::vector<std::string_view> columns;  // column names among the chain's operands
    const auto finish_chain = [&] {
        // The schema is asked only when a plus is waiting and no operand has settled the matter;
        // one character column is enough.
        if (!pluses.empty() && !chain_is_character) {
            chain_is_character = std::any_of(columns.begin(), columns.end(), [&](auto column) {
                return schema_.is_character_column(statement_.tables, column);
            });
        }
        if (chain_is_character) {
            // A string literal lives as long as the program, so out_ can view it without a copy in
            // owned_.
            for (std::size_t p : pluses) out_[sig_[p]] = "||";
            range_is_character = true;
        }
        chain_is_character = have_operand = false;
        pluses.clear();
        columns.clear();
    };
    for (std::size_t p = begin; p < end; ++p) {
        const Token& token = at(p);
        if (op(p, "(")) {
            // An unclosed parenthesis runs to the end of the range, which keeps the recursion
            // inside it.
            const std::size_t close = std::min(closing(p), end);
            const bool call = p > begin && at(p - 1).kind == TokenKind::kWord;
            const bool inner = rewrite_additions(p + 1, close);
            // A group passes its result on, so ('a') + b is character. For a call the function
            // decides, not its arguments: CHARINDEX('a', x) + 1 stays a sum.
            if (!call) chain_is_character |= inner;
            have_operand = true;
            p = close;
        } else if (op(p, "+") || op(p, "-") || op(p, "||")) {
            // A plus with no operand before it is a sign and is kept as written.
            if (have_operand && token.text == "+") pluses.push_back(p);
            if (token.text == "||") chain_is_character = true;
            have_operand = false;
        } else if (token.kind == TokenKind::kString) {
            chain_is_character = have_operand = true;
        } else if (token.kind == TokenKind::kNumber || token.kind == TokenKind::kHex ||
                   op(p, "*") || op(p, "/") || op(p, "%") || op(p, ".")) {
            // These operators leave the chain open, so the factors of a product belong to the same
            // chain as its sum.
            have_operand =
                token.kind == TokenKind::kNumber || token.kind == TokenKind::kHex || have_operand;
        } else if (token.kind == TokenKind::kOperator || reserved_[p]) {
            // Commas, comparisons and reserved words end a chain. In "SELECT a + 'x', b + 1" the
            // comma keeps the text of the first item from affecting the second.
            finish_chain();
        } else if (op(p + 1, "(")) {  // a function
            const auto type = convert_types_.find(p);
            if (type != convert_types_.end()) {
                // A declaration that names no server type counts as not character.
                const std::optional<ServerType> server = server_type_of_declaration(type->second);
                chain_is_character |= server && server->character;
            } else {
                chain_is_character |= is_one_of(token, kCharacterFunctions);
            }
            have_operand = true;
        } else {  // a name; only the last part of a dotted one is the column
            // In t.name the t is followed by a dot and is skipped, so only name is looked up.
            if (!op(p + 1, ".")) columns.push_back(token.value());
            have_operand = true;
        }
    }
    // The last chain has no token after it to end it.
    finish_chain();
    return range_is_character;
}

// Notes one type code per select item, in order, with 0 where it is not known. An item is judged
// by its first token alone, so only a leading CONVERT or one of the functions below gives a code.
void Translator::note_result_types() {
    if (!kw(0, "SELECT")) return;
    std::size_t p = kw(1, "DISTINCT") || kw(1, "ALL") ? 2 : 1;
    while (p < size() && !kw(p, "FROM") && !kw(p, "INTO") && !kw(p, "UNION")) {
        // A star stands for an unknown number of columns, so later positions could not be matched.
        // The items before it stay noted: "SELECT GETDATE(), *" leaves one entry.
        if (op(p, "*") || (op(p + 1, ".") && op(p + 2, "*"))) return;  // columns unknown here
        int type = 0;
        const auto convert = convert_types_.find(p);
        if (convert != convert_types_.end()) {
            const std::optional<ServerType> server = server_type_of_declaration(convert->second);
            type = server ? server->code : 0;
        } else if (op(p + 1, "(")) {
            if (kw(p, "GETDATE")) type = DB_TYPE_DATETIME;
            if (kw(p, "DATALENGTH") || kw(p, "CHARINDEX") || kw(p, "DATEPART")) type = DB_TYPE_INT;
            if (kw(p, "USER_NAME") || kw(p, "SUSER_NAME") || kw(p, "DB_NAME")) {
                type = DB_TYPE_VARCHAR;
            }
        }
        statement_.result_types.push_back(type);
        // On to the next item.
        while (p < size() && !op(p, ",") && !kw(p, "FROM") && !kw(p, "INTO") && !kw(p, "UNION")) {
            // Jumps over whole parentheses, so the comma in DATEPART(month, d) or a FROM in a
            // subquery does not end the item.
            p = op(p, "(") ? closing(p) + 1 : p + 1;
        }
        if (op(p, ",")) ++p;
    }
}

}  // namespace

bool translate_statement(const std::vector<Token>& tokens, std::string_view current_database,
                         SchemaLookup& schema, TranslatedStatement& statement,
                         ServerMessage& error) {
    // The translator appends to the lists of the statement, so leftovers from an earlier use must
    // go first.
    statement = TranslatedStatement{};
    Translator translator(tokens, current_database, schema, statement);
    return translator.run(error);
}

// The quoted text begins with the opening quote or bracket itself, as tokenize cuts it from there.
ServerMessage unclosed_quote_message(const TokenizeError& error) {
    return {105, 1, 15,
            "Unclosed quotation mark before the character string '" + error.near + "'."};
}

// The text is copied into the message, so the view passed in need not outlive the call.
ServerMessage syntax_error_near(std::string_view near) {
    return {102, 1, 15, "Incorrect syntax near '" + std::string(near) + "'."};
}

}  // namespace dblib
