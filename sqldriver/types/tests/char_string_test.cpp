// Character values: storing and padding, LIKE, TRIM, SUBSTRING, POSITION and the padded
// comparisons as tables, the coercibility rules, conversions to and from numbers and bits,
// printing and the packet forms.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/tests/string_fixture.h"

namespace {

using kuv_string_test::Bits;
using kuv_string_test::Chars;
using kuv_string_test::Conditions;
using kuv_string_test::Native;
using kuv_string_test::Seen;
using kuv_string_test::Varying;
using Codes = std::vector<EKuvErrorCode>;

// A collation that weighs lower-case ASCII letters as upper case (row 0 only).
class CaseBlind {
  public:
    // The object owns the collation: it is allocated here and released in the destructor, which is
    // why copying is deleted. Letters are mapped by their codes, so 'a' (97) gets the weight of
    // 'A' (65).
    CaseBlind() : collation_(static_cast<KuvCollation*>(KuvMemAlloc(sizeof(KuvCollation)))) {
        std::uint16_t row[256];
        for (int i = 0; i < 256; ++i)
            row[i] = static_cast<std::uint16_t>(i >= 'a' && i <= 'z' ? i - 32 : i);
        KuvCollationSetRow(collation_, 0, row);
        std::strcpy(collation_->name, "caseblind");
    }
    // The tests declare a CaseBlind before the values that use it, so those values are destroyed
    // first and do not outlast the collation.
    ~CaseBlind() { KuvFreeCollation(collation_); }
    CaseBlind(const CaseBlind&) = delete;
    CaseBlind& operator=(const CaseBlind&) = delete;
    const KuvCollation* get() const { return collation_; }

