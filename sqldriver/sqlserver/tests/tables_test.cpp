// Table access: descriptions from sp_columns through the column cache (in another catalog, with
// the owner's defaults, the fatal state after a failed switch back), the column types and names,
// and the exact INSERT and SELECT texts of table accesses and scans.
#include <memory>

#include "sqldriver/driver/statement_base.h"
#include "sqldriver/eval/position_map.h"
#include "sqldriver/sqlserver/sqlsrv_table.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/timestamp.h"
#include "sqlsrv_fixture.h"
#include "standins/dblib/dblib.h"

namespace sqlsrv_testing {
namespace {
using Strings = std::vector<std::string>;

// An identifier of `text`: regular (upper-cased) or delimited.
std::unique_ptr<CKuvIdentifier> Identifier(const char* text, bool delimited = false) {
    auto name = std::make_unique<CKuvIdentifier>();
    // For example, "t" as a regular name is sent to the server as 'T', while a delimited "alice"
    // keeps its small letters.
    name->SetDelimited(delimited ? 1 : 0);
    name->SetText(CKuvUcStr(text));
    return name;
}

std::string TypeNameOf(const CKuvValue* type) {
    CKuvUcStr name;
    // A column without a type gives an empty name, which fails the comparison and does not crash
    // the test.
    if (type) type->GetTypeName(name);
    return Native(name);
}

std::string ValueText(const CKuvValue& value) {
    if (value.IsNull()) return "NULL";
    char text[300] = "";
    value.GetText(text, sizeof text);
    return text;
}

// Logs in with autocommit on, so the tables and rows a test makes are in the database file at once
// and no transaction is left open between statements.
class Tables : public SqlSrvTest {
  protected:
    void SetUp() override {
        WriteServerIni("AUTOCOMMIT = ON\n");
        ASSERT_EQ(Connect(), 0);
    }
    void Create(const std::string& text) {
        ASSERT_EQ(Run(text.c_str(), kKuvStatementCreateTable), 0) << text;
    }
    // OpenTable with the names given (null: absent): the table access, or null with the code.
    CKuvSqlSrvTable* Open(const CKuvIdentifier& table, const CKuvIdentifier* catalog = nullptr,
                          const CKuvIdentifier* schema = nullptr, EKuvErrorCode* raised = nullptr) {
        // Stays null when OpenTable raises, so a null result and a code in raised go together.
        CKuvTableBase* opened = nullptr;
        const EKuvErrorCode code =
            RaisedBy([&] { connection->OpenTable(&opened, &table, catalog, schema); });
        if (raised) *raised = code;
        return static_cast<CKuvSqlSrvTable*>(opened);
    }
    void Close(CKuvSqlSrvTable* table) {
        CKuvTableBase* handle = table;
        EXPECT_EQ(connection->CloseTable(&handle), 1);
        // CloseTable sets the pointer it is given to null. The caller's own copy still holds the
        // old address and must not be used again.
        EXPECT_EQ(handle, nullptr);
    }
    // The texts sent while `body` runs.
    template <class Body>
    Strings Sent(Body&& body) {
        dblib_trace_start();
        body();
        // Only dbcmd texts are kept: an empty list means that no command was sent, not that no
        // client library call was made.
        return Commands(dblib_trace_stop());
    }
};

TEST_F(Tables, EveryServerTypeAndNameIsDescribedOnce) {
    // Some types change on the way: tinyint is described as SMALLINT, real as DOUBLE PRECISION,
    // and binary lengths are counted in bits, so binary(4) becomes BIT(32) and varbinary(6)
    // becomes BIT VARYING(48).
    const struct {
        const char* column;
        const char* type;
    } columns[] = {
        {"ID int NOT NULL", "INTEGER"},
        {"N int NULL", "INTEGER"},
        {"S smallint NULL", "SMALLINT"},
        {"TI tinyint NOT NULL", "SMALLINT"},
        {"B bit NOT NULL", "BIT"},
        {"BIN binary(4) NOT NULL", "BIT(32)"},
        {"BN binary(4) NULL", "BIT(32)"},
        {"VB varbinary(6) NULL", "BIT VARYING(48)"},
        {"C char(5) NOT NULL", "CHARACTER(5)"},
        {"CN char(5) NULL", "CHARACTER(5)"},
        {"VC varchar(20) NULL", "CHARACTER VARYING(20)"},
        {"D datetime NOT NULL", "TIMESTAMP"},
        {"SD smalldatetime NULL", "TIMESTAMP"},
        {"R real NOT NULL", "DOUBLE PRECISION"},
        {"F float NULL", "DOUBLE PRECISION"},
        {"M money NOT NULL", "NUMERIC(18,4)"},
        {"MN money NULL", "NUMERIC(18,4)"},
        {"SM smallmoney NOT NULL", "NUMERIC(10,4)"},
        {"DC decimal(10,2)", "DECIMAL(10,2)"},
        {"NU numeric(8,3) NULL", "NUMERIC(8,3)"},
        {"TX text NULL", "CHARACTER"},
        {"IM image NULL", "CHARACTER"},
        {"lower int", "INTEGER"},
        {"[a b] int", "INTEGER"},
        {"A_1 int", "INTEGER"},
        {"_X int", "INTEGER"},
    };
    std::string create = "create table T (";
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        create += (i ? ", " : "") + std::string(columns[i].column);
    }
    Create(create + ")");
    CKuvColumnList* list = nullptr;
    const Strings sent = Sent([&] {
        // The second round must give the same answers without asking the server again.
        for (int twice = 0; twice < 2; ++twice) {
            CKuvSqlSrvTable* table = Open(*Identifier("t"));
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->RowCount(), 32000);
            std::int32_t flags = -1;
            EXPECT_EQ(table->GetFlags(&flags), 1);
            EXPECT_EQ(flags, 0);
            CKuvIndexList* keys = nullptr;
            EXPECT_EQ(table->GetKeyList(&keys), 1);
            // A table without keys gives an empty list and not a null pointer. The list belongs to
            // the caller, who deletes it.
            ASSERT_NE(keys, nullptr);
            EXPECT_EQ(keys->GetCount(), 0);
            delete keys;
            // Each call hands out a list the caller owns, so the one from the first round is
            // deleted before its pointer is overwritten. In the first round the pointer is null
            // and the delete does nothing.
            delete list;
            ASSERT_EQ(RaisedBy([&] { table->DescribeColumns(&list); }), 0);
            Close(table);
        }
    });
    EXPECT_EQ(sent, Strings{"sp_columns 'T', 'alice'"}) << "the second description is cached";
    // An ASSERT that fails inside the lambda only leaves the lambda, so the list is checked again
    // before use. It stays valid although the table access it came from is closed.
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), static_cast<int>(std::size(columns)));
    for (int i = 0; i < list->GetCount(); ++i) {
        const CKuvColumnDesc& column = list->GetColumn(i);
        EXPECT_EQ(TypeNameOf(column.GetType()), columns[i].type) << columns[i].column;
        EXPECT_EQ(column.GetOrdinal(), i);
        // Columns are described as nullable even when created NOT NULL, as ID is.
        EXPECT_EQ(column.GetNullable(), 1);
    }
    // Names of upper-case letters, digits and "_" after a letter are regular; others keep
    // their case as delimited identifiers.
    const struct {
        // A position in the columns array above, so an entry added before the last four there
        // moves these numbers.
        int column;
        const char* name;
        int delimited;
    } names[] = {{0, "ID", 0}, {22, "lower", 1}, {23, "a b", 1}, {24, "A_1", 0}, {25, "_X", 1}};
    for (const auto& expected : names) {
        const CKuvIdentifier& name = list->GetColumn(expected.column).GetName();
        EXPECT_EQ(Native(name.Text()), expected.name);
        EXPECT_EQ(name.IsDelimited(), expected.delimited) << expected.name;
    }
    delete list;
}

