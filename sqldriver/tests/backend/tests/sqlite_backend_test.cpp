// The test back end against the sqlite3 tool's view of the same file (rows, declared types,
// indexes), the key-condition semantics of its scans (NULLs, collations), its refusals, and
// table row sources over it with the scan trace.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/eval/position_map.h"
#include "sqldriver/eval/table_row_source.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/runtime/collation.h"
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
#include "sqldriver/types/tests/raised.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

// The buffer is sized for four bytes per unit and a terminating zero, then cut at the first zero
// byte, so that results compare as plain strings.
std::string Native(const CKuvUcStr& text) {
    std::string out(static_cast<std::size_t>(4 * text.Length() + 1), '\0');
    text.ToNative(out.data(), static_cast<int>(out.size()));
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

// NULL is spelled out as the queries given to the sqlite3 tool spell it with coalesce, so rows
// from both sides compare as text. An empty text stays empty and so differs from NULL.
std::string TextOf(const CKuvValue& value) {
    if (value.IsNull()) return "NULL";
    char text[300] = "";
    value.GetText(text, sizeof text);
    return text;
}

}  // namespace

// Gives each test a fresh database file, made by the sqlite3 tool, and the thread state the driver
// works with. The tests change the file through the driver and check it through the tool, or the
// other way round. Connect must come before Open, which uses connection_ unchecked.
class SqliteBackendTest : public quill::testing::TempDirTest {
  protected:
    SqliteBackendTest() {
        // The test directory, where Connect writes kuv.ini, becomes the current one. If getcwd
        // fails, previous_ stays empty and the destructor does not change back.
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) previous_ = cwd;
        EXPECT_EQ(chdir(dir_.path().c_str()), 0);
        // The context is created and put in the thread's slot before the back end starts; the
        // destructor undoes this in the opposite order.
        context_.Create(20);
        KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&context_));
        KuvSqliteStart();
        database_ = dir_.path("t.db");
        dir_.leave("t.db");
        // Rows get the rowids 1 to 5 in this order, which later tests rely on. Each column has a
        // NULL in some row. The unique index on b takes both 'a ' and 'a', since SQLite's default
        // collation compares bytes, while the driver's scans must find them equal.
        Sql("CREATE TABLE t (a INTEGER, b VARCHAR(10), c DOUBLE PRECISION, d DATE);"
            "CREATE UNIQUE INDEX tb ON t (b); CREATE INDEX tca ON t (c, a);"
            "INSERT INTO t VALUES (1, 'x', 2.5, '2024-01-31'), (2, 'a ', NULL, NULL),"
            " (NULL, 'b', -1, '1999-12-31'), (4, NULL, 7, '2000-02-29'), (5, 'a', 3, NULL);"
            "CREATE TABLE r (k INTEGER);");
    }
    ~SqliteBackendTest() override {
        // The connection goes while the back end and the context are still there. The directory is
        // left last, before the base class is destroyed.
        connection_.reset();
        KuvSqliteStop();
        KuvSetThreadSlot(kKuvSlotContext, nullptr);
        if (!previous_.empty()) {
            EXPECT_EQ(chdir(previous_.c_str()), 0);
        }
    }

    // The shell receives the statements within double quotes, so they must not contain any; this
    // is why the queries write [unique] and [notnull] in brackets. The tool is a process of its
    // own and sees only what has been committed to the file.
    std::string Sql(const std::string& sql) {
        const auto result =
            quill::testing::run_command("sqlite3 '" + database_ + "' \"" + sql + "\"");
        EXPECT_EQ(result.status, 0) << sql;
        return result.output;
    }

    // The lines of `extra` follow Database in the same [test] section, so a test can add settings
    // of its own. A second call replaces the connection with one that has read the new file.
    CKuvSqliteConnection& Connect(const std::string& extra = "") {
        dir_.write("kuv.ini", "[test]\nDatabase = " + database_ + "\n" + extra);
        connection_ = std::make_unique<CKuvSqliteConnection>(CKuvUcStr("test"));
        EXPECT_NE(connection_->Database(), nullptr);
        return *connection_;
    }

    // When opening raises, the failure is recorded and the result is null, since the pointer was
    // never filled in. The caller owns the table.
    std::unique_ptr<CKuvSqliteTable> Open(const char* name) {
        CKuvTableBase* table = nullptr;
        const CKuvIdentifier id(name);
        EXPECT_TRUE(KuvTry([&] { connection_->OpenTable(&table, &id, nullptr, nullptr); }));
        return std::unique_ptr<CKuvSqliteTable>(static_cast<CKuvSqliteTable*>(table));
    }

    // The rows a scan under `keys` delivers, columns a and b as text.
    std::vector<std::string> Scan(CKuvSqliteTable& table, CKuvPositionMap* keys) {
        CKuvTableScanBase* scan = nullptr;
        // Mode 0 is a scan for reading only; ScanForUpdate below opens with mode 1. Null keys
        // deliver every row.
        table.OpenScan(&scan, 0, keys);
        CKuvDouble a;
        CKuvCharString b(10);
        // Without this the text would have a fixed length and be padded to ten characters, and 'a
        // ' and 'a' would look the same.
        static_cast<CKuvCharString&>(b).SetVarying();
        // The values are bound once, before the scan opens, and each fetch writes into them; the
        // loop therefore copies their text before fetching again.
        scan->BindColumn(0, &a);
        scan->BindColumn(1, &b);
        scan->Open();
        std::vector<std::string> rows;
        while (scan->Fetch() == 1) rows.push_back(TextOf(a) + "|" + TextOf(b));
        scan->Close();
        table.CloseScan(&scan);
        return rows;
    }

    // The thread's slot points at this object, so the destructor clears the slot before the member
    // goes.
    CKuvRequestContext context_;
    std::string previous_;
    std::string database_;
    std::unique_ptr<CKuvSqliteConnection> connection_;
};

