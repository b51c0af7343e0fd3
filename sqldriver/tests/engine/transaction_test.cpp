// COMMIT, ROLLBACK and SET TRANSACTION on the engine over the SQLite test back end, whose
// transactions are explicit: what the sqlite3 tool finds in the file after each, the cursors and
// tables they close, the modes the back end's transaction starts with (its trace), and a commit
// SQLite refuses. Rows go in through SQLite on the connection's own handle, inside the session's
// transaction, as a table access of the connection writes them.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "sqldriver/driver/table_base.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/tests/backend/held_read.h"
#include "sqldriver/tests/backend/sqlite_backend.h"
#include "sqldriver/tests/backend/sqlite_trace.h"

namespace kuv_engine_tests {
namespace {

constexpr int kCursorOpen = 2;

}  // namespace

class TransactionTest : public EngineFixture {
  protected:
    TransactionTest()
        : EngineFixture("CREATE TABLE r (k INTEGER); INSERT INTO r VALUES (1), (2);"
                        "CREATE TABLE u (k INTEGER);") {
        KuvSqliteClearTraces();
    }

    CKuvSession& Session() { return *client->Statement()->Session(); }
    std::string Rows() { return Sql("SELECT k FROM r ORDER BY k"); }
    // A row written on the session's own SQLite connection.
    void Insert(int k) {
        auto* connection = static_cast<CKuvSqliteConnection*>(client->Statement()->Connection());
        const std::string sql = "INSERT INTO r VALUES (" + std::to_string(k) + ")";
        ASSERT_EQ(sqlite3_exec(connection->Database(), sql.c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    // Prepares a query (which starts the transaction), opens a cursor on it and fetches a row.
    void StartWithOpenCursor() {
        ASSERT_EQ(client->Prepare("SELECT k FROM r"), 0);
        ASSERT_EQ(client->Allocate(), 0);
        ASSERT_EQ(client->Open(), 0);
        Row row;
        ASSERT_EQ(client->Fetch(kKuvFetchNext, 0, &row), 0);
        ASSERT_EQ(Session().TransactionActive(), 1);
    }
};

TEST_F(TransactionTest, CommitClosesCursorsReleasesTablesCommitsAndEndsTheTransaction) {
    // No transaction before the first statement that reads or changes rows: the back end's
    // transactions are explicit, so COMMIT and ROLLBACK are refused.
    EXPECT_EQ(client->ExecuteImmediate("COMMIT"), 9474);
    EXPECT_EQ(client->ExecuteImmediate("ROLLBACK WORK"), 9474);

    StartWithOpenCursor();
    Insert(3);
    EXPECT_EQ(Rows(), "1\n2\n");
    // A table no row source uses, given back: it stays registered until the commit.
    CKuvTableName name;
    auto* qualified = new CKuvQualifiedName;
    qualified->SetName(CKuvIdentifier("U"));
    name.SetQualifiedName(qualified);
    CKuvTableBase* table = Session().OpenTable(&name);
    ASSERT_NE(table, nullptr);
    CKuvTableBase* given_back = table;
    ASSERT_EQ(Session().CloseTable(&given_back), 1);
    EXPECT_EQ(Session().Tables()->UseCount(table), 0);

    ASSERT_EQ(client->ExecuteImmediate("COMMIT WORK"), 0);
    EXPECT_EQ(client->CursorInfo(kCursorOpen), 0);
    EXPECT_EQ(Session().Tables()->UseCount(table), -1);
    EXPECT_EQ(Session().TransactionActive(), 0);
    EXPECT_EQ(Rows(), "1\n2\n3\n");

    // The modes set now are the next transaction's.
    ASSERT_EQ(client->ExecuteImmediate(
                  "SET TRANSACTION ISOLATION LEVEL READ COMMITTED, READ ONLY"),
              0);
    StartWithOpenCursor();
    EXPECT_EQ(client->ExecuteImmediate("SET TRANSACTION READ WRITE"), 9475);
    const std::vector<std::string> events = {"BEGIN 4 2", "COMMIT", "BEGIN 2 1"};
    EXPECT_EQ(KuvSqliteTransactionEvents(), events);
}

TEST_F(TransactionTest, RollbackUndoesTheTransaction) {
    StartWithOpenCursor();
    Insert(3);
    Insert(4);
    ASSERT_EQ(client->ExecuteImmediate("ROLLBACK"), 0);
    EXPECT_EQ(client->CursorInfo(kCursorOpen), 0);
    EXPECT_EQ(Session().TransactionActive(), 0);
    EXPECT_EQ(Rows(), "1\n2\n");
    EXPECT_EQ(Lines("SELECT k FROM r"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(TransactionTest, ACommitTheBackEndRefusesKeepsTheTransaction) {
    StartWithOpenCursor();
    Insert(3);
    {
        // Another connection in the middle of a read holds its lock: SQLite cannot commit.
        const KuvSqliteHeldRead reader(database, "r");
        ASSERT_TRUE(reader.Holds());
        EXPECT_EQ(client->ExecuteImmediate("COMMIT"), 52992);
        EXPECT_EQ(Session().TransactionActive(), 1);
        EXPECT_EQ(client->CursorInfo(kCursorOpen), 0);
        EXPECT_EQ(client->ExecuteImmediate("SET TRANSACTION READ ONLY"), 9475);
    }
    ASSERT_EQ(client->ExecuteImmediate("COMMIT"), 0);
    EXPECT_EQ(Rows(), "1\n2\n3\n");
}

}  // namespace kuv_engine_tests