TEST_F(Tables, TheTwentyFirstDescriptionReplacesTheFirst) {
    for (int i = 1; i <= 21; ++i) Create("create table T" + std::to_string(i) + " (A int)");
    // Gives the number of commands sent: 1 when the server had to be asked for the columns, 0 when
    // the cache had them.
    const auto describe = [&](int i) {
        const std::string name = "T" + std::to_string(i);
        return Sent([&] { Close(Open(*Identifier(name.c_str()))); }).size();
    };
    // Fills the 20 places of the cache in order, T1 first.
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(describe(i), 1u) << i;
    EXPECT_EQ(connection->CachedTableCount(), 20);
    EXPECT_EQ(describe(21), 1u);
    for (int i = 2; i <= 21; ++i) EXPECT_EQ(describe(i), 0u) << i << " stays cached";
    EXPECT_EQ(describe(1), 1u) << "the first was replaced";
    // T21 had taken the place of T1, and T1 has just taken it back, so T21 has to be asked for
    // again. Had the replacement gone by age, T1 would have pushed out T2 and T21 would still be
    // cached.
    EXPECT_EQ(describe(21), 1u) << "and replaced again in its turn";
    // The connection is already in master: setting the same catalog again empties the cache all
    // the same.
    ASSERT_EQ(Run("master", kKuvStatementSetCatalog), 0);
    EXPECT_EQ(connection->CachedTableCount(), 0) << "SET CATALOG empties the cache";
    EXPECT_EQ(describe(2), 1u);
    // A statement that changes tables empties the cache.
    Create("create table T22 (A int)");
    EXPECT_EQ(connection->CachedTableCount(), 0);
}