TEST_F(SqliteBackendTest, ColumnsIndexesAndRowsAsTheSqliteToolSeesThem) {
    Connect();
    auto table = Open("t");
    // The list is handed over to the test, which deletes it through the unique_ptr; the same holds
    // for the index list below.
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
    // The file keeps the type as it was written, while the driver gives its own name for it:
    // VARCHAR(10) comes back as CHARACTER VARYING(10).
    EXPECT_EQ(Sql("SELECT type FROM pragma_table_info('t')"),
              "INTEGER\nVARCHAR(10)\nDOUBLE PRECISION\nDATE\n");
    EXPECT_EQ(types, "INTEGER\nCHARACTER VARYING(10)\nDOUBLE PRECISION\nDATE\n");

    CKuvIndexList* indexes = nullptr;
    ASSERT_EQ(table->GetKeyList(&indexes), 1);
    std::unique_ptr<CKuvIndexList> owned_indexes(indexes);
    std::string index_view;
    // One line per index, of its name, its unique flag and its first key column: the index on (c,
    // a) gives "TCA|0|C". The order of the indexes must agree with the tool's as well.
    for (int i = 0; i < indexes->GetCount(); ++i) {
        const CKuvIndexDesc& index = indexes->GetIndex(i);
        index_view += Native(index.GetName().Text()) + "|" + std::to_string(index.GetUnique()) +
                      "|" + Native(index.GetKeyColumns()->GetColumn(0).GetName().Text()) + "\n";
    }
    EXPECT_EQ(Sql("SELECT upper(l.name) || '|' || l.[unique] || '|' || (SELECT upper(name) FROM "
                  "pragma_index_info(l.name) ORDER BY seqno LIMIT 1) FROM pragma_index_list('t') l"),
              index_view);

    // Neither side sorts, so this also checks that a scan without keys delivers the rows in the
    // order of the tool's plain select.
    std::string rows;
    for (const std::string& row : Scan(*table, nullptr)) rows += row + "\n";
    EXPECT_EQ(Sql("SELECT coalesce(a, 'NULL') || '|' || coalesce(b, 'NULL') FROM t"), rows);
    EXPECT_EQ(table->RowCount(), 5);
    // The sixth row comes from another process while the table is open.
    Sql("INSERT INTO t (a) VALUES (9)");
    EXPECT_EQ(table->RowCount(), 5);  // the figure of the table's open
}

// Texts reach the values as the 16-bit units of their characters, a character past U+FFFF as
// its surrogate pair, whichever texts come before them (shown in the default native set, which
// has no character for a surrogate).
TEST_F(SqliteBackendTest, TextsReachTheValuesAsTheirUnits) {
    // U+1F600 lies past U+FFFF and becomes the pair D83D DE00, each half shown as an escape. The
    // characters of the other texts exist in the native set and come as one byte each: the euro
    // sign as 80, the u with diaeresis as FC.
    Sql("DELETE FROM t; INSERT INTO t (a, b) VALUES (1, 'gr\u00fc\u00dfe'), (2, 'plain'), (3, ''),"
        " (4, 'x\U0001F600'), (5, '\u20ac'), (6, 'again')");
    Connect();
    auto table = Open("t");
    // The literal is split before the last e because a hex escape takes in every hex digit that
    // follows, and e is one.
    EXPECT_EQ(Scan(*table, nullptr),
              (std::vector<std::string>{"1|gr\xFC\xDF" "e", "2|plain", "3|",
                                        "4|x\\U+D83D\\U+DE00", "5|\x80", "6|again"}));
}

