// The updatable table cursor over a recording serving service: a table of cases of the texts
// it sends (the describe text with and without catalog and schema, the select with key markers
// and IS NULL in both open modes, an INSERT with a NULL and delimited column names, UPDATE and
// DELETE ... WHERE CURRENT OF), each also run on PostgreSQL 15, where it must give or change
// exactly the rows the case says; the fetched rows, the refusals and the caller's context.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "sqldriver/eval/position_map.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/tablecursors/table_cursors.h"
#include "sqldriver/tablecursors/tests/cursor_fixture.h"
#include "sqldriver/tests/support/postgres_suite.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/row.h"

namespace table_cursor_tests {
namespace {

using Strings = std::vector<std::string>;

// The table on PostgreSQL, as the double describes it, in public and in schema sch.
constexpr const char* kPostgresTable =
    "DROP SCHEMA IF EXISTS sch CASCADE; DROP TABLE IF EXISTS t;"
    "CREATE SCHEMA sch;"
    "CREATE TABLE t (a integer, b char(8), \"c d\" char(8), d integer);"
    "INSERT INTO t VALUES (1, 'x', NULL, 10), (2, NULL, 'y', 20), (5, NULL, 'z', 50);"
    "CREATE TABLE sch.t AS SELECT * FROM t;";
constexpr const char* kPostgresRows = "SELECT a, trim(b), trim(\"c d\"), d FROM t ORDER BY a";

class UpdatableCursorTest : public PostgresSuite<CursorTest> {
  protected:
    std::unique_ptr<CKuvTableBase> Opened(const char* catalog = "", const char* schema = "") {
        const CKuvIdentifier table("T"), cat(catalog), sch(schema);
        return std::unique_ptr<CKuvTableBase>(KuvOpenTableCursor(&connection, &cat, &sch, &table));
    }
    // The texts the double was sent to prepare, after the cursor's describe text.
    Strings Sent() const {
        Strings sent = serving.Lines("prepare ");
        sent.erase(sent.begin());
        for (std::string& line : sent) line.erase(0, 8);
        return sent;
    }
    // `text` with each "?" replaced by the next marker value the double was opened with.
    std::string WithMarkerValues(std::string text) const {
        const Strings opens = serving.Lines("open");
        std::string values = opens.empty() ? "" : opens.back().substr(4);
        for (std::size_t at = text.find('?'); at != std::string::npos; at = text.find('?')) {
            const std::size_t start = values.find_first_not_of(' ');
            const std::size_t end = values.find(' ', start);
            text.replace(at, 1, values.substr(start, end - start));
            values = end == std::string::npos ? "" : values.substr(end);
        }
        return text;
    }
    static std::string Joined(const PostgresRows& rows) {
        std::string out;
        for (const auto& row : rows.rows) {
            for (std::size_t i = 0; i < row.size(); ++i)
                out += (i ? "|" : "") + row[i].value_or("NULL");
            out += ";";
        }
        return out;
    }
};

// What a case does on a cursor over the double's table (rows 1, 2, 5 as on PostgreSQL).
struct TextCase {
    const char* name;
    std::function<void(CKuvTableBase&)> act;
    const char* catalog;
    const char* schema;
    Strings sent;  // after the describe text
    // On PostgreSQL: a query's rows, or after a change (its text inside a transaction on a
    // cursor of the scan's name positioned on the first row) the table's rows by kPostgresRows.
    bool change;
    std::string rows;
};

CKuvDouble* Number(double x) {
    auto* value = new CKuvDouble;
    value->SetDouble(x);
    return value;
}
CKuvCharString* Chars(const char* text) {
    auto* value = new CKuvCharString(8);
    if (text) value->SetString(CKuvUcStr(text));
    return value;
}

// Opens a scan under A = 2 and B IS NULL in `mode` and runs it to its end.
void ScanKeyed(CKuvTableBase& table, int mode) {
    CKuvDouble key;
    key.SetLong(2);
    CKuvPositionMap keys;
    AddKeysOnAAndB(keys, &key);
    CKuvTableScanBase* scan = nullptr;
    table.OpenScan(&scan, mode, &keys);
    scan->Open();
    while (scan->Fetch() == 1) {
    }
    table.CloseScan(&scan);
}

// Positions a scan on the first row and changes it: `update` with B = 'new' and "c d" NULL,
// else deletes it.
void ChangeFirst(CKuvTableBase& table, bool update) {
    CKuvTableScanBase* scan = nullptr;
    table.OpenScan(&scan, 1, nullptr);
    scan->Open();
    scan->Fetch();
    std::unique_ptr<CKuvValue> b(Chars("new")), cd(Chars(nullptr));
    CKuvRow row(4);
    row.SetValue(1, b.get());
    row.SetValue(2, cd.get());
    if (update) {
        scan->UpdateCurrentRow(&row);
    } else {
        scan->DeleteCurrentRow();
    }
    table.CloseScan(&scan);
}

TEST_F(UpdatableCursorTest, SendsTheTextsOfTheTableOfCasesAndPostgresAgrees) {
    const TextCase cases[] = {
        {"describe without catalog and schema",
         [](CKuvTableBase&) {},
         "",
         "",
         {},
         false,
         "1|x|NULL|10;2|NULL|y|20;5|NULL|z|50;"},
        {"describe with catalog and schema",
         [](CKuvTableBase&) {},
         "postgres",
         "sch",
         {},
         false,
         "1|x|NULL|10;2|NULL|y|20;5|NULL|z|50;"},
        {"select for update with a key marker and IS NULL",
         [](CKuvTableBase& t) { ScanKeyed(t, 1); },
         "",
         "",
         {"Select * From T WHERE A=? AND B IS NULL"},
         false,
         "2|NULL|y|20;"},
        {"select read only",
         [](CKuvTableBase& t) { ScanKeyed(t, 0); },
         "",
         "",
         {"Select * From T WHERE A=? AND B IS NULL for read only"},
         false,
         "2|NULL|y|20;"},
        {"insert with a NULL and a delimited column name",
         [](CKuvTableBase& t) {
             std::unique_ptr<CKuvValue> a(Number(7)), b(Chars("it's")), cd(Chars(nullptr));
             CKuvRow row(4);
             row.SetValue(0, a.get());
             row.SetValue(1, b.get());
             row.SetValue(2, cd.get());
             t.InsertRow(&row);
         },
         "",
         "",
         {"INSERT INTO T (A,B,\"c d\") VALUES (7,'it''s',NULL)"},
         true,
         "1|x|NULL|10;2|NULL|y|20;5|NULL|z|50;7|it's|NULL|NULL;"},
        {"update where current of",
         [](CKuvTableBase& t) { ChangeFirst(t, true); },
         "",
         "",
         {"Select * From T", "UPDATE T SET B='new',\"c d\"=NULL WHERE CURRENT OF {cursor}"},
         true,
         "1|new|NULL|10;2|NULL|y|20;5|NULL|z|50;"},
        {"delete where current of",
         [](CKuvTableBase& t) { ChangeFirst(t, false); },
         "",
         "",
         {"Select * From T", "DELETE FROM T WHERE CURRENT OF {cursor}"},
         true,
         "2|NULL|y|20;5|NULL|z|50;"},
    };
    AddRow("1,x,-,10");
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        serving.log.clear();
        {
            auto table = Opened(c.catalog, c.schema);
            ASSERT_NE(table, nullptr);
            c.act(*table);
        }
        // The describe text comes first and is never changed.
        const Strings described = serving.Lines("prepare Select * From");
        ASSERT_FALSE(described.empty());
        const std::string describe = described.front().substr(8);
        EXPECT_EQ(describe, std::string("Select * From ") + (*c.catalog ? "POSTGRES.SCH." : "") +
                                "T For Read Only");
        // The cursor's name, "C" and the connection's count of scans, stands for {cursor}.
        const Strings allocated = serving.Lines("allocate ");
        const std::string cursor = allocated.empty() ? "" : allocated.back().substr(9);
        Strings sent = c.sent;
        for (std::string& text : sent) {
            const std::size_t at = text.find("{cursor}");
            if (at != std::string::npos) text.replace(at, 8, cursor);
        }
        EXPECT_EQ(Sent(), sent);
        EXPECT_EQ(serving.calls_outside_their_context, 0);
        EXPECT_EQ(KuvCurrentContext(), &caller);

        ASSERT_EQ(Cluster().Execute(kPostgresTable).sqlstate, "");
        if (!c.change) {
            const std::string query = WithMarkerValues(sent.empty() ? describe : sent.back());
            const PostgresRows rows = Cluster().QueryRows(
                "SELECT a, trim(b), trim(\"c d\"), d FROM (" + query + ") q ORDER BY a");
            ASSERT_EQ(rows.sqlstate, "") << query;
            EXPECT_EQ(Joined(rows), c.rows) << query;
            continue;
        }
        const std::string positioned =
            cursor.empty() ? ""
                           : "DECLARE " + cursor +
                                 " CURSOR FOR SELECT * FROM t FOR UPDATE; FETCH " + cursor + ";";
        const std::string script = "BEGIN; " + positioned + sent.back() + "; COMMIT;";
        ASSERT_EQ(Cluster().Execute(script).sqlstate, "") << script;
        EXPECT_EQ(Joined(Cluster().QueryRows(kPostgresRows)), c.rows);
    }
}

TEST_F(UpdatableCursorTest, FetchesEveryColumnIntoTheBoundValues) {
    AddRow("1,x,-,10");
    AddRow("2,-,y,20");
    auto table = Opened();
    std::int32_t flags = -1;
    table->GetFlags(&flags);
    EXPECT_EQ(flags, 0);
    CKuvTableScanBase* scan = nullptr;
    table->OpenScan(&scan, 0, nullptr);
    CKuvDouble a;
    CKuvCharString cd(8);
    scan->BindColumn(0, &a);
    scan->BindColumn(2, &cd);
    ASSERT_EQ(scan->Open(), 1);
    ASSERT_EQ(scan->Fetch(), 1);
    EXPECT_EQ(a.AsDouble(), 1);
    EXPECT_TRUE(cd.IsNull());
    ASSERT_EQ(scan->Fetch(), 1);
    EXPECT_EQ(a.AsDouble(), 2);
    CKuvUcStr text;
    cd.GetString(text);
    EXPECT_EQ(Native(text).substr(0, 1), "y");
    EXPECT_EQ(scan->Fetch(), 0);
    EXPECT_EQ(caller.ConditionCount(), 0);  // the end of the rows leaves nothing
    table->CloseScan(&scan);
    EXPECT_EQ(serving.Lines("close"), Strings{"close C1"});
    EXPECT_EQ(serving.Lines("free").size(), 2u);  // the describe and the scan's select
}

TEST_F(UpdatableCursorTest, RefusesARowWithoutValuesAndHandsFailuresToTheCaller) {
    auto table = Opened();
    CKuvRow empty(4);
    EXPECT_EQ(RaisedBy([&] { table->InsertRow(&empty); }), 40971);
    CKuvTableScanBase* scan = nullptr;
    table->OpenScan(&scan, 1, nullptr);
    EXPECT_EQ(RaisedBy([&] { scan->UpdateCurrentRow(&empty); }), 40971);
    for (const char* failing : {"prepare INSERT", "execute INSERT", "open", "fetch", "close",
                                "prepare UPDATE", "execute DELETE"}) {
        SCOPED_TRACE(failing);
        caller.ClearConditions();
        serving.fail_on = failing;
        serving.fail_code = 8448;
        std::unique_ptr<CKuvValue> a(Number(3));
        CKuvRow row(4);
        row.SetValue(0, a.get());
        EXPECT_EQ(RaisedBy([&] {
                      table->InsertRow(&row);
                      scan->Open();
                      scan->Fetch();
                      scan->UpdateCurrentRow(&row);
                      scan->DeleteCurrentRow();
                      scan->Close();
                  }),
                  8448);
        EXPECT_EQ(KuvCurrentContext(), &caller);
        EXPECT_TRUE(CallerHas(8448));
    }
    serving.fail_on.clear();
    table->CloseScan(&scan);
    // Every statement the double made was freed again.
    EXPECT_EQ(serving.LiveStatements(), 0u);
    EXPECT_EQ(serving.calls_outside_their_context, 0);
}

TEST_F(UpdatableCursorTest, ADescribeThatFailsIsHandedToTheCaller) {
    serving.fail_on = "prepare";
    serving.fail_code = 14215;
    EXPECT_EQ(RaisedBy([&] { Opened(); }), 14215);
    EXPECT_EQ(KuvCurrentContext(), &caller);
    EXPECT_TRUE(CallerHas(14215));
}

}  // namespace
}  // namespace table_cursor_tests