TEST_F(Tables, ATableDescribedAfterItChangesGivesItsNewColumns) {
    // Each description as "NAME TYPE, ...", through a table access opened and closed for it.
    const auto columns = [&] {
        CKuvSqlSrvTable* table = Open(*Identifier("T"));
        if (!table) return std::string("no table");
        CKuvColumnList* raw = nullptr;
        EXPECT_EQ(RaisedBy([&] { table->DescribeColumns(&raw); }), 0);
        Close(table);
        const std::unique_ptr<CKuvColumnList> list(raw);
        std::string text;
        for (int i = 0; list && i < list->GetCount(); ++i) {
            text += (i ? ", " : "") + Native(list->GetColumn(i).GetName().Text()) + " " +
                    TypeNameOf(list->GetColumn(i).GetType());
        }
        return text;
    };
    Create("create table T (A int)");
    EXPECT_EQ(columns(), "A INTEGER");
    EXPECT_EQ(columns(), "A INTEGER") << "a kept description gives the same list again";
    // The statement code marks this as a change of tables, which empties the cache. Without that
    // the next description would still show the single column A. The same goes for the drop and
    // the new table of the same name below.
    ASSERT_EQ(Run("alter table T add B char(3) NULL", kKuvStatementAlterTable), 0);
    EXPECT_EQ(columns(), "A INTEGER, B CHARACTER(3)");
    ASSERT_EQ(Run("drop table T", kKuvStatementDropTable), 0);
    Create("create table T (C varchar(5))");
    EXPECT_EQ(columns(), "C CHARACTER VARYING(5)");
}