TEST_F(SqliteBackendTest, KeyEntriesFollowSqlSemantics) {
    Connect();
    auto table = Open("t");
    CKuvDouble number;
    CKuvCharString text(10);
    text.SetVarying();
    // A null `value` makes an entry without a value, as kind 99 needs; a null `set` leaves the
    // value NULL.
    struct Case {
        int column, kind;
        CKuvValue* value;
        const char* set;  // the value's text
        std::vector<std::string> rows;
    };
    // Each expected list shows what its kind keeps. Kind 65 with 1 leaves out row 1 itself and the
    // NULL. Kind 68 with 2.5 keeps 2.5 and -1 but not 3, 7 or the NULLs. Kind 69 with 'b' keeps
    // both texts below it and not 'b'. Order counts too: for column 2 the row with 2.5 comes
    // before the one with -1, so the rows come in table order and not in that of the index on c.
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
            // The cases share the two values, so each starts from NULL; otherwise the last case
            // would still compare with the 2.5 of an earlier one.
            c.value->SetNull();
            if (c.set) c.value->SetText(c.set, static_cast<int>(std::strlen(c.set)));
        }
        // The map is new for each case and holds this one condition.
        keys.Add(CKuvPositionMapEntry(c.value, c.column, c.kind));
        EXPECT_EQ(Scan(*table, &keys), c.rows) << c.column << " kind " << c.kind;
    }
}

TEST_F(SqliteBackendTest, RefusalsAndReadOnlyTables) {
    // The list may name a table that is not in the file: `other` does not exist, and the
    // connection still opens.
    Connect("ReadOnlyTables = r, other\n");
    auto table = Open("t");
    auto read_only = Open("r");
    // Starting from -1 shows that GetFlags writes the 0 as well as the 1.
    std::int32_t flags = -1;
    table->GetFlags(&flags);
    EXPECT_EQ(flags, 0);
    read_only->GetFlags(&flags);
    EXPECT_EQ(flags, 1);
    CKuvRow row(4);
    // A row needs one slot for each column of the table. Table t has four, so a missing row and a
    // row of three slots are refused with the same code.
    EXPECT_FALSE(KuvTry([&] { table->InsertRow(nullptr); }));
    EXPECT_EQ(KuvErrorCode(), 40971);
    CKuvRow narrow(3);
    EXPECT_FALSE(KuvTry([&] { table->InsertRow(&narrow); }));
    EXPECT_EQ(KuvErrorCode(), 40971);
    CKuvTableScanBase* scan = nullptr;
    CKuvTableBase* missing = nullptr;
    const CKuvIdentifier none("none");
    // Here the failure is the point, so OpenTable is called directly and not through Open, which
    // expects success.
    EXPECT_FALSE(KuvTry([&] { connection_->OpenTable(&missing, &none, nullptr, nullptr); }));
    EXPECT_EQ(KuvErrorCode(), 14215);

    Connect("PositionedChanges = Unsupported\n");
    auto unsupported = Open("t");
    // The scan opens in mode 1 without complaint, and only the change is refused. It was never
    // fetched from, so the refusal does not depend on a current row.
    unsupported->OpenScan(&scan, 1, nullptr);
    EXPECT_FALSE(KuvTry([&] { scan->UpdateCurrentRow(&row); }));
    EXPECT_EQ(KuvErrorCode(), 2560);
    unsupported->CloseScan(&scan);

    CKuvSqliteDriver driver;
    CKuvUcStr identification;
    driver.Identify(&identification);
    // Only the first nine characters are fixed by this test; what follows them may vary.
    EXPECT_EQ(Native(identification).substr(0, 9), "KUV-12002");
    std::int32_t mask = 0;
    connection_->GetInfo(0, &mask);
    EXPECT_EQ(mask, 0x00200000);
}

// A scan opened for update (mode 1) over t, each row's a and b as text, running `change` on
// every row it delivers.
template <class Change>
std::vector<std::string> ScanForUpdate(CKuvSqliteTable& table, Change&& change) {
    // Mode 1 lets `change` update or delete the row just fetched through the scan it is given. The
    // table must belong to a connection that allows positioned changes.
    CKuvTableScanBase* scan = nullptr;
    table.OpenScan(&scan, 1, nullptr);
    CKuvDouble a;
    CKuvCharString b(10);
    b.SetVarying();
    scan->BindColumn(0, &a);
    scan->BindColumn(1, &b);
    scan->Open();
    std::vector<std::string> rows;
    while (scan->Fetch() == 1) {
        // The texts are taken before `change` runs, so the result shows each row as it was
        // delivered and not as it was changed.
        rows.push_back(TextOf(a) + "|" + TextOf(b));
        change(*scan, a);
    }
    scan->Close();
    table.CloseScan(&scan);
    return rows;
}

