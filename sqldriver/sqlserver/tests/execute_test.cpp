// Statement execution: the rules by statement code and the transaction the back end keeps,
// results pending, SET CATALOG and SET SCHEMA, and the operation bracket.
#include <filesystem>

#include "sqldriver/syntax/statement_code.h"
#include "sqlsrv_fixture.h"
#include "standins/dblib/dblib.h"

namespace sqlsrv_testing {
namespace {
using Strings = std::vector<std::string>;

// Each test calls Open first and then compares the exact commands sent, the conditions left and
// the transaction state. Tests that loop over settings call Reset at the end of each round,
// because Open creates table t again.
class Execute : public SqlSrvTest {
  protected:
    // A connection with AUTOCOMMIT `autocommit`, table t (a int NULL) made and committed, and
    // nothing collected.
    void Open(bool autocommit, const std::string& extra = "") {
        // Written before Connect so that the setting applies to the connection being opened. The
        // extra lines follow on lines of their own.
        WriteServerIni(std::string("AUTOCOMMIT = ") + (autocommit ? "ON" : "OFF") + "\n" + extra);
        ASSERT_EQ(Connect(), 0);
        // Run with its DDL code, the statement begins no transaction even with AUTOCOMMIT off, so
        // a test starts with none open.
        ASSERT_EQ(Run("create table t (a int NULL)", kKuvStatementCreateTable), 0);
        TakeConditions();
    }
    // Closes the connection and empties the server.
    void Reset() {
        // The connections are closed before the server's directory is deleted, so none is left
        // working on removed files.
        driver.CloseAll();
        std::filesystem::remove_all(Server());
    }
    // The commands the body sends.
    template <class Body>
    Strings Sent(Body&& body) {
        // The trace covers the body alone. Commands then keeps the command texts and leaves out
        // other client-library calls such as dbcancel.
        dblib_trace_start();
        body();
        return Commands(dblib_trace_stop());
    }
};

// With AUTOCOMMIT off, the first query or row change sends BEGIN TRAN ahead of itself, and later
// ones join the open transaction. Table creation and GRANT commit an open transaction first,
// report that, and run outside any. COMMIT and ROLLBACK send nothing when no transaction is open.
// Refused statements send nothing and leave the transaction as it was.
TEST_F(Execute, RulesByStatementCodeAndTransactionState) {
    const struct {
        bool autocommit;
        bool open;  // a transaction is open before
        std::int32_t code;
        const char* text;
        EKuvErrorCode raised;
        Strings sent;
        Strings conditions;
        // An int rather than a bool, as it is compared with both TransactionOpen and the value
        // GetInfo writes.
        int open_after;
    } cases[] = {
        {false,
         false,
         kKuvStatementInsert,
         "insert into t values (1)",
         0,
         {"BEGIN TRAN", "insert into t values (1)"},
         {},
         1},
        {false,
         true,
         kKuvStatementInsert,
         "insert into t values (1)",
         0,
         {"insert into t values (1)"},
         {},
         1},
        {true,
         false,
         kKuvStatementInsert,
         "insert into t values (1)",
         0,
         {"insert into t values (1)"},
         {},
         0},
        {false,
         false,
         kKuvStatementCursorSpec,
         "select a from t",
         0,
         {"BEGIN TRAN", "select a from t"},
         {},
         1},
        {false,
         false,
         kKuvStatementUpdateSearched,
         "update t set a = 2",
         0,
         {"BEGIN TRAN", "update t set a = 2"},
         {},
         1},
        {false,
         true,
         kKuvStatementCreateTable,
         "create table u (b int NULL)",
         0,
         {"COMMIT TRAN", "create table u (b int NULL)"},
         {"Transaction is committed befor the execution of DDL statement"},
         0},
        {false,
         false,
         kKuvStatementCreateTable,
         "create table u (b int NULL)",
         0,
         {"create table u (b int NULL)"},
         {},
         0},
        {false,
         true,
         kKuvStatementGrant,
         "grant select on t to public",
         0,
         {"COMMIT TRAN", "grant select on t to public"},
         {"Transaction is committed befor the execution of DDL statement"},
         0},
        {false, true, kKuvStatementCommit, "", 0, {"COMMIT TRAN"}, {}, 0},
        {false, true, kKuvStatementRollback, "", 0, {"ROLLBACK TRAN"}, {}, 0},
        {false, false, kKuvStatementCommit, "", 0, {}, {}, 0},
        {true, false, kKuvStatementCommit, "", 0, {}, {}, 0},
        {true, false, kKuvStatementRollback, "", 0, {}, {}, 0},
        {false,
         true,
         kKuvStatementAlterDomain,
         "alter domain d",
         2560,
         {},
         {"feature not supported"},
         1},
        {false,
         false,
         kKuvStatementCreateSchema,
         "create schema s",
         2560,
         {},
         {"feature not supported"},
         0},
        {false,
         true,
         kKuvStatementSetTransaction,
         "set transaction read only",
         52992,
         {},
         {"SET TRANSACTION statement is ignored"},
         1},
        {false,
         false,
         kKuvStatementUpdatePositioned,
         "update t set a = 1 where current of c",
         2560,
         {},
         {"feature not supported"},
         0},
    };
    for (const auto& c : cases) {
        // Every case gets a new server directory and connection, so no transaction or table u is
        // carried over from the case before.
        Open(c.autocommit);
        if (c.open) {
            // The insert opens the transaction as a side effect. This works only with AUTOCOMMIT
            // off, which holds for every case that asks for an open transaction.
            ASSERT_EQ(Run("insert into t values (0)", kKuvStatementInsert), 0);
        }
        // Starts at a value no case expects, so a run that ended before the assignment cannot pass
        // for success.
        EKuvErrorCode raised = -1;
        EXPECT_EQ(Sent([&] { raised = Run(c.text, c.code); }), c.sent) << c.code << " " << c.text;
        EXPECT_EQ(raised, c.raised) << c.code;
        EXPECT_EQ(TakeConditions(), c.conditions) << c.code;
        EXPECT_EQ(connection->TransactionOpen(), c.open_after) << c.code;
        std::int32_t open = -1;
        // Item 1 of GetInfo is the same transaction state as TransactionOpen. The variable starts
        // at -1 so that a call that writes nothing is noticed.
        connection->GetInfo(1, &open);
        EXPECT_EQ(open, c.open_after) << c.code;
        Reset();
    }
}

TEST_F(Execute, RowCountsAndWhatAFailureAfterBeginLeaves) {
    Open(false);
    ASSERT_EQ(Run("insert into t values (5)", kKuvStatementInsert), 0);
    EXPECT_EQ(context.RowCount(), 1);
    // The table holds the single row 5, so the select adds one row, 6, and the count is 1. The
    // delete below then removes both and gives 2.
    ASSERT_EQ(Run("insert into t select a + 1 from t", kKuvStatementInsert), 0);
    EXPECT_EQ(context.RowCount(), 1);
    ASSERT_EQ(Run("delete from t", kKuvStatementDeleteSearched), 0);
    EXPECT_EQ(context.RowCount(), 2);
    // A failing statement leaves the transaction open, and leaves none of its own rows.
    ASSERT_EQ(Run("create table v (a int NOT NULL)", kKuvStatementCreateTable), 0);
    // NULL fits t but not v, and it comes after two valid rows. The copy into v would therefore
    // leave 1 and 2 behind if the failed statement were not undone as a whole.
    for (const char* row : {"1", "2", "NULL"}) {
        ASSERT_EQ(
            Run((std::string("insert into t values (") + row + ")").c_str(), kKuvStatementInsert),
            0);
    }
    // This row belongs to the same transaction as the failing copy. Finding it after the commit
    // shows that the failure undid its own rows and not the earlier work.
    ASSERT_EQ(Run("insert into v values (100)", kKuvStatementInsert), 0);
    EXPECT_EQ(Run("insert into v select a from t", kKuvStatementInsert), 52992);
    TakeConditions();
    EXPECT_TRUE(connection->TransactionOpen());
    ASSERT_EQ(connection->Commit(), 1);
    EXPECT_EQ(Sqlite("master", "select a from v"), "100\n");
    EXPECT_EQ(Sqlite("master", "select count(*) from t"), "3\n");
}

TEST_F(Execute, APendingResultRefusesAllButSetSchemaCommitAndRollback) {
    Open(false);
    ASSERT_EQ(Run("insert into t values (1)", kKuvStatementInsert), 0);
    // One item, to match the one column the query returns; the end of the test shows what a
    // different count does.
    context.CreateDescArea(1);
    ASSERT_EQ(Run("select a from t", kKuvStatementCursorSpec, 1), 0);
    EXPECT_TRUE(connection->ResultPending());
    // The insert and the SET CATALOG are both refused with 52992, and each adds its own busy
    // message, hence the two equal conditions.
    EXPECT_EQ(Run("insert into t values (2)", kKuvStatementInsert), 52992);
    EXPECT_EQ(Run("other", kKuvStatementSetCatalog), 52992);
    EXPECT_EQ(TakeConditions(),
              (Strings{"SQL-Server process is busy", "SQL-Server process is busy"}));
    // Allowed while rows are waiting because SET SCHEMA sends nothing to the server; it changes
    // the connection's own record of the schema.
    EXPECT_EQ(Run("bob", kKuvStatementSetSchema), 0);
    // Traced directly and not through Sent, which would filter out the dbcancel call. The order
    // matters: the waiting result is cancelled first, then COMMIT TRAN is sent.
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
    // The description has two items and the result one column. That mismatch is reported as an
    // altered table, with the request to recompile.
    EXPECT_EQ(Run("select a from t", kKuvStatementCursorSpec, 1), 52992);
    EXPECT_EQ(TakeConditions(), Strings{"Table(View) was altered. Recompile statement"});
}

TEST_F(Execute, ImmediateExecutionRefusesQueriesAndUnsupportedConstructs) {
    Open(true);
    const CKuvUcStr text("select a from t");
    // The rule is chosen by the statement code in the context, not by reading the text: the same
    // select is refused under both query codes.
    context.SetStatementCode(kKuvStatementCursorSpec);
    EXPECT_EQ(RaisedBy([&] { connection->ExecuteImmediate(&text); }), 1795);
    context.SetStatementCode(kKuvStatementSelectInto);
    EXPECT_EQ(RaisedBy([&] { connection->ExecuteImmediate(&text); }), 1795);
    const CKuvUcStr insert("insert into t values (7)");
    context.SetStatementCode(kKuvStatementInsert);
    // The mark counts for one execution. The first call raises 2560 and clears it, the second runs
    // the same text, and the single row 7 shows that the refused call inserted nothing.
    connection->SetUnsupported();
    EXPECT_EQ(RaisedBy([&] { connection->ExecuteImmediate(&insert); }), 2560);
    EXPECT_EQ(RaisedBy([&] { connection->ExecuteImmediate(&insert); }), 0) << "flag cleared";
    EXPECT_EQ(Sqlite("master", "select a from t"), "7\n");
    // SET CATALOG runs the target name the dialect recorded.
    ASSERT_EQ(Run("create database other", 0), 0);
    // Set before the execution, which takes the database name from here; the text passed below
    // still has the literal in its quotes.
    connection->SetTargetName("other");
    context.SetStatementCode(kKuvStatementSetCatalog);
    const CKuvUcStr printed("SET CATALOG 'other'");
    EXPECT_EQ(RaisedBy([&] { connection->ExecuteImmediate(&printed); }), 0);
    EXPECT_STREQ(connection->CurrentDatabase(), "other");
}

TEST_F(Execute, SetCatalogAndSetSchema) {
    Open(true);
    ASSERT_EQ(Run("create database other", 0), 0);
    const int before = connection->ContextCounter();
    // The user name is asked for again after the switch, because a login can have a different user
    // name in each database.
    EXPECT_EQ(Sent([&] { EXPECT_EQ(Run("other", kKuvStatementSetCatalog), 0); }),
              (Strings{"use [other]", "select USER_NAME()"}));
    EXPECT_STREQ(connection->CurrentDatabase(), "other");
    EXPECT_STREQ(connection->UserName(), "alice");
    EXPECT_EQ(connection->ContextCounter(), before + 1);

    // The rows build on one another, each starting from the schema the last one left. "alice" is
    // the user's own name and stands for no set schema, so the first row changes nothing and the
    // fifth goes back to empty. "Bob" and "bob" count as different. For "[odd]]name]" the outer
    // brackets go and the doubled one becomes single, giving odd]name.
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
        EXPECT_TRUE(Sent([&] { EXPECT_EQ(Run(s.name, kKuvStatementSetSchema), 0); }).empty());
        EXPECT_EQ(connection->ContextCounter(), counter + s.counted) << s.name;
        EXPECT_EQ(Native(connection->CurrentSchema().Text()), s.schema) << s.name;
    }

