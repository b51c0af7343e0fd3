// The test back end against the sqlite3 tool's view of the same file (rows, declared types,
// indexes), the key-condition semantics of its scans (NULLs, collations), its refusals, and
// table row sources over it with the scan trace.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <memory>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/eval/position_map.h"
#include "sqldriver/eval/table_row_source.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/tests/backend/sqlite_backend.h"
#include "sqldriver/tests/backend/sqlite_table.h"
#include "sqldriver/tests/backend/sqlite_trace.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/row.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

std::string Native(const CKuvUcStr& text) {
    std::string out(static_cast<std::size_t>(4 * text.Length() + 1), '\0');
    text.ToNative(out.data(), static_cast<int>(out.size()));
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

std::string TextOf(const CKuvValue& value) {
    if (value.IsNull()) return "NULL";
    char text[300] = "";
    value.GetText(text, sizeof text);
    return text;
}

}  // namespace

class SqliteBackendTest : public quill::testing::TempDirTest {
  protected:
    SqliteBackendTest() {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) previous_ = cwd;
        EXPECT_EQ(chdir(dir_.path().c_str()), 0);
        context_.Create(20);
        KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&context_));
        KuvSqliteStart();
        database_ = dir_.path("t.db");
        dir_.leave("t.db");
        Sql("CREATE TABLE t (a INTEGER, b VARCHAR(10), c DOUBLE PRECISION, d DATE);"
            "CREATE UNIQUE INDEX tb ON t (b); CREATE INDEX tca ON t (c, a);"
            "INSERT INTO t VALUES (1, 'x', 2.5, '2024-01-31'), (2, 'a ', NULL, NULL),"
            " (NULL, 'b', -1, '1999-12-31'), (4, NULL, 7, '2000-02-29'), (5, 'a', 3, NULL);"
            "CREATE TABLE r (k INTEGER);");
    }
    ~SqliteBackendTest() override {
        connection_.reset();
        KuvSqliteStop();
        KuvSetThreadSlot(kKuvSlotContext, nullptr);
        if (!previous_.empty()) {
            EXPECT_EQ(chdir(previous_.c_str()), 0);
        }
    }

    std::string Sql(const std::string& sql) {
        const auto result =
            quill::testing::run_command("sqlite3 '" + database_ + "' \"" + sql + "\"");
        EXPECT_EQ(result.status, 0) << sql;
        return result.output;
    }

    CKuvSqliteConnection& Connect(const std::string& extra = "") {
        dir_.write("kuv.ini", "[test]\nDatabase = " + database_ + "\n" + extra);
        connection_ = std::make_unique<CKuvSqliteConnection>(CKuvUcStr("test"));
        EXPECT_NE(connection_->Database(), nullptr);
        return *connection_;
    }

    std::unique_ptr<CKuvSqliteTable> Open(const char* name) {
        CKuvTableBase* table = nullptr;
        const CKuvIdentifier id(name);
        EXPECT_TRUE(KuvTry([&] { connection_->OpenTable(&table, &id, nullptr, nullptr); }));
        return std::unique_ptr<CKuvSqliteTable>(static_cast<CKuvSqliteTable*>(table));
    }

    // The rows a scan under `keys` delivers, columns a and b as text.
    std::vector<std::string> Scan(CKuvSqliteTable& table, CKuvPositionMap* keys) {
        CKuvTableScanBase* scan = nullptr;
        table.OpenScan(&scan, 0, keys);
        CKuvDouble a;
        CKuvCharString b(10);
        static_cast<CKuvCharString&>(b).SetVarying();
        scan->BindColumn(0, &a);
        scan->BindColumn(1, &b);
        scan->Open();
        std::vector<std::string> rows;
        while (scan->Fetch() == 1) rows.push_back(TextOf(a) + "|" + TextOf(b));
        scan->Close();
        table.CloseScan(&scan);
        return rows;
    }

    CKuvRequestContext context_;
    std::string previous_;
    std::string database_;
    std::unique_ptr<CKuvSqliteConnection> connection_;
};

