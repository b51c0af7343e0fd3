// CKuvConnectionBase, one back-end connection of the driver interface (driver.h).
//
// Besides the refusing defaults it carries what every back end inherits: statements run on
// the SQL session attached to it (session_base.h; the engine's), tables open through query
// evaluation's table cursors (from the driver parts, driver_parts.h), and the plain node
// factory. The session, the outgoing machinery (the service, context and list through which
// the connection reaches linked servers) and the table cursors opened through it belong to the
// connection.
//
// The SQL Server back end and the engine name some operations differently; the comment of each
// says what the callers and the back end need of it.
#pragma once

#include <cstdint>

#include "sqldriver/driver/driver.h"
#include "sqldriver/runtime/list.h"

class CKuvIdentifier;
class CKuvNode;
class CKuvNodeFactory;
class CKuvRequestContext;
class CKuvService;
class CKuvSessionBase;
class CKuvStatementBase;
class CKuvTableBase;
class CKuvUcStr;
struct KuvDriverParts;

// The capability-mask bit of information item 0 that tells that transactions are explicit:
// the back end does not commit each statement by itself.
inline constexpr std::int32_t kKuvCapExplicitTransactions = 0x00200000;

class CKuvConnectionBase : public CKuvDriverHandle {
  public:
    CKuvConnectionBase() = default;
    CKuvConnectionBase(const CKuvConnectionBase&) = delete;
    CKuvConnectionBase& operator=(const CKuvConnectionBase&) = delete;
    // Release, then the updatable and the read-only table cursors still listed.
    ~CKuvConnectionBase() override;

    // Items 0 (the capability mask), 8, 9 and 10 answer -1, every other item 0; 40971 for a
    // null `value`. The back end answers its own mask; the session widens it.
    int GetInfo(std::int32_t item, std::int32_t* value) override;
    int Kind() const override { return kKuvKindConnection; }

    // Runs a parsed statement tree (parse mode 0). Refuses.
    virtual int ExecuteTree(CKuvNode* tree);
    // Runs a statement text: the session prepares, executes and frees it. The back end
    // overrides it with the text printed in its dialect.
    virtual int ExecuteImmediate(const CKuvUcStr* text);
    // A new statement of this connection (the back end's "AllocStatement"); default: a
    // statement of the session.
    virtual int AllocateStatement(CKuvStatementBase** statement);
    // Frees a statement of this connection and clears the caller's pointer.
    virtual int FreeStatement(CKuvStatementBase** statement);
    // Starts a transaction, once per transaction, with the session's isolation level and access
    // mode (the back end's "SetTransaction"). 1.
    virtual int BeginTransaction(std::int32_t isolation, std::int32_t access);
    virtual int Commit();    // 1
    virtual int Rollback();  // 1
    // The bracket around one operation of the session on the server, which makes an engine
    // statement atomic (such as the inserts of one statement the engine runs row by row):
    // BeginOperation opens a statement savepoint, EndOperation(1) releases it, keeping what
    // the data statements inside it changed, and EndOperation(0) rolls back to it, undoing
    // exactly that (first discarding a pending result) and leaving the work of earlier
    // statements and the transaction as they were. The engine calls EndOperation(0) on every
    // failure of a bracketed operation. A back end may open the savepoint only before the
    // first change, so that a bracket in which nothing changed sends nothing to the server.
    // Default: nothing, 1.
    virtual int BeginOperation();
    virtual int EndOperation(int success);
    // Schema statements handed over by the session; 40971 for a null node, else refuse.
    virtual int CreateCatalog(CKuvNode* statement);
    virtual int DropCatalog(CKuvNode* statement);
    virtual int CreateSchema(CKuvNode* statement);
    virtual int DropSchema(CKuvNode* statement);
    virtual int CreateTable(CKuvNode* statement);
    virtual int DropTable(CKuvNode* statement);
    virtual int CreateIndex(CKuvNode* statement);
    virtual int DropIndex(CKuvNode* statement);
    // A table access for the session's table registry: default an updatable table cursor of
    // query evaluation, opened over this connection and listed here (refused without parts).
    virtual int OpenTable(CKuvTableBase** table, const CKuvIdentifier* name,
                          const CKuvIdentifier* catalog, const CKuvIdentifier* schema);
    // Releases a table access and clears the caller's pointer: a table cursor of kind 8 or 9
    // is taken from its list and deleted; any other kind is left to its owner.
    virtual int CloseTable(CKuvTableBase** table);
    // A new node factory owned by the caller (the back end's "NodeFactory"): default the plain
    // one. Parsing with it gives trees that print the back end's dialect.
    virtual CKuvNodeFactory* CreateNodeFactory();
    // The text last translated with such a factory will not be run (the statement failed
    // before it reached the back end): what its printing left on the connection is forgotten.
    // Default nothing.
    virtual void DiscardTranslation() {}
    virtual int ConnectionExtra();  // refuses
    // A connection command (request type 5); 40971 for a null text, else refuse.
    virtual int RunCommand(const CKuvUcStr* command);
    // The default collation's name into `name` (the engine's "DefaultCollationName" of a
    // character set, whose name `set` the default does not read).
    virtual void GetCollationName(const CKuvUcStr* set, CKuvUcStr* name);