    // Targets that are no plain or bracketed name never reach the server.
    const char* refused[] = {"",         "a b",   "x;drop table t",
                             "[open",    "[a]b]", "9lives",
                             "master--", "[]",    "abcdefghijklmnopqrstuvwxyz12345"};
    // The same targets fail both statements, with 15616 for a catalog and 16128 for a schema.
    // Among them are a leading digit, an unclosed bracket, a closing bracket inside the name that
    // is not doubled, empty brackets, and a plain name of 31 characters.
    for (const char* target : refused) {
        EXPECT_TRUE(Sent([&] {
                        EXPECT_EQ(Run(target, kKuvStatementSetCatalog), 15616) << target;
                    }).empty());
        EXPECT_TRUE(
            Sent([&] { EXPECT_EQ(Run(target, kKuvStatementSetSchema), 16128) << target; }).empty());
        TakeConditions();
    }
    EXPECT_STREQ(connection->CurrentDatabase(), "other");
    // Correctly bracketed, so it passes the name check and reaches the server with its doubled
    // bracket intact. The server has no such database: the error is 52992 instead of 15616, and no
    // user name query follows.
    EXPECT_EQ(Sent([&] { EXPECT_EQ(Run("[a]]b]", kKuvStatementSetCatalog), 52992); }),
              (Strings{"use [a]]b]"}));
}

// With AUTOCOMMIT off, the first insert leaves a transaction open, so the bracket sets a savepoint
// inside it. With AUTOCOMMIT on there is none, so the bracket begins a transaction of its own and
// rolls that back.
TEST_F(Execute, TheBracketUndoesItsOwnChangesOnly) {
    for (const bool autocommit : {false, true}) {
        Open(autocommit);
        ASSERT_EQ(Run("insert into t values (1)", kKuvStatementInsert), 0);
        const Strings begun = Sent([&] {
            // Sends nothing yet. The savepoint or BEGIN TRAN goes out with the first change, and
            // the second insert adds no further one.
            connection->BeginOperation();
            ASSERT_EQ(Run("insert into t values (2)", kKuvStatementInsert), 0);
            ASSERT_EQ(Run("insert into t values (3)", kKuvStatementInsert), 0);
            // 0 undoes the bracket's changes, here rows 2 and 3; the bracket below ends with 1 and
            // keeps row 4.
            connection->EndOperation(0);
        });
        EXPECT_EQ(begun,
                  autocommit
                      ? (Strings{"BEGIN TRAN", "insert into t values (2)",
                                 "insert into t values (3)", "ROLLBACK TRAN"})
                      : (Strings{"SAVE TRAN kuv_operation", "insert into t values (2)",
                                 "insert into t values (3)", "ROLLBACK TRAN kuv_operation"}));
        // Rolling back to the savepoint leaves the outer transaction and its row 1 in place, while
        // the bracket's own transaction has ended.
        EXPECT_EQ(connection->TransactionOpen(), autocommit ? 0 : 1);
        connection->BeginOperation();
        ASSERT_EQ(Run("insert into t values (4)", kKuvStatementInsert), 0);
        connection->EndOperation(1);
        // With AUTOCOMMIT off, rows 1 and 4 are still uncommitted here, and the query below reads
        // the database from outside this connection.
        connection->Commit();
        EXPECT_EQ(Sqlite("master", "select a from t"), "1\n4\n") << autocommit;
        Reset();
    }
}

TEST_F(Execute, ABracketWithoutChangesSendsNothing) {
    Open(false);
    context.CreateDescArea(1);
    // Leaves an unread result on the connection. A savepoint sent at the start of the bracket
    // would collide with it, which is why the bracket waits for a first change; with none made,
    // ending it with 0 has nothing to roll back.
    ASSERT_EQ(Run("select a from t", kKuvStatementCursorSpec, 1), 0);
    EXPECT_TRUE(Sent([&] {
                    connection->BeginOperation();
                    connection->EndOperation(0);
                }).empty());
    EXPECT_TRUE(connection->ResultPending()) << "the scan's result is still there";
}

}  // namespace
}  // namespace sqlsrv_testing
