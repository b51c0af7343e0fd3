// CKuvSession, the engine's SQL session of one back-end connection, and its table registry.
//
// The driver entry makes the session at CONNECT and attaches it to the connection, which owns
// it and runs statements on it through the driver interface's session base (session_base.h in
// sqldriver/driver). It holds the SQL-92 session state (server, user, authorization, current
// catalog and schema, character-set name, time-zone displacement, transaction state), owns the
// engine statements made for the connection, keeps the registry of the tables that statements
// opened, and is how syntax-tree nodes and query evaluation reach the connection.
//
// Transactions: the first data or schema statement that the engine prepares or executes, and
// the first cursor operation, start one (BeginTransactionIfNeeded); COMMIT and ROLLBACK end it.
// Under explicit transactions (capability bit 0x00200000) a table released by its last user
// stays open until CloseUnusedTables; otherwise it is closed at once.
#pragma once

#include <cstdint>

#include "sqldriver/driver/session_base.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/types/day_time_interval.h"

class CKuvConnectionBase;
class CKuvEngineCursor;
class CKuvEngineStatement;
class CKuvNode;
class CKuvSession;
class CKuvTableBase;

// One open table: the access (not deleted with the entry), the name as given, its users.
class CKuvTableEntry : public CKuvObject {
  public:
    CKuvTableEntry(CKuvTableBase* table, const CKuvTableName& name) : table_(table), name_(name) {}

    CKuvTableBase* Table() const { return table_; }
    const CKuvTableName& Name() const { return name_; }
    int& Uses() { return uses_; }

  private:
    CKuvTableBase* table_;
    CKuvTableName name_;
    int uses_ = 1;
};

class CKuvTableRegistry : public CKuvObject {
  public:
    explicit CKuvTableRegistry(CKuvSession* session) : session_(session) {}

    // The access of `name` (a local name's empty catalog and schema are set from the session
    // first): a listed one gains a user, else it is opened through the connection.
    CKuvTableBase* Open(CKuvTableName* name);
    // Drops one user of `*table` and clears the pointer; 0 when it is not listed.
    int Release(CKuvTableBase** table);
    // Closes and removes every entry without users.
    int CloseUnused();
    // The users of `table`; -1 when it is not listed.
    int UseCount(const CKuvTableBase* table);

  private:
    CKuvTableEntry* Find(const CKuvTableBase* table);
    void CloseAccess(CKuvTableBase* table);
    // Closes the entry's access and unlinks the entry (the caller deletes it).
    void Close(CKuvTableEntry* entry);

    CKuvSession* session_;
    CKuvList entries_;
};

class CKuvSession : public CKuvSessionBase {
  public:
    CKuvSession();
    CKuvSession(const CKuvSession&) = delete;
    CKuvSession& operator=(const CKuvSession&) = delete;
    ~CKuvSession() override;  // statements first, then the registry

    // Empties the texts and identifiers, deletes the registry and every statement.
    void Clear() override;
    // An information item, as a connection answers it (the entry asks the session in its
    // place when the back end wants that): 0 the connection's with bits 0xFF000030 added, 1 the
    // transaction flag, 2..7 nothing (0), 8 and 10 the connection's, 9 the connection's with
    // 0xFFFFFFFE added, others nothing (1).
    virtual int GetInfo(std::int32_t item, std::int32_t* value);

    // The session keeps no password: the back end's connection logs in with it and nothing
    // after the connect needs it.
    int Attach(CKuvConnectionBase* connection, const CKuvUcStr* server, const CKuvUcStr* user);

    // A new engine statement of this session; 40971 for a null out pointer.
    int AllocateStatement(CKuvEngineStatement** statement);
    // The same for the connection's default (session_base.h), and its freeing.
    int AllocateDriverStatement(CKuvStatementBase** statement) override;
    int FreeDriverStatement(CKuvStatementBase** statement) override;
    // The same, after making the connection's outgoing service, context and list when they
    // are missing, so that the statement can reach linked servers.
    int AllocateEngineStatement(CKuvEngineStatement** statement);
    // Deletes the statement and clears the pointer; 9217 while one of its cursors is open.
    int FreeStatement(CKuvEngineStatement** statement);
    // Prepares, executes and frees a statement (AllocateStatement or AllocateEngineStatement).
    int ExecuteImmediate(const CKuvUcStr* text) override;
    int ExecuteOnEngine(const CKuvUcStr* text);

    // The disconnect check: 9473 under explicit transactions with a transaction active, 9217
    // while a statement has an open cursor (nothing freed); else frees every statement.
    int PrepareDisconnect();
    int BeginTransactionIfNeeded();

    // Schema statements, forwarded to the connection.
    int CreateCatalog(CKuvNode* statement) override;
    int DropCatalog(CKuvNode* statement) override;
    int CreateSchema(CKuvNode* statement) override;
    int DropSchema(CKuvNode* statement) override;
    int CreateTable(CKuvNode* statement) override;
    int DropTable(CKuvNode* statement) override;
    int CreateIndex(CKuvNode* statement) override;
    int DropIndex(CKuvNode* statement) override;

    // The first cursor of that name, over the statements and then their cursors; null.
    CKuvEngineCursor* FindCursor(const CKuvIdentifier& name);
    // The registry's access of `name`; any failure becomes 14215 "table is unaccessible" with
    // the table's names as diagnostics items.
    CKuvTableBase* OpenTable(CKuvTableName* name) override;
    int CloseTable(CKuvTableBase** table) override;
    int CloseUnusedTables() override;

    // The end of a transaction (COMMIT and ROLLBACK): the connection's capability bit
    // 0x00200000, the closing of every open cursor of every statement, in list order, and the
    // connection's Commit and Rollback.
    int ExplicitTransactions() override;
    int CloseCursors() override;
    int CommitConnection() override;
    int RollbackConnection() override;

    CKuvConnectionBase* Connection() const { return connection_; }
    const CKuvUcStr& ServerName() const { return server_; }
    const CKuvUcStr& UserName() const override { return user_; }
    CKuvUcStr& Authorization() override { return authorization_; }
    CKuvIdentifier& Catalog() override { return catalog_; }
    CKuvIdentifier& Schema() override { return schema_; }
    CKuvIdentifier& CharSetName() override { return charset_; }
    CKuvDayTimeInterval& TimeZone() override { return time_zone_; }
    // The connection's default collation of `set`.
    void DefaultCollationName(const CKuvUcStr& set, CKuvUcStr& name) override;
    CKuvList& Statements() { return statements_; }
    CKuvTableRegistry* Tables() const { return tables_; }

  private:
    // The connection's capability mask (information item 0).
    std::int32_t Capabilities() const;
    template <class Allocate>
    int RunOnce(const CKuvUcStr* text, Allocate&& allocate);

    CKuvConnectionBase* connection_ = nullptr;
    CKuvUcStr server_;
    CKuvUcStr user_;
    CKuvUcStr authorization_;
    CKuvIdentifier catalog_;
    CKuvIdentifier schema_;
    CKuvIdentifier charset_;
    CKuvDayTimeInterval time_zone_;
    CKuvTableRegistry* tables_ = nullptr;
    CKuvList statements_;
};

// The engine's session of `connection`, the only kind a driver entry attaches; null when it has
// none.
CKuvSession* KuvSessionOf(const CKuvConnectionBase& connection);
