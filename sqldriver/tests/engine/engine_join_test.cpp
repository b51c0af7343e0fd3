// Joined tables on the engine beside SQLite: the RIGHT, FULL, NATURAL and USING joins SQLite
// runs give the same rows through the sqlite3 tool over the same fixture file; and the plans'
// own bookkeeping, which no outside tool sees.
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"
#include "sqldriver/tests/differential/sqlite_fixture.h"
#include "testing/run_command.h"

namespace kuv_engine_tests {
namespace {

// The differential cases' shop fixture, loaded into the database by SQLite.
std::string ShopScript() {
    std::ifstream file(std::string(QUILL_CASES_DIR) + "/fixtures/shop.sql");
    std::stringstream text;
    text << file.rdbuf();
    return kuv_differential::SqliteScript(text.str());
}

class EngineJoinTest : public EngineFixture {
  protected:
    EngineJoinTest() : EngineFixture("SELECT 1;") {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, ShopScript().c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
        client = std::make_unique<EngineClient>("test");
        EXPECT_EQ(client->ConnectError(), 0);
    }

    std::vector<std::string> Sorted(std::vector<std::string> lines) {
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // The rows the sqlite3 tool gives, NULL as "NULL".
    std::vector<std::string> SqliteLines(const std::string& sql) {
        const auto result = quill::testing::run_command("sqlite3 -nullvalue NULL '" + database +
                                                        "' \"" + sql + "\"");
        EXPECT_EQ(result.status, 0) << sql;
        std::vector<std::string> lines;
        std::istringstream in(result.output);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(EngineJoinTest, OuterNaturalAndUsingJoinsGiveSqlitesRows) {
    const char* queries[] = {
        "SELECT p.part_id, p.name, s.item_id FROM parts AS p RIGHT JOIN stock AS s "
        "ON p.item_id = s.item_id",
        "SELECT p.part_id, s.item_id FROM parts AS p FULL JOIN stock AS s ON p.item_id = s.item_id",
        "SELECT p.part_id, n.name FROM parts AS p FULL JOIN no_parts AS n ON p.part_id = n.part_id",
        "SELECT part_id, item_id, w FROM parts NATURAL JOIN (SELECT id AS part_id, w FROM words) "
        "AS x",
        "SELECT part_id, item_id, name FROM parts NATURAL LEFT JOIN no_parts",
        "SELECT part_id, w FROM parts NATURAL RIGHT JOIN (SELECT id AS part_id, w FROM words) AS x",
        "SELECT item_id, part_id FROM parts JOIN stock USING (item_id)",
        "SELECT item_id, part_id FROM parts LEFT JOIN stock USING (item_id)",
        "SELECT w.id, w.w, i.id FROM words AS w RIGHT JOIN items AS i ON w.id = i.id "
        "WHERE w.id IS NULL",
        "SELECT p.part_id, s.item_id, i.id FROM parts AS p RIGHT JOIN stock AS s "
        "ON p.item_id = s.item_id FULL JOIN items AS i ON i.id = s.item_id",
        "SELECT a.part_id, b.part_id FROM parts AS a FULL JOIN parts AS b "
        "ON a.item_id = b.item_id AND a.part_id < b.part_id",
    };
    for (const char* sql : queries) {
        EXPECT_EQ(Sorted(Lines(sql)), Sorted(SqliteLines(sql))) << sql;
    }
}

// The plans' errors where SQL-92 and the outside tools part: a NATURAL join needs a common
// column, each side's names must differ, CORRESPONDING needs its columns.
TEST_F(EngineJoinTest, JoinAndCorrespondingRefusals) {
    struct Case {
        const char* sql;
        const char* error;
    };
    const Case cases[] = {
        {"SELECT * FROM words NATURAL JOIN stock", "error 14252"},
        {"SELECT * FROM (parts JOIN no_parts ON parts.part_id = no_parts.part_id) "
         "NATURAL JOIN stock",
         "error 14251"},
        {"SELECT * FROM parts JOIN stock USING (name)", "error 14216"},
        {"SELECT part_id FROM parts UNION CORRESPONDING BY (depot) SELECT depot FROM stock",
         "error 14224"},
        {"SELECT part_id FROM parts UNION CORRESPONDING SELECT depot FROM stock", "error 14223"},
        {"SELECT item_id FROM parts UNION CORRESPONDING SELECT item_id FROM stock "
         "EXCEPT SELECT id FROM items",
         "error 2560"},
        {"SELECT * FROM parts UNION SELECT item_id FROM stock", "error 14137"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lines(c.sql), std::vector<std::string>{c.error}) << c.sql;
    }
}

// A join read again for every outer row rebuilds its matched rows each time: the unmatched rows
// come back in every round, and none twice.
TEST_F(EngineJoinTest, MatchedRowsAreRebuiltOnEveryRead) {
    const std::string join =
        "(SELECT s.item_id, p.part_id FROM stock AS s LEFT JOIN parts AS p "
        "ON p.item_id = s.item_id) AS j";
    const std::vector<std::string> once = Sorted(Lines("SELECT j.item_id, j.part_id FROM " + join));
    std::vector<std::string> expected;
    for (const char* id : {"1", "2", "3"}) {
        for (const std::string& row : once) expected.push_back(std::string(id) + "|" + row);
    }
    EXPECT_EQ(Sorted(Lines("SELECT w.id, j.item_id, j.part_id FROM words AS w, " + join +
                           " WHERE w.id < 4")),
              Sorted(expected));
    EXPECT_EQ(std::count(once.begin(), once.end(), "42|NULL"), 1);
}

}  // namespace
}  // namespace kuv_engine_tests