TEST_F(Tables, TheOwnerIsTheSchemaTheCurrentSchemaOrTheUser) {
    Create("create table T (A int)");
    // The first command of an opening is the sp_columns call, and it is looked at whether the
    // opening succeeds or not: a wrong owner shows in the text even when no table is found.
    const auto first_sent = [&](const CKuvIdentifier* schema, EKuvErrorCode expected) {
        EKuvErrorCode raised = -1;
        const Strings sent = Sent([&] {
            CKuvSqlSrvTable* table = Open(*Identifier("T"), nullptr, schema, &raised);
            if (table) Close(table);
        });
        EXPECT_EQ(raised, expected);
        TakeConditions();
        return sent.empty() ? std::string() : sent.front();
    };
    // The schema is given as a delimited name because a regular one would be sent in upper case,
    // as ALICE.
    EXPECT_EQ(first_sent(Identifier("alice", true).get(), 0), "sp_columns 'T', 'alice'");
    // The text is the same as the one before and yet is sent again: the opening that named its
    // schema does not spare this one the question.
    EXPECT_EQ(first_sent(nullptr, 0), "sp_columns 'T', 'alice'") << "the user's name";
    ASSERT_EQ(Run("bob", kKuvStatementSetSchema), 0);
    EXPECT_EQ(connection->CachedTableCount(), 0) << "a new current schema empties the cache";
    // bob owns no table T, so the server is asked and the opening then fails.
    EXPECT_EQ(first_sent(nullptr, 52992), "sp_columns 'T', 'bob'");
    // The quote in the owner's name is doubled, so that it stays inside the literal and does not
    // end it.
    EXPECT_EQ(first_sent(Identifier("o'k", true).get(), 52992), "sp_columns 'T', 'o''k'");
    ASSERT_EQ(Run("alice", kKuvStatementSetSchema), 0);
    // T is described for alice a second time, since the change of schema has emptied the cache.
    EXPECT_EQ(first_sent(nullptr, 0), "sp_columns 'T', 'alice'");
}

TEST_F(Tables, MissingTablesAndNamesTooLongAreRefused) {
    Create("create table T (A int)");
    // W exists, but the name of its column is too long. This is known only after sp_columns has
    // answered, so here the command is sent before the table is refused.
    Create("create table W (a_column_name_of_thirty_two_bytes int)");
    const std::string long_name(31, 'X');
    // The member sends tells two kinds of refusal apart: a table, catalog or schema name of 31
    // characters is turned down before anything is sent, and the other cases only after the
    // server's answer.
    const struct {
        std::unique_ptr<CKuvIdentifier> table, catalog, schema;
        bool sends;
    } cases[] = {
        {Identifier("NOSUCH"), nullptr, nullptr, true},
        {Identifier("W"), nullptr, nullptr, true},
        {Identifier(long_name.c_str()), nullptr, nullptr, false},
        {Identifier("T"), Identifier(long_name.c_str()), nullptr, false},
        {Identifier("T"), nullptr, Identifier(long_name.c_str()), false},
    };
    for (const auto& c : cases) {
        EKuvErrorCode raised = 0;
        const Strings sent = Sent([&] {
            EXPECT_EQ(Open(*c.table, c.catalog.get(), c.schema.get(), &raised), nullptr);
        });
        EXPECT_EQ(raised, 52992);
        // A name that is too long gets the same code and text as a table that is missing.
        EXPECT_EQ(TakeConditions(), Strings{"Table(View) does not exist"});
        EXPECT_EQ(!sent.empty(), c.sends);
    }
    EXPECT_EQ(Sent([&] { Close(Open(*Identifier("T"))); }).size(), 1u) << "nothing was left pending";
    // Left open with a scan pending: the connection deletes both.
    CKuvTableScanBase* scan = nullptr;
    ASSERT_EQ(Open(*Identifier("T"))->OpenScan(&scan, 0, nullptr), 1);
    EXPECT_EQ(RaisedBy([&] { scan->Open(); }), 0);
}

