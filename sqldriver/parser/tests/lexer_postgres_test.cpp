// The lexer's literals beside PostgreSQL 15: for the literal forms both read, PostgreSQL accepts
// exactly the texts our lexer accepts, and SELECT of an accepted text gives the value our holder
// holds.
//
// Differences by design, not sent:
//   - 2147483647 is a DECIMAL literal for us and an integer for PostgreSQL; the DECIMAL(32,32)
//     holder's truncation to 32 fraction digits moves it to 2147483647.00000024, a fault of the
//     truncation that the value types mend;
//   - PostgreSQL reads second 60 of a time as a leap second, we refuse it (8712);
//   - character-set introducers (_latin1'...') name our sets, which PostgreSQL does not have;
//   - PostgreSQL's wider interval syntax ('1 year 2 days', signs and blanks inside the quotes,
//     a sign before the quotes), which our lexer refuses;
//   - a displacement in TIME and TIMESTAMP texts, which PostgreSQL's types without time zone
//     read as noise: the local fields are compared.
#include <gtest/gtest.h>

#include <string>

#include "sqldriver/parser/tests/lexer_fixture.h"
#include "sqldriver/syntax/tests/literal_check.h"
#include "sqldriver/tests/support/postgres_cluster.h"

namespace {

const char* const kLiterals[] = {
    // Numbers.
    "0",
    "42",
    "-17",
    "2147483646",
    "1.5",
    ".25",
    "-0.125",
    "7.",
    "1E3",
    "2.5e-2",
    "-1E+2",
    "123456789012345678901234567890",
    "1E",
    // Character strings.
    "'abc'",
    "'it''s'",
    "''",
    "'abc",
    // Datetime texts.
    "DATE '1996-02-29'",
    "DATE '2000-02-29'",
    "DATE '0001-01-01'",
    "DATE '1995-02-29'",
    "DATE '1900-02-29'",
    "DATE '1996-13-01'",
    "DATE '1996-04-31'",
    "DATE '1996-02-30'",
    "TIME '12:30:15.25'",
    "TIME '00:00:00'",
    "TIME '23:59:59.999999'",
    "TIME '24:00:01'",
    "TIME '12:61:00'",
    "TIME '12:30:15+05:30'",
    "TIME '12:30:15-12:00'",
    "TIMESTAMP '1996-02-29 01:02:03.5'",
    "TIMESTAMP '1999-12-31 23:59:59'",
    "TIMESTAMP '1996-02-29 01:02:03-08:00'",
    "TIMESTAMP '1996-02-30 01:02:03'",
    "TIMESTAMP '1996-02-29 25:02:03'",
    // Intervals of every qualifier.
    "INTERVAL '5' YEAR",
    "INTERVAL '14' MONTH",
    "INTERVAL '1-6' YEAR TO MONTH",
    "INTERVAL '1-12' YEAR TO MONTH",
    "INTERVAL '3' DAY",
    "INTERVAL '4' HOUR",
    "INTERVAL '5' MINUTE",
    "INTERVAL '6.5' SECOND",
    "INTERVAL '3 4' DAY TO HOUR",
    "INTERVAL '3 4:05' DAY TO MINUTE",
    "INTERVAL '3 4:05:06.25' DAY TO SECOND",
    "INTERVAL '4:05' HOUR TO MINUTE",
    "INTERVAL '4:05:06' HOUR TO SECOND",
    "INTERVAL '1:30' HOUR TO SECOND",
    "INTERVAL '5:06' MINUTE TO SECOND",
    "INTERVAL '1:30.5' MINUTE TO SECOND",
    // Bit strings.
    "B'0101'",
    "B''",
    "B'10000001'",
    "X'aF09'",
    "X'F'",
    "B'012'",
    "X'0G'",
};

TEST(LexerPostgresTest, LiteralsReadAsPostgresReadsThem) {
    const std::string unavailable = PostgresCluster::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    PostgresCluster cluster;
    ASSERT_EQ(cluster.Start(), "");
    for (const char* text : kLiterals) {
        const auto ours = kuv_parser_test::LiteralOf(text);
        const bool we_accept = ours.error == 0 && ours.value;
        const PostgresRows theirs = cluster.QueryRows(std::string("SELECT ") + text);
        EXPECT_EQ(we_accept, theirs.sqlstate.empty())
            << text << ": ours " << ours.error << ", PostgreSQL " << theirs.sqlstate;
        if (!we_accept || !theirs.sqlstate.empty()) continue;
        const auto check =
            kuv_syntax_test::LiteralCheckOf(*ours.value, std::string("(") + text + ")");
        const PostgresRows read = cluster.QueryRows(check.query);
        ASSERT_EQ(read.sqlstate, "") << check.query;
        ASSERT_EQ(read.rows.size(), 1U) << check.query;
        EXPECT_EQ(read.rows[0][0].value_or("NULL"), check.ours) << check.query;
    }
}

}  // namespace
