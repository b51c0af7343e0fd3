// The lexer: every token kind, the reserved words and function names, sign folding, comments,
// embedded NULs and saving the lexer mid-text.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "sqldriver/parser/lexer.h"
#include "sqldriver/parser/tests/lexer_fixture.h"
#include "sqldriver/runtime/keywords.h"

namespace {

using kuv_parser_test::ScanAll;
using kuv_parser_test::Units;
using kuv_value_test::Text;

// Pins down the token codes the lexer gives and the state it keeps between tokens. Tables of texts
// go through ExpectScans, which lexes to the end and compares the whole stream and the error code;
// the end token is not part of a stream. Tests of identifier texts, sub-codes and token positions
// call NextToken themselves, because those accessors describe the current token. The last test
// stops at successive tokens, copies the lexer and checks that the original and the restored copy
// go on alike.
struct TokenCase {
    const char* text;
    std::vector<int> tokens;
    EKuvErrorCode error = 0;
};

// Tokens and code are both compared, and a mismatch does not stop the loop, so one run reports
// every row that differs.
void ExpectScans(const std::vector<TokenCase>& cases) {
    for (const auto& c : cases) {
        const auto scan = ScanAll(std::string(c.text));
        EXPECT_EQ(scan.tokens, c.tokens) << c.text;
        EXPECT_EQ(scan.error, c.error) << c.text;
    }
}

// Code 0 is a token like the others, given for a semicolon, a lone bar or a #, and the scan goes
// on after it. The next unit can decide the code: a colon before a name is 3 but before a blank
// 26, and a point before a digit starts a number, so a.5 is {2, 1} where b.c is {2, 25, 2}. An
// empty delimited identifier raises 14152.
TEST(LexerTokensTest, EveryTokenKind) {
    ExpectScans({
        {"", {}},
        {";", {0}},
        {"'a'", {1}},
        {"abc \"Mixed\"", {2, 2}},
        {":name ?", {3, 4}},
        {"a + b - c * d / e", {2, 10, 2, 11, 2, 12, 2, 13, 2}},
        {"a || b", {2, 15, 2}},
        {"a | b", {2, 0, 2}},
        {"a = b <> c < d <= e > f >= g", {2, 16, 2, 17, 2, 18, 2, 19, 2, 20, 2, 21, 2}},
        {"a>>b", {2, 20, 20, 2}},
        {"(a, b.c)", {22, 2, 24, 2, 25, 2, 23}},
        {": 1", {26, 1}},
        {"@x", {27, 2}},
        {"#", {0}},
        {"a.5", {2, 1}},
        {"\"\"", {}, 14152},
        {"\"ab", {}, 14083},
        {"'ab", {}, 14083},
    });
}

TEST(LexerTokensTest, IdentifiersAndQuotedTexts) {
    CKuvLexer lexer(Units("abc_9 \"a\"\"b\" :par 'it''s' x"));
    EXPECT_EQ(lexer.NextToken(), kKuvTokenIdentifier);
    // Plain names and parameter names are folded to upper case; a delimited one keeps its case and
    // turns a doubled quote into one.
    EXPECT_EQ(Text(lexer.Identifier().Text()), "ABC_9");
    EXPECT_FALSE(lexer.Identifier().IsDelimited());
    EXPECT_EQ(lexer.NextToken(), kKuvTokenIdentifier);
    EXPECT_EQ(Text(lexer.Identifier().Text()), "a\"b");
    EXPECT_TRUE(lexer.Identifier().IsDelimited());
    EXPECT_EQ(lexer.NextToken(), kKuvTokenNamedParam);
    EXPECT_EQ(Text(lexer.Identifier().Text()), "PAR");
    EXPECT_EQ(lexer.NextToken(), kKuvTokenLiteral);
    CKuvUcStr text;
    lexer.Literal()->GetString(text);
    EXPECT_EQ(Text(text), "it's");
    EXPECT_EQ(lexer.NextToken(), kKuvTokenIdentifier);
    EXPECT_EQ(lexer.NextToken(), kKuvTokenEnd);
    EXPECT_EQ(lexer.NextToken(), kKuvTokenEnd);  // and again
}

// The 256-unit limit applies to quoted texts, not to plain names.
TEST(LexerTokensTest, IdentifiersHaveNoLengthLimit) {
    const std::string name(5000, 'q');
    CKuvLexer lexer(Units(name));
    ASSERT_EQ(lexer.NextToken(), kKuvTokenIdentifier);
    EXPECT_EQ(lexer.Identifier().Text().Length(), 5000);
}

// The reserved word's code by the table's rule: 28 plus its position up to DEC, DECIMAL like
// DEC, 27 plus the position after it.
int ExpectedWordCode(int position) {
    // DEC is at position 48 and DECIMAL at 49, so both give 76: 28 + 48 and 27 + 49. From there on
    // the codes run one lower, and ZONE at the last position, 211, gives 27 + 211 = 238.
    return position <= 48 ? 28 + position : 27 + position;
}

std::string MixedCase(const std::string& word) {
    std::string out = word;
    // Lowers every second letter from the first, so SELECT becomes sElEcT. The cast to unsigned
    // char is needed because tolower is undefined for negative values.
    for (std::size_t i = 0; i < out.size(); i += 2)
        out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
    return out;
}

TEST(LexerTokensTest, EveryReservedWordInAnyCase) {
    // The expected codes come from positions in the table, so a word added or removed would shift
    // those after it.
    ASSERT_EQ(KuvReservedWordCount(), 212);
    for (int i = 0; i < KuvReservedWordCount(); ++i) {
        const std::string word = KuvReservedWords()[i].text;
        std::string lower = word;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const std::string& form : {word, lower, MixedCase(word)}) {
            // A typed literal's word stays a keyword when no quote follows.
            const auto scan = ScanAll(form + " x");
            ASSERT_EQ(scan.error, 0) << form;
            ASSERT_EQ(scan.tokens.size(), 2U) << form;
            EXPECT_EQ(scan.tokens[0], ExpectedWordCode(i)) << form;
        }
    }
    EXPECT_EQ(ScanAll(std::string("DEC DECIMAL ZONE")).tokens, (std::vector<int>{76, 76, 238}));
}

