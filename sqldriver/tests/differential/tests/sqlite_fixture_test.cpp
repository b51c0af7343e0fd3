// Fixture scripts rewritten for SQLite: typed literals, bit strings and interval types, and the
// texts and names that only look like them left alone.
#include <gtest/gtest.h>

#include "sqldriver/tests/differential/sqlite_fixture.h"
#include "sqldriver/tests/differential/translate_check.h"

namespace {

TEST(SqliteFixtureTest, TypedLiteralsAndIntervalTypes) {
    const std::pair<const char*, const char*> cases[] = {
        {"VALUES (DATE '2000-01-15', TIME '08:30:00', TIMESTAMP '2000-01-15 08:30:00')",
         "VALUES ('2000-01-15', '08:30:00', '2000-01-15 08:30:00')"},
        {"VALUES (INTERVAL '1 02:00:00' DAY TO SECOND, INTERVAL '3' HOUR(2))",
         "VALUES ('1 02:00:00', '3')"},
        {"CREATE TABLE t (span INTERVAL DAY TO SECOND, y INTERVAL YEAR(3), born DATE)",
         "CREATE TABLE t (span 'INTERVAL DAY TO SECOND', y 'INTERVAL YEAR(3)', born DATE)"},
        {"VALUES (B'1010', B'00011', B'')", "VALUES ('A', '18', '')"},
        // Texts and names that hold the words stay as they are.
        {"VALUES ('date', 'AB', 'b', 'x interval ''1'' day')",
         "VALUES ('date', 'AB', 'b', 'x interval ''1'' day')"},
        {"SELECT date_col, timestamp FROM sub", "SELECT date_col, timestamp FROM sub"},
    };
    for (const auto& [postgres, sqlite] : cases)
        EXPECT_EQ(kuv_differential::SqliteScript(postgres), sqlite) << postgres;
}

// The translate road's stores: names in upper case and the columns of the server's types with
// their values in its forms (datetimes stored as text to the millisecond, a time on the first
// day, bit strings as bytes, intervals as their text), quoted texts as they are.
TEST(SqliteFixtureTest, TheTranslateRoadsStoresHoldUpperCaseNamesAndServerTypes) {
    const std::pair<const char*, const char*> cases[] = {
        {"create table items (id integer, weight double precision, r real);\n"
         "insert into items values (1, 'it''s, a; double precision'), (2, 'x');",
         "CREATE TABLE ITEMS (ID INTEGER, WEIGHT FLOAT, R REAL);\n"
         "INSERT INTO ITEMS VALUES (1, 'it''s, a; double precision'), (2, 'x');"},
        {"create table t (b DATE, o TIME, s TIMESTAMP, span INTERVAL DAY TO SECOND, f BIT(4), "
         "g BIT(12))",
         "CREATE TABLE T (B DATETIME, O DATETIME, S DATETIME, SPAN VARCHAR(32), F BINARY(1), "
         "G BINARY(2))"},
        {"VALUES (DATE '2000-01-15', TIME '08:30:00', TIMESTAMP '2000-01-15 08:30:00', "
         "INTERVAL '1 02:00:00' DAY TO SECOND, B'1010', B'000000001', 'date ''x''')",
         "VALUES ('2000-01-15 00:00:00.000', '1900-01-01 08:30:00.000', "
         "'2000-01-15 08:30:00.000', '1 02:00:00', X'A0', X'0080', 'date ''x''')"},
        {"select 'open", "SELECT 'open"},
    };
    for (const auto& [postgres, server] : cases)
        EXPECT_EQ(kuv_differential::ServerScript(postgres), server) << postgres;
}

}  // namespace