TEST_F(SqliteBackendTest, ColumnsIndexesAndRowsAsTheSqliteToolSeesThem) {
    Connect();
    auto table = Open("t");
    CKuvColumnList* columns = nullptr;
    ASSERT_EQ(table->DescribeColumns(&columns), 1);
    std::unique_ptr<CKuvColumnList> owned(columns);
    // Column names are regular identifiers: they fold to upper case.
    std::string names, types;
    for (int i = 0; i < columns->GetCount(); ++i) {
        CKuvUcStr type;
        columns->GetColumn(i).GetType()->GetTypeName(type);
        names += Native(columns->GetColumn(i).GetName().Text()) + "\n";
        types += Native(type) + "\n";
    }
    EXPECT_EQ(Sql("SELECT upper(name) FROM pragma_table_info('t')"), names);
    EXPECT_EQ(Sql("SELECT type FROM pragma_table_info('t')"),
              "INTEGER\nVARCHAR(10)\nDOUBLE PRECISION\nDATE\n");
    EXPECT_EQ(types, "INTEGER\nCHARACTER VARYING(10)\nDOUBLE PRECISION\nDATE\n");

    CKuvIndexList* indexes = nullptr;
    ASSERT_EQ(table->GetKeyList(&indexes), 1);
    std::unique_ptr<CKuvIndexList> owned_indexes(indexes);
    std::string index_view;
    for (int i = 0; i < indexes->GetCount(); ++i) {
        const CKuvIndexDesc& index = indexes->GetIndex(i);
        index_view += Native(index.GetName().Text()) + "|" + std::to_string(index.GetUnique()) +
                      "|" + Native(index.GetKeyColumns()->GetColumn(0).GetName().Text()) + "\n";
    }
    EXPECT_EQ(Sql("SELECT upper(l.name) || '|' || l.[unique] || '|' || (SELECT upper(name) FROM "
                  "pragma_index_info(l.name) ORDER BY seqno LIMIT 1) FROM pragma_index_list('t') l"),
              index_view);

    std::string rows;
    for (const std::string& row : Scan(*table, nullptr)) rows += row + "\n";
    EXPECT_EQ(Sql("SELECT coalesce(a, 'NULL') || '|' || coalesce(b, 'NULL') FROM t"), rows);
    EXPECT_EQ(table->RowCount(), 5);
    Sql("INSERT INTO t (a) VALUES (9)");
    EXPECT_EQ(table->RowCount(), 5);  // the figure of the table's open
}

TEST_F(SqliteBackendTest, KeyEntriesFollowSqlSemantics) {
    Connect();
    auto table = Open("t");
    CKuvDouble number;
    CKuvCharString text(10);
    text.SetVarying();
    struct Case {
        int column, kind;
        CKuvValue* value;
        const char* set;  // the value's text
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {0, 65, &number, "1", {"2|a ", "4|NULL", "5|a"}},
        {0, 70, &number, "2", {"1|x", "4|NULL", "5|a"}},  // NULL <> 2 is not true
        {0, 99, nullptr, nullptr, {"NULL|b"}},
        {2, 68, &number, "2.5", {"1|x", "NULL|b"}},
        {1, 67, &text, "a", {"2|a ", "5|a"}},  // padded: 'a ' = 'a'
        {1, 69, &text, "b", {"2|a ", "5|a"}},
        {0, 67, &number, nullptr, {}},  // a NULL key value satisfies nothing
    };
    for (const Case& c : cases) {
        CKuvPositionMap keys;
        if (c.value) {
            c.value->SetNull();
            if (c.set) c.value->SetText(c.set, static_cast<int>(std::strlen(c.set)));
        }
        keys.Add(CKuvPositionMapEntry(c.value, c.column, c.kind));
        EXPECT_EQ(Scan(*table, &keys), c.rows) << c.column << " kind " << c.kind;
    }
}

