// COMMIT, ROLLBACK and SET TRANSACTION on a session that records what they ask of it: the
// session table of transaction state, capability and a connection that refuses to commit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/node_classes.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/tests/raised.h"

namespace {

constexpr EKuvErrorCode kRefusedByConnection = 52992;

class TransactionSession : public CKuvSessionSettings {
  public:
    CKuvIdentifier& Catalog() override { return name_; }
    CKuvIdentifier& Schema() override { return name_; }
    CKuvIdentifier& CharSetName() override { return name_; }
    CKuvDayTimeInterval& TimeZone() override { return zone_; }
    CKuvUcStr& Authorization() override { return user_; }
    const CKuvUcStr& UserName() const override { return user_; }
    void DefaultCollationName(const CKuvUcStr&, CKuvUcStr& name) override { name = "x"; }

    int ExplicitTransactions() override { return explicit_transactions; }
    int CloseCursors() override { return Record("close cursors"); }
    int CloseUnusedTables() override { return Record("close unused tables"); }
    int CommitConnection() override {
        Record("commit");
        return refuse ? KuvRaise(kRefusedByConnection) : 1;
    }
    int RollbackConnection() override { return Record("rollback"); }

    int explicit_transactions = 0;
    int refuse = 0;
    std::vector<std::string> calls;

  private:
    int Record(const char* call) {
        calls.emplace_back(call);
        return 1;
    }

    CKuvIdentifier name_;
    CKuvDayTimeInterval zone_{kKuvHourToMinute, 2};
    CKuvUcStr user_ = "U";
};

// Prepares `statement` and runs the plan: 0, or the code raised.
EKuvErrorCode Executed(CKuvStatementNode& statement, CKuvSessionSettings& session) {
    CKuvPrepareContext context(&session, nullptr, nullptr);
    return Raised([&] {
        std::unique_ptr<CKuvNode> plan(statement.PrepareStatement(context));
        plan->Execute(context);
    });
}

std::unique_ptr<CKuvSetTransaction> SetTransaction(int isolation, int access) {
    auto statement = std::make_unique<CKuvSetTransaction>();
    statement->SetParts(isolation, access, 32);
    return statement;
}

}  // namespace

TEST(TransactionStatementsTest, CommitAndRollbackWithoutATransaction) {
    CKuvCommit commit;
    CKuvRollback rollback;
    for (const int explicit_transactions : {0, 1}) {
        TransactionSession session;
        session.explicit_transactions = explicit_transactions;
        const EKuvErrorCode expected = explicit_transactions ? 9474 : 0;
        EXPECT_EQ(Executed(commit, session), expected);
        EXPECT_EQ(Executed(rollback, session), expected);
        EXPECT_TRUE(session.calls.empty());
        EXPECT_EQ(session.TransactionActive(), 0);
    }
}

TEST(TransactionStatementsTest, TheEndOfATransactionClosesReleasesAndEnds) {
    CKuvCommit commit;
    CKuvRollback rollback;
    TransactionSession session;
    session.explicit_transactions = 1;
    session.SetTransactionActive(1);
    EXPECT_EQ(Executed(commit, session), 0);
    EXPECT_EQ(session.TransactionActive(), 0);
    session.SetTransactionActive(1);
    EXPECT_EQ(Executed(rollback, session), 0);
    EXPECT_EQ(session.TransactionActive(), 0);
    const std::vector<std::string> calls = {"close cursors", "close unused tables", "commit",
                                            "close cursors", "close unused tables", "rollback"};
    EXPECT_EQ(session.calls, calls);

    // A connection that cannot commit leaves the transaction open, its cursors closed.
    session.calls.clear();
    session.refuse = 1;
    session.SetTransactionActive(1);
    EXPECT_EQ(Executed(commit, session), kRefusedByConnection);
    EXPECT_EQ(session.TransactionActive(), 1);
    EXPECT_EQ(session.calls.front(), "close cursors");
    EXPECT_EQ(Executed(*SetTransaction(2, 1), session), 9475);
}

TEST(TransactionStatementsTest, SetTransactionStoresTheModesOfTheNextTransaction) {
    TransactionSession session;
    // SERIALIZABLE without a mode leaves the mode 0; the diagnostics size is not kept.
    EXPECT_EQ(Executed(*SetTransaction(4, 0), session), 0);
    EXPECT_EQ(session.IsolationLevel(), 4);
    EXPECT_EQ(session.AccessMode(), 0);
    // READ UNCOMMITTED is judged by its own mode, not by the session's READ WRITE before it.
    session.SetAccessMode(2);
    EXPECT_EQ(Executed(*SetTransaction(1, 1), session), 0);
    EXPECT_EQ(session.IsolationLevel(), 1);
    EXPECT_EQ(session.AccessMode(), 1);
    // A node built with READ WRITE and READ UNCOMMITTED (the parser refuses the text) is
    // refused, and nothing is stored.
    EXPECT_EQ(Executed(*SetTransaction(1, 2), session), 14165);
    EXPECT_EQ(session.AccessMode(), 1);
    session.SetTransactionActive(1);
    EXPECT_EQ(Executed(*SetTransaction(2, 2), session), 9475);
    EXPECT_EQ(session.IsolationLevel(), 1);
    EXPECT_EQ(session.AccessMode(), 1);

    CKuvSetConstraints constraints;
    EXPECT_EQ(Executed(constraints, session), 2560);
}
