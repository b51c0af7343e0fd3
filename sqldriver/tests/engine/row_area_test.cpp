// A forward cursor over a SELECT query of table columns fetches straight into the client's row
// area (its values bound to the row sources): the rows must be those an unbound cursor gives,
// also when the cursor is reopened and when the client replaces its row area, and only such a
// cursor binds.
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "sqldriver/driver/area_items.h"
#include "sqldriver/engine/plans/cursor_plan.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"

namespace kuv_engine_tests {
namespace {

constexpr const char* kPeople =
    "CREATE TABLE s (k INTEGER, name VARCHAR(8), code CHAR(3), d DATE);"
    "INSERT INTO s VALUES (1, 'ann', 'a1', '2001-02-03'), (2, NULL, 'b2', NULL),"
    " (3, 'cy', NULL, '1999-12-31'), (4, 'dee', 'd4', '2020-01-01');";

class RowAreaTest : public EngineFixture {
  protected:
    RowAreaTest() : EngineFixture(kPeople) {}

    // NEXT until the end, each row as "a|b"; the code that ended it last.
    std::vector<std::string> FetchAll() {
        std::vector<std::string> lines;
        Row row;
        int error = 0;
        while ((error = client->Fetch(kKuvFetchNext, 0, &row)) == 0) lines.push_back(Joined(row));
        if (error != 515) lines.push_back("error " + std::to_string(error));
        return lines;
    }

    // The row area's value of result column `j`.
    CKuvValue* RowAreaValue(int j) {
        CKuvValue* value = nullptr;
        CKuvRowItem* item = client->CursorContext().RowArea(j);
        if (item) item->Reference(&value);
        return value;
    }

    // 1 when column `column` of row source 0 holds the row area's value of result column `j`.
    int Bound(int column, int j) {
        CKuvValue* held = nullptr;
        OnPlan([&](CKuvCursorPlan&, CKuvPrepareContext& context) {
            held = KuvRowSourceAt(context, 0).GetColumnValue(column);
        });
        return held && held == RowAreaValue(j);
    }

    // The client describes the result anew, column `retyped` as `type` when given: the row
    // area is made again from the new descriptors, its old values gone.
    void Redescribe(int retyped = -1, const CKuvValue* type = nullptr) {
        CKuvRequestContext& context = client->CursorContext();
        std::vector<std::unique_ptr<CKuvColumnDesc>> kept;
        for (int i = 0; i < context.DescAreaCount(); ++i) {
            kept.emplace_back(context.DescAreaItem(i)->Clone());
        }
        context.CreateDescArea(static_cast<int>(kept.size()));
        for (std::size_t i = 0; i < kept.size(); ++i) {
            context.DescAreaItem(static_cast<int>(i))->Assign(*kept[i]);
        }
        if (type) context.DescAreaItem(retyped)->SetType(type);
        context.BuildRowArea();
    }
};

const std::vector<std::string> kFromTwo = {"NULL|b2 |NULL", "cy|NULL|1999-12-31",
                                           "dee|d4 |2020-01-01"};

TEST_F(RowAreaTest, AForwardCursorFetchesIntoTheRowAreaAtEveryExecution) {
    // The WHERE condition reads the bound values too.
    ASSERT_EQ(client->Prepare("SELECT name, code, d FROM s WHERE k > 1 AND (name > 'b' OR "
                              "code = 'b2')"),
              0);
    ASSERT_EQ(client->Allocate(), 0);
    EXPECT_EQ(client->Cursor()->Plan()->BindsRowArea(), 1);
    for (int execution = 0; execution < 2; ++execution) {
        ASSERT_EQ(client->Open(), 0);
        EXPECT_EQ(Bound(1, 0), 1);
        EXPECT_EQ(Bound(2, 1), 1);
        EXPECT_EQ(FetchAll(), kFromTwo) << execution;
        ASSERT_EQ(client->Close(), 0);
    }
    // The same rows as a cursor that copies each row into the row area.
    ASSERT_EQ(client->Allocate(1), 0);
    EXPECT_EQ(client->Cursor()->Plan()->BindsRowArea(), 0);
    ASSERT_EQ(client->Open(), 0);
    EXPECT_EQ(FetchAll(), kFromTwo);
}

TEST_F(RowAreaTest, ARowAreaReplacedLaterIsFilledByCopying) {
    ASSERT_EQ(client->Prepare("SELECT name, code, d FROM s WHERE k > 1"), 0);
    ASSERT_EQ(client->Allocate(), 0);
    ASSERT_EQ(client->Open(), 0);
    Row row;
    ASSERT_EQ(client->Fetch(kKuvFetchNext, 0, &row), 0);
    EXPECT_EQ(Joined(row), kFromTwo[0]);
    // Replaced while the rows are read: the row sources keep the values first bound, which
    // stay alive, and the next row reaches the new values.
    Redescribe();
    EXPECT_EQ(Bound(1, 0), 0);
    ASSERT_EQ(client->Fetch(kKuvFetchNext, 0, &row), 0);
    EXPECT_EQ(Joined(row), kFromTwo[1]);
    ASSERT_EQ(client->Close(), 0);

    // Replaced between executions, the name now described as CHARACTER(5).
    CKuvCharString wider(5);
    Redescribe(0, &wider);
    ASSERT_EQ(client->Open(), 0);
    EXPECT_EQ(FetchAll(), (std::vector<std::string>{"NULL|b2 |NULL", "cy   |NULL|1999-12-31",
                                                    "dee  |d4 |2020-01-01"}));
}

TEST_F(RowAreaTest, OnlyAStreamedQueryOfTableColumnsBinds) {
    struct Case {
        const char* sql;
        int scroll;
        int binds;
        std::size_t rows;
    };
    const Case cases[] = {
        {"SELECT code FROM s", 0, 1, 4},
        {"SELECT name, code FROM s", 1, 0, 4},          // scrollable
        {"SELECT name FROM s ORDER BY name", 0, 0, 4},  // materialised
        {"SELECT DISTINCT code FROM s", 0, 0, 4},
        {"SELECT name || 'x' FROM s", 0, 0, 4},
        {"SELECT name, k + 1 FROM s", 0, 0, 4},  // not every item a column
        {"SELECT COUNT(*) FROM s", 0, 0, 1},
        {"SELECT k FROM s", 0, 0, 4},  // numbers keep their own values
        {"SELECT x.name FROM (SELECT name FROM s) AS x", 0, 0, 4},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(client->Prepare(c.sql), 0) << c.sql;
        ASSERT_EQ(client->Allocate(c.scroll), 0) << c.sql;
        EXPECT_EQ(client->Cursor()->Plan()->BindsRowArea(), c.binds) << c.sql;
        ASSERT_EQ(client->Open(), 0) << c.sql;
        EXPECT_EQ(FetchAll().size(), c.rows) << c.sql;
    }
}

}  // namespace
}  // namespace kuv_engine_tests