TEST_F(SqliteBackendTest, RefusalsAndReadOnlyTables) {
    Connect("ReadOnlyTables = r, other\n");
    auto table = Open("t");
    auto read_only = Open("r");
    std::int32_t flags = -1;
    table->GetFlags(&flags);
    EXPECT_EQ(flags, 0);
    read_only->GetFlags(&flags);
    EXPECT_EQ(flags, 1);
    CKuvRow row(4);
    EXPECT_FALSE(KuvTry([&] { table->InsertRow(&row); }));
    EXPECT_EQ(KuvErrorCode(), 40975);
    CKuvTableScanBase* scan = nullptr;
    table->OpenScan(&scan, 1, nullptr);
    EXPECT_FALSE(KuvTry([&] { scan->DeleteCurrentRow(); }));
    EXPECT_EQ(KuvErrorCode(), 40975);
    table->CloseScan(&scan);
    CKuvTableBase* missing = nullptr;
    const CKuvIdentifier none("none");
    EXPECT_FALSE(KuvTry([&] { connection_->OpenTable(&missing, &none, nullptr, nullptr); }));
    EXPECT_EQ(KuvErrorCode(), 14215);

    Connect("PositionedChanges = Unsupported\n");
    auto unsupported = Open("t");
    unsupported->OpenScan(&scan, 1, nullptr);
    EXPECT_FALSE(KuvTry([&] { scan->UpdateCurrentRow(&row); }));
    EXPECT_EQ(KuvErrorCode(), 2560);
    unsupported->CloseScan(&scan);

    CKuvSqliteDriver driver;
    CKuvUcStr identification;
    driver.Identify(&identification);
    EXPECT_EQ(Native(identification).substr(0, 9), "KUV-12002");
    std::int32_t mask = 0;
    connection_->GetInfo(0, &mask);
    EXPECT_EQ(mask, 0x00200000);
}

TEST_F(SqliteBackendTest, TableRowSourcesReachTheScanWithTheirKeys) {
    Connect();
    CKuvTableRowSource source;
    CKuvColumnList* columns = nullptr;
    auto table = Open("t");
    table->DescribeColumns(&columns);
    source.AttachColumns(columns);
    source.SetTableAccess(table.get());
    for (int used : {0, 1}) {
        CKuvResolvedColumnRef reference;
        reference.SetRowSourceIndex(0);
        reference.SetColumnIndex(used);
        source.AddUsedColumn(reference);
    }
    EXPECT_EQ(source.IsUpdatable(), 1);
    KuvSqliteClearTraces();
    source.PrepareAccess(nullptr);
    ASSERT_EQ(source.Open(), 1);
    int rows = 0;
    while (source.Fetch() == 1) ++rows;
    EXPECT_EQ(rows, 5);
    EXPECT_TRUE(source.GetColumnValue(0)->IsNull());  // past the end
    EXPECT_EQ(source.GetColumnValue(2), nullptr);      // an unused column has no value
    EXPECT_EQ(source.GetColumnValue(0)->GetTypeCode(), kKuvTypeDouble);

    CKuvDouble bound;
    bound.SetDouble(4);
    auto* keys = new CKuvPositionMap;
    keys->Add(CKuvPositionMapEntry(&bound, 0, 68));
    keys->Add(CKuvPositionMapEntry(nullptr, 1, 99));
    source.PrepareAccess(keys);
    ASSERT_EQ(source.First(), 1);
    EXPECT_EQ(TextOf(*source.GetColumnValue(0)), "4");
    EXPECT_EQ(source.Next(), 0);
    EXPECT_EQ(source.First(), 1);  // closes and runs the scan again
    const auto traces = KuvSqliteTraces();
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[0].keys.size(), 0u);
    EXPECT_EQ(traces[0].rows, 5);
    EXPECT_EQ(traces[1].keys, (std::vector<std::pair<int, int>>{{0, 68}, {1, 99}}));
    EXPECT_EQ(traces[1].rows, 1);
    EXPECT_EQ(traces[2].table, "T");
    source.SetTableAccess(nullptr);  // the test owns the table
    source.Close();
}