// Sub-codes start again at 0 for each token kind, so a function is known by the token and sub-code
// together: AVG and LOWER differ in both, AVG and CONVERT in the token alone. CHARACTER_LENGTH and
// CHAR_LENGTH are one function with sub-code 1.
TEST(LexerTokensTest, FunctionNamesWithSubCodes) {
    const struct {
        const char* word;
        EKuvToken token;
        int sub_code;
    } cases[] = {
        {"AVG", kKuvTokenSetFunction, 0},
        {"count", kKuvTokenSetFunction, 1},
        {"Max", kKuvTokenSetFunction, 2},
        {"MIN", kKuvTokenSetFunction, 3},
        {"SUM", kKuvTokenSetFunction, 4},
        {"BIT_LENGTH", kKuvTokenNumericFunction, 0},
        {"CHARACTER_LENGTH", kKuvTokenNumericFunction, 1},
        {"char_length", kKuvTokenNumericFunction, 1},
        {"EXTRACT", kKuvTokenNumericFunction, 2},
        {"OCTET_LENGTH", kKuvTokenNumericFunction, 3},
        {"POSITION", kKuvTokenNumericFunction, 4},
        {"CONVERT", kKuvTokenStringFunction, 0},
        {"LOWER", kKuvTokenStringFunction, 1},
        {"SUBSTRING", kKuvTokenStringFunction, 2},
        {"TRANSLATE", kKuvTokenStringFunction, 3},
        {"TRIM", kKuvTokenStringFunction, 4},
        {"upper", kKuvTokenStringFunction, 5},
        {"CURRENT_DATE", kKuvTokenDatetimeFunction, 0},
        {"CURRENT_TIME", kKuvTokenDatetimeFunction, 1},
        {"Current_Timestamp", kKuvTokenDatetimeFunction, 2},
    };
    for (const auto& c : cases) {
        CKuvLexer lexer(Units(c.word));
        EXPECT_EQ(lexer.NextToken(), c.token) << c.word;
        EXPECT_EQ(lexer.SubCode(), c.sub_code) << c.word;
    }
    EXPECT_EQ(ScanAll(std::string("Select")).tokens, (std::vector<int>{192}));
}