  private:
    KuvCollation* collation_;
};

TEST(CharStringTest, StoresWithoutTrailingBlanksAndPadsToTheEffectiveLength) {
    struct Case {
        const char* text;
        std::uint32_t length;
        bool varying;
        // `stored` is the text kept, `actual` its length with trailing blanks and `seen` what a
        // reader gets. "ab   " is kept as "ab" with length 5; read back it has 10 characters as
        // CHARACTER(10) and 5 as VARYING.
        const char* stored;
        int actual;
        const char* seen;
        Codes warnings;
    } cases[] = {
        {"ab   ", 10, false, "ab", 5, "ab        ", {}},
        {"ab   ", 10, true, "ab", 5, "ab   ", {}},
        {"   ", 5, true, "   ", 3, "   ", {}},     // blanks only: stored whole
        {"ab\t", 5, true, "ab\t", 3, "ab\t", {}},  // a TAB is data, not padding
        {"abcdefghijkl", 10, false, "abcdefghij", 10, "abcdefghij", {8705}},
        {"", 3, true, "", 0, "", {}},
        {"x", 300, true, "x", 1, "x", {}},  // declared length kept at 256
    };
    for (const Case& c : cases) {
        // Must stand before the value is made, because the cut of a text that is too long raises
        // its code while storing.
        Conditions conditions;
        const CKuvCharString value = Chars(c.text, c.length, c.varying);
        EXPECT_EQ(Native(value.GetStoredText()), c.stored) << c.text;
        EXPECT_EQ(value.GetActualLength(), c.actual) << c.text;
        EXPECT_EQ(Seen(value), c.seen) << c.text;
        EXPECT_EQ(conditions.Take(), c.warnings) << c.text;
        // A declared length of 300 is capped, so a one-character text still fits without a code.
        EXPECT_LE(value.GetLength(), 256);
    }
}

TEST(CharStringTest, NullUntilStoredAndTheTypeCodes) {
    CKuvCharString value(20);
    EXPECT_TRUE(value.IsNull());
    char text[8] = "x";
    EXPECT_EQ(value.GetText(text, sizeof text), 0);
    CKuvUcStr literal;
    EXPECT_EQ(value.GetLiteral(literal), 0);
    EXPECT_EQ(Native(literal), "null");
    EXPECT_EQ(value.GetTypeCode(), 1);
    value.SetNational();
    // NATIONAL leaves the type code alone; VARYING is what changes it from 1 to 12.
    EXPECT_EQ(value.GetTypeCode(), 1);
    value.SetVarying();
    EXPECT_EQ(value.GetTypeCode(), 12);
}

TEST(CharStringTest, LikeTable) {
    struct Case {
        const char* subject;
        const char* pattern;
        const char* escape;  // null: no ESCAPE clause
        // "abcabd" against "%abd" needs a second try: the first "ab" is followed by c, so the
        // match has to start again further on. In "a%!%%" the escaped sign must be found literally
        // between two free stretches, which "a%b" satisfies.
        int expected;
    } cases[] = {
        {"abd", "a%d", nullptr, 1},
        {"ad", "a%d", nullptr, 1},
        {"ad", "a_d", nullptr, 0},
        {"axd", "a_d", nullptr, 1},
        {"abc", "%", nullptr, 1},
        {"", "%", nullptr, 1},
        {"", "_", nullptr, 0},
        {"abcabd", "%abd", nullptr, 1},
        {"abcab", "%ab%c", nullptr, 0},
        {"aXbXc", "a%b%c", nullptr, 1},
        {"mississippi", "%iss%ppi", nullptr, 1},
        {"mississippi", "%iss%ipi", nullptr, 0},
        {"abc", "a%%%c", nullptr, 1},
        {"abc", "_%_", nullptr, 1},
        {"ab", "a", nullptr, 0},
        {"a", "ab", nullptr, 0},
        {"A", "a", nullptr, 0},  // code equality
        {"50%", "50!%", "!", 1},
        {"505", "50!%", "!", 0},
        {"a_b", "a!_b", "!", 1},
        {"axb", "a!_b", "!", 0},
        {"a!b", "a!!b", "!", 1},
        {"a%b", "a%!%%", "!", 1},
        {"a%", "%!%", "!", 1},
        {"ab", "%!%", "!", 0},
    };
    // An empty escape text stands for a missing ESCAPE clause. It differs from a NULL escape,
    // which makes the whole answer unknown.
    const CKuvCharString no_escape = Chars("", 1);
    for (const Case& c : cases) {
        const CKuvCharString escape = c.escape ? Chars(c.escape, 1) : no_escape;
        EXPECT_EQ(Varying(c.subject).Like(Varying(c.pattern), escape), c.expected)
            << c.subject << " LIKE " << c.pattern;
    }
}

TEST(CharStringTest, LikePadsFixedLengthOperandsAndIgnoresTheCollation) {
    const CKuvCharString no_escape = Chars("", 1);
    // CHARACTER(5) 'ab' is 'ab   ': the pattern must account for the blanks.
    EXPECT_EQ(Chars("ab", 5).Like(Varying("ab"), no_escape), 0);
    // The open end of the pattern takes up the three padding blanks.
    EXPECT_EQ(Chars("ab", 5).Like(Varying("ab%"), no_escape), 1);
    EXPECT_EQ(Varying("ab").Like(Chars("a%", 3), no_escape), 0);  // 'a% ' needs a last blank

    CaseBlind blind;
    CKuvCharString subject = Varying("ABC");
    subject.SetCollation(blind.get());
    CKuvCharString pattern = Varying("abc");
    pattern.SetCollation(blind.get());
    // The shared collation makes these two equal, yet LIKE goes by character codes and says no.
    EXPECT_EQ(subject.Equal(pattern), 1);
    EXPECT_EQ(subject.Like(pattern, no_escape), 0);
}

TEST(CharStringTest, LikeRefusesBadEscapes) {
    Conditions conditions;
    CKuvCharString null_value(1);
    // -1 is the unknown answer for a NULL operand, apart from 0 for no match and 1 for a match.
    EXPECT_EQ(Varying("a").Like(Varying("a"), null_value), -1);
    EXPECT_EQ(Varying("a").Like(null_value, Chars("!", 1)), -1);
    // An escape character may stand before a wildcard or itself; before an ordinary x it raises
    // 8729.
    EXPECT_EQ(Raised([] { Varying("ax").Like(Varying("a!x"), Chars("!", 1)); }), 8729);
    // The escape ends the pattern with nothing to protect. The subject already differs at its
    // first character, so the pattern is checked even where the match has failed.
    EXPECT_EQ(Raised([] { Varying("b").Like(Varying("a!"), Chars("!", 1)); }), 8729);
    // The escape must be a single character, and two raise a code of their own.
    EXPECT_EQ(Raised([] { Varying("a").Like(Varying("a"), Chars("!!", 2)); }), 8723);
    // The refusals also arrive as conditions, in the order of the calls; the NULL operands above
    // added none.
    EXPECT_EQ(conditions.Take(), (Codes{8729, 8729, 8723}));
}

TEST(CharStringTest, TrimTable) {
    struct Case {
        EKuvTrimSpec spec;
        const char* source;
        std::uint32_t length;  // 0: VARYING as long as the source
        const char* trim;
        // `seen` and `actual` are both checked because trailing blanks are left out of the stored
        // text and live on in the length. A source made up of the trimmed character gives an empty
        // text, not NULL.
        const char* seen;
        int actual;
    } cases[] = {
        {kKuvTrimBoth, "xxaxx", 0, "x", "a", 1},
        {kKuvTrimLeading, "xxaxx", 0, "x", "axx", 3},
        {kKuvTrimTrailing, "xxaxx", 0, "x", "xxa", 3},
        {kKuvTrimBoth, "xxxx", 0, "x", "", 0},
        {kKuvTrimBoth, "  a b  ", 0, " ", "a b", 3},
        {kKuvTrimLeading, "ab", 5, " ", "ab   ", 5},  // padded source, blanks kept at the end
        {kKuvTrimTrailing, "ab", 5, " ", "ab", 2},
        {kKuvTrimBoth, "\tab\t", 0, " ", "\tab\t", 4},
    };
    for (const Case& c : cases) {
        // A length of 0 picks a VARYING source, so its blanks are the ones written in the table
        // and no padding is added.
        const CKuvCharString source = c.length ? Chars(c.source, c.length) : Varying(c.source);
        CKuvCharString result;
        source.Trim(result, c.spec, Chars(c.trim, 1));
        EXPECT_EQ(Seen(result), c.seen) << c.source;
        EXPECT_EQ(result.GetActualLength(), c.actual) << c.source;
        // The result is VARYING even when the source has a fixed length.
        EXPECT_EQ(result.GetTypeCode(), 12);
    }
    CKuvCharString result;
    // The character to trim must be exactly one, so two raise 8731.
    EXPECT_EQ(Raised([&] { Varying("xax").Trim(result, kKuvTrimBoth, Varying("xx")); }), 8731);
    // A NULL trim character makes the result NULL, replacing what the result held.
    Varying("xax").Trim(result, kKuvTrimBoth, CKuvCharString());
    EXPECT_TRUE(result.IsNull());
}

TEST(CharStringTest, SubstringTable) {
    struct Case {
        const char* source;
        std::uint32_t length;  // 0: VARYING as long as the source
        // Positions count from 1. A count beyond the end is clipped, so 4 and 10 give "def", and a
        // start beyond the end gives an empty text without an error.
        int start, count;      // count -1: to the end
        const char* seen;
    } cases[] = {
        {"abcdef", 0, 2, 3, "bcd"},
        {"abcdef", 0, 4, 10, "def"},
        {"abcdef", 0, 7, 2, ""},
        {"abcdef", 0, 1, 0, ""},
        {"abcdef", 0, 3, -1, "cdef"},
        {"abcdef", 0, 9, -1, ""},
        // A fixed-length source gives what its actual length holds, unpadded.
        {"ab", 5, 2, 3, "b"},
        {"ab", 5, 4, 1, ""},
        {"ab  ", 5, 2, 3, "b  "},
    };
    for (const Case& c : cases) {
        const CKuvCharString source = c.length ? Chars(c.source, c.length) : Varying(c.source);
        CKuvCharString result;
        // A count of -1 selects the form without a length, which runs to the end of the source.
        if (c.count < 0) {
            source.SubstringFrom(result, c.start);
        } else {
            source.Substring(result, c.start, c.count);
        }
        EXPECT_EQ(Seen(result), c.seen) << c.source << " " << c.start << " " << c.count;
    }
    CKuvCharString result;
    // NULL in gives NULL out, in contrast to the empty texts of the table.
    CKuvCharString().Substring(result, 1, 1);
    EXPECT_TRUE(result.IsNull());
}

TEST(CharStringTest, PositionTable) {
    struct Case {
        const char* needle;
        const char* haystack;
        std::uint32_t length;  // 0: VARYING
        // The answer counts from 1, with 0 for not found and 1 for an empty needle. With several
        // matches the first counts: "c" in "abcabc" is at 3.
        int expected;
    } cases[] = {
        {"b", "abc", 0, 2},    {"bc", "abc", 0, 2},   {"x", "abc", 0, 0}, {"", "abc", 0, 1},
        {"abc", "abc", 0, 1},  {"abcd", "abc", 0, 0}, {" ", "ab", 4, 3},  // found in the padding
        {"c", "abcabc", 0, 3},
    };
    for (const Case& c : cases) {
        const CKuvCharString haystack =
            c.length ? Chars(c.haystack, c.length) : Varying(c.haystack);
        CKuvNumeric result(4);
        haystack.Position(result, Varying(c.needle));
        // Starts at -1 because 0 is a real answer here.
        std::int32_t position = -1;
        // An assertion, because the position says nothing if the result could not be read.
        ASSERT_EQ(result.GetLong(&position), 1);
        EXPECT_EQ(position, c.expected) << c.needle << " IN " << c.haystack;
    }
    CKuvNumeric result(4);
    // A NULL needle gives NULL, not the 0 of a needle that is not found.
    Varying("a").Position(result, CKuvCharString());
    EXPECT_TRUE(result.IsNull());
}

TEST(CharStringTest, PaddedComparisonsTable) {
    CaseBlind blind;
    struct Case {
        CKuvCharString a, b;
        const KuvCollation* collation;  // explicit on both sides, or none
        // The sign of a compared with b; the expected answers of the six comparisons are derived
        // from it.
        int sign;
    };
    std::vector<Case> cases;
    cases.push_back({Chars("ab", 5), Varying("ab"), nullptr, 0});
    cases.push_back({Varying("ab   "), Varying("ab"), nullptr, 0});
    // The shorter text is compared as if blanks followed it. A blank is code 32 and a TAB 9, so
    // "ab" comes out greater than "ab" with a TAB.
    cases.push_back({Varying("ab"), Varying("ab\t"), nullptr, 1});  // a blank sorts above a TAB
    cases.push_back({Varying("   "), Varying(""), nullptr, 0});
    cases.push_back({Varying("abc"), Varying("abd"), nullptr, -1});
    cases.push_back({Varying("abc"), Varying("ab"), nullptr, 1});
    cases.push_back({Varying("ABC"), Varying("abc"), nullptr, -1});
    cases.push_back({Varying("ABC"), Varying("abc  "), blind.get(), 0});
    // With upper-case weights the first two letters are the same and D against C decides. By plain
    // codes 'a' would already be above 'A'.
    cases.push_back({Varying("abd"), Varying("ABC"), blind.get(), 1});
    for (Case& c : cases) {
        // Both sides get the same collation, since two different explicit ones would raise instead
        // of comparing.
        if (c.collation) {
            c.a.SetCollation(c.collation);
            c.b.SetCollation(c.collation);
        }
        const std::string what = Seen(c.a) + "|" + Seen(c.b);
        EXPECT_EQ(c.a.Equal(c.b), c.sign == 0) << what;
        EXPECT_EQ(c.a.NotEqual(c.b), c.sign != 0) << what;
        EXPECT_EQ(c.a.LessThan(c.b), c.sign < 0) << what;
        EXPECT_EQ(c.a.LessOrEqual(c.b), c.sign <= 0) << what;
        EXPECT_EQ(c.a.GreaterThan(c.b), c.sign > 0) << what;
        EXPECT_EQ(c.a.GreaterOrEqual(c.b), c.sign >= 0) << what;
        // The mirrored call must agree, which catches padding applied to the left operand alone.
        EXPECT_EQ(c.b.GreaterThan(c.a), c.sign < 0) << what;
    }
    const CKuvCharString null_value(3);
    EXPECT_EQ(null_value.Equal(Varying("a")), 0);
    // NULL makes NotEqual 0 as well, so 0 from Equal does not mean that the values differ.
    EXPECT_EQ(null_value.NotEqual(Varying("a")), 0);
    // Against a bare text: the value's collation, no padding.
    EXPECT_EQ(Chars("ab", 5).Equal(CKuvUcStr("ab")), 1);
    // The free function covers a bare text on the left side, where there is no method to call.
    EXPECT_EQ(LessThan(CKuvUcStr("aa"), Varying("ab")), 1);
    EXPECT_EQ(Varying("ab").Equal(CKuvUcStr("ab ")), 0);
}

TEST(CharStringTest, CoercibilityOfResultsAndComparisons) {
    // Both have the same weights but are two objects: which collation it is decides here, not what
    // it does.
    CaseBlind one, other;
    const KuvCollationSide coercible{kKuvCoercible, nullptr}, implicit1{kKuvImplicit, one.get()},
        implicit2{kKuvImplicit, other.get()}, none{kKuvNoCollatingSequence, nullptr},
        explicit1{kKuvExplicit, one.get()}, explicit2{kKuvExplicit, other.get()};
    struct Case {
        KuvCollationSide left, right;
        // An explicit side wins over an implicit one or one without a collation, and an implicit
        // side wins over a coercible one. Two implicit sides agree only when they name the same
        // collation; otherwise the derivation is 0 and the collation null.
        std::int32_t derivation;
        const KuvCollation* collation;
    } cases[] = {
        {coercible, implicit1, 1, one.get()}, {implicit1, coercible, 1, one.get()},
        {implicit1, implicit1, 1, one.get()}, {implicit1, implicit2, 0, nullptr},
        {implicit1, none, 0, nullptr},        {coercible, none, 2, nullptr},
        {none, implicit1, 0, nullptr},        {none, explicit2, 3, other.get()},
        {explicit1, implicit2, 3, one.get()}, {implicit1, explicit2, 3, other.get()},
    };
    for (const Case& c : cases) {
        const KuvCollationSide result = KuvResolveCollation(c.left, c.right);
        EXPECT_EQ(result.derivation, c.derivation);
        EXPECT_EQ(result.collation, c.collation);
    }
    // Two explicit collations that differ leave nothing to choose, so this raises instead of
    // giving a result without a collation.
    EXPECT_EQ(Raised([&] { KuvResolveCollation(explicit1, explicit2); }), 14248);

    // Two implicit collations that differ: a result without collation, but no comparison.
    CKuvCharString a = Varying("a"), b = Varying("a");
    a.SetCollation(one.get());
    a.SetDerivation(kKuvImplicit);
    b.SetCollation(other.get());
    b.SetDerivation(kKuvImplicit);
    // The caller owns the returned type, so it is held by a unique_ptr. The casts below rely on
    // two character operands giving a character type.
    std::unique_ptr<CKuvValue> type(a.ConcatResultType(&b));
    EXPECT_EQ(static_cast<CKuvCharString*>(type.get())->GetDerivation(), 0);
    EXPECT_EQ(static_cast<CKuvCharString*>(type.get())->GetCollation(), nullptr);
    // Joining the two texts was possible, but a comparison needs one collation and raises.
    EXPECT_EQ(Raised([&] { a.Equal(b); }), 14248);
    EXPECT_EQ(Raised([&] { a.IsComparableWith(&b); }), 14248);
    // Assignability is a plain question, answered with 0 without the error check that the
    // comparison needs.
    EXPECT_EQ(a.IsAssignableFrom(&b), 0);
    b.SetDerivation(kKuvNoCollatingSequence);
    EXPECT_EQ(Raised([&] { a.Equal(b); }), 14248);
    // An explicit side settles the conflict with the implicit one, so the same two texts can be
    // compared again.
    b.SetDerivation(kKuvExplicit);
    EXPECT_EQ(a.Equal(b), 1);
}

TEST(CharStringTest, NumbersAreReadFromTheWholeText) {
    Conditions conditions;
    struct Case {
        const char* text;
        // `answer` is the return value: 0 with no code for a text that is not a number, and 0 with
        // 8707 for a number that does not fit.
        int answer;
        std::int32_t value;
        EKuvErrorCode raised;
    } longs[] = {
        {"42", 1, 42, 0},
        {"  -17  ", 1, -17, 0},
        {"123456789", 1, 123456789, 0},  // more digits than a short buffer holds
        {"2147483647", 1, 2147483647, 0},
        {"2147483648", 0, 0, 8707},
        {"99999999999999999999", 0, 0, 8707},
        {"abc", 0, 0, 0},
    };
    for (const Case& c : longs) {
        std::int32_t value = 0;
        // Starts at -1, which neither outcome gives. It is compared only when nothing was raised,
        // since a call that raises need not have set it.
        int answer = -1;
        EXPECT_EQ(Raised([&] { answer = Varying(c.text).GetLong(&value); }), c.raised) << c.text;
        if (!c.raised) {
            EXPECT_EQ(answer, c.answer) << c.text;
        }
        // `value` is checked only where the call succeeds; the rows that fail make no promise
        // about it.
        if (c.answer) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    std::int16_t small = 0;
    EXPECT_EQ(Varying("-32767").GetShort(&small), 1);
    EXPECT_EQ(small, -32767);
    // 40000 is a fine number but lies above 32767, so it is the range and not the reading that
    // fails.
    EXPECT_EQ(Raised([&] { Varying("40000").GetShort(&small); }), 8707);
    double real = 0;
    EXPECT_EQ(Varying("2.5E3").GetDouble(&real), 1);
    // The text may have a fraction and an exponent: 2.5E3 is read as 2500.
    EXPECT_EQ(real, 2500);

    CKuvCharString text(20);
    text.SetLong(-123);
    // The number is left-aligned: four characters and 16 blanks fill the length of 20.
    EXPECT_EQ(Seen(text), "-123                ");
    text.SetDouble(0.5);
    // A double is written with an exponent and six decimals. GetStoredText shows it without the
    // padding that Seen would add.
    EXPECT_EQ(Native(text.GetStoredText()), "5.000000E-01");
    conditions.Take();
}

TEST(CharStringTest, AssignFromOtherFamilies) {
    Conditions conditions;
    CKuvInteger number;
    number.SetLong(123456);
    CKuvCharString narrow(3);
    // Six digits do not fit three characters, so 8705 is raised; with ten characters the same
    // number is stored and padded.
    EXPECT_EQ(Raised([&] { narrow.Assign(number); }), 8705);
    CKuvCharString wide(10);
    EXPECT_EQ(wide.Assign(number), 1);
    EXPECT_EQ(Seen(wide), "123456    ");
    // The actual length counts the digits, not the blanks that pad them to 10.
    EXPECT_EQ(wide.GetActualLength(), 6);

    CKuvCharString from_bits(10);
    from_bits.SetVarying();
    from_bits.Assign(Bits("0100000100000000"));  // 16 bits: 'A' in memory order is 41 00
    EXPECT_EQ(Seen(from_bits), "A");
    from_bits.Assign(Bits("01000001000000000"));  // 17 bits: two characters
    // Each character takes 16 bits, and a remainder needs one more: 17 bits become two characters.
    EXPECT_EQ(from_bits.GetActualLength(), 2);
    // Empties the list, so the next check sees only the code of its own assignment.
    conditions.Take();

    CKuvCharString target(2);
    target.Assign(Varying("abcd"));
    // A longer text is cut to the target's length, and the value keeps the part that fits.
    EXPECT_EQ(Seen(target), "ab");
    EXPECT_EQ(conditions.Take(), Codes{8705});
    target.Assign(CKuvCharString(4));
    EXPECT_TRUE(target.IsNull());
}

TEST(CharStringTest, ConcatenationIsCutAt256) {
    Conditions conditions;
    CKuvCharString result;
    // The fixed lengths add up to 300, above the maximum of 256, so the last 44 characters are
    // lost and 8705 is raised.
    Chars("a", 200).Concat(result, Chars("b", 100));
    EXPECT_EQ(result.GetLength(), 256);
    EXPECT_EQ(result.GetActualLength(), 256);
    // The index counts from 0: 199 is the last padding blank of the left operand and 200 the first
    // character of the right one.
    EXPECT_EQ(Seen(result).substr(199, 2), " b");  // the left operand padded to 200
    EXPECT_EQ(conditions.Take(), Codes{8705});
    Varying("ab").Concat(result, Chars("c", 3));
    // A VARYING left operand adds just its own two characters, while the fixed right one brings
    // its padding along.
    EXPECT_EQ(Seen(result), "abc  ");
    Varying("ab").ConcatText(result, CKuvUcStr("cd"));
    EXPECT_EQ(Seen(result), "abcd");
    Varying("ab").Concat(result, CKuvCharString());
    // The result held "abcd" before, so the NULL operand must replace it.
    EXPECT_TRUE(result.IsNull());
}

TEST(CharStringTest, UpperLowerLiteralAndTypeName) {
    CKuvCharString result;
    Varying("aBc").Upper(result);
    EXPECT_EQ(Seen(result), "ABC");
    Varying("aBc").Lower(result);
    EXPECT_EQ(Seen(result), "abc");

    CKuvUcStr out;
    Varying("It's").GetLiteral(out);
    // A quote inside the text is doubled, so that the literal can be read back as SQL.
    EXPECT_EQ(Native(out), "'It''s'");
    Chars("ab", 5).GetLiteral(out);
    // The padding of a fixed-length value is left out of its literal.
    EXPECT_EQ(Native(out), "'ab'");
    Chars("ab  ", 5, true).GetLiteral(out);  // VARYING: the blanks are part of the value
    EXPECT_EQ(Native(out), "'ab  '");

    CKuvCharString national(20);
    national.SetNational();
    national.SetVarying();
    national.GetTypeName(out);
    EXPECT_EQ(Native(out), "NATIONAL CHARACTER VARYING(20)");
    CKuvCharString(1).GetTypeName(out);
    // A length of 1 is left out of the name.
    EXPECT_EQ(Native(out), "CHARACTER");
}

TEST(CharStringTest, BinaryForm) {
    const CKuvCharString value = Chars("ab", 3);
    // Three characters of two bytes each and a two-byte terminator make 8. The blank is part of
    // the form, since the value is padded to its declared length.
    ASSERT_EQ(value.GetBinarySize(), 8);
    std::uint8_t bytes[8] = {};
    EXPECT_EQ(value.GetBinary(bytes, 0, 8), 8);
    const std::uint8_t expected[8] = {'a', 0, 'b', 0, ' ', 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
    // An offset at the end of the form has nothing left to copy and gives 0.
    EXPECT_EQ(value.GetBinary(bytes, 8, 1), 0);
    EXPECT_EQ(value.GetOctetLength(), 4);  // two bytes of text, two for one padding position
}

// Writes the value in a packet and reads it back into a fresh value.
template <class T>
T RoundTrip(T& value, bool full, T into = T()) {
    // `into` comes in by value with contents and a type chosen by the caller, so a test can see
    // what the read replaced and what it kept.
    std::vector<std::uint8_t> buffer(1024);
    CKuvPacket packet;
    packet.Attach(buffer.data(), buffer.size());
    const std::uint32_t size = full ? value.WriteTo(packet) : value.WriteTo2(packet);
    EXPECT_EQ(size, full ? value.PackedSize() : value.PackedSize2());
    // Attaching again puts the packet back at the start; otherwise the read would go on behind
    // what was just written.
    packet.Attach(buffer.data(), buffer.size());
    EXPECT_EQ(full ? into.ReadFrom(packet) : into.ReadFrom2(packet), 1);
    return into;
}

TEST(CharStringTest, PacketFormsRoundTrip) {
    CaseBlind blind;
    CKuvCharString value = Chars("It's ", 20, true);
    value.SetNational();
    value.SetDerivation(kKuvImplicit);
    // The target starts as a fixed CHARACTER(3), so the length, the VARYING and NATIONAL marks and
    // the derivation must come out of the packet.
    CKuvCharString back = RoundTrip(value, true, Chars("zz", 3));
    EXPECT_EQ(Seen(back), "It's ");
    EXPECT_EQ(back.GetLength(), 20);
    EXPECT_EQ(back.GetTypeCode(), 12);
    EXPECT_TRUE(back.IsNational());
    EXPECT_EQ(back.GetDerivation(), kKuvImplicit);

    CKuvCharString fixed = Chars("ab", 4);
    // The same the other way round: a VARYING target has to become fixed, which shows in the two
    // padding blanks.
    EXPECT_EQ(Seen(RoundTrip(fixed, true, Chars("zz", 9, true))), "ab  ");
    // The short form leaves out the type, so the target must be declared with the right length
    // beforehand.
    CKuvCharString into(4);
    EXPECT_EQ(Seen(RoundTrip(fixed, false, into)), "ab  ");
    CKuvCharString null_value(7);
    EXPECT_TRUE(RoundTrip(null_value, true, Varying("x")).IsNull());
}

TEST(CharStringTest, CharacterSetAndCollationByName) {
    Conditions conditions;
    static KuvCharSet other{};  // only its name matters here; the registry keeps it
    // The static initialiser runs once per process, so repeating the test does not register the
    // set again.
    static const bool registered = [] {
        std::strcpy(other.name, "other");
        KuvRegisterCharSet(&other);
        return true;
    }();
    ASSERT_TRUE(registered);
    CKuvCharString value = Chars("ab", 5);
    value.SetCharacterSet(CKuvUcStr("other"));
    EXPECT_EQ(value.GetCharacterSet(), &other);
    // Choosing a character set makes the derivation implicit; the reset further down brings it
    // back to coercible.
    EXPECT_EQ(value.GetDerivation(), kKuvImplicit);
    CKuvUcStr out;
    value.GetTypeName(out);
    EXPECT_EQ(Native(out), "CHARACTER(5) CHARACTER SET other");
    const CKuvCharString back = RoundTrip(value, true);
    // The addresses are compared: reading back has to find the registered set itself, not a copy
    // of it.
    EXPECT_EQ(back.GetCharacterSet(), &other);
    EXPECT_EQ(Seen(back), "ab   ");
    // The exact code is left open. What counts is that an unknown name raises something and, as
    // the next checks show, keeps the earlier set.
    EXPECT_NE(Raised([&] { value.SetCharacterSet(CKuvUcStr("no such set")); }), 0);
    EXPECT_EQ(Native(value.GetCharacterSetName()), "other");
    EXPECT_EQ(value.GetCharacterSet(), &other);
    value.ResetCharacterSet();
    EXPECT_EQ(value.GetDerivation(), kKuvCoercible);
    value.GetTypeName(out);
    EXPECT_EQ(Native(out), "CHARACTER(5)");

    EXPECT_NE(Raised([&] { value.SetCollation(CKuvUcStr("no such collation")); }), 0);
    // A failed lookup must not raise the derivation to explicit, which a successful one does just
    // below.
    EXPECT_EQ(value.GetDerivation(), kKuvCoercible);
    value.SetCollation(CKuvUcStr("unicode"));
    EXPECT_EQ(value.GetDerivation(), kKuvExplicit);
    EXPECT_NE(value.GetCollation(), nullptr);
    conditions.Take();
}

TEST(CharStringTest, PacketWithAnImpossibleLengthIsRefused) {
    std::vector<std::uint8_t> buffer(256);
    CKuvPacket packet;
    packet.Attach(buffer.data(), buffer.size());
    packet.PutUcStr(0, CKuvUcStr("ab"));
    // Item 4 is the length with trailing blanks, so it cannot be negative, nor smaller than the
    // two characters in item 0.
    packet.PutLong(4, -5);
    packet.PutLong(kKuvPacketEnd, 1);
    packet.Attach(buffer.data(), buffer.size());
    CKuvCharString value;
    EXPECT_EQ(Raised([&] { value.ReadFrom(packet); }), 40972);
}

// A fetch reads row after row into one value in place, reusing its text's buffer: a copy
// taken of an earlier row, which shares that text, must keep it.
TEST(CharStringTest, RowsReadIntoOneValueLeaveCopiesOfEarlierRowsAlone) {
    std::vector<std::uint8_t> buffer(256);
    CKuvPacket packet;
    const auto read = [&](CKuvCharString& into, const std::function<void()>& write) {
        // The buffer is attached twice, first to write the row from the start and then to read it
        // from the start.
        packet.Attach(buffer.data(), buffer.size());
        write();
        packet.Attach(buffer.data(), buffer.size());
        return Raised([&] { into.ReadFrom2(packet); });
    };
    const auto row_of = [&](CKuvCharString value) {
        // The value is captured by copy so that it outlives the call to row_of, and the lambda is
        // mutable because WriteTo2 is not a const method.
        return [&packet, value]() mutable { value.WriteTo2(packet); };
    };
    CKuvCharString row = Chars("", 20, true);
    EXPECT_EQ(read(row, row_of(Chars("first row", 20, true))), 0);
    // This copy shares its text with `row`, so the next read into `row` must not write into the
    // shared buffer.
    const CKuvCharString kept(row);
    // The new row is shorter than the one before, which would leave the end of the old text
    // visible if it were not cut off.
    EXPECT_EQ(read(row, row_of(Chars("2nd", 20, true))), 0);
    EXPECT_EQ(Seen(row), "2nd");
    EXPECT_EQ(Seen(kept), "first row");
    EXPECT_EQ(read(row, row_of(Chars("third row", 20, true))), 0);
    EXPECT_EQ(Seen(row), "third row");
    // A NULL row in between must end the value that the earlier rows left.
    EXPECT_EQ(read(row, row_of(CKuvCharString(20))), 0);
    EXPECT_TRUE(row.IsNull());

    // Shares its text with `kept`, so a read that fails halfway could damage both.
    CKuvCharString failed(kept);
    EXPECT_EQ(read(failed,
                   [&] {
                       packet.PutUcStr(0, CKuvUcStr("longer than the value"));
                       // The length says 3 while the text has 21 characters, so the two contradict
                       // each other and the read is refused.
                       packet.PutLong(4, 3);
                       packet.PutLong(kKuvPacketEnd, 1);
                   }),
              40972);
    EXPECT_TRUE(failed.IsNull());
    // The declared length survives the failure; only the value is lost.
    EXPECT_EQ(failed.GetLength(), 20);
    EXPECT_EQ(Seen(kept), "first row");
}

}  // namespace
