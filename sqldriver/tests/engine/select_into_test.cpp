// The single-row SELECT on the engine, its row handed to the request's row area (the INTO
// targets are the client's variables), and TABLE t as the query SELECT * FROM t.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "sqldriver/tests/backend/sqlite_trace.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/integer.h"

namespace kuv_engine_tests {

class SelectIntoTest : public EngineFixture {
  protected:
    SelectIntoTest()
        : EngineFixture(
              "CREATE TABLE t (k INTEGER, s VARCHAR(10), n INTEGER);"
              "INSERT INTO t VALUES (1, 'one', 10), (2, 'two', 20), (3, NULL, 30);"
              "CREATE TABLE u (k INTEGER); INSERT INTO u VALUES (3), (1), (7);"
              "CREATE TABLE e (k INTEGER);") {}

    // The code the single-row SELECT `sql` ended with and its row, "a|b" (NULL as "NULL").
    std::string Into(const std::string& sql) {
        if (const int error = client->Prepare(sql)) return "error " + std::to_string(error);
        return Executed();
    }
    std::string Executed() {
        Row row;
        const int error = client->ExecuteInto(&row);
        return std::to_string(error) + " " + Joined(row);
    }
};

TEST_F(SelectIntoTest, TheOneRowGoesToTheTargets) {
    struct Case {
        const char* sql;
        const char* result;
    };
    const Case cases[] = {
        {"SELECT k, s INTO :a, :b FROM t WHERE k = 1", "0 1|one"},
        {"SELECT s, n INTO :a, :b FROM t WHERE k = 3", "0 NULL|30"},
        {"SELECT COUNT(*), MAX(s) INTO :c, :m FROM t", "0 3|two"},
        {"SELECT DISTINCT n / 10 INTO :a FROM t WHERE n > 15 AND n < 25", "0 2"},
        // No row: nothing assigned; two rows: the first one's values, then 8448.
        {"SELECT k INTO :a FROM e", "514 NULL"},
        {"SELECT k, s INTO :a, :b FROM t WHERE k > 1", "8448 2|two"},
    };
    for (const Case& c : cases) EXPECT_EQ(Into(c.sql), c.result) << c.sql;
    EXPECT_EQ(client->Conditions(), (std::vector<int>{8448}));
    // The failed statement was undone to its savepoint; the statements before it were kept.
    const std::vector<std::string> events = KuvSqliteTransactionEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "ROLLBACK TO SAVEPOINT"), 2);

    // The prepared statement runs again, each time over fresh row sources.
    ASSERT_EQ(Into("SELECT k INTO :a FROM u WHERE k > 2 AND k < 5"), "0 3");
    EXPECT_EQ(Executed(), "0 3");
}

TEST_F(SelectIntoTest, AValueItsTargetCannotTakeEndsTheStatement) {
    // The client's variable for s is two characters: the value is cut, with a warning.
    ASSERT_EQ(client->Prepare("SELECT k, s, n INTO :a, :b, :c FROM t WHERE k = 2"), 0);
    const CKuvCharString narrow(2);
    client->StatementContext().DescAreaItem(1)->SetType(&narrow);
    EXPECT_EQ(Executed(), "0 2|tw|20");
    EXPECT_EQ(client->Conditions(), (std::vector<int>{8705}));

    // A number for a text that is none: the statement ends with the conversion's error, the
    // columns before it assigned.
    ASSERT_EQ(client->Prepare("SELECT k, s INTO :a, :b FROM t WHERE k = 2"), 0);
    const CKuvInteger number;
    client->StatementContext().DescAreaItem(1)->SetType(&number);
    EXPECT_EQ(Executed(), "8722 2|NULL");
}

TEST_F(SelectIntoTest, ExplicitTableIsSelectStarFromTheTable) {
    const QueryResult table = client->Run("TABLE t");
    const std::vector<std::string> columns = client->ColumnNames();
    const QueryResult select = client->Run("SELECT * FROM t");
    EXPECT_EQ(table.error, 0);
    EXPECT_EQ(columns, client->ColumnNames());
    EXPECT_EQ(columns, (std::vector<std::string>{"K", "S", "N"}));
    EXPECT_EQ(table.rows, select.rows);

    EXPECT_EQ(Lines("SELECT k FROM t WHERE k IN (TABLE u)"),
              (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Lines("SELECT k FROM t WHERE EXISTS (TABLE e)"), std::vector<std::string>{});
    EXPECT_EQ(Lines("TABLE u EXCEPT SELECT k FROM t"), (std::vector<std::string>{"7"}));
    EXPECT_EQ(Into("SELECT COUNT(*) INTO :c FROM t WHERE k IN (TABLE u)"), "0 2");

    // Its row source is exposed by the delimited text "TABLE T", never by the table's name.
    ASSERT_EQ(client->Prepare("TABLE t"), 0);
    ASSERT_EQ(client->Allocate(), 0);
    const CKuvPtrVector& sources = client->Cursor()->InnerStatement()->TemplateRowSources();
    ASSERT_EQ(sources.GetCount(), 1);
    const CKuvIdentifier* name = sources.GetCorrelationNameAt(0);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->Text() == "TABLE T");
    EXPECT_EQ(name->IsDelimited(), 1);
}

}  // namespace kuv_engine_tests