TEST_F(Tables, ATableOfAnotherCatalogIsDescribedThereAndTheDatabaseSwitchedBack) {
    // The batch makes the table U inside the new database and ends in master, so the connection
    // starts the test in the database it must later be switched back to.
    const CKuvUcStr batch("CREATE DATABASE other\nuse other\ncreate table U (X int)\nuse master");
    ASSERT_EQ(RaisedBy([&] { connection->RunCommand(&batch); }), 0);
    Create("create table T (A int)");
    ASSERT_STREQ(connection->CurrentDatabase(), "master");
    const auto other = Identifier("other");
    Strings sent = Sent([&] { Close(Open(*Identifier("U"), other.get())); });
    // The switch there prints the catalog as the regular identifier given, in upper case, while
    // the way back puts the remembered database name in brackets.
    EXPECT_EQ(sent, (Strings{"use OTHER", "sp_columns 'U', 'alice'", "use [master]"}));
    EXPECT_STREQ(connection->CurrentDatabase(), "master");
    EXPECT_EQ(Sqlite("other", "select name from sqlite_master where type = 'table' and name = 'U'"),
              "U\n");

    // A switch back that fails once is tried again and succeeds: the connection goes on.
    connection->ClearColumnCache();
    // Lets two runs pass and fails one: "use OTHER" and sp_columns succeed, the first "use
    // [master]" fails and its repetition works.
    dblib_fail_next(DbFailPoint::kSqlExec, 1, 2);
    EKuvErrorCode raised = 0;
    sent = Sent([&] { Open(*Identifier("U"), other.get(), nullptr, &raised); });
    // The opening is still refused, although the second try brought the connection back to master.
    EXPECT_EQ(raised, 52992);
    EXPECT_EQ(sent, (Strings{"use OTHER", "sp_columns 'U', 'alice'", "use [master]",
                             "use [master]"}));
    TakeConditions();
    EXPECT_EQ(connection->Fatal(), 0);
    EXPECT_EQ(Sent([&] { Close(Open(*Identifier("T"))); }).size(), 1u) << "T of master is found";

    // When the second switch back fails too, the connection is fatal.
    CKuvStatementBase* statement = nullptr;
    // Allocated while the connection still works, to show later that a statement made before the
    // failure is refused as well.
    ASSERT_EQ(connection->AllocateStatement(&statement), 1);
    // Two runs pass and two fail, so this time both tries to return to master are lost. The
    // connection can no longer tell which database its commands would reach, and so refuses to go
    // on.
    dblib_fail_next(DbFailPoint::kSqlExec, 2, 2);
    EXPECT_EQ(Open(*Identifier("U"), other.get(), nullptr, &raised), nullptr);
    EXPECT_EQ(raised, 52992);
    TakeConditions();
    EXPECT_EQ(connection->Fatal(), 1);
    const Strings fatal{"Previous fatal error. Can not operate"};
    EXPECT_EQ(Open(*Identifier("T"), nullptr, nullptr, &raised), nullptr);
    EXPECT_EQ(raised, 52992);
    EXPECT_EQ(TakeConditions(), fatal) << "description";
    EXPECT_EQ(Run("insert into T values (1)", kKuvStatementInsert), 52992);
    EXPECT_EQ(TakeConditions(), fatal) << "execution";
    // A null pointer and 0 will do as arguments, since the fatal state is reported before they are
    // used.
    EXPECT_EQ(RaisedBy([&] { connection->FetchRow(nullptr, 0); }), 52992);
    EXPECT_EQ(TakeConditions(), fatal) << "fetch";
    const CKuvUcStr text("insert into T values (1)");
    context.SetStatementCode(kKuvStatementInsert);
    // Called outside a frame that would catch a code: preparing does not raise on a fatal
    // connection, and the refusal comes with Execute.
    statement->Prepare(&text);
    EXPECT_EQ(RaisedBy([&] { statement->Execute(); }), 52992);
    EXPECT_EQ(TakeConditions(), fatal) << "a prepared statement";
    const CKuvUcStr command("select 1");
    EXPECT_EQ(RaisedBy([&] { connection->RunCommand(&command); }), 52992);
    EXPECT_EQ(TakeConditions(), fatal) << "a command";
}

