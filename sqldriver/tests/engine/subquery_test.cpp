// Subqueries, set functions and the predicates over rows on the engine: how often a subquery's
// table is read (through the back end's trace), the errors of preparing and of evaluating
// them, UNIQUE, the warning for NULLs that set functions pass over, the outer and local name
// rules, and where the join planner puts a LIKE.
#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/tests/backend/sqlite_trace.h"

namespace kuv_engine_tests {
namespace {

constexpr const char* kSubqueryTables =
    "CREATE TABLE t (k INTEGER, c INTEGER, s VARCHAR(5));"
    "INSERT INTO t VALUES (1, 1, 'pa'), (2, 2, 'pb'), (3, 3, 'qa'), (4, 1, NULL), (5, 2, 'px');"
    "CREATE TABLE u (k INTEGER, n INTEGER, p VARCHAR(5));"
    "INSERT INTO u VALUES (1, 1, 'p%'), (2, 2, 'q%'), (3, 3, NULL);"
    "CREATE TABLE v (x INTEGER, y INTEGER);"
    "INSERT INTO v VALUES (NULL, 1), (NULL, 1), (3, 1), (3, 2);"
    "CREATE TABLE e (x INTEGER);";

class SubqueryTest : public EngineFixture {
  protected:
    SubqueryTest() : EngineFixture(kSubqueryTables) {}

    // How many scans of `table` running `sql` opened.
    long ScansOf(const std::string& table, const std::string& sql) {
        KuvSqliteClearTraces();
        EXPECT_EQ(client->Run(sql).error, 0) << sql;
        return Counted(table);
    }

    static long Counted(const std::string& table) {
        const std::vector<KuvSqliteScanTrace>& traces = KuvSqliteTraces();
        return std::count_if(traces.begin(), traces.end(),
                             [&](const KuvSqliteScanTrace& trace) { return trace.table == table; });
    }

    // Opens `sql` as a cursor and fetches every row.
    void FetchAll(int* rows) {
        ASSERT_EQ(client->Open(), 0);
        Row row;
        while (client->Fetch(1, 0, &row) == 0) ++*rows;
        ASSERT_EQ(client->Close(), 0);
    }

    // The residual condition of the cursor's query after it was opened.
    const CKuvNode* ResidualOf(const std::string& sql) {
        const CKuvNode* where = nullptr;
        EXPECT_EQ(client->Prepare(sql), 0) << sql;
        EXPECT_EQ(client->Allocate(), 0);
        EXPECT_EQ(client->Open(), 0);
        EXPECT_EQ(OnPlan([&](CKuvCursorPlan& plan, CKuvPrepareContext&) {
                      auto* query = dynamic_cast<CKuvQuerySpecPlan*>(plan.GetQuery());
                      ASSERT_NE(query, nullptr);
                      where = query->GetTablePlan()->GetWhere();
                  }),
                  0);
        return where;
    }

