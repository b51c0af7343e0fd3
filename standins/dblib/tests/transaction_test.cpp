// Transactions: BEGIN, COMMIT and ROLLBACK TRAN, rollback on close (checked with the sqlite3
// tool on the database file), nesting, and locks between connections: a writer past the time-out
// gives 10024, readers do not block each other.
#include <thread>

#include "standins/dblib/tests/dblib_fixture.h"
#include "testing/run_command.h"

namespace dblib::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The tool reads the database file as a separate process, so it sees only what has been committed,
// while rows() on the writing connection also sees that connection's own open changes.
class Transaction : public DblibTest {
  protected:
    // The output of the sqlite3 tool running `sql` on database `name`'s file.
    std::string sqlite3_tool(std::string_view name, const std::string& sql) {
        // The path stands in single quotes and the SQL in double quotes, so a query passed here
        // must not hold a double quote or anything else a shell expands inside one.
        return quill::testing::run_command("sqlite3 '" + database_file(name) + "' \"" + sql + "\"")
            .output;
    }
};

TEST_F(Transaction, CommitKeepsAndRollbackUndoes) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc, "create table t (a int NULL)"));
    ASSERT_TRUE(run(dbproc, "BEGIN TRAN insert into t values (1) COMMIT TRAN"));
    // The batch ends with the transaction still open; it belongs to the connection, so the next
    // batch can roll it back.
    ASSERT_TRUE(run(dbproc, "BEGIN TRAN insert into t values (2)"));
    ASSERT_TRUE(run(dbproc, "ROLLBACK TRAN"));
    EXPECT_EQ(rows(dbproc, "select a from t"), (Rows{{"1"}}));
    EXPECT_EQ(sqlite3_tool("master", "select a from t"), "1\n");
    // Nested: only the outermost COMMIT commits; ROLLBACK undoes everything.
    ASSERT_TRUE(run(dbproc, "BEGIN TRAN BEGIN TRAN insert into t values (3) COMMIT TRAN"));
    // Two BEGINs and one COMMIT leave one level open, so row 3 is still invisible to the tool,
    // which counts only row 1.
    EXPECT_EQ(sqlite3_tool("master", "select count(*) from t"), "1\n");
    ASSERT_TRUE(run(dbproc, "ROLLBACK TRAN"));
    // One ROLLBACK closed every level, so no transaction is left to commit and the server answers
    // 3902.
    EXPECT_FALSE(run(dbproc, "COMMIT TRAN"));
    EXPECT_EQ(take_numbers(), std::vector<int>{3902});
}

TEST_F(Transaction, SaveTranMarksAPointThatRollbackTranNameReturnsTo) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc, "create table t (a int NULL)"));
    // A savepoint needs an open transaction; outside one the statement is refused with 628.
    EXPECT_FALSE(run(dbproc, "SAVE TRAN outside"));
    EXPECT_EQ(take_numbers(), std::vector<int>{628});
    ASSERT_TRUE(run(dbproc, "BEGIN TRAN insert into t values (1) SAVE TRANSACTION p1"));
    ASSERT_TRUE(run(dbproc, "insert into t values (2) SAVE TRAN p2 insert into t values (3)"));
    ASSERT_TRUE(run(dbproc, "ROLLBACK TRAN p2"));
    // p2 was set after row 2, so going back to it removes row 3 only.
    EXPECT_EQ(rows(dbproc, "select a from t"), (Rows{{"1"}, {"2"}}));
    ASSERT_TRUE(run(dbproc, "ROLLBACK TRAN p1 insert into t values (4)"));
    ASSERT_TRUE(run(dbproc, "COMMIT TRAN"));  // the transaction stayed open until here
    // p1 was set after row 1: returning to it dropped row 2, and row 4 was then added in the same
    // transaction, which leaves 1 and 4.
    EXPECT_EQ(sqlite3_tool("master", "select a from t"), "1\n4\n");
    // A name that is no savepoint rolls back the whole transaction.
    ASSERT_TRUE(run(dbproc, "BEGIN TRAN insert into t values (5) SAVE TRAN p ROLLBACK TRAN other"));
    // The rollback to the unknown name ended the transaction and took savepoint p with it, so even
    // a name that was valid before now gives 3903.
    EXPECT_FALSE(run(dbproc, "ROLLBACK TRAN p"));
    EXPECT_EQ(take_numbers(), std::vector<int>{3903});
    // Rows 1 and 4 remain; row 5 went with the rolled back transaction.
    EXPECT_EQ(sqlite3_tool("master", "select count(*) from t"), "2\n");
    EXPECT_FALSE(run(dbproc, "SAVE TRAN"));
}

TEST_F(Transaction, CloseWithoutCommitRollsBack) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc, "create table t (a int NULL) insert into t values (1)"));
    // One new row and one changed row are pending, so the single "1" read after the close shows
    // that both kinds of change were undone.
    ASSERT_TRUE(run(dbproc, "BEGIN TRAN insert into t values (2) update t set a = 10 where a = 1"));
    dbclose(dbproc);
    // The handle is dead after dbclose, so the fixture must not keep it.
    connections_.clear();
    EXPECT_EQ(sqlite3_tool("master", "select a from t"), "1\n");
    // SQLite records write-ahead logging in the database file itself, so a separate process can
    // see the mode the store chose.
    EXPECT_EQ(sqlite3_tool("master", "pragma journal_mode"), "wal\n");
}

