// The test back end's transactions and operation bracket, against what the sqlite3 tool finds
// in the same file afterwards. Rows go in through SQLite on the connection's own handle, as a
// table access of the connection writes them.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/tests/backend/held_read.h"
#include "sqldriver/tests/backend/sqlite_backend.h"
#include "sqldriver/tests/backend/sqlite_trace.h"
#include "sqldriver/types/tests/raised.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

constexpr EKuvErrorCode kRefused = 52992;

}  // namespace

class SqliteTransactionTest : public ::testing::Test {
  protected:
    SqliteTransactionTest() {
        context_.Create(20);
        KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&context_));
        KuvSqliteStart();
        KuvSqliteClearTraces();
        database_ = dir_.path("t.db");
        dir_.leave("t.db");
        Tool("CREATE TABLE r (k INTEGER); INSERT INTO r VALUES (1);");
        dir_.write("kuv.ini", "[test]\nDatabase = " + database_ + "\n");
        setenv("KUV", dir_.path().c_str(), 1);
        connection_ = std::make_unique<CKuvSqliteConnection>(CKuvUcStr("test"));
    }
    ~SqliteTransactionTest() override {
        connection_.reset();
        unsetenv("KUV");
        KuvSqliteStop();
        KuvSetThreadSlot(kKuvSlotContext, nullptr);
    }

    // The sqlite3 tool's output of `sql` on the file.
    std::string Tool(const std::string& sql) {
        const auto result =
            quill::testing::run_command("sqlite3 '" + database_ + "' \"" + sql + "\"");
        EXPECT_EQ(result.status, 0) << sql;
        return result.output;
    }
    std::string Rows() { return Tool("SELECT k FROM r ORDER BY k"); }

    void Insert(int k) {
        connection_->BeforeChange();
        const std::string sql = "INSERT INTO r VALUES (" + std::to_string(k) + ")";
        ASSERT_EQ(sqlite3_exec(connection_->Database(), sql.c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }

    quill::testing::TempDir dir_;
    CKuvRequestContext context_;
    std::string database_;
    std::unique_ptr<CKuvSqliteConnection> connection_;
};

TEST_F(SqliteTransactionTest, CommitKeepsAndRollbackUndoesTheTransaction) {
    CKuvSqliteConnection& connection = *connection_;
    ASSERT_NE(connection.Database(), nullptr);
    // Outside a transaction both do nothing.
    EXPECT_EQ(connection.Commit(), 1);
    EXPECT_EQ(connection.Rollback(), 1);

    ASSERT_EQ(connection.BeginTransaction(2, 1), 1);
    Insert(2);
    EXPECT_EQ(Rows(), "1\n");  // not visible to another connection before the commit
    ASSERT_EQ(connection.Commit(), 1);
    EXPECT_EQ(Rows(), "1\n2\n");

    ASSERT_EQ(connection.BeginTransaction(4, 2), 1);
    Insert(3);
    ASSERT_EQ(connection.Rollback(), 1);
    EXPECT_EQ(Rows(), "1\n2\n");
    EXPECT_EQ(sqlite3_get_autocommit(connection.Database()), 1);

    const std::vector<std::string> events = {"COMMIT",  "ROLLBACK", "BEGIN 2 1",
                                             "COMMIT",  "BEGIN 4 2", "ROLLBACK"};
    EXPECT_EQ(KuvSqliteTransactionEvents(), events);
}

TEST_F(SqliteTransactionTest, TheBracketUndoesOnlyItsOwnStatement) {
    CKuvSqliteConnection& connection = *connection_;
    ASSERT_EQ(connection.BeginTransaction(4, 2), 1);
    Insert(2);
    ASSERT_EQ(connection.BeginOperation(), 1);
    Insert(3);
    ASSERT_EQ(connection.EndOperation(1), 1);
    ASSERT_EQ(connection.BeginOperation(), 1);
    Insert(4);
    Insert(5);
    ASSERT_EQ(connection.EndOperation(0), 1);
    // A failed bracket inside a bracket that succeeds: only the inner one's rows go.
    ASSERT_EQ(connection.BeginOperation(), 1);
    Insert(6);
    ASSERT_EQ(connection.BeginOperation(), 1);
    Insert(7);
    ASSERT_EQ(connection.EndOperation(0), 1);
    ASSERT_EQ(connection.EndOperation(1), 1);
    // An end without its beginning is nothing to release.
    EXPECT_EQ(connection.EndOperation(0), 1);
    ASSERT_EQ(connection.Commit(), 1);
    EXPECT_EQ(Rows(), "1\n2\n3\n6\n");

    // A bracket still open when the transaction rolls back goes with it.
    ASSERT_EQ(connection.BeginTransaction(4, 2), 1);
    ASSERT_EQ(connection.BeginOperation(), 1);
    Insert(8);
    ASSERT_EQ(connection.Rollback(), 1);
    EXPECT_EQ(connection.EndOperation(1), 1);
    EXPECT_EQ(Rows(), "1\n2\n3\n6\n");
    const std::vector<std::string> events = {"BEGIN 4 2", "ROLLBACK TO SAVEPOINT",
                                             "ROLLBACK TO SAVEPOINT", "COMMIT", "BEGIN 4 2",
                                             "ROLLBACK"};
    EXPECT_EQ(KuvSqliteTransactionEvents(), events);
}

TEST_F(SqliteTransactionTest, ABracketOpensItsSavepointAtItsFirstChange) {
    CKuvSqliteConnection& connection = *connection_;
    sqlite3* database = connection.Database();
    // Outside a transaction, a bracket that only reads starts nothing in SQLite.
    ASSERT_EQ(connection.BeginOperation(), 1);
    ASSERT_EQ(connection.BeginOperation(), 1);
    EXPECT_EQ(sqlite3_get_autocommit(database), 1);
    ASSERT_EQ(connection.EndOperation(0), 1);
    EXPECT_EQ(sqlite3_get_autocommit(database), 1);
    // The first change opens the outer bracket's savepoint, which ends with it.
    Insert(2);
    EXPECT_EQ(sqlite3_get_autocommit(database), 0);
    ASSERT_EQ(connection.EndOperation(1), 1);
    EXPECT_EQ(sqlite3_get_autocommit(database), 1);
    EXPECT_EQ(Rows(), "1\n2\n");

    // A change in an inner bracket opens both savepoints: failing, the inner one undoes only
    // its row, the outer one then everything.
    ASSERT_EQ(connection.BeginOperation(), 1);
    ASSERT_EQ(connection.BeginOperation(), 1);
    Insert(3);
    ASSERT_EQ(connection.EndOperation(1), 1);
    ASSERT_EQ(connection.BeginOperation(), 1);
    Insert(4);
    ASSERT_EQ(connection.EndOperation(0), 1);
    EXPECT_EQ(sqlite3_get_autocommit(database), 0);
    ASSERT_EQ(connection.EndOperation(0), 1);
    EXPECT_EQ(sqlite3_get_autocommit(database), 1);
    EXPECT_EQ(Rows(), "1\n2\n");
}

TEST_F(SqliteTransactionTest, ACommitSqliteRefusesLeavesTheTransactionOpen) {
    CKuvSqliteConnection& connection = *connection_;
    ASSERT_EQ(connection.BeginTransaction(4, 2), 1);
    Insert(2);
    {
        // Another connection in the middle of a read holds its lock: SQLite cannot commit.
        const KuvSqliteHeldRead reader(database_, "r");
        ASSERT_TRUE(reader.Holds());
        EXPECT_EQ(Raised([&] { connection.Commit(); }), kRefused);
        EXPECT_EQ(std::string(context_.ConditionState(0)), "CF000");
        EXPECT_EQ(sqlite3_get_autocommit(connection.Database()), 0);
    }
    // Once the reader is gone the same transaction commits.
    ASSERT_EQ(connection.Commit(), 1);
    EXPECT_EQ(Rows(), "1\n2\n");
}
