// The FROM plan's choices seen through the test back end's trace of its scans: which restrictions
// become the scan's keys, keyed inner scans, materialised non-key joins, OR conditions, NULL keys,
// the limit on key entries; the name resolution rules and the limit on table references.
#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "sqldriver/engine/plans/from_plan.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/tests/backend/sqlite_trace.h"

namespace kuv_engine_tests {
namespace {

constexpr const char* kPlannerTables =
    "CREATE TABLE a (k INTEGER, c INTEGER, s VARCHAR(5));"
    "CREATE INDEX ak ON a (k);"
    "INSERT INTO a VALUES (1, 1, 'p'), (2, 4, 'q'), (5, 3, 'r'), (5, 6, 's'), (NULL, 9, 't');"
    "CREATE TABLE b (k INTEGER, d INTEGER);"
    "CREATE INDEX bk ON b (k);"
    "INSERT INTO b VALUES (1, 10), (5, 50), (NULL, 90);"
    "CREATE TABLE g (k INTEGER, n INTEGER);"
    "INSERT INTO g VALUES (1, 1), (2, 2), (5, 5), (NULL, NULL);"
    "CREATE TABLE [my t] (c INTEGER);"
    "INSERT INTO [my t] VALUES (8);";

class PlannerTest : public EngineFixture {
  protected:
    PlannerTest() : EngineFixture(kPlannerTables) {}