TEST_F(SqliteBackendTest, ChangesReachTheFileAsTheSqliteToolSeesThem) {
    // A default on a nullable column and one on a NOT NULL column, next to two columns without
    // any, tell a slot left empty from one that holds a NULL.
    Sql("CREATE TABLE u (a 'INTEGER' DEFAULT 3, b 'VARCHAR(5)' NOT NULL DEFAULT 'z',"
        " d 'DATE', e 'NUMERIC(5,2)')");
    Connect();
    auto table = Open("u");
    CKuvDouble number;
    // With two digits after the point this must arrive as 7.25: the third digit is dropped, where
    // rounding would give 7.26.
    number.SetDouble(7.256);
    CKuvCharString text(5);
    text.SetVarying();
    text.SetText("", 0);
    CKuvCharString day(10);
    day.SetText("2024-02-29", 10);
    // Never given a number, so it is NULL. In a slot it stores NULL even where the column has a
    // default, as the second row shows for a.
    CKuvDouble null_number;
    CKuvRow row(4);
    // No slot holds a value yet, so the stored row is 3, 'z', NULL, NULL.
    ASSERT_EQ(table->InsertRow(&row), 1);  // every column its default
    row.SetValue(0, &null_number);
    row.SetValue(1, &text);
    row.SetValue(2, &day);
    row.SetValue(3, &number);
    ASSERT_EQ(table->InsertRow(&row), 1);  // NULL, an empty text, a date, cut to the scale
    // Only e is given, as NULL; a and b still take their defaults, which makes the third row equal
    // to the first.
    CKuvRow only_e(4);
    only_e.SetValue(3, &null_number);
    ASSERT_EQ(table->InsertRow(&only_e), 1);
    EXPECT_EQ(Sql("SELECT coalesce(a, 'NULL'), quote(b), coalesce(d, 'NULL'), coalesce(e, 'NULL')"
                  " FROM u ORDER BY rowid"),
              "3|'z'|NULL|NULL\nNULL|''|2024-02-29|7.25\n3|'z'|NULL|NULL\n");

    CKuvRow no_b(4);
    // An explicit NULL is not replaced by the default 'z', so it meets the NOT NULL of b.
    no_b.SetValue(1, &null_number);
    EXPECT_FALSE(KuvTry([&] { table->InsertRow(&no_b); }));  // NOT NULL
    EXPECT_EQ(KuvErrorCode(), 8960);
    CKuvCharString long_text(12);
    long_text.SetText("twelve chars", 12);
    CKuvRow wrong(4);
    // Text that is not a number cannot become a NUMERIC(5,2), and the insert raises the code of
    // that conversion.
    wrong.SetValue(3, &long_text);
    EXPECT_FALSE(KuvTry([&] { table->InsertRow(&wrong); }));  // the assignment's own error
    EXPECT_EQ(KuvErrorCode(), 8722);
    // Still the three rows from above: neither refused insert left one behind.
    EXPECT_EQ(Sql("SELECT count(*) FROM u"), "3\n");
}

// Each value is assigned to a value of the column's type that the table keeps: what one
// assignment left there (its collation, its text) must not reach the next.
TEST_F(SqliteBackendTest, ValuesInsertedOneAfterAnotherDoNotMeetInTheColumnsValue) {
    Sql("CREATE TABLE w (a 'INTEGER', b 'VARCHAR(5)')");
    Connect();
    auto table = Open("w");
    CKuvCharString unicode(5), code_order(5);
    unicode.SetVarying();
    code_order.SetVarying();
    unicode.SetText("abc", 3);
    code_order.SetText("d", 1);
    // The two texts carry different collations, one named and one set to null. If the column's
    // value kept the first, assigning the second would bring the two together.
    unicode.SetCollation(KuvGetCollation("unicode"));
    code_order.SetCollation(static_cast<const KuvCollation*>(nullptr));
    CKuvDouble number;
    number.SetDouble(1);
    CKuvRow row(2);
    row.SetValue(1, &unicode);
    ASSERT_EQ(table->InsertRow(&row), 1);
    // Slot 0 was empty for the first insert, so a is NULL there. From here on it holds 1, and the
    // third row has it too.
    row.SetValue(0, &number);
    row.SetValue(1, &code_order);
    ASSERT_EQ(table->InsertRow(&row), 1);  // two explicit collations: no 14248
    // A NULL after two texts: an old text left in the column's value would show up as 'd' in the
    // third row.
    unicode.SetNull();
    row.SetValue(1, &unicode);
    ASSERT_EQ(table->InsertRow(&row), 1);
    EXPECT_EQ(Sql("SELECT coalesce(a, 'NULL'), coalesce(b, 'NULL') FROM w ORDER BY rowid"),
              "NULL|abc\n1|d\n1|NULL\n");

    // Padded texts in one row, each bound with its own blanks.
    Sql("CREATE TABLE p (a 'CHARACTER(3)', b 'CHARACTER(3)', c 'CHARACTER(3)')");
    // Opened only now, since the tool has just created it while the connection was already open.
    auto padded = Open("p");
    CKuvCharString texts[3] = {CKuvCharString(3), CKuvCharString(3), CKuvCharString(3)};
    CKuvRow all(3);
    for (int i = 0; i < 3; ++i) {
        // Takes the one character at position i of "xyz". Were the padded texts to share a buffer
        // until the statement runs, all three columns would read 'z  '.
        texts[i].SetText(&"xyz"[i], 1);
        all.SetValue(i, &texts[i]);
    }
    ASSERT_EQ(padded->InsertRow(&all), 1);
    EXPECT_EQ(Sql("SELECT quote(a), quote(b), quote(c) FROM p"), "'x  '|'y  '|'z  '\n");
}

