// Errors and messages: the server's numbers, states and severities for failing statements,
// delivered to the handlers on the calling thread before the failing call returns, and the
// error handler's answer to a time-out.
#include "standins/dblib/tests/dblib_fixture.h"

namespace dblib::testing {
namespace {

using Errors = DblibTest;

// The setup gives the cases something to fail against: the unique index turns a second row with a
// = 1 into a duplicate (2627), NOT NULL on a rejects an insert that names only b (515), and two
// columns make a single value a mismatch (213).
TEST_F(Errors, FailingStatementsGiveServerNumbers) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc,
                    "create table t (a int NOT NULL, b varchar(5) NULL) "
                    "create unique index ta on t (a) insert into t values (1, 'x')"));
    // The cases run in order on one connection and one table, so a case added here must fail
    // without changing t or the current database; the count after the loop relies on it.
    const struct {
        const char* batch;
        int number;
        int severity;
    } cases[] = {
        {"select * from missing", 208, 16},
        {"select absent from t", 207, 16},
        {"create table t (a int NULL)", 2714, 16},
        {"select * from t where", 102, 15},
        {"select * fro t", 102, 15},
        {"select 'open from t", 105, 15},
        {"insert into t values (1, 'y')", 2627, 14},
        {"insert into t (b) values ('y')", 515, 16},
        {"insert into t values (1)", 213, 16},
        {"sp_nothing t", 2812, 16},
        {"select NOFUNCTION(a) from t", 195, 15},
        {"select CONVERT(datetime, b) from t", 241, 16},
        {"select CONVERT(nonsense, b) from t", 243, 16},
        {"select DATEPART(fortnight, '1995-6-8') from t", 155, 16},
        {"drop view nowhere", 3701, 11},
        {"PRAGMA writable_schema = 1", 102, 15},
        {"use nowhere", 911, 16},
        {"ROLLBACK TRAN", 3903, 16},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(run(dbproc, c.batch)) << c.batch;
        const std::vector<Report> reports = take_reports();
        // An assert rather than an expectation, because the lines below index reports[0].
        // take_reports empties the list for each case, so a late or doubled report would show up
        // here.
        ASSERT_EQ(reports.size(), 1u) << c.batch;
        EXPECT_TRUE(reports[0].from_server) << c.batch;
        EXPECT_EQ(reports[0].number, c.number) << c.batch << ": " << reports[0].text;
        EXPECT_EQ(reports[0].severity, c.severity) << c.batch;
        EXPECT_EQ(reports[0].state, 1) << c.batch;
    }
    // Still the one row from the setup: none of the refused inserts left anything behind, and the
    // connection still answers after all the failures.
    EXPECT_EQ(rows(dbproc, "select count(*) from t")[0][0], "1");
}

// The handler is a plain function with no argument for a test's own data, so what it saw is passed
// back through globals.
DbProcess* g_reporting_connection = nullptr;
bool g_reported_before_return = false;

int note_connection(DbProcess* dbproc, DbInt, int, int, const char*) {
    g_reporting_connection = dbproc;
    g_reported_before_return = true;
    return 0;
}

TEST_F(Errors, HandlersRunBeforeTheFailingCallReturns) {
    DbProcess* dbproc = open();
    // Server messages go to note_connection from here on instead of the fixture's recorder, so
    // this test checks the globals and not take_reports.
    dbmsghandle(note_connection);
    ASSERT_EQ(dbcmd(dbproc, "select * from missing"), DB_SUCCEED);
    // Cleared right before the call under test, so that finding it true afterwards proves the
    // handler ran inside that call.
    g_reported_before_return = false;
    EXPECT_EQ(dbsqlexec(dbproc), DB_FAIL);
    EXPECT_TRUE(g_reported_before_return);
    EXPECT_EQ(g_reporting_connection, dbproc);
    // The second statement fails at its dbresults.
    ASSERT_EQ(dbcmd(dbproc, "select 1 select * from missing"), DB_SUCCEED);
    ASSERT_EQ(dbsqlexec(dbproc), DB_SUCCEED);
    ASSERT_EQ(dbresults(dbproc), DB_SUCCEED);
    // The first half left the flag true; without this reset the last check would pass even if the
    // second failure were never reported.
    g_reported_before_return = false;
    EXPECT_EQ(dbresults(dbproc), DB_FAIL);
    EXPECT_TRUE(g_reported_before_return);
}