TEST_F(Transaction, ExitRollsBackEveryConnection) {
    DbProcess* first = open();
    DbProcess* second = open();  // writing another database, so the two do not wait
    // Both tables are created before any BEGIN, so they outlast the rollback and the tool can
    // count zero rows in them.
    ASSERT_TRUE(run(first, "create table t (a int NULL) create database other"));
    ASSERT_TRUE(run(second, "use other create table u (a int NULL)"));
    ASSERT_TRUE(run(first, "BEGIN TRAN insert into t values (1)"));
    ASSERT_TRUE(run(second, "BEGIN TRAN insert into u values (2)"));
    dbexit();
    // dbexit has closed both connections, so the pointers held by the fixture are no longer valid.
    connections_.clear();
    EXPECT_EQ(sqlite3_tool("master", "select count(*) from t"), "0\n");
    EXPECT_EQ(sqlite3_tool("other", "select count(*) from u"), "0\n");
    EXPECT_EQ(dblogin(), nullptr);  // stopped until the next dbinit
}

TEST_F(Transaction, WriterPastTheTimeOutGets10024) {
    DbProcess* holder = open();
    DbProcess* waiter = open();
    ASSERT_TRUE(hold_write_lock(holder));
    take_reports();
    {
        // The inner scope ends the recording before the later statements, so the count and total
        // belong to the one blocked insert.
        LockWaits waits;
        EXPECT_FALSE(run(waiter, "insert into t values (2)"));
        EXPECT_GT(waits.count(), 1u) << "the waiter tried again and again";
        EXPECT_EQ(waits.total_ms(), 1000u) << "for the whole time-out";
    }
    const std::vector<Report> reports = take_reports();
    // Many retries, but one report: the time-out is raised once, when the whole period has passed.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].number, DB_ERR_TIMEOUT);
    // The time-out is a library error and reaches the error handler, not the message handler.
    EXPECT_FALSE(reports[0].from_server);
    // Once the holder commits the waiter goes through.
    ASSERT_TRUE(run(holder, "COMMIT TRAN"));
    EXPECT_TRUE(run(waiter, "insert into t values (2)"));
    // One row from the holder and one from the waiter's second try; the insert that timed out
    // added nothing.
    EXPECT_EQ(rows(holder, "select count(*) from t"), (Rows{{"2"}}));
}

TEST_F(Transaction, ReadersDoNotBlockEachOtherNorAWriter) {
    DbProcess* first = open();
    DbProcess* second = open();
    DbProcess* writer = open();
    ASSERT_TRUE(run(first, "create table t (a int NULL) insert into t values (1)"));
    ASSERT_EQ(dbsettime(1), DB_SUCCEED);
    ASSERT_TRUE(run(first, "BEGIN TRAN"));
    // This read inside the transaction fixes the first reader's snapshot before the writer adds
    // row 2, which is why its later count is still 1.
    EXPECT_EQ(rows(first, "select a from t"), (Rows{{"1"}}));
    ASSERT_TRUE(run(second, "BEGIN TRAN"));
    {
        LockWaits waits;
        EXPECT_EQ(rows(second, "select a from t"), (Rows{{"1"}}));
        // The insert runs while both readers have transactions open, the case where a reader's
        // lock would hold a writer up.
        EXPECT_TRUE(run(writer, "insert into t values (2)"));
        EXPECT_EQ(waits.count(), 0u) << "nobody waited for a lock";
    }
    // Each reader keeps the snapshot it began with.
    EXPECT_EQ(rows(first, "select count(*) from t"), (Rows{{"1"}}));
    EXPECT_TRUE(run(first, "COMMIT TRAN"));
    EXPECT_TRUE(run(second, "COMMIT TRAN"));
    EXPECT_TRUE(take_reports().empty());
}

TEST_F(Transaction, ConnectionsOnThreadsWriteTheSameTable) {
    DbProcess* first = open();
    DbProcess* second = open();
    ASSERT_TRUE(run(first, "create table t (a int NULL)"));
    // Each thread its own connection and its own transactions; handlers are not used.
    const auto insert = [](DbProcess* dbproc, int base, int* done) {
        for (int i = 0; i < 100; ++i) {
            const std::string batch =
                "BEGIN TRAN insert into t values (" + std::to_string(base + i) + ") COMMIT TRAN";
            // Any failure leaves the thread before the counter is raised, so a lost batch shows as
            // a sum below 200.
            if (dbcmd(dbproc, batch.c_str()) != DB_SUCCEED || dbsqlexec(dbproc) != DB_SUCCEED)
                return;
            // Later statements of a batch can run only as their results are asked for, so the loop
            // has to reach the end for COMMIT TRAN to be carried out.
            while (dbresults(dbproc) == DB_SUCCEED) {
            }
            ++*done;
        }
    };
    // Each thread has its own counter, and both are read only after the joins, so no lock is
    // needed.
    int first_done = 0;
    int second_done = 0;
    // The bases keep the values apart, 0 to 99 and 1000 to 1099, so a distinct count of 200 shows
    // that no row was lost or written twice.
    std::thread one(insert, first, 0, &first_done);
    std::thread two(insert, second, 1000, &second_done);
    one.join();
    two.join();
    EXPECT_EQ(first_done + second_done, 200);
    EXPECT_EQ(rows(first, "select count(*), count(distinct a) from t"), (Rows{{"200", "200"}}));
}

}  // namespace
}  // namespace dblib::testing