TEST_F(SqliteBackendTest, AScanForUpdateDeliversAStableSetOfRows) {
    Connect();
    auto table = Open("t");
    CKuvDouble shifted;
    CKuvRow update(4);
    // The row refers to the value and does not copy it, so setting `shifted` before each update is
    // enough to change what is written. The value must live as long as the row is used.
    update.SetValue(0, &shifted);
    CKuvRow insert(4);
    CKuvDouble inserted;
    inserted.SetDouble(99);
    // Only a is given. The b of the inserted rows stays NULL, and SQLite's unique index on b
    // accepts NULL any number of times.
    insert.SetValue(0, &inserted);
    // Every row moved and a row inserted per row read: each of the five is read once.
    EXPECT_EQ(ScanForUpdate(*table,
                            [&](CKuvTableScanBase& scan, const CKuvDouble& a) {
                                // Cleared first, so that a NULL in a stays NULL and does not take
                                // the number of the row before.
                                shifted.SetNull();
                                if (!a.IsNull()) shifted.SetDouble(a.AsDouble() + 10);
                                EXPECT_EQ(scan.UpdateCurrentRow(&update), 1);
                                EXPECT_EQ(table->InsertRow(&insert), 1);
                            }),
              (std::vector<std::string>{"1|x", "2|a ", "NULL|b", "4|NULL", "5|a"}));
    // The five old rows are moved by 10, the NULL still NULL, and the five inserted ones follow
    // with 99; none of the new rows was itself read and moved.
    EXPECT_EQ(Sql("SELECT group_concat(coalesce(a, 'N'), ' ') FROM (SELECT a FROM t ORDER BY rowid)"),
              "11 12 N 14 15 99 99 99 99 99\n");
    // An update changes only the slots that hold a value: b stays.
    EXPECT_EQ(Sql("SELECT b FROM t WHERE a = 12"), "a \n");

    // Deleting the current row, then the row after it before the scan reaches it.
    int seen = 0;
    // The table now holds ten rows, the first with 11 and the second with 12 in a.
    EXPECT_EQ(ScanForUpdate(*table,
                            [&](CKuvTableScanBase& scan, const CKuvDouble&) {
                                if (++seen != 1) return;
                                EXPECT_EQ(scan.DeleteCurrentRow(), 1);
                                // After the delete the scan has no current row until the next
                                // fetch. Both kinds of change then report 0 rows and do not raise.
                                EXPECT_EQ(scan.DeleteCurrentRow(), 0);  // no current row
                                EXPECT_EQ(scan.UpdateCurrentRow(&update), 0);
                                // Goes around the scan, straight through the connection's own
                                // database handle, to remove the second row while the scan stands
                                // on the first.
                                sqlite3_exec(connection_->Database(),
                                             "DELETE FROM t WHERE a = 12", nullptr, nullptr,
                                             nullptr);
                            })
                  .size(),
              9u);  // the ten rows but the one deleted before the scan reached it
    // Ten rows less the two deleted; the scan delivered nine because it had already read the first
    // one.
    EXPECT_EQ(Sql("SELECT count(*) FROM t"), "8\n");
}

