// Value expressions beside PostgreSQL 15: over a one-row table, each expression and the text our
// tree of it prints give PostgreSQL the same value, so the printed text (parentheses, guarded
// minus signs, the functions' spellings) means what the original meant.
//
// Forms PostgreSQL lacks, not sent: the datetime difference with a qualifier ((a - b) DAY TO
// SECOND), CONVERT and TRANSLATE ... USING, named parameters (:name), SYSTEM_USER, and
// character-set introducers (_latin1'...').
#include <gtest/gtest.h>

#include <string>

#include "sqldriver/parser/tests/value_fixture.h"
#include "sqldriver/tests/support/postgres_cluster.h"

namespace {

using kuv_parser_test::RunValue;
using kuv_parser_test::SqlOf;

const char* const kTable =
    " FROM (VALUES (7, 3, 'Abc  ', DATE '2000-03-04', TIMESTAMP '2001-02-03 04:05:06'))"
    " AS t(x, y, s, d, ts)";

const char* const kExpressions[] = {
    // Arithmetic, negative literals, nested subtraction and division.
    "x - (y - 1)",
    "x - y - 1",
    "y - -1",
    "x - -y",
    "-x * -2",
    "- -x",
    "-(x + y) * 2",
    "x / (y - 5)",
    "x * (y + 1) - x / y",
    "x - (y - (x - -3))",
    "1.5 * x - -2.25",
    "x * 1E2",
    // Concatenation.
    "s || 'x'",
    "'<' || (s || '>')",
    // Conditional values.
    "CASE x WHEN 7 THEN 'seven' WHEN 8 THEN 'eight' ELSE 'other' END",
    "CASE y WHEN 7 THEN 1 END",
    "COALESCE(s, 'z')",
    "NULLIF(x, 7)",
    "NULLIF(x, y)",
    // CAST.
    "CAST(x AS CHAR(3))",
    "CAST('12' AS INTEGER) + 1",
    "CAST(d AS TIMESTAMP)",
    "CAST(x AS DECIMAL(10,2)) / 4",
    "CAST('-1.5' AS DOUBLE PRECISION)",
    // String functions.
    "SUBSTRING(s FROM 2 FOR 2)",
    "SUBSTRING(s FROM y - 1)",
    "TRIM(s)",
    "TRIM(LEADING 'A' FROM s)",
    "TRIM(TRAILING FROM s) || '|'",
    "TRIM(BOTH ' ' FROM s)",
    "POSITION('c' IN s)",
    "CHAR_LENGTH(s)",
    "CHARACTER_LENGTH(TRIM(s))",
    "OCTET_LENGTH(s)",
    "UPPER(s)",
    "LOWER(s || 'X')",
    // Datetime values and intervals.
    "EXTRACT(YEAR FROM d)",
    "EXTRACT(HOUR FROM ts)",
    "EXTRACT(MINUTE FROM ts - INTERVAL '10' MINUTE)",
    "d + INTERVAL '1' MONTH",
    "ts - INTERVAL '1:30' HOUR TO MINUTE",
    "ts + INTERVAL '1' DAY * 2",
    "INTERVAL '3' DAY - INTERVAL '1' DAY",
    "ts AT TIME ZONE INTERVAL '02:00' HOUR TO MINUTE",
    "(ts + INTERVAL '1' HOUR) AT TIME ZONE INTERVAL '05:30' HOUR TO MINUTE",
    "DATE '2000-01-01' + x",
};

TEST(ValuePostgresTest, PrintedExpressionsMeanWhatTheOriginalsMean) {
    const std::string unavailable = PostgresCluster::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    PostgresCluster cluster;
    ASSERT_EQ(cluster.Start(), "");
    for (const char* text : kExpressions) {
        const CKuvParserProbe::Outcome ours = RunValue(text);
        ASSERT_EQ(ours.error, 0) << text;
        ASSERT_EQ(ours.end, kKuvTokenEnd) << text;
        const std::string printed = SqlOf(*ours.tree);
        const PostgresRows original = cluster.QueryRows(std::string("SELECT ") + text + kTable);
        const PostgresRows reprinted = cluster.QueryRows("SELECT " + printed + kTable);
        ASSERT_EQ(original.sqlstate, "") << text;
        EXPECT_EQ(reprinted.sqlstate, "") << text << " printed " << printed;
        EXPECT_EQ(reprinted.rows, original.rows) << text << " printed " << printed;
    }
}

}  // namespace
