// The lexer's literals: numbers, texts, bit and hexadecimal strings, introducers, datetime and
// interval texts, each with its limits and errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sqldriver/parser/tests/lexer_fixture.h"
#include "sqldriver/runtime/charset.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/datetime.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

using kuv_parser_test::LiteralOf;
using kuv_parser_test::ScanAll;
using kuv_value_test::Text;

// Runs literal texts through the lexer and checks the type, value and limits of what comes out.
// The number and bit-string tables go through LiteralOf, whose cloned holder outlives the lexer,
// and compare the error code before touching the value. ScanAll serves where the token count or an
// error is the point. A lexer driven by hand shows what carries over from one token to the next,
// such as an introducer's character set.
struct NumberCase {
    const char* text;
    int type_code;  // 0: the scan raises `error`
    double value;
    EKuvErrorCode error = 0;
};

TEST(LexerLiteralTest, Numbers) {
    // Declared ahead of the table because its row keeps just the pointer from c_str().
    const std::string seventy_digits = "1" + std::string(69, '0');
    // INTEGER ends at 2147483646 in either sign; one further makes a DECIMAL. An exponent makes a
    // DOUBLE. Underflow is accepted, 1E-400 giving 0, while 1E400 raises 8707, as does an exponent
    // without a digit.
    const NumberCase cases[] = {
        {"0", kKuvTypeInteger, 0},
        {"2147483646", kKuvTypeInteger, 2147483646.0},
        {"-2147483646", kKuvTypeInteger, -2147483646.0},
        {"2147483647", kKuvTypeDecimal, 2147483647.0},
        {"-2147483647", kKuvTypeDecimal, -2147483647.0},
        {"1.5", kKuvTypeDecimal, 1.5},
        {".25", kKuvTypeDecimal, 0.25},
        {"7.", kKuvTypeDecimal, 7},
        {"1E3", kKuvTypeDouble, 1000},
        {"2.5e-2", kKuvTypeDouble, 0.025},
        {"-1E+2", kKuvTypeDouble, -100},
        {seventy_digits.c_str(), kKuvTypeDecimal, 1e69},
        {"1E-400", kKuvTypeDouble, 0},
        {"1E", 0, 0, 8707},
        {"1E+", 0, 0, 8707},
        {"1e-x", 0, 0, 8707},
        {"1E400", 0, 0, 8707},
        {"-1E400", 0, 0, 8707},
    };
    for (const auto& c : cases) {
        const auto first = LiteralOf(c.text);
        EXPECT_EQ(first.error, c.error) << c.text;
        if (!c.type_code) continue;
        ASSERT_TRUE(first.value) << c.text;
        EXPECT_EQ(first.value->GetTypeCode(), c.type_code) << c.text;
        double value = -1;
        first.value->GetDouble(&value);
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(LexerLiteralTest, NumberGluedToAWordIsTwoTokens) {
    // The a cannot continue a number, so 12 ends there and abc becomes an identifier. An e in that
    // place would open an exponent.
    EXPECT_EQ(ScanAll(std::string("12abc")).tokens, (std::vector<int>{1, 2}));
}

TEST(LexerLiteralTest, CharacterTextsUpTo256Units) {
    // The limit counts the units between the quotes, not the quotes themselves: 256 pass and 257
    // raise 14082, in a delimited identifier too.
    const std::string at_limit = "'" + std::string(256, 'a') + "'";
    const std::string over = "'" + std::string(257, 'a') + "'";
    const std::string doubled = "'" + std::string(254, 'a') + "'''";  // 255 units
    EXPECT_EQ(LiteralOf(at_limit).error, 0);
    EXPECT_EQ(LiteralOf(doubled).error, 0);
    EXPECT_EQ(LiteralOf(over).error, 14082);
    EXPECT_EQ(LiteralOf("\"" + std::string(257, 'a') + "\"").error, 14082);
    // The newline inside the quotes is expected back as a blank.
    const auto first = LiteralOf("'line\nbreak'");
    ASSERT_TRUE(first.value);
    CKuvUcStr text;
    first.value->GetString(text);
    EXPECT_EQ(Text(text), "line break");
    EXPECT_EQ(first.value->GetTypeCode(), kKuvTypeCharacterVarying);
}

struct BitCase {
    // Owns its text, since the long rows are built from temporaries that a pointer would outlive.
    std::string text;
    int bits;  // -1: the scan raises `error`
    std::string hex;
    EKuvErrorCode error = 0;
};

TEST(LexerLiteralTest, BitAndHexadecimalStrings) {
    // Both forms hold at most 2048 bits, which is 512 hexadecimal digits of 4 bits. One digit more
    // raises 14081 for B and 14082 for X. A wrong digit and a missing quote share a code, 14085
    // for B and 14084 for X. The text read back is upper-case hexadecimal for both forms: 10000001
    // gives 81.
    const BitCase cases[] = {
        {"B'0101'", 4, "5"},
        {"B'10000001'", 8, "81"},
        {"B''", 0, ""},
        {"X'aF09'", 16, "AF09"},
        {"X'A'", 4, "A"},
        {"B'" + std::string(2048, '1') + "'", 2048, std::string(512, 'F')},
        {"B'" + std::string(2049, '1') + "'", -1, "", 14081},
        {"X'" + std::string(512, 'f') + "'", 2048, std::string(512, 'F')},
        {"X'" + std::string(513, 'f') + "'", -1, "", 14082},
        {"B'012'", -1, "", 14085},
        {"B'01", -1, "", 14085},
        {"X'0G'", -1, "", 14084},
        {"X'0", -1, "", 14084},
    };
    for (const auto& c : cases) {
        const auto first = LiteralOf(c.text);
        EXPECT_EQ(first.error, c.error) << c.text.substr(0, 20);
        if (c.bits < 0) continue;
        ASSERT_TRUE(first.value) << c.text.substr(0, 20);
        auto& bits = static_cast<CKuvBitString&>(*first.value);
        EXPECT_EQ(bits.GetActualLength(), c.bits) << c.text.substr(0, 20);
        if (c.bits == 0) continue;
        // 600 bytes hold the longest text, 512 digits, and a terminator. The comparison goes
        // through c_str() so that it stops at the first NUL instead of taking in the unused tail.
        std::string hex(600, '\0');
        bits.GetText(hex.data(), static_cast<int>(hex.size()));
        EXPECT_EQ(hex.c_str(), c.hex) << c.text.substr(0, 20);
    }
    // Only an upper-case B or X starts a string; N has no literal form of its own.
    EXPECT_EQ(ScanAll(std::string("b'01'")).tokens, (std::vector<int>{2, 1}));
    EXPECT_EQ(ScanAll(std::string("x'01'")).tokens, (std::vector<int>{2, 1}));
    EXPECT_EQ(ScanAll(std::string("N'abc'")).tokens, (std::vector<int>{2, 1}));
}

TEST(LexerLiteralTest, CharacterSetIntroducers) {
    static KuvCharSet latin1{};
    // A static initializer runs once per process, so repeating the test does not register the set
    // twice. The set is static too, because the literal is expected to point at this very object.
    static const bool registered = [] {
        std::strcpy(latin1.name, "LATIN1");
        KuvRegisterCharSet(&latin1);
        return true;
    }();
    ASSERT_TRUE(registered);
    auto first = LiteralOf("_latin1'abc'");
    ASSERT_EQ(first.error, 0);
    auto& text = static_cast<CKuvCharString&>(*first.value);
    EXPECT_EQ(text.GetCharacterSet(), &latin1);
    EXPECT_EQ(text.GetDerivation(), kKuvImplicit);
    // The next text without an introducer is back in the default set.
    CKuvLexer lexer(kuv_parser_test::Units("_latin1 'a' 'b'"));
    // A blank may stand between the introducer and its text. The second NextToken moves on to 'b',
    // the text under test.
    ASSERT_EQ(KuvTry([&] { lexer.NextToken(), lexer.NextToken(); }), 1);
    EXPECT_NE(static_cast<CKuvCharString*>(lexer.Literal())->GetCharacterSet(), &latin1);
    EXPECT_EQ(static_cast<CKuvCharString*>(lexer.Literal())->GetDerivation(), kKuvCoercible);

    // Before a double quote the introducer names the set of an identifier, whose own text keeps
    // its case.
    CKuvLexer named(kuv_parser_test::Units("_LATIN1\"Col\""));
    ASSERT_EQ(KuvTry([&] { named.NextToken(); }), 1);
    EXPECT_EQ(named.Token(), kKuvTokenIdentifier);
    EXPECT_EQ(Text(named.Identifier().CharSetName()), "LATIN1");
    EXPECT_EQ(Text(named.Identifier().Text()), "Col");

    // 14199 is raised when no name follows the underscore, here a blank or a digit; 14247 when a
    // name is there but no quoted text comes after it.
    EXPECT_EQ(ScanAll(std::string("_ 'a'")).error, 14199);
    EXPECT_EQ(ScanAll(std::string("_1'a'")).error, 14199);
    EXPECT_EQ(ScanAll(std::string("_latin1 x")).error, 14247);
    EXPECT_EQ(ScanAll(std::string("_latin1")).error, 14247);
}

}  // namespace