    // Read access to a table of the server that `link` names, through query evaluation's
    // read-only table cursor over the outgoing connections (refused without parts).
    int OpenLinkedTable(CKuvTableBase** table, const CKuvIdentifier* name,
                        const CKuvIdentifier* catalog, const CKuvIdentifier* schema,
                        const CKuvIdentifier* link);
    // Deletes the outgoing connections, terminates the outgoing service (a failure is
    // ignored), deletes the session, the outgoing service and its context.
    void Release();
    void SetSessionCatalog(const CKuvIdentifier& catalog);
    void SetSessionSchema(const CKuvIdentifier& schema);

    CKuvSessionBase* Session() const { return session_; }
    void SetSession(CKuvSessionBase* session) { session_ = session; }  // owned from here on
    // The service that serves the connection (its driver entry), through which the updatable
    // table cursor sends its statements on this same connection; null on a connection that no
    // entry opened.
    CKuvService* ServingService() const { return serving_; }
    void SetServingService(CKuvService* service) { serving_ = service; }
    // The number of the next scan a table cursor opens over this connection (1, 2, ...), so
    // that the scans' cursor names differ.
    std::int32_t NextScanNumber() { return ++scans_opened_; }
    // The parts of the entry that opened the connection (not owned); null on a connection that
    // no entry opened.
    const KuvDriverParts* Parts() const { return parts_; }
    void SetParts(const KuvDriverParts* parts) { parts_ = parts; }

    // The outgoing machinery, made together by the session on first need and owned here.
    CKuvService* OutgoingService() const { return outgoing_service_; }
    CKuvList* OutgoingConnections() const { return outgoing_connections_; }
    CKuvRequestContext* OutgoingContext() const { return outgoing_context_; }
    void SetOutgoing(CKuvService* service, CKuvList* connections, CKuvRequestContext* context);

  private:
    // Lists in `list` the table cursor that `open` makes from the parts; on failure deletes it.
    template <class Open>
    int OpenCursorTable(CKuvTableBase** table, CKuvList& list, Open&& open);

    CKuvService* outgoing_service_ = nullptr;
    CKuvList* outgoing_connections_ = nullptr;
    CKuvRequestContext* outgoing_context_ = nullptr;
    CKuvService* serving_ = nullptr;
    std::int32_t scans_opened_ = 0;
    const KuvDriverParts* parts_ = nullptr;
    CKuvSessionBase* session_ = nullptr;
    CKuvList read_only_cursors_;
    CKuvList updatable_cursors_;
};