int g_timeouts = 0;

// Waits one more period after the first time-out, then gives up.
int continue_once(DbProcess*, int, int number, int, const char*, const char*) {
    // Other errors are given up at once and not counted, so g_timeouts holds time-outs alone.
    if (number != DB_ERR_TIMEOUT) return DB_INT_CANCEL;
    // The increment comes first: time-out 1 compares equal to 1 and continues, time-out 2 does not
    // and cancels, which ends the wait.
    return ++g_timeouts == 1 ? DB_INT_CONTINUE : DB_INT_CANCEL;
}

TEST_F(Errors, ContinueAfterTimeOutWaitsAnotherPeriod) {
    DbProcess* holder = open();
    DbProcess* waiter = open();
    ASSERT_TRUE(hold_write_lock(holder));
    dberrhandle(continue_once);
    g_timeouts = 0;
    // Created after the lock is taken, so the total covers the waiter's sleeps alone, and the two
    // periods cost the test no real time.
    LockWaits waits;
    EXPECT_FALSE(run(waiter, "insert into t values (2)"));
    EXPECT_EQ(g_timeouts, 2);
    // 1000 ms up to the first time-out plus 1000 ms after DB_INT_CONTINUE; a total of 1000 would
    // mean that the answer was ignored.
    EXPECT_EQ(waits.total_ms(), 2000u) << "two whole time-outs of 1 s";
}

}  // namespace
}  // namespace dblib::testing

namespace dblib::testing {
namespace {

TEST_F(Errors, AHookedCallFailsOnceAsTheLibraryReportsIt) {
    DbProcess* dbproc = open();
    take_reports();
    // Arms one failure: the next dblogin returns null and uses it up, so the one after it
    // succeeds.
    dblib_fail_next(DbFailPoint::kLogin);
    EXPECT_EQ(dblogin(), nullptr);
    DbLogin* login = dblogin();
    ASSERT_NE(login, nullptr);
    logins_.push_back(login);
    ASSERT_EQ(dbsetlname(login, "KUV", DB_SET_USER), DB_SUCCEED);
    dblib_fail_next(DbFailPoint::kOpen);
    EXPECT_EQ(dbopen(login, dir_.path().c_str()), nullptr);
    // The list covers everything since take_reports at the top, so the single number also shows
    // that the failed dblogin reported nothing.
    EXPECT_EQ(take_numbers(), std::vector<int>{DB_ERR_OPEN});

    ASSERT_EQ(dbcmd(dbproc, "select 1"), DB_SUCCEED);
    dblib_fail_next(DbFailPoint::kSqlExec);
    EXPECT_EQ(dbsqlexec(dbproc), DB_FAIL);
    dblib_fail_next(DbFailPoint::kCancel);
    EXPECT_EQ(dbcancel(dbproc), DB_FAIL);
    // The inner parentheses keep the macro from taking the comma between the braces as the end of
    // an argument.
    EXPECT_EQ(take_numbers(), (std::vector<int>{DB_ERR_BROKEN, DB_ERR_BROKEN}));
    // Each failed once: the connection and the command buffer are as they were.
    EXPECT_EQ(dbsqlexec(dbproc), DB_SUCCEED);
    EXPECT_EQ(dbresults(dbproc), DB_SUCCEED);
    EXPECT_EQ(dbcancel(dbproc), DB_SUCCEED);
    // A plan of two failures after one call that passes.
    dblib_fail_next(DbFailPoint::kSqlExec, 2, 1);
    std::vector<DbRetCode> executed;
    // The buffered "select 1" is executed four times without a new dbcmd: call 1 uses up the pass,
    // calls 2 and 3 the two failures, and call 4 succeeds again.
    for (int i = 0; i < 4; ++i) executed.push_back(dbsqlexec(dbproc));
    EXPECT_EQ(executed, (std::vector<DbRetCode>{DB_SUCCEED, DB_FAIL, DB_FAIL, DB_SUCCEED}));
    dbcancel(dbproc);
}

}  // namespace
}  // namespace dblib::testing