// A sign joins a number across blanks, and several may fold, so + + -.5 is one literal. Before a
// name a plus vanishes while a minus stays as 11. The point in -.x has no digit after it, so
// nothing folds and the stream is {11, 25, 2}.
TEST(LexerSignTest, FoldsOnlyAfterTheTokensThatAllowIt) {
    ExpectScans({
        {"a<-1", {2, 18, 11, 1}},
        {"a=-1", {2, 16, 1}},
        {"(+5)", {22, 1, 23}},
        {"a+5", {2, 10, 1}},
        {"- 5", {1}},
        {"+ 5", {1}},
        {"-a", {11, 2}},
        {"+a", {2}},
        {"+ + -.5", {1}},
        {"-.x", {11, 25, 2}},
    });
    // After each token of the folding list a minus joins the number; after others it does not.
    const struct {
        const char* before;
        bool folds;
    } cases[] = {
        {"1 +", true},   {"1 -", true},   {"1 *", true},  {"1 /", true},   {"a =", true},
        {"a <>", true},  {"(", true},     {"a,", true},   {"a", false},    {"1", false},
        {"a <", false},  {"a <=", false}, {"a >", false}, {"a >=", false}, {")", false},
        {"a ||", false}, {"?", false},
    };
    for (const auto& c : cases) {
        // The blank before -7 matters: without it the row "1 -" would end in two minus signs,
        // which start a comment.
        const auto with = ScanAll(std::string(c.before) + " -7");
        const auto alone = ScanAll(std::string(c.before));
        ASSERT_EQ(with.error, 0) << c.before;
        // The text before the sign is lexed alone to count its own tokens. For "1 +" the counts
        // are 3 and 2, so the folded -7 added 1; for "a" they are 3 and 1, so minus and number
        // added 2. Were the longer text to give fewer tokens, the unsigned difference would wrap
        // and fail the check.
        const std::size_t added = with.tokens.size() - alone.tokens.size();
        EXPECT_EQ(added, c.folds ? 1U : 2U) << c.before;
        EXPECT_EQ(with.tokens.back(), 1) << c.before;
    }
}

TEST(LexerTextTest, CommentsSeparateTokensLikeBlanks) {
    ExpectScans({
        {"SELECT price -- discount\nFROM t", {192, 2, 108, 2}},
        {"a--b", {2}},
        {"a -- all of it", {2}},
        {"a --\r\n- 1", {2, 11, 1}},
        {"a /* b */", {2, 13, 12, 2, 12, 13}},
        {"'--' x", {1, 2}},
    });
}

TEST(LexerTextTest, AnEmbeddedNulIsAnUnexpectedCharacter) {
    // The length is given because a constructor from the pointer alone would stop at the NUL: 13
    // units before it, the NUL itself and 12 after make 26.
    const std::string text("DELETE FROM t\0WHERE id = 5", 26);
    const auto scan = ScanAll(text);
    EXPECT_EQ(scan.error, 0);
    EXPECT_EQ(scan.tokens, (std::vector<int>{81, 108, 2, 0, 233, 2, 16, 1}));
    // Inside a quoted text it is refused rather than dropped.
    EXPECT_EQ(ScanAll(std::string("'a\0b'", 5)).error, 14152);
    // The NUL is added as a char of its own, since \0 directly before the 1 in one string would be
    // read as the octal escape \01.
    EXPECT_EQ(ScanAll(std::string("DATE '1996-01-0") + '\0' + "1'").error, 14152);
}

// Positions count from 1 and include the blanks before a token. COMMIT fills 1 to 6, so the next
// token starts at 7, the first blank, although x stands at 9. The end token starts at 10, one past
// the text.
TEST(LexerTextTest, TokenStartIsTheFirstUnitAfterThePreviousToken) {
    CKuvLexer lexer(Units("COMMIT  x"));
    lexer.NextToken();
    EXPECT_EQ(lexer.TokenStart(), 1);
    lexer.NextToken();
    EXPECT_EQ(lexer.TokenStart(), 7);
    lexer.NextToken();
    EXPECT_EQ(lexer.TokenStart(), 10);
}

TEST(LexerTextTest, ACopyMadeMidTextGivesTheSameStream) {
    const CKuvUcStr text =
        Units("SELECT a, 'x', 1.5, B'01', DATE '2000-01-02', INTERVAL '1:2' HOUR TO MINUTE FROM t");
    // The text has 14 tokens, so the copies are made before the first token, after the first, and
    // so on up to the last one, t.
    for (int stop = 0; stop < 14; ++stop) {
        CKuvLexer lexer(text);
        for (int i = 0; i < stop; ++i) lexer.NextToken();
        CKuvLexer saved;
        saved = lexer;
        // Scanning through the reference runs this lexer to its end, so it must be restored from
        // saved before the second scan. The assignment thus also replaces a lexer that has
        // finished.
        const auto first = ScanAll(lexer);
        lexer = saved;
        const auto again = ScanAll(lexer);
        EXPECT_EQ(first.tokens, again.tokens) << stop;
        // At stop 0 no token has been read, so there is no literal to compare.
        if (stop > 0 && saved.Literal()) {
            CKuvUcStr a, b;
            CKuvLexer copy(saved);
            copy.Literal()->GetLiteral(a);
            saved.Literal()->GetLiteral(b);
            EXPECT_EQ(Text(a), Text(b)) << stop;
            EXPECT_NE(copy.Literal(), saved.Literal());  // each lexer's own holder
        }
    }
}

}  // namespace