    // 1 when a condition of the cursor's context has `code`.
    int CursorHasCondition(EKuvErrorCode code) {
        const CKuvRequestContext& context = client->CursorContext();
        for (int i = 0; i < context.ConditionCount(); ++i) {
            if (context.ConditionCode(i) == code) return 1;
        }
        return 0;
    }
};

TEST_F(SubqueryTest, AnUncorrelatedSubqueryReadsItsTableOncePerExecution) {
    // Once for the five rows of t, though the condition is evaluated for each of them.
    EXPECT_EQ(ScansOf("U", "SELECT k FROM t WHERE c > (SELECT MIN(n) FROM u)"), 1);
    EXPECT_EQ(ScansOf("U", "SELECT k FROM t WHERE c IN (SELECT n FROM u)"), 1);
    EXPECT_EQ(ScansOf("U", "SELECT k FROM t WHERE c = ANY (SELECT n FROM u)"), 1);
    EXPECT_EQ(ScansOf("U", "SELECT k FROM t WHERE EXISTS (SELECT n FROM u WHERE n > 2)"), 1);
    EXPECT_EQ(ScansOf("U", "SELECT k, (SELECT MAX(n) FROM u) FROM t"), 1);
    // Each execution of the same cursor reads it anew.
    ASSERT_EQ(client->Prepare("SELECT k FROM t WHERE c < (SELECT MAX(n) FROM u)"), 0);
    ASSERT_EQ(client->Allocate(), 0);
    KuvSqliteClearTraces();
    int rows = 0;
    FetchAll(&rows);
    FetchAll(&rows);
    EXPECT_EQ(Counted("U"), 2);
    EXPECT_EQ(rows, 8);
}

TEST_F(SubqueryTest, ACorrelatedSubqueryReadsItsTableOncePerOuterRow) {
    EXPECT_EQ(ScansOf("U", "SELECT k FROM t WHERE c > (SELECT MIN(n) FROM u WHERE n < t.k)"), 5);
    EXPECT_EQ(ScansOf("U", "SELECT k FROM t WHERE EXISTS (SELECT n FROM u WHERE n < t.k)"), 5);
    // Correlated only through the EXISTS inside it, the middle subquery runs for every row.
    const std::string nested =
        "SELECT k FROM t WHERE c IN (SELECT u.n FROM u WHERE EXISTS "
        "(SELECT v.x FROM v WHERE v.x = t.k))";
    EXPECT_EQ(ScansOf("U", nested), 5);
    EXPECT_EQ(Lines(nested), (std::vector<std::string>{"3"}));
}

TEST_F(SubqueryTest, ScalarAndRowSubqueriesTakeAtMostOneRow) {
    EXPECT_EQ(Lines("SELECT k, (SELECT n FROM u WHERE n > 5) FROM t WHERE k = 1"),
              (std::vector<std::string>{"1|NULL"}));
    EXPECT_EQ(Lines("SELECT k FROM t WHERE c = (SELECT n FROM u)"),
              (std::vector<std::string>{"error 8448"}));
    EXPECT_EQ(Lines("SELECT k, (SELECT n FROM u WHERE n >= t.k) FROM t"),
              (std::vector<std::string>{"error 8448"}));
    EXPECT_EQ(client->Prepare("SELECT k FROM t WHERE c = (SELECT k, n FROM u)"), 14137);
}

TEST_F(SubqueryTest, UniqueCountsRowsWithNullsAsDifferent) {
    struct Case {
        const char* condition;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // Two rows of NULL are no duplicates; an empty subquery is unique.
        {"UNIQUE (SELECT x FROM v WHERE y = 1)", {"1", "2", "3"}},
        {"UNIQUE (SELECT x FROM e)", {"1", "2", "3"}},
        {"UNIQUE (SELECT x FROM v)", {}},
        {"NOT UNIQUE (SELECT x, y FROM v WHERE x = u.k)", {}},
        {"UNIQUE (SELECT x FROM v WHERE x = u.k)", {"1", "2"}},
    };
    for (const Case& c : cases) {
        const std::string sql = std::string("SELECT k FROM u WHERE ") + c.condition;
        std::vector<std::string> lines = Lines(sql);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, c.rows) << sql;
    }
}

TEST_F(SubqueryTest, PreparingRefusesWhatTheRulesForbid) {
    struct Case {
        const char* sql;
        int code;
    };
    const Case cases[] = {
        {"SELECT COUNT(DISTINCT k), SUM(DISTINCT c) FROM t", 14221},
        {"SELECT DISTINCT COUNT(DISTINCT k) FROM t", 14221},
        {"SELECT COUNT(DISTINCT 1) FROM t", 14222},
        {"SELECT k FROM t WHERE c > MAX(k)", 14226},
        {"SELECT SUM(s) FROM t", 14087},
        // The select list of a subquery names only its own columns; a set function in the
        // WHERE of a subquery of HAVING takes only outer ones.
        {"SELECT k FROM t WHERE c IN (SELECT t.c FROM u)", 14219},
        {"SELECT c FROM t GROUP BY c HAVING EXISTS (SELECT k FROM u WHERE n > MAX(n))", 14220},
        {"SELECT c FROM t GROUP BY c HAVING EXISTS (SELECT k FROM u WHERE n > MAX(t.k))", 0},
        {"SELECT c FROM t GROUP BY c HAVING EXISTS (SELECT k FROM u WHERE n > MAX(t.k + 1))",
         14230},
        {"VALUES (1, 2), (3)", 8448},
        {"VALUES (1, DEFAULT)", 14233},
        {"VALUES DEFAULT", 2560},
        {"SELECT k FROM t WHERE (k) MATCH (SELECT k FROM u)", 2560},
        {"SELECT k FROM t WHERE k IN (SELECT k, n FROM u)", 14137},
        {"SELECT k FROM t WHERE s LIKE 'a' ESCAPE 'xy'", 14227},
        {"SELECT k FROM t WHERE k LIKE 'a'", 14087},
        {"SELECT k FROM t WHERE (k, c) OVERLAPS (k, c)", 14087},
        {"SELECT k FROM t WHERE (k, c, s) OVERLAPS (k, c)", 14136},
    };
    for (const Case& c : cases) EXPECT_EQ(client->Prepare(c.sql), c.code) << c.sql;
}

TEST_F(SubqueryTest, SetFunctionsWarnOfTheNullsTheyPassOver) {
    struct Case {
        const char* sql;
        const char* value;
        int warned;
    };
    const Case cases[] = {
        {"SELECT SUM(x) FROM v", "6", 1},
        {"SELECT COUNT(x) FROM v", "2", 1},
        {"SELECT MAX(x) FROM v WHERE y = 1", "3", 1},
        {"SELECT COUNT(*) FROM v", "4", 0},
        {"SELECT SUM(y) FROM v", "5", 0},
        // Row by row over a literal: in DOUBLE PRECISION, over every row.
        {"SELECT SUM(2), AVG(2), MAX(2) FROM v", "8|2|2", 0},
        {"SELECT SUM(2), COUNT(2), MIN(2) FROM e", "NULL|0|NULL", 0},
        // Over an expression, the NULLs before the first value of a SUM are passed over without
        // a report; MAX reports them.
        {"SELECT SUM(x + 0) FROM v", "6", 0},
        {"SELECT SUM(x * 2), MAX(x + 1) FROM v", "12|4", 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(client->Prepare(c.sql), 0) << c.sql;
        ASSERT_EQ(client->Allocate(), 0);
        ASSERT_EQ(client->Open(), 0);
        Row row;
        ASSERT_EQ(client->Fetch(1, 0, &row), 0) << c.sql;
        EXPECT_EQ(Joined(row), c.value) << c.sql;
        EXPECT_EQ(CursorHasCondition(259), c.warned) << c.sql;
        ASSERT_EQ(client->Close(), 0);
    }
}

TEST_F(SubqueryTest, TheJoinPlannerCopiesATableThroughItsLike) {
    // Alone, a LIKE stays in the residual condition.
    EXPECT_NE(ResidualOf("SELECT k FROM t WHERE s LIKE 'p%'"), nullptr);
    // In a join, a LIKE with a constant pattern restricts its table's copy: the NULL row, whose
    // LIKE is unknown, is dropped, and nothing is left to the residual condition.
    const std::string copied = "SELECT t.k, u.n FROM t, u WHERE t.s LIKE 'p%' AND t.c = u.n";
    EXPECT_EQ(ResidualOf(copied), nullptr);
    std::vector<std::string> lines = Lines(copied);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"1|1", "2|2", "5|2"}));
    // A pattern of the other table keeps the LIKE in the residual condition.
    const std::string residual = "SELECT t.k FROM t, u WHERE t.s LIKE u.p AND t.c = u.n";
    EXPECT_NE(ResidualOf(residual), nullptr);
    EXPECT_EQ(Lines(residual), (std::vector<std::string>{"1"}));
}

}  // namespace
}  // namespace kuv_engine_tests
