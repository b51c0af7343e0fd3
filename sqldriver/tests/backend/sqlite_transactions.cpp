// The test back end's transactions and its operation bracket, over SQLite's own transaction
// and savepoint statements.
#include <algorithm>
#include <string>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/tests/backend/sqlite_backend.h"
#include "sqldriver/tests/backend/sqlite_table.h"
#include "sqldriver/tests/backend/sqlite_trace.h"

namespace {

// A statement SQLite refused, passed on as the database's condition.
constexpr EKuvErrorCode kSqliteRefused = 52992;  // CF000

// By CKuvSqliteConnection::TransactionStatement.
const char* const kTransactionTexts[] = {
    "BEGIN DEFERRED", "COMMIT", "ROLLBACK", "SAVEPOINT kuv_operation", "RELEASE kuv_operation",
    "ROLLBACK TO kuv_operation",
};

}  // namespace

int CKuvSqliteConnection::RunTransactionStatement(TransactionStatement which) {
    sqlite3_stmt*& statement = transaction_statements_[which];
    if (!statement &&
        sqlite3_prepare_v2(database_, kTransactionTexts[which], -1, &statement, nullptr) !=
            SQLITE_OK) {
        return 0;
    }
    const int done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    return done;
}

int CKuvSqliteConnection::BeginTransaction(std::int32_t isolation, std::int32_t access) {
    if (!RunTransactionStatement(kBegin)) return KuvRaiseError(kSqliteRefused);
    KuvSqliteTraceTransaction("BEGIN " + std::to_string(isolation) + " " +
                              std::to_string(access));
    return 1;
}

int CKuvSqliteConnection::EndTransaction(TransactionStatement which) {
    if (which == kRollback) SettleScans();  // a rollback brings back rows deleted before
    if (!sqlite3_get_autocommit(database_) && !RunTransactionStatement(which)) {
        return KuvRaiseError(kSqliteRefused);
    }
    open_brackets_ = 0;
    open_savepoints_ = 0;
    KuvSqliteTraceTransaction(kTransactionTexts[which]);
    return 1;
}

int CKuvSqliteConnection::Commit() {
    return EndTransaction(kCommit);
}

int CKuvSqliteConnection::Rollback() {
    return EndTransaction(kRollback);
}

int CKuvSqliteConnection::BeginOperation() {
    ++open_brackets_;
    return 1;
}

void CKuvSqliteConnection::WatchChanges(CKuvSqliteScan* scan) {
    if (std::find(watching_scans_.begin(), watching_scans_.end(), scan) == watching_scans_.end()) {
        watching_scans_.push_back(scan);
    }
}

void CKuvSqliteConnection::ForgetScan(CKuvSqliteScan* scan) {
    std::erase(watching_scans_, scan);
}

void CKuvSqliteConnection::SettleScans() {
    // One at a time off the list, so that the scans after one that fails stay watched.
    while (!watching_scans_.empty()) {
        CKuvSqliteScan* scan = watching_scans_.back();
        watching_scans_.pop_back();
        scan->TakeRemainingRowIds();
    }
}

void CKuvSqliteConnection::BeforeChange() {
    SettleScans();
    while (open_savepoints_ < open_brackets_) {
        if (!RunTransactionStatement(kSavepoint)) KuvRaiseError(kSqliteRefused);
        ++open_savepoints_;
    }
}

int CKuvSqliteConnection::EndOperation(int success) {
    // A bracket the transaction's end already closed leaves nothing to release.
    if (open_brackets_ == 0) return 1;
    --open_brackets_;
    if (!success) KuvSqliteTraceTransaction("ROLLBACK TO SAVEPOINT");
    // A bracket in which nothing changed opened no savepoint.
    if (open_savepoints_ <= open_brackets_) return 1;
    --open_savepoints_;
    if (!success) SettleScans();
    if (!success && !RunTransactionStatement(kRollbackTo)) return KuvRaiseError(kSqliteRefused);
    return RunTransactionStatement(kRelease) ? 1 : KuvRaiseError(kSqliteRefused);
}