// The rows of a scan for update are those of the table when it opened, whoever changes the
// table and at whichever point of the scan: through another table object, through a second scan
// for update, by a failed bracket or a rollback that brings back a row deleted before the scan
// opened; before its first row, midway, or after its last row.
TEST_F(SqliteBackendTest, AScanForUpdateKeepsTheRowsItOpenedOnWhateverChangesThem) {
    Connect();
    auto table = Open("t");
    auto other = Open("t");
    CKuvDouble number;
    CKuvRow insert(4);
    // This row serves for updates as well as inserts. Both write whatever `number` holds at the
    // time, so it is set right before each use.
    insert.SetValue(0, &number);
    const auto insert_99 = [&] {
        number.SetDouble(99);
        EXPECT_EQ(other->InsertRow(&insert), 1);
    };
    // Each row a + 10, and a row inserted per row: each of the five is read once.
    const auto move_every_row = [&] {
        EXPECT_EQ(ScanForUpdate(*other,
                                [&](CKuvTableScanBase& scan, const CKuvDouble& a) {
                                    // The update must come before insert_99, which overwrites the
                                    // shared value with 99.
                                    number.SetNull();
                                    if (!a.IsNull()) number.SetDouble(a.AsDouble() + 10);
                                    EXPECT_EQ(scan.UpdateCurrentRow(&insert), 1);
                                    insert_99();
                                })
                      .size(),
                  5u);
    };
    // Leaves the bracket open for the case's `change` to end. ASSERT_EQ inside a lambda leaves
    // only the lambda, so the test itself would go on after a failure here.
    const auto delete_fourth_in_bracket = [&] {
        ASSERT_EQ(connection_->BeginOperation(), 1);
        EXPECT_EQ(other->DeleteRow(4), 1);
    };
    // Ending the bracket with 0 marks it as failed and undoes the delete within it.
    const auto fail_bracket = [&] { EXPECT_EQ(connection_->EndOperation(0), 1); };
    const auto delete_fourth_in_transaction = [&] {
        ASSERT_EQ(connection_->BeginTransaction(0, 0), 1);
        EXPECT_EQ(other->DeleteRow(4), 1);
    };
    const auto roll_back = [&] { EXPECT_EQ(connection_->Rollback(), 1); };
    const auto nothing = [] {};
    const std::vector<std::string> all = {"1|x", "2|a ", "NULL|b", "4|NULL", "5|a"};
    // `rows` is what the scan must deliver and `table_after` the column a of the whole table in
    // rowid order. The two differ where a row was added or brought back after the scan opened.
    struct Case {
        const char* name;
        std::function<void()> before_open;
        int at_row;  // rows fetched when `change` runs
        std::function<void()> change;
        std::vector<std::string> rows;
        const char* table_after;
    };
    // The set of rows is fixed at the open, but not their contents. With the second scan midway,
    // rows 1 and 2 were read before the change, while 4 and 5 are delivered as 14 and 15. In the
    // last two cases the fourth row was gone at the open, so the scan leaves it out although the
    // table has it again.
    const Case cases[] = {
        {"an insert before the first row", nothing, 0, insert_99, all, "1 2 N 4 5 99"},
        {"an insert after the last row", nothing, 5, insert_99, all, "1 2 N 4 5 99"},
        {"a second scan midway",
         nothing,
         2,
         move_every_row,
         {"1|x", "2|a ", "NULL|b", "14|NULL", "15|a"},
         "11 12 N 14 15 99 99 99 99 99"},
        {"a row brought back by a failed bracket", delete_fourth_in_bracket, 1, fail_bracket,
         {"1|x", "2|a ", "NULL|b", "5|a"}, "1 2 N 4 5"},
        {"a row brought back by a rollback", delete_fourth_in_transaction, 1, roll_back,
         {"1|x", "2|a ", "NULL|b", "5|a"}, "1 2 N 4 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the table back to its five rows: added rows have rowids above 5, and a equals the
        // rowid wherever it is not NULL. This runs before before_open, which may start a
        // transaction that would keep the tool from writing.
        Sql("DELETE FROM t WHERE rowid > 5; UPDATE t SET a = rowid WHERE a IS NOT NULL");
        c.before_open();
        CKuvTableScanBase* scan = nullptr;
        table->OpenScan(&scan, 1, nullptr);
        CKuvDouble a;
        CKuvCharString b(10);
        b.SetVarying();
        scan->BindColumn(0, &a);
        scan->BindColumn(1, &b);
        ASSERT_EQ(scan->Open(), 1);
        std::vector<std::string> rows;
        // The change runs before the fetch with this number: at 0 before the first row is read, at
        // 5 after all five and before the fetch that finds the end.
        for (int fetched = 0;; ++fetched) {
            if (fetched == c.at_row) c.change();
            if (scan->Fetch() != 1) break;
            rows.push_back(TextOf(a) + "|" + TextOf(b));
        }
        EXPECT_EQ(rows, c.rows);
        // By now the bracket or transaction is over, so the tool sees the final state of the file.
        EXPECT_EQ(Sql("SELECT group_concat(coalesce(a, 'N'), ' ') FROM (SELECT a FROM t "
                      "ORDER BY rowid)"),
                  std::string(c.table_after) + "\n");
        // One more row after the end must not revive the scan. It is cleared away with the others
        // when the next case starts.
        insert_99();
        EXPECT_EQ(scan->Fetch(), 0);  // after the end, whatever changed
        scan->Close();
        table->CloseScan(&scan);
    }
}

TEST_F(SqliteBackendTest, TableRowSourcesReachTheScanWithTheirKeys) {
    Connect();
    CKuvTableRowSource source;
    CKuvColumnList* columns = nullptr;
    auto table = Open("t");
    table->DescribeColumns(&columns);
    source.AttachColumns(columns);
    source.SetTableAccess(table.get());
    // Only the columns a and b are marked as used; the scan has to deliver no others.
    for (int used : {0, 1}) {
        CKuvResolvedColumnRef reference;
        reference.SetRowSourceIndex(0);
        reference.SetColumnIndex(used);
        source.AddUsedColumn(reference);
    }
    EXPECT_EQ(source.IsUpdatable(), 1);
    // Drops the traces of earlier scans, so that the count of three below covers just this row
    // source.
    KuvSqliteClearTraces();
    source.PrepareAccess(nullptr);
    ASSERT_EQ(source.Open(), 1);
    int rows = 0;
    while (source.Fetch() == 1) ++rows;
    EXPECT_EQ(rows, 5);
    EXPECT_TRUE(source.GetColumnValue(0)->IsNull());  // past the end
    EXPECT_EQ(source.GetColumnValue(2), nullptr);      // an unused column has no value
    // The column is declared INTEGER, yet the row source holds its value as a double.
    EXPECT_EQ(source.GetColumnValue(0)->GetTypeCode(), kKuvTypeDouble);

    CKuvDouble bound;
    bound.SetDouble(4);
    auto* keys = new CKuvPositionMap;
    // Both conditions must hold. The first, with 4, keeps the rows 1, 2 and 4, and the second
    // those whose b is NULL, which leaves row 4 alone.
    keys->Add(CKuvPositionMapEntry(&bound, 0, 68));
    keys->Add(CKuvPositionMapEntry(nullptr, 1, 99));
    source.PrepareAccess(keys);
    ASSERT_EQ(source.First(), 1);
    EXPECT_EQ(TextOf(*source.GetColumnValue(0)), "4");
    EXPECT_EQ(source.Next(), 0);
    EXPECT_EQ(source.First(), 1);  // closes and runs the scan again
    const auto traces = KuvSqliteTraces();
    // One trace for each run of the scan: the Open without keys and the two calls of First with
    // them. Each lists its keys as pairs of column and kind.
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[0].keys.size(), 0u);
    EXPECT_EQ(traces[0].rows, 5);
    EXPECT_EQ(traces[1].keys, (std::vector<std::pair<int, int>>{{0, 68}, {1, 99}}));
    EXPECT_EQ(traces[1].rows, 1);
    // The name appears as the identifier folded it, in upper case.
    EXPECT_EQ(traces[2].table, "T");
    // `source` is declared before `table` and so destroyed after it; without this it would still
    // point at a table that is gone.
    source.SetTableAccess(nullptr);  // the test owns the table
    source.Close();
}

