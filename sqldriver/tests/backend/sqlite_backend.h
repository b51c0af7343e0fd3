// The test back end over SQLite files, for the driver's tests only: the driver parts' start,
// stop and driver, the driver that identifies itself with the digits 1, 2, 0, 0, 2 (the session
// answers the information items, and every statement reaches the engine), and its connection,
// whose tables are the tables of one SQLite file.
//
// Settings, in the kuv.ini section of the server name given at Connect: "Database" the file,
// "ReadOnlyTables" a comma-separated list of tables whose flag word says read-only, and
// "PositionedChanges" = "Unsupported" to refuse positioned changes with 2560 as the SQL Server
// back end's table access does.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/driver/driver.h"

int KuvSqliteStart();
int KuvSqliteStop();
CKuvDriver* KuvCreateSqliteDriver();

class CKuvSqliteDriver : public CKuvDriver {
  public:
    int Identify(CKuvUcStr* text) override;
    // Opens the file that the section `server` of kuv.ini names; 40971 without one.
    int Connect(CKuvConnectionBase** connection, const CKuvUcStr* server, const CKuvUcStr* user,
                const CKuvUcStr* password) override;
};

class CKuvSqliteScan;

class CKuvSqliteConnection : public CKuvConnectionBase {
  public:
    // Reads the settings of `section` and opens the file (40971 when it cannot be opened).
    explicit CKuvSqliteConnection(const CKuvUcStr& section);
    ~CKuvSqliteConnection() override;

    // Item 0: the capability mask, explicit transactions (bit 21).
    int GetInfo(std::int32_t item, std::int32_t* value) override;
    int OpenTable(CKuvTableBase** table, const CKuvIdentifier* name,
                  const CKuvIdentifier* catalog, const CKuvIdentifier* schema) override;
    int CloseTable(CKuvTableBase** table) override;
    // The schema statements (sqlite_schema.cpp): 2560 for what SQLite cannot keep as written,
    // 40971 when SQLite refuses the change; nothing stays of a failed definition.
    int CreateTable(CKuvNode* statement) override;
    int DropTable(CKuvNode* statement) override;
    int CreateIndex(CKuvNode* statement) override;
    int DropIndex(CKuvNode* statement) override;
    // Transactions (sqlite_transactions.cpp), each recorded in the transaction trace
    // (sqlite_trace.h): BeginTransaction starts a deferred SQLite transaction (SQLite's is
    // always serializable; the isolation and access mode asked for are only recorded); Commit
    // and Rollback end it, and do nothing outside one. The operation bracket is a savepoint,
    // nested brackets nested savepoints, each opened only when something changes inside it
    // (BeforeChange), so a read sends no savepoint to SQLite. A statement SQLite refuses (a COMMIT while another
    // connection reads, for one) raises 52992 "CF000" and leaves the transaction as it was.
    int BeginTransaction(std::int32_t isolation, std::int32_t access) override;
    int Commit() override;
    int Rollback() override;
    int BeginOperation() override;
    int EndOperation(int success) override;
    // Opens the savepoints of the brackets not opened yet: called before every change. First
    // the scans reading in row-id order take their remaining row ids.
    void BeforeChange();
    // A scan opened for update that reads in row-id order until the next change (or rollback)
    // is told of it once; a scan that stops before is forgotten.
    void WatchChanges(CKuvSqliteScan* scan);
    void ForgetScan(CKuvSqliteScan* scan);

    sqlite3* Database() const { return database_; }
    // Table names match case-blind, as SQLite's do.
    int IsReadOnly(const std::string& table) const;
    int RefusesPositionedAsUnsupported() const { return positioned_unsupported_; }

  private:
    // Runs `statements` as one change: all of them, or none when one fails.
    int RunDefinition(const std::vector<std::string>& statements);
    void Execute(const char* sql);
    enum TransactionStatement { kBegin, kCommit, kRollback, kSavepoint, kRelease, kRollbackTo };
    // Runs one of the transaction statements (prepared on first use); 0 when SQLite refused it.
    int RunTransactionStatement(TransactionStatement which);
    // COMMIT or ROLLBACK, when SQLite has a transaction open.
    int EndTransaction(TransactionStatement which);
    // Tells each watched scan, once, that the table may change.
    void SettleScans();

    sqlite3* database_ = nullptr;
    // The transaction statements, prepared once: the bracket runs around every engine operation.
    sqlite3_stmt* transaction_statements_[kRollbackTo + 1] = {};
    int open_brackets_ = 0;
    int open_savepoints_ = 0;  // of the open brackets, those whose savepoint SQLite holds
    std::vector<CKuvSqliteScan*> watching_scans_;  // not owned
    std::vector<std::string> read_only_;
    int positioned_unsupported_ = 0;
};
