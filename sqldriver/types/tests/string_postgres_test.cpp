// Character and bit values printed as SQL (literal and type name) and read back by PostgreSQL
// 15, which must see the same value; and LIKE, TRIM, SUBSTRING and POSITION over CHARACTER
// VARYING, which must agree. PostgreSQL's text form of CHARACTER(n) drops the padding, so
// fixed-length values are compared without their trailing blanks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sqldriver/tests/support/postgres_cluster.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/tests/string_fixture.h"

namespace {

using kuv_string_test::Bits;
using kuv_string_test::Chars;
using kuv_string_test::Digits;
using kuv_string_test::Native;
using kuv_string_test::Seen;
using kuv_string_test::Varying;

// One row of the comparison. PostgreSQL evaluates `sql`, and its answer must equal `ours`
// character for character.
struct StringCase {
    std::string sql;   // a PostgreSQL expression giving text
    std::string ours;  // what our values give
};

// CAST(literal AS type name) with the value as PostgreSQL prints it.
StringCase printed(const CKuvValue& value) {
    CKuvUcStr literal, type;
    value.GetLiteral(literal);
    value.GetTypeName(type);
    // Both halves of the cast come from the value itself, so a wrong literal and a wrong type name
    // each show up in PostgreSQL's answer.
    const std::string cast = "CAST(" + Native(literal) + " AS " + Native(type) + ")";
    if (value.IsBitString())
        return {cast + "::text", Digits(static_cast<const CKuvBitString&>(value))};
    std::string seen = Seen(value);
    // Only the fixed-length type loses its trailing blanks; a varying value must keep them. For a
    // value of blanks alone, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    if (value.GetTypeCode() == kKuvTypeCharacter) seen.erase(seen.find_last_not_of(' ') + 1);
    // The brackets keep leading and trailing blanks visible in the answer, so an empty value reads
    // as [].
    return {"'[' || " + cast + " || ']'", "[" + seen + "]"};
}

// These are the words PostgreSQL gives for a boolean cast to text.
std::string truth(int answer) {
    return answer ? "true" : "false";
}

std::vector<StringCase> string_cases() {
    std::vector<StringCase> table;
    CKuvCharString national = Chars("nat", 8, true);
    national.SetNational();
    // The rows cover a quote that the literal must double, two quotes in a row, padding, trailing
    // blanks in a varying value, an empty text, blanks alone, a tab and a national type.
    for (const CKuvCharString& value :
         {Varying("It's"), Chars("ab", 5), Chars("a''b  ", 6, true), Chars("", 3, true),
          Chars("   ", 3), Chars("tab\t", 6, true), national, Chars("x", 1)})
        table.push_back(printed(value));
    // The lengths 1, 3, 4, 8 and 9 fall on both sides of a full byte, where the packing of the
    // digits could go wrong.
    for (const char* digits : {"1010", "00011111", "101", "1", "110010101", "0000"})
        table.push_back(printed(Bits(digits)));
    // Three digits in a varying value declared for 16 must come back as three, without padding to
    // the declared length.
    table.push_back(printed(Bits("101", 16, true)));

    // Passed to Like for the rows whose SQL has no ESCAPE clause.
    const CKuvCharString no_escape = Chars("", 1);
    // With '!' as escape, "50!%" matches only a literal percent sign and "a!!b" a literal '!'.
    // Some rows must fail: "abcab" does not end in c as "%ab%c" asks, and "ad" has nothing for the
    // '_' of "a_d".
    struct Like {
        const char* subject;
        const char* pattern;
        const char* escape;
    } likes[] = {
        {"abd", "a%d", nullptr},     {"ad", "a_d", nullptr}, {"mississippi", "%iss%ppi", nullptr},
        {"abcab", "%ab%c", nullptr}, {"50%", "50!%", "!"},   {"a!b", "a!!b", "!"},
        {"a%b", "a%!%%", "!"},       {"", "%", nullptr},     {"abc", "_%_", nullptr}};
    for (const Like& c : likes) {
        const CKuvCharString escape = c.escape ? Chars(c.escape, 1) : no_escape;
        // Subject, pattern and escape go between the quotes unchanged, so a new row must not
        // contain a single quote.
        std::string sql =
            "(CAST('" + std::string(c.subject) + "' AS varchar) LIKE '" + c.pattern + "'";
        sql += c.escape ? std::string(" ESCAPE '") + c.escape + "')::text" : ")::text";
        table.push_back({sql, truth(Varying(c.subject).Like(Varying(c.pattern), escape))});
    }

    // Each operation below overwrites this one value, so its row has to be added to the table
    // before the next call.
    CKuvCharString result;
    Varying("xxaxx").Trim(result, kKuvTrimBoth, Chars("x", 1));
    table.push_back({"'[' || trim(both 'x' from 'xxaxx') || ']'", "[" + Seen(result) + "]"});
    Varying("xxaxx").Trim(result, kKuvTrimLeading, Chars("x", 1));
    table.push_back({"'[' || trim(leading 'x' from 'xxaxx') || ']'", "[" + Seen(result) + "]"});
    Varying("  a  ").Trim(result, kKuvTrimTrailing, Chars(" ", 1));
    table.push_back({"'[' || trim(trailing ' ' from '  a  ') || ']'", "[" + Seen(result) + "]"});
    // Positions count from 1: three characters from position 2 of "abcdef" are "bcd".
    Varying("abcdef").Substring(result, 2, 3);
    table.push_back({"substring('abcdef' from 2 for 3)", Seen(result)});
    Varying("abcdef").SubstringFrom(result, 4);
    table.push_back({"substring('abcdef' from 4)", Seen(result)});
    // The needles cover a match at position 3, no match, which gives 0, and the empty needle,
    // which is found at position 1.
    for (const char* needle : {"cd", "x", ""}) {
        CKuvNumeric position(4);
        Varying("abcdef").Position(position, Varying(needle));
        // No position can be -1, so an answer that GetLong fails to write appears as a mismatch.
        std::int32_t at = -1;
        position.GetLong(&at);
        table.push_back(
            {"position('" + std::string(needle) + "' in 'abcdef')::text", std::to_string(at)});
    }
    CKuvBitString bits;
    // Digits 3 to 6 of 11001010 are 0010, a piece that starts inside a byte.
    Bits("11001010").Substring(bits, 3, 4);
    table.push_back({"substring(B'11001010' from 3 for 4)::text", Digits(bits)});
    Bits("101").Concat(bits, Bits("11"));
    table.push_back({"(B'101' || B'11')::text", Digits(bits)});
    // When one bit string is a prefix of the other, the shorter one is less, although both are
    // zero as numbers.
    table.push_back({"(B'0' < B'00')::text", truth(Bits("0").LessThan(Bits("00")))});
    // The three padding blanks of the fixed-length value must not count in the comparison.
    table.push_back({"(CAST('ab' AS char(5)) = CAST('ab' AS varchar))::text",
                     truth(Chars("ab", 5).Equal(Varying("ab")))});
    return table;
}

TEST(StringPostgresDifferentialTest, PrintedLiteralsAndOperationsAgree) {
    // Without a usable PostgreSQL the test is skipped with the reason, not failed.
    const std::string unavailable = PostgresCluster::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    PostgresCluster cluster;
    ASSERT_EQ(cluster.Start(), "");
    const std::vector<StringCase> table = string_cases();
    std::ostringstream script;
    script << "SET client_encoding = 'UTF8';\n";
    // Each answer carries its row number before a '|', so answers are matched by number and not by
    // order. A statement that PostgreSQL refuses yields no row and leaves the others in place.
    for (std::size_t i = 0; i < table.size(); ++i)
        script << "SELECT '" << i << "|' || (" << table[i].sql << ");\n";
    const auto answers = cluster.Query(script.str());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto found = answers.find(std::to_string(i));
        // A missing number means that the statement failed. The assertion ends the test here,
        // since the next line would dereference the end iterator.
        ASSERT_NE(found, answers.end()) << table[i].sql << " was refused";
        EXPECT_EQ(found->second, table[i].ours) << table[i].sql;
    }
}

}  // namespace