// A schema statement parsed from `text`, handed to the connection by `run`: the code raised.
EKuvErrorCode RunSchemaStatement(const char* text, int (CKuvConnectionBase::*run)(CKuvNode*),
                                 CKuvConnectionBase& connection) {
    // The tree belongs to this function, and `run` gets it only for the length of the call.
    std::unique_ptr<CKuvStatementNode> tree;
    CKuvParser parser{CKuvUcStr(text)};
    EXPECT_TRUE(KuvTry([&] { tree.reset(parser.Parse()); })) << text;
    // A text that does not parse gives -1, which is neither the 0 of success nor one of the codes
    // the tests expect, so the caller's check fails too.
    if (!tree) return -1;
    return Raised([&] { (connection.*run)(tree.get()); });
}

TEST_F(SqliteBackendTest, SchemaStatementsKeepTypesNullFlagsDefaultsAndKeys) {
    CKuvSqliteConnection& connection = Connect();
    EXPECT_EQ(RunSchemaStatement("CREATE TABLE n (k INTEGER NOT NULL, s SMALLINT DEFAULT 3, "
                                 "p NUMERIC(9, 2), q DECIMAL(5), f FLOAT, r REAL, "
                                 "d DOUBLE PRECISION DEFAULT NULL, c CHAR(4) DEFAULT 'it''s', "
                                 "v VARCHAR(8) UNIQUE, b BIT(3), bv BIT VARYING(9), dt DATE, "
                                 "tm TIME(2), ts TIMESTAMP, iv INTERVAL DAY(3) TO SECOND(2), "
                                 "PRIMARY KEY (k, s))",
                                 &CKuvConnectionBase::CreateTable, connection),
              0);
    // The driver writes types in its own spelling: CHAR(4) becomes CHARACTER(4), and "9, 2" loses
    // its blank. S is not null because it belongs to the primary key, though its declaration does
    // not say so. A DEFAULT NULL is kept as NULL, while a column without a default shows nothing.
    EXPECT_EQ(Sql("SELECT name, type, [notnull], dflt_value FROM pragma_table_info('N')"),
              "K|INTEGER|1|\nS|SMALLINT|1|3\nP|NUMERIC(9,2)|0|\nQ|DECIMAL(5)|0|\n"
              "F|FLOAT|0|\nR|REAL|0|\nD|DOUBLE PRECISION|0|NULL\n"
              "C|CHARACTER(4)|0|'it''s'\nV|CHARACTER VARYING(8)|0|\nB|BIT(3)|0|\n"
              "BV|BIT VARYING(9)|0|\nDT|DATE|0|\nTM|TIME(2)|0|\nTS|TIMESTAMP|0|\n"
              "IV|INTERVAL DAY(3) TO SECOND(2)|0|\n");
    // Each key becomes a unique index named after the table, the sort of key and its number in the
    // statement: the UNIQUE of v comes first, the PRIMARY KEY second.
    EXPECT_EQ(Sql("SELECT name, [unique] FROM pragma_index_list('N') ORDER BY name"),
              "N_PK2|1\nN_UK1|1\n");

    // The table describes itself with the declared types and reports its keys.
    auto table = Open("N");
    ASSERT_TRUE(table);
    CKuvColumnList* columns = nullptr;
    ASSERT_EQ(table->DescribeColumns(&columns), 1);
    std::unique_ptr<CKuvColumnList> owned(columns);
    CKuvUcStr type;
    columns->GetColumn(1).GetType()->GetTypeName(type);
    EXPECT_EQ(Native(type), "SMALLINT");
    CKuvIndexList* keys = nullptr;
    ASSERT_EQ(table->GetKeyList(&keys), 1);
    std::unique_ptr<CKuvIndexList> owned_keys(keys);
    EXPECT_EQ(keys->GetCount(), 2);
    table.reset();

    EXPECT_EQ(RunSchemaStatement("CREATE UNIQUE INDEX ni ON n (c, dt)",
                                 &CKuvConnectionBase::CreateIndex, connection),
              0);
    // The tool compares these names as plain text, so they must be given in the upper case the
    // identifiers fold to.
    EXPECT_EQ(Sql("SELECT name FROM pragma_index_info('NI')"), "C\nDT\n");
    EXPECT_EQ(RunSchemaStatement("DROP INDEX ni", &CKuvConnectionBase::DropIndex, connection), 0);
    EXPECT_EQ(Sql("SELECT count(*) FROM sqlite_master WHERE name = 'NI'"), "0\n");
    EXPECT_EQ(RunSchemaStatement("DROP TABLE n CASCADE", &CKuvConnectionBase::DropTable,
                                 connection),
              0);
    // Indexes carry the name of their table in tbl_name, so a count of 0 shows that the indexes of
    // both keys went with it.
    EXPECT_EQ(Sql("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'N'"), "0\n");
}

