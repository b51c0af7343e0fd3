// Statement execution: the rules by statement code and the transaction the back end keeps,
// results pending, SET CATALOG and SET SCHEMA, and the operation bracket.
#include <filesystem>

#include "sqldriver/sqlserver/statement_codes.h"
#include "sqlsrv_fixture.h"
#include "standins/dblib/dblib.h"

namespace sqlsrv_testing {
namespace {

namespace code = kuv_sqlsrv_code;
using Strings = std::vector<std::string>;

class Execute : public SqlSrvTest {
  protected:
    // A connection with AUTOCOMMIT `autocommit`, table t (a int NULL) made and committed, and
    // nothing collected.
    void Open(bool autocommit, const std::string& extra = "") {
        WriteServerIni(std::string("AUTOCOMMIT = ") + (autocommit ? "ON" : "OFF") + "\n" + extra);
        ASSERT_EQ(Connect(), 0);
        ASSERT_EQ(Run("create table t (a int NULL)", code::kCreateTable), 0);
        TakeConditions();
    }
    // Closes the connection and empties the server.
    void Reset() {
        driver.CloseAll();
        std::filesystem::remove_all(Server());
    }
    // The commands the body sends.
    template <class Body>
    Strings Sent(Body&& body) {
        dblib_trace_start();
        body();
        return Commands(dblib_trace_stop());
    }
};

TEST_F(Execute, RulesByStatementCodeAndTransactionState) {
    const struct {
        bool autocommit;
        bool open;  // a transaction is open before
        std::int32_t code;
        const char* text;
        EKuvErrorCode raised;
        Strings sent;
        Strings conditions;
        int open_after;
    } cases[] = {
        {false,
         false,
         code::kInsert,
         "insert into t values (1)",
         0,
         {"BEGIN TRAN", "insert into t values (1)"},
         {},
         1},
        {false,
         true,
         code::kInsert,
         "insert into t values (1)",
         0,
         {"insert into t values (1)"},
         {},
         1},
        {true,
         false,
         code::kInsert,
         "insert into t values (1)",
         0,
         {"insert into t values (1)"},
         {},
         0},
        {false,
         false,
         code::kCursorSpecification,
         "select a from t",
         0,
         {"BEGIN TRAN", "select a from t"},
         {},
         1},
        {false,
         false,
         code::kUpdateSearched,
         "update t set a = 2",
         0,
         {"BEGIN TRAN", "update t set a = 2"},
         {},
         1},
        {false,
         true,
         code::kCreateTable,
         "create table u (b int NULL)",
         0,
         {"COMMIT TRAN", "create table u (b int NULL)"},
         {"Transaction is committed befor the execution of DDL statement"},
         0},
        {false,
         false,
         code::kCreateTable,
         "create table u (b int NULL)",
         0,
         {"create table u (b int NULL)"},
         {},
         0},
        {false,
         true,
         code::kGrant,
         "grant select on t to public",
         0,
         {"COMMIT TRAN", "grant select on t to public"},
         {"Transaction is committed befor the execution of DDL statement"},
         0},
        {false, true, code::kCommit, "", 0, {"COMMIT TRAN"}, {}, 0},
        {false, true, code::kRollback, "", 0, {"ROLLBACK TRAN"}, {}, 0},
        {false, false, code::kCommit, "", 0, {}, {}, 0},
        {true, false, code::kCommit, "", 0, {}, {}, 0},
        {true, false, code::kRollback, "", 0, {}, {}, 0},
        {false, true, code::kAlterDomain, "alter domain d", 2560, {}, {"feature not supported"}, 1},
        {false,
         false,
         code::kCreateSchema,
         "create schema s",
         2560,
         {},
         {"feature not supported"},
         0},
        {false,
         true,
         code::kSetTransaction,
         "set transaction read only",
         52992,
         {},
         {"SET TRANSACTION statement is ignored"},
         1},
        {false,
         false,
         code::kUpdatePositioned,
         "update t set a = 1 where current of c",
         2560,
         {},
         {"feature not supported"},
         0},
    };
    for (const auto& c : cases) {
        Open(c.autocommit);
        if (c.open) {
            ASSERT_EQ(Run("insert into t values (0)", code::kInsert), 0);
        }
        EKuvErrorCode raised = -1;
        EXPECT_EQ(Sent([&] { raised = Run(c.text, c.code); }), c.sent) << c.code << " " << c.text;
        EXPECT_EQ(raised, c.raised) << c.code;
        EXPECT_EQ(TakeConditions(), c.conditions) << c.code;
        EXPECT_EQ(connection->TransactionOpen(), c.open_after) << c.code;
        std::int32_t open = -1;
        connection->GetInfo(1, &open);
        EXPECT_EQ(open, c.open_after) << c.code;
        Reset();
    }
}

TEST_F(Execute, RowCountsAndWhatAFailureAfterBeginLeaves) {
    Open(false);
    ASSERT_EQ(Run("insert into t values (5)", code::kInsert), 0);
    EXPECT_EQ(context.RowCount(), 1);
    ASSERT_EQ(Run("insert into t select a + 1 from t", code::kInsert), 0);
    EXPECT_EQ(context.RowCount(), 1);
    ASSERT_EQ(Run("delete from t", code::kDeleteSearched), 0);
    EXPECT_EQ(context.RowCount(), 2);
    // A failing statement leaves the transaction open, and leaves none of its own rows.
    ASSERT_EQ(Run("create table v (a int NOT NULL)", code::kCreateTable), 0);
    for (const char* row : {"1", "2", "NULL"}) {
        ASSERT_EQ(Run((std::string("insert into t values (") + row + ")").c_str(), code::kInsert),
                  0);
    }
    ASSERT_EQ(Run("insert into v values (100)", code::kInsert), 0);
    EXPECT_EQ(Run("insert into v select a from t", code::kInsert), 52992);
    TakeConditions();
    EXPECT_TRUE(connection->TransactionOpen());
    ASSERT_EQ(connection->Commit(), 1);
    EXPECT_EQ(Sqlite("master", "select a from v"), "100\n");
    EXPECT_EQ(Sqlite("master", "select count(*) from t"), "3\n");
}

TEST_F(Execute, APendingResultRefusesAllButSetSchemaCommitAndRollback) {
    Open(false);
    ASSERT_EQ(Run("insert into t values (1)", code::kInsert), 0);
    context.CreateDescArea(1);
    ASSERT_EQ(Run("select a from t", code::kCursorSpecification, 1), 0);
    EXPECT_TRUE(connection->ResultPending());
    EXPECT_EQ(Run("insert into t values (2)", code::kInsert), 52992);
    EXPECT_EQ(Run("other", code::kSetCatalog), 52992);
    EXPECT_EQ(TakeConditions(),
              (Strings{"SQL-Server process is busy", "SQL-Server process is busy"}));
    EXPECT_EQ(Run("bob", code::kSetSchema), 0);
    dblib_trace_start();
    ASSERT_EQ(connection->Commit(), 1);
    const Strings trace = dblib_trace_stop();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[0], "dbcancel() = 1") << "the result is discarded first";
    EXPECT_EQ(Commands(trace), Strings{"COMMIT TRAN"});
    EXPECT_FALSE(connection->ResultPending());
    EXPECT_EQ(Sqlite("master", "select a from t"), "1\n");
    // A result of another shape than the prepared description.
    context.CreateDescArea(2);
    EXPECT_EQ(Run("select a from t", code::kCursorSpecification, 1), 52992);
    EXPECT_EQ(TakeConditions(), Strings{"Table(View) was altered. Recompile statement"});
}

TEST_F(Execute, ImmediateExecutionRefusesQueriesAndUnsupportedConstructs) {
    Open(true);
    const CKuvUcStr text("select a from t");
    context.SetStatementCode(code::kCursorSpecification);
    EXPECT_EQ(RaisedBy([&] { connection->ExecuteImmediate(&text); }), 1795);
    context.SetStatementCode(code::kSelectInto);
    EXPECT_EQ(RaisedBy([&] { connection->ExecuteImmediate(&text); }), 1795);
    const CKuvUcStr insert("insert into t values (7)");
    context.SetStatementCode(code::kInsert);
    connection->SetUnsupported();
    EXPECT_EQ(RaisedBy([&] { connection->ExecuteImmediate(&insert); }), 2560);
    EXPECT_EQ(RaisedBy([&] { connection->ExecuteImmediate(&insert); }), 0) << "flag cleared";
    EXPECT_EQ(Sqlite("master", "select a from t"), "7\n");
    // SET CATALOG runs the target name the dialect recorded.
    ASSERT_EQ(Run("create database other", 0), 0);
    ASSERT_TRUE(connection->SetTargetName("other"));
    context.SetStatementCode(code::kSetCatalog);
    const CKuvUcStr printed("SET CATALOG 'other'");
    EXPECT_EQ(RaisedBy([&] { connection->ExecuteImmediate(&printed); }), 0);
    EXPECT_STREQ(connection->CurrentDatabase(), "other");
    EXPECT_FALSE(connection->SetTargetName(std::string(64, 'n').c_str()));
}

TEST_F(Execute, SetCatalogAndSetSchema) {
    Open(true);
    ASSERT_EQ(Run("create database other", 0), 0);
    const int before = connection->ContextCounter();
    EXPECT_EQ(Sent([&] { EXPECT_EQ(Run("other", code::kSetCatalog), 0); }),
              (Strings{"use [other]", "select USER_NAME()"}));
    EXPECT_STREQ(connection->CurrentDatabase(), "other");
    EXPECT_STREQ(connection->UserName(), "alice");
    EXPECT_EQ(connection->ContextCounter(), before + 1);

    const struct {
        const char* name;
        int counted;
        const char* schema;
    } schemas[] = {
        {"alice", 0, ""},  {"Bob", 1, "Bob"}, {"Bob", 0, "Bob"},
        {"bob", 1, "bob"}, {"alice", 1, ""},  {"[odd]]name]", 1, "odd]name"},
    };
    for (const auto& s : schemas) {
        const int counter = connection->ContextCounter();
        EXPECT_TRUE(Sent([&] { EXPECT_EQ(Run(s.name, code::kSetSchema), 0); }).empty());
        EXPECT_EQ(connection->ContextCounter(), counter + s.counted) << s.name;
        EXPECT_EQ(Native(connection->CurrentSchema().Text()), s.schema) << s.name;
    }

    // Targets that are no plain or bracketed name never reach the server.
    const char* refused[] = {"",         "a b",   "x;drop table t",
                             "[open",    "[a]b]", "9lives",
                             "master--", "[]",    "abcdefghijklmnopqrstuvwxyz12345"};
    for (const char* target : refused) {
        EXPECT_TRUE(
            Sent([&] { EXPECT_EQ(Run(target, code::kSetCatalog), 15616) << target; }).empty());
        EXPECT_TRUE(
            Sent([&] { EXPECT_EQ(Run(target, code::kSetSchema), 16128) << target; }).empty());
        TakeConditions();
    }
    EXPECT_STREQ(connection->CurrentDatabase(), "other");
    EXPECT_EQ(Sent([&] { EXPECT_EQ(Run("[a]]b]", code::kSetCatalog), 52992); }),
              (Strings{"use [a]]b]"}));
}

TEST_F(Execute, TheBracketUndoesItsOwnChangesOnly) {
    for (const bool autocommit : {false, true}) {
        Open(autocommit);
        ASSERT_EQ(Run("insert into t values (1)", code::kInsert), 0);
        const Strings begun = Sent([&] {
            connection->BeginOperation();
            ASSERT_EQ(Run("insert into t values (2)", code::kInsert), 0);
            ASSERT_EQ(Run("insert into t values (3)", code::kInsert), 0);
            connection->EndOperation(0);
        });
        EXPECT_EQ(begun,
                  autocommit
                      ? (Strings{"BEGIN TRAN", "insert into t values (2)",
                                 "insert into t values (3)", "ROLLBACK TRAN"})
                      : (Strings{"SAVE TRAN kuv_operation", "insert into t values (2)",
                                 "insert into t values (3)", "ROLLBACK TRAN kuv_operation"}));
        EXPECT_EQ(connection->TransactionOpen(), autocommit ? 0 : 1);
        connection->BeginOperation();
        ASSERT_EQ(Run("insert into t values (4)", code::kInsert), 0);
        connection->EndOperation(1);
        connection->Commit();
        EXPECT_EQ(Sqlite("master", "select a from t"), "1\n4\n") << autocommit;
        Reset();
    }
}

TEST_F(Execute, ABracketWithoutChangesSendsNothing) {
    Open(false);
    context.CreateDescArea(1);
    ASSERT_EQ(Run("select a from t", code::kCursorSpecification, 1), 0);
    EXPECT_TRUE(Sent([&] {
                    connection->BeginOperation();
                    connection->EndOperation(0);
                }).empty());
    EXPECT_TRUE(connection->ResultPending()) << "the scan's result is still there";
}

}  // namespace
}  // namespace sqlsrv_testing