// One table with five columns of different kinds, opened in SetUp and kept open through the test.
// The value members are the targets the scans are bound to, so each Fetch overwrites them.
class TableTexts : public Tables {
  protected:
    void SetUp() override {
        Tables::SetUp();
        Create("create table T (ID int NULL, [a b] varchar(10) NULL, C int NULL, D datetime NULL, "
               "M money NULL)");
        table_ = Open(*Identifier("T"));
        ASSERT_NE(table_, nullptr);
        text_.SetVarying();
    }
    // TearDown runs before the fixture's destructor, so the table access is closed while its
    // connection still exists.
    void TearDown() override { Close(table_); }
    // Inserts a row holding the values given (null: no value for the column).
    Strings Insert(std::vector<CKuvValue*> values, EKuvErrorCode expected = 0) {
        // The row is as long as the list given and may be shorter than the table. A null pointer
        // leaves the column out of the statement, while a value object that is NULL names the
        // column and writes NULL.
        CKuvRow row(static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) row.SetValue(static_cast<int>(i), values[i]);
        return Sent([&] { EXPECT_EQ(RaisedBy([&] { table_->InsertRow(&row); }), expected); });
    }
    // The scan's text, and its rows as "ID|a b|C|D|M".
    std::pair<Strings, Strings> Scan(CKuvPositionMap* conditions) {
        CKuvTableScanBase* scan = nullptr;
        EXPECT_EQ(table_->OpenScan(&scan, 0, conditions), 1);
        std::vector<CKuvValue*> bound = {&id_, &text_, &c_, &d_, &m_};
        for (std::size_t i = 0; i < bound.size(); ++i) scan->BindColumn(static_cast<int>(i), bound[i]);
        Strings rows;
        const Strings sent = Sent([&] {
            EXPECT_EQ(RaisedBy([&] { scan->Open(); }), 0);
            // Each row is turned to text before the next Fetch, because the bound values hold one
            // row at a time.
            while (scan->Fetch() == 1) {
                std::string row;
                for (CKuvValue* value : bound) row += (row.empty() ? "" : "|") + ValueText(*value);
                rows.push_back(row);
            }
            EXPECT_EQ(scan->Close(), 1);
        });
        // Close ends the reading, and CloseScan then gives the scan object back to the table
        // access.
        EXPECT_EQ(table_->CloseScan(&scan), 1);
        return {sent, rows};
    }

    CKuvSqlSrvTable* table_ = nullptr;
    CKuvInteger id_, c_;
    CKuvCharString text_{10};
    CKuvTimestamp d_{3};
    CKuvNumeric m_{18, 4};
};

TEST_F(TableTexts, AnInsertNamesTheColumnsGivenAndWritesTheirLiterals) {
    CKuvInteger one, minus_five;
    one.SetLong(1);
    minus_five.SetLong(-5);
    // [a b] is missing because its pointer is null, D and M because the row has only three values.
    // The negative number is in brackets here too.
    EXPECT_EQ(Insert({&one, nullptr, &minus_five}),
              Strings{"INSERT INTO T (ID, C) VALUES ( 1, (-5))"});
    CKuvCharString quoted(10);
    quoted.SetVarying();
    quoted.SetText("it's", 4);
    CKuvTimestamp when(3);
    when.SetFields(1995, 6, 8, 10, 15, 30.5);
    CKuvNumeric money(18, 4);
    money.SetText("12.3456", 7);
    // Never set and therefore NULL: ID is named in the statement with the value NULL.
    CKuvInteger null_id;
    EXPECT_EQ(Insert({&null_id, &quoted, nullptr, &when, &money}),
              Strings{"INSERT INTO T (ID, [a b], D, M) VALUES ( NULL, 'it''s', "
                      "'19950608 10:15:30.500', 12.3456)"});
    // The backslashes bring the double quotes around the column name a b through the shell command
    // that Sqlite builds.
    EXPECT_EQ(Sqlite("master", "select ID, \\\"a b\\\", C, D, M from T"),
              "1||-5||\n|it's||1995-06-08 10:15:30.500|12.3456\n");
}

