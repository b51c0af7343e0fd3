// CKuvSessionSettings, what the nodes of a statement read of the SQL session they are prepared
// and run in: current catalog and schema, character-set name, time-zone displacement, the
// authorization and user names, and the back-end connection's default collation of a character
// set, and the transaction state. The engine's session implements it, through the driver
// interface's session base.
#pragma once

#include "sqldriver/runtime/object.h"

class CKuvDayTimeInterval;
class CKuvIdentifier;
class CKuvNode;
class CKuvUcStr;

class CKuvSessionSettings : public CKuvObject {
  public:
    virtual CKuvIdentifier& Catalog() = 0;
    virtual CKuvIdentifier& Schema() = 0;
    // Empty when the session names no character set.
    virtual CKuvIdentifier& CharSetName() = 0;
    // An INTERVAL HOUR TO MINUTE.
    virtual CKuvDayTimeInterval& TimeZone() = 0;
    // The current authorization identifier: the user given at connect until SET SESSION
    // AUTHORIZATION changes it.
    virtual CKuvUcStr& Authorization() = 0;
    // The user given at connect.
    virtual const CKuvUcStr& UserName() const = 0;
    // The name of the connection's default collation for the character set `set` into `name`.
    virtual void DefaultCollationName(const CKuvUcStr& set, CKuvUcStr& name) = 0;

    // The transaction state: 1 while a transaction is open; the isolation level (1 READ
    // UNCOMMITTED, 2 READ COMMITTED, 3 REPEATABLE READ, 4 SERIALIZABLE) and the access mode
    // (1 READ ONLY, 2 READ WRITE, 0 not given) that the next transaction starts with.
    int TransactionActive() const { return transaction_active_; }
    void SetTransactionActive(int active) { transaction_active_ = active; }
    int IsolationLevel() const { return isolation_; }
    void SetIsolationLevel(int level) { isolation_ = level; }
    int AccessMode() const { return access_; }
    void SetAccessMode(int mode) { access_ = mode; }

    // What COMMIT and ROLLBACK do through the session. 1 when the connection's transactions are
    // explicit (the back end commits no statement by itself); default 0.
    virtual int ExplicitTransactions();
    // Closes every open cursor of the session's statements, in the order they were made.
    virtual int CloseCursors();
    // Releases every table access that no row source uses any more.
    virtual int CloseUnusedTables();
    // The back-end connection's commit and rollback of the open transaction.
    virtual int CommitConnection();
    virtual int RollbackConnection();

    // The schema statements the back end carries out: each hands the prepared statement node
    // to the back-end connection. A session without a connection's operation raises 40975.
    virtual int CreateCatalog(CKuvNode* statement);
    virtual int DropCatalog(CKuvNode* statement);
    virtual int CreateSchema(CKuvNode* statement);
    virtual int DropSchema(CKuvNode* statement);
    virtual int CreateTable(CKuvNode* statement);
    virtual int DropTable(CKuvNode* statement);
    virtual int CreateIndex(CKuvNode* statement);
    virtual int DropIndex(CKuvNode* statement);

  private:
    int transaction_active_ = 0;
    int isolation_ = 4;
    int access_ = 2;
};
