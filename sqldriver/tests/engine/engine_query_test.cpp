// Queries parsed from text run on the engine through the driver entry over the SQLite test
// back end: selection, projection, joins, grouping, DISTINCT and ORDER BY.
#include <algorithm>

#include "engine_fixture.h"

namespace kuv_engine_tests {
namespace {

// Runs SELECT statements over three small tables and compares the rows as text. The fixture's
// constructor loads this script before the client connects; each test then sends its queries
// through Lines, with Sorted in between where the query fixes no order. NULLs stand in t's b and c
// and in u's join column, so the expected rows also show which conditions drop an unknown result.
constexpr const char* kTables =
    "CREATE TABLE t (a INTEGER, b VARCHAR(10), c DOUBLE PRECISION);"
    "CREATE UNIQUE INDEX ta ON t (a);"
    "INSERT INTO t VALUES (1, 'x', 2.5), (2, 'y', NULL), (3, NULL, -1), (4, 'x', 7);"
    "CREATE TABLE u (a INTEGER, d VARCHAR(5));"
    "INSERT INTO u VALUES (1, 'p'), (3, 'q'), (3, 'r'), (NULL, 's');"
    "CREATE TABLE v (d VARCHAR(5), e INTEGER);"
    "INSERT INTO v VALUES ('p', 10), ('q', 20), ('s', 30);";

class EngineQueryTest : public EngineFixture {
  protected:
    EngineQueryTest() : EngineFixture(kTables) {}

    // Sorts the joined lines as text, not by column value: "NULL" comes before "x" because
    // capitals precede small letters.
    std::vector<std::string> Sorted(const std::string& sql) {
        std::vector<std::string> lines = Lines(sql);
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

TEST_F(EngineQueryTest, QueriesGiveTheirRows) {
    struct Case {
        const char* sql;
        std::vector<std::string> rows;  // sorted
    };
    // For `b <> 'x' AND a >= 2`, row 3 passes the second test but its NULL b makes the first
    // unknown, which leaves only 2. `a = a` drops u's NULL row in the same way.
    const Case cases[] = {
        {"SELECT a, b FROM t", {"1|x", "2|y", "3|NULL", "4|x"}},
        {"SELECT * FROM t WHERE a > 2", {"3|NULL|-1", "4|x|7"}},
        {"SELECT a FROM t WHERE b IS NULL", {"3"}},
        {"SELECT a FROM t WHERE NOT (b IS NULL)", {"1", "2", "4"}},
        {"SELECT a FROM t WHERE a = 1 OR c > 5", {"1", "4"}},
        {"SELECT a FROM t WHERE a BETWEEN 2 AND 3", {"2", "3"}},
        {"SELECT a FROM t WHERE b <> 'x' AND a >= 2", {"2"}},
        {"SELECT a FROM t WHERE 3 = a", {"3"}},
        {"SELECT t.a, d FROM t, u WHERE t.a = u.a", {"1|p", "3|q", "3|r"}},
        {"SELECT t.a, v.e FROM t, u, v WHERE t.a = u.a AND u.d = v.d", {"1|10", "3|20"}},
        {"SELECT u.* FROM t, u WHERE u.a = t.a AND t.b IS NULL", {"3|q", "3|r"}},
        {"SELECT DISTINCT b FROM t", {"NULL", "x", "y"}},
        {"SELECT b FROM t GROUP BY b", {"NULL", "x", "y"}},
        {"SELECT b FROM t GROUP BY b HAVING b > 'x'", {"y"}},
        {"SELECT x.a FROM t x, t y WHERE x.a = y.a AND y.c < 3", {"1", "3"}},
        {"SELECT a FROM u WHERE a = a", {"1", "3", "3"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Sorted(c.sql), c.rows) << c.sql;
}

TEST_F(EngineQueryTest, OrderByNameNumberAndDescending) {
    EXPECT_EQ(Lines("SELECT a, b FROM t ORDER BY a DESC"),
              (std::vector<std::string>{"4|x", "3|NULL", "2|y", "1|x"}));
    // Column 1 is b, with NULL first; the two x rows tie, and a descending puts 4 before 1.
    EXPECT_EQ(Lines("SELECT b, a FROM t ORDER BY 1, 2 DESC"),
              (std::vector<std::string>{"NULL|3", "x|4", "x|1", "y|2"}));
    // With one selected column, only position 1 exists, so 0 and 2 are both refused.
    EXPECT_EQ(Lines("SELECT a FROM t ORDER BY 0"), (std::vector<std::string>{"error 14229"}));
    EXPECT_EQ(Lines("SELECT a FROM t ORDER BY 2"), (std::vector<std::string>{"error 14229"}));
}

}  // namespace
}  // namespace kuv_engine_tests