TEST_F(TableTexts, InsertsInsideAFailedOperationAreUndone) {
    CKuvInteger one, two;
    one.SetLong(1);
    two.SetLong(2);
    // Autocommit is on, yet these inserts stand or fall together: EndOperation with 0 undoes what
    // came after BeginOperation, and with 1 keeps it. The value 2 is inserted in both rounds, so a
    // single 2 at the end shows that only the second was kept.
    ASSERT_EQ(connection->BeginOperation(), 1);
    Insert({&one});
    Insert({&two});
    ASSERT_EQ(connection->EndOperation(0), 1);
    ASSERT_EQ(connection->BeginOperation(), 1);
    Insert({&two});
    ASSERT_EQ(connection->EndOperation(1), 1);
    EXPECT_EQ(Sqlite("master", "select ID from T"), "2\n");
}

TEST_F(TableTexts, AScanSendsItsConditionsAndReadsTheRows) {
    ASSERT_EQ(Run("insert into T values (1, 'x', NULL, '19950608 10:15:30.250', 12.3456)",
                  kKuvStatementInsert),
              0);
    ASSERT_EQ(Run("insert into T values (2, NULL, 7, NULL, NULL)", kKuvStatementInsert), 0);
    // Every row.
    auto [sent, rows] = Scan(nullptr);
    EXPECT_EQ(sent, Strings{"SELECT * FROM T"});
    // The time was stored as 30.250 and reads back as 30.25, because the closing zero is not
    // printed.
    EXPECT_EQ(rows, (Strings{"1|x|NULL|1995-06-08 10:15:30.25|12.3456", "2|NULL|7|NULL|NULL"}));
    // Comparisons and IS NULL, joined by AND.
    CKuvInteger one, minus;
    one.SetLong(1);
    minus.SetLong(-3);
    // An entry holds the value, the column's position counted from 0, and the operator. IS NULL
    // compares with nothing, so its value is a null pointer.
    CKuvPositionMap conditions;
    conditions.Add(CKuvPositionMapEntry(&one, 0, kKuvNodeGreaterEqual));
    conditions.Add(CKuvPositionMapEntry(nullptr, 1, kKuvNodeIsNull));
    conditions.Add(CKuvPositionMapEntry(&minus, 2, kKuvNodeGreater));
    std::tie(sent, rows) = Scan(&conditions);
    EXPECT_EQ(sent, Strings{"SELECT * FROM T WHERE ID>=1 AND [a b] IS NULL AND C>(-3)"});
    // Row 2 passes all three conditions: 2>=1, a NULL text and 7>-3. Row 1 already fails at its
    // text 'x'.
    EXPECT_EQ(rows, Strings{"2|NULL|7|NULL|NULL"});
    // Every other operator.
    const std::pair<int, const char*> operators[] = {{kKuvNodeGreater, ">"},
                                                     {kKuvNodeEquals, "="},
                                                     {kKuvNodeLessEqual, "<="},
                                                     {kKuvNodeLess, "<"},
                                                     {kKuvNodeNotEquals, "<>"}};
    for (const auto& [kind, op] : operators) {
        CKuvPositionMap one_condition;
        one_condition.Add(CKuvPositionMapEntry(&one, 0, kind));
        EXPECT_EQ(Scan(&one_condition).first, Strings{std::string("SELECT * FROM T WHERE ID") + op + "1"});
    }
    // A NULL value: nothing is sent, no row comes, the close touches nothing.
    CKuvInteger null;
    CKuvPositionMap with_null;
    with_null.Add(CKuvPositionMapEntry(&one, 0, kKuvNodeEquals));
    // This value object is NULL, unlike the null pointer that goes with IS NULL. In SQL a
    // comparison with NULL is never true, so this one condition is enough to rule out each row,
    // although ID=1 alone would have matched one.
    with_null.Add(CKuvPositionMapEntry(&null, 2, kKuvNodeEquals));
    std::tie(sent, rows) = Scan(&with_null);
    EXPECT_EQ(sent, Strings{});
    EXPECT_EQ(rows, Strings{});
}