TEST_F(SqliteBackendTest, SchemaStatementsRefuseWhatTheyCannotKeep) {
    CKuvSqliteConnection& connection = Connect();
    // Every statement holds something the test back end has no way to keep, such as a check, a
    // reference, a collation, a domain, a default taken from the session or a temporary table.
    // Each must be refused as a whole rather than stored without that part.
    const char* refused[] = {
        "CREATE TABLE x (a INTEGER CHECK (a > 0))",
        "CREATE TABLE x (a INTEGER, CHECK (a > 0))",
        "CREATE TABLE x (a INTEGER REFERENCES t)",
        "CREATE TABLE x (a INTEGER, FOREIGN KEY (a) REFERENCES t (a))",
        "CREATE TABLE x (a INTEGER UNIQUE DEFERRABLE)",
        "CREATE TABLE x (a CHAR(2) COLLATE k)",
        "CREATE TABLE x (a dom)",
        "CREATE TABLE x (a CHAR(9) DEFAULT USER)",
        "CREATE TABLE x (a DATE DEFAULT CURRENT_DATE)",
        "CREATE LOCAL TEMPORARY TABLE x (a INTEGER) ON COMMIT DELETE ROWS",
        "CREATE GLOBAL TEMPORARY TABLE x (a INTEGER)",
    };
    for (const char* text : refused) {
        EXPECT_EQ(RunSchemaStatement(text, &CKuvConnectionBase::CreateTable, connection),
                  kKuvErrFeatureNotSupported)
            << text;
    }
    EXPECT_EQ(Sql("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'X'"), "0\n");
    // SQLite's own refusals leave nothing behind either.
    EXPECT_EQ(RunSchemaStatement("CREATE TABLE t (a INTEGER)", &CKuvConnectionBase::CreateTable,
                                 connection),
              kKuvErrInvalidArguments);
    // The first two keys are valid and the third names a column that does not exist, so the
    // failure comes after part of the statement could have taken effect. The count below must
    // still be 0.
    EXPECT_EQ(RunSchemaStatement("CREATE TABLE y (a INTEGER UNIQUE, b INTEGER UNIQUE, "
                                 "UNIQUE (c))",
                                 &CKuvConnectionBase::CreateTable, connection),
              kKuvErrInvalidArguments);
    EXPECT_EQ(Sql("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'Y'"), "0\n");
    // CASCADE does not make a missing table acceptable.
    EXPECT_EQ(RunSchemaStatement("DROP TABLE missing CASCADE", &CKuvConnectionBase::DropTable,
                                 connection),
              kKuvErrInvalidArguments);
    // Catalogs and schemas are not the test back end's.
    EXPECT_EQ(RunSchemaStatement("CREATE SCHEMA s", &CKuvConnectionBase::CreateSchema, connection),
              kKuvErrOperationNotSupported);
    EXPECT_EQ(RunSchemaStatement("DROP CATALOG c", &CKuvConnectionBase::DropCatalog, connection),
              kKuvErrOperationNotSupported);
    // A name that needs quoting stays one name.
    EXPECT_EQ(RunSchemaStatement("CREATE TABLE \"a\"\"b; DROP TABLE t\" (a INTEGER)",
                                 &CKuvConnectionBase::CreateTable, connection),
              0);
    // The doubled quote stands for a single one within the name. Table t is still listed, so the
    // text after the semicolon was stored as part of the name and never ran.
    EXPECT_EQ(Sql("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              "a\"b; DROP TABLE t\nr\nt\n");
}