    // The scans that running `sql` opened, each "table keys=(column,comparison)... rows=n".
    std::vector<std::string> Scans(const std::string& sql, std::size_t* rows = nullptr) {
        KuvSqliteClearTraces();
        const QueryResult result = client->Run(sql);
        EXPECT_EQ(result.error, 0) << sql;
        if (rows) *rows = result.rows.size();
        std::vector<std::string> scans;
        for (const KuvSqliteScanTrace& trace : KuvSqliteTraces()) {
            std::string scan = trace.table + " keys=";
            for (const auto& [column, comparison] : trace.keys)
                scan += "(" + std::to_string(column) + "," + std::to_string(comparison) + ")";
            scans.push_back(scan + " rows=" + std::to_string(trace.rows));
        }
        return scans;
    }
};

// The FROM plan of the allocated cursor's query.
CKuvTableExprPlan* TablePlanOf(CKuvCursorPlan& plan) {
    auto* query = dynamic_cast<CKuvQuerySpecPlan*>(plan.GetQuery());
    return query ? query->GetTablePlan() : nullptr;
}

TEST_F(PlannerTest, RestrictionsWithConstantsBecomeTheScanKeys) {
    std::size_t rows = 0;
    EXPECT_EQ(Scans("SELECT k FROM a WHERE k = 5 AND c > 3", &rows),
              (std::vector<std::string>{"A keys=(0,67)(1,65) rows=1"}));
    EXPECT_EQ(rows, 1u);
    // Nothing is left for the residual condition.
    ASSERT_EQ(client->Prepare("SELECT k FROM a WHERE k = 5 AND c > 3"), 0);
    ASSERT_EQ(client->Allocate(), 0);
    ASSERT_EQ(client->Open(), 0);
    EXPECT_EQ(OnPlan([](CKuvCursorPlan& plan, CKuvPrepareContext&) {
                  ASSERT_NE(TablePlanOf(plan), nullptr);
                  EXPECT_EQ(TablePlanOf(plan)->GetWhere(), nullptr);
              }),
              0);
}

TEST_F(PlannerTest, JoinsAreKeyedOrMaterialised) {
    std::size_t rows = 0;
    // The key column's table is reached by a keyed scan for each row of the smaller side; the
    // row of NULL key finds no partner.
    EXPECT_EQ(Scans("SELECT a.k, b.d FROM a, b WHERE a.k = b.k", &rows),
              (std::vector<std::string>{"B keys= rows=3", "A keys=(0,67) rows=1",
                                        "A keys=(0,67) rows=2", "A keys=(0,67) rows=0"}));
    EXPECT_EQ(rows, 3u);
    // An equality of columns that no key serves copies the smaller side once and keys into
    // the copy: each table is scanned once.
    EXPECT_EQ(Scans("SELECT a.s, g.n FROM a, g WHERE a.c = g.n", &rows),
              (std::vector<std::string>{"G keys= rows=4", "A keys= rows=5"}));
    EXPECT_EQ(rows, 1u);
    // NULL keys pair with nothing, on either side.
    EXPECT_EQ(Lines("SELECT g.n, b.d FROM g, b WHERE g.k = b.k"),
              (std::vector<std::string>{"1|10", "5|50"}));
}

TEST_F(PlannerTest, AnAllOrConditionScansInFromOrder) {
    std::size_t rows = 0;
    const std::vector<std::string> scans =
        Scans("SELECT a.k, b.d FROM a, b WHERE a.k = 1 OR b.k = 5", &rows);
    ASSERT_EQ(scans.size(), 6u);
    EXPECT_EQ(scans[0], "A keys= rows=5");
    for (std::size_t i = 1; i < scans.size(); ++i) EXPECT_EQ(scans[i], "B keys= rows=3");
    EXPECT_EQ(rows, 7u);
}

TEST_F(PlannerTest, TheFromPlanRefusesFetchesAfterItsEnd) {
    ASSERT_EQ(client->Prepare("SELECT k FROM b"), 0);
    ASSERT_EQ(client->Allocate(), 0);
    ASSERT_EQ(client->Open(), 0);
    int fetched = 0;
    EXPECT_EQ(OnPlan([&](CKuvCursorPlan& plan, CKuvPrepareContext& context) {
                  CKuvTableRefListPlan* from = TablePlanOf(plan)->GetFromPlan();
                  while (from->Fetch(context, nullptr)) ++fetched;
              }),
              0);
    EXPECT_EQ(fetched, 3);
    EXPECT_EQ(OnPlan([&](CKuvCursorPlan& plan, CKuvPrepareContext& context) {
                  TablePlanOf(plan)->GetFromPlan()->Fetch(context, nullptr);
              }),
              9216);
}

TEST_F(PlannerTest, OfThirtyThreeConjunctsTheLastStaysResidual) {
    std::string where;
    for (int i = 0; i < 33; ++i) where += std::string(i ? " AND " : "") + "c > " + std::to_string(i);
    const std::string sql = "SELECT k FROM a WHERE " + where;
    const std::vector<std::string> scans = Scans(sql);
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(std::count(scans[0].begin(), scans[0].end(), '('), 32);
    ASSERT_EQ(client->Prepare(sql), 0);
    ASSERT_EQ(client->Allocate(), 0);
    ASSERT_EQ(client->Open(), 0);
    EXPECT_EQ(OnPlan([](CKuvCursorPlan& plan, CKuvPrepareContext&) {
                  EXPECT_NE(TablePlanOf(plan)->GetWhere(), nullptr);
              }),
              0);
}

TEST_F(PlannerTest, TwoHundredFiftySevenTableReferencesAreRefused) {
    std::string from = "a";
    for (int i = 1; i < 257; ++i) from += ", a t" + std::to_string(i);
    // The first refusal leaves the session's description of the table and the request's
    // conditions; a second one adds nothing to them.
    EXPECT_EQ(client->Prepare("SELECT a.k FROM " + from), 40968);
    client->Free();
    const std::int32_t live = KuvLiveObjectCount();
    EXPECT_EQ(client->Prepare("SELECT a.k FROM " + from), 40968);
    client->Free();
    EXPECT_EQ(KuvLiveObjectCount(), live);
    from = "a";
    for (int i = 1; i < 256; ++i) from += ", a t" + std::to_string(i);
    EXPECT_EQ(client->Prepare("SELECT a.k FROM " + from), 0);
}

// The references of a select list resolved against its FROM list: the code each raises and the
// CATALOG_NAME, SCHEMA_NAME, TABLE_NAME and COLUMN_NAME items of its condition.
TEST_F(PlannerTest, NameResolution) {
    struct Case {
        const char* sql;
        int code;
        std::vector<std::string> names;  // items 29 to 32 of the condition, when it has them
    };
    const Case cases[] = {
        {"SELECT a.k FROM a", 0, {}},
        {"SELECT A.K, S FROM a", 0, {}},
        {"SELECT t.k FROM a AS t", 0, {}},
        {"SELECT d FROM a, b", 0, {}},
        {"SELECT a.k, b.k FROM a, b", 0, {}},
        // A delimited table name matches its qualifier part by part.
        {"SELECT \"my t\".c FROM \"my t\"", 0, {}},
        {"SELECT \"my t\".c, x.c FROM \"my t\", \"my t\" AS x", 0, {}},
        {"SELECT x.k FROM a", 14215, {"", "", "X", ""}},
        {"SELECT a.k FROM a AS t", 14215, {"", "", "A", ""}},
        {"SELECT sch.a.k FROM a", 14215, {"", "SCH", "A", ""}},
        {"SELECT cat.sch.a.k FROM a", 14215, {"CAT", "SCH", "A", ""}},
        {"SELECT zz FROM a", 14216, {"", "", "", "ZZ"}},
        {"SELECT a.zz FROM a", 14216, {"", "", "A", "ZZ"}},
        {"SELECT k FROM a, b", 14217, {"", "", "", "K"}},
        {"SELECT k FROM a, a AS t", 14217, {"", "", "", "K"}},
        {"SELECT c FROM a GROUP BY k", 14225, {"", "", "", "C"}},
        // Two references that expose one name.
        {"SELECT a.k FROM a, a", 14214, {}},
        {"SELECT t.k FROM a AS t, b AS T", 14214, {}},
        {"SELECT \"my t\".c FROM \"my t\", \"my t\"", 14214, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(client->Prepare(c.sql), c.code) << c.sql;
        if (c.code == 0 || c.names.empty()) continue;
        std::vector<std::string> names;
        for (int item = 29; item <= 32; ++item) {
            CKuvUcStr text;
            client->StatementContext().GetConditionItem(0, item, &text);
            std::string native(static_cast<std::size_t>(4 * text.Length() + 1), '\0');
            text.ToNative(native.data(), static_cast<int>(native.size()));
            names.push_back(native.c_str());
        }
        EXPECT_EQ(names, c.names) << c.sql;
    }
}

}  // namespace
}  // namespace kuv_engine_tests