TEST_F(TableTexts, NothingChangesThroughTheTableWhileAScanIsOpen) {
    ASSERT_EQ(Run("insert into T (ID) values (1)", kKuvStatementInsert), 0);
    CKuvTableScanBase* scan = nullptr;
    ASSERT_EQ(table_->OpenScan(&scan, 1, nullptr), 1);
    scan->BindColumn(0, &id_);
    ASSERT_EQ(RaisedBy([&] { scan->Open(); }), 0);
    ASSERT_EQ(scan->Fetch(), 1);
    CKuvRow row(5);
    // Changing and deleting the current row are refused by the scan itself, each with one
    // condition of the same code as the one raised.
    EXPECT_EQ(RaisedBy([&] { scan->UpdateCurrentRow(&row); }), 2560);
    EXPECT_EQ(RaisedBy([&] { scan->DeleteCurrentRow(); }), 2560);
    EXPECT_EQ(TakeCodes(), (std::vector<EKuvErrorCode>{2560, 2560}));
    CKuvInteger two;
    two.SetLong(2);
    row.SetValue(0, &two);
    // This refusal has another cause: the rows of the open scan are still pending on the
    // connection's process, which cannot take a new command until they are done.
    EXPECT_EQ(RaisedBy([&] { table_->InsertRow(&row); }), 52992);
    EXPECT_EQ(TakeConditions(), Strings{"SQL-Server process is busy"});
    // The refused calls have not disturbed the scan: its only row has been read, and the next
    // Fetch reports the end.
    EXPECT_EQ(scan->Fetch(), 0);
    // A condition on a column the table lacks.
    CKuvPositionMap beyond;
    // The table has the positions 0 to 4, so 5 is the first one beyond it. OpenScan still accepts
    // the condition, and it is Open that raises.
    beyond.Add(CKuvPositionMapEntry(&two, 5, kKuvNodeEquals));
    CKuvTableScanBase* bad = nullptr;
    ASSERT_EQ(table_->OpenScan(&bad, 0, &beyond), 1);
    EXPECT_EQ(RaisedBy([&] { bad->Open(); }), kKuvErrInvalidArguments);
    // The table access deletes its scans when it is closed.
}

TEST_F(Tables, QualifiedNamesPrintAsTheDialectPrintsThem) {
    Create("create table [a b] (A int)");
    const auto select = [&](const CKuvIdentifier& table, const CKuvIdentifier* catalog,
                            const CKuvIdentifier* schema) {
        // Opened outside Sent, so that sp_columns and the switches between databases do not mix
        // with the text of the scan.
        CKuvSqlSrvTable* opened = Open(table, catalog, schema);
        // ASSERT cannot be used in a lambda that returns a value, so the check is an EXPECT
        // followed by an early return.
        EXPECT_NE(opened, nullptr);
        if (!opened) return std::string();
        CKuvTableScanBase* scan = nullptr;
        opened->OpenScan(&scan, 0, nullptr);
        const Strings sent = Sent([&] {
            EXPECT_EQ(RaisedBy([&] { scan->Open(); }), 0);
            scan->Close();
        });
        Close(opened);
        return sent.empty() ? std::string() : sent.back();
    };
    const auto spaced = Identifier("a b", true);
    const auto master = Identifier("master");
    const auto owner = Identifier("alice", true);
    EXPECT_EQ(select(*spaced, nullptr, nullptr), "SELECT * FROM [a b]");
    // With a catalog but no schema the owner's place stays empty and both dots remain. Regular
    // names print bare in upper case, delimited ones in brackets with their case kept.
    EXPECT_EQ(select(*spaced, master.get(), nullptr), "SELECT * FROM MASTER..[a b]");
    EXPECT_EQ(select(*spaced, master.get(), owner.get()), "SELECT * FROM MASTER.[alice].[a b]");
    EXPECT_EQ(select(*spaced, nullptr, owner.get()), "SELECT * FROM [alice].[a b]");
}

}  // namespace
}  // namespace sqlsrv_testing
