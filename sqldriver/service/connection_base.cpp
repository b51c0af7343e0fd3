// The connection base of the driver interface: its refusing defaults, the engine's session as
// the default way to run statements, and query evaluation's table cursors as the default table
// accesses.
#include "sqldriver/service/connection_base.h"

#include "sqldriver/eval/table_cursors.h"
#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/engine_statement.h"
#include "sqldriver/service/request_context.h"
#include "sqldriver/service/service.h"
#include "sqldriver/service/session.h"
#include "sqldriver/syntax/node_factory.h"

// Supplies what a back end's connection does when it does not override a method: statements run on
// the engine's session, tables open as cursors over this connection, transaction calls succeed
// without doing anything, and trees, commands and schema statements are refused. The session must
// have been set before statements can be run or allocated. The connection owns the session and the
// outgoing service, connection list and context; Release deletes them, here at the latest.
CKuvConnectionBase::~CKuvConnectionBase() {
    Release();
}

// Items 0, 8, 9 and 10 are answered with -1, which has all bits set, and the rest with 0.
// CKuvDriverEntry::Connect can read item 0 as the capability mask, so a back end that leaves this
// default announces a mask with all 32 bits set.
int CKuvConnectionBase::GetInfo(std::int32_t item, std::int32_t* value) {
    if (!KuvRequireArgument(value)) return 0;
    *value = (item == 0 || item == 8 || item == 9 || item == 10) ? -1 : 0;
    return 1;
}

int CKuvConnectionBase::ExecuteTree(CKuvNode* tree) {
    // Tested before the refusal, so a missing tree is reported as a missing argument.
    if (!KuvRequireArgument(tree)) return 0;
    return KuvRefuseOperation();
}

int CKuvConnectionBase::ExecuteImmediate(const CKuvUcStr* text) {
    if (!KuvRequireArgument(text) || !KuvRequireArgument(session_)) return 0;
    return session_->ExecuteImmediate(text);
}

int CKuvConnectionBase::AllocateStatement(CKuvStatementBase** statement) {
    if (!KuvRequireArgument(statement) || !KuvRequireArgument(session_)) return 0;
    *statement = nullptr;
    // The session fills a pointer of the engine's class, so a local one is used and then
    // converted; the caller's stays null when the session fails.
    CKuvEngineStatement* made = nullptr;
    if (!session_->AllocateStatement(&made)) return 0;
    *statement = made;
    return 1;
}

// The caller's pointer is cleared once the session has freed the statement, so a statement
// that the session refuses to free (an open cursor) stays reachable.
int CKuvConnectionBase::FreeStatement(CKuvStatementBase** statement) {
    if (!KuvRequireArgument(statement) || !KuvRequireArgument(session_)) return 0;
    // Only statements of the engine's class can go back to the session; null or another class
    // gives null here and is refused as a missing argument.
    auto* engine = dynamic_cast<CKuvEngineStatement*>(*statement);
    if (!KuvRequireArgument(engine)) return 0;
    if (!session_->FreeStatement(&engine)) return 0;
    *statement = nullptr;
    return 1;
}

int CKuvConnectionBase::BeginTransaction(std::int32_t, std::int32_t) {
    return 1;
}

int CKuvConnectionBase::Commit() {
    return 1;
}

int CKuvConnectionBase::Rollback() {
    return 1;
}

int CKuvConnectionBase::BeginOperation() {
    return 1;
}

int CKuvConnectionBase::EndOperation(int) {
    return 1;
}

namespace {

int refuse_schema_statement(CKuvNode* statement) {
    if (!KuvRequireArgument(statement)) return 0;
    return KuvRefuseOperation();
}

}  // namespace

int CKuvConnectionBase::CreateCatalog(CKuvNode* s) {
    return refuse_schema_statement(s);
}
int CKuvConnectionBase::DropCatalog(CKuvNode* s) {
    return refuse_schema_statement(s);
}
int CKuvConnectionBase::CreateSchema(CKuvNode* s) {
    return refuse_schema_statement(s);
}
int CKuvConnectionBase::DropSchema(CKuvNode* s) {
    return refuse_schema_statement(s);
}
int CKuvConnectionBase::CreateTable(CKuvNode* s) {
    return refuse_schema_statement(s);
}
int CKuvConnectionBase::DropTable(CKuvNode* s) {
    return refuse_schema_statement(s);
}
int CKuvConnectionBase::CreateIndex(CKuvNode* s) {
    return refuse_schema_statement(s);
}
int CKuvConnectionBase::DropIndex(CKuvNode* s) {
    return refuse_schema_statement(s);
}

// Makes a Cursor, lets `open` open it and puts it in `list`, the list CloseTable later removes it
// from. Joining the list is the last step, so a cursor that failed to open is in no list and can
// simply be deleted.
template <class Cursor, class Open>
int CKuvConnectionBase::OpenCursorTable(CKuvTableBase** table, CKuvList& list, Open&& open) {
    if (!KuvRequireArgument(table)) return 0;
    *table = nullptr;
    Cursor* cursor = nullptr;
    const int opened = KuvTry([&] {
        cursor = new Cursor;
        open(*cursor);
        list.AddTail(cursor);
    });
    if (!opened) {
        // Read before the delete, so that nothing the delete does can replace the code.
        const EKuvErrorCode code = KuvErrorCode();
        delete cursor;
        return KuvRaise(code);
    }
    *table = cursor;
    return 1;
}

int CKuvConnectionBase::OpenTable(CKuvTableBase** table, const CKuvIdentifier* name,
                                  const CKuvIdentifier* catalog, const CKuvIdentifier* schema) {
    if (!KuvRequireArgument(name)) return 0;
    return OpenCursorTable<CKuvUpdatableTableCursor>(
        table, updatable_cursors_,
        [&](CKuvUpdatableTableCursor& cursor) { cursor.Open(this, schema, catalog, name); });
}

int CKuvConnectionBase::OpenLinkedTable(CKuvTableBase** table, const CKuvIdentifier* name,
                                        const CKuvIdentifier* catalog, const CKuvIdentifier* schema,
                                        const CKuvIdentifier* link) {
    if (!KuvRequireArgument(name)) return 0;
    return OpenCursorTable<CKuvReadOnlyTableCursor>(
        table, read_only_cursors_,
        [&](CKuvReadOnlyTableCursor& cursor) { cursor.Open(this, link, schema, catalog, name); });
}

int CKuvConnectionBase::CloseTable(CKuvTableBase** table) {
    if (!KuvRequireArgument(table) || !KuvRequireArgument(*table)) return 0;
    // The kind tells which of the two lists the table was opened into. For another kind neither
    // list is touched and only the caller's pointer is cleared.
    switch ((*table)->Kind()) {
        case kKuvKindReadOnlyTableCursor:
            read_only_cursors_.Remove(*table);
            break;
        case kKuvKindUpdatableTableCursor:
            updatable_cursors_.Remove(*table);
            break;
        default:
            break;
    }
    *table = nullptr;
    return 1;
}

CKuvNodeFactory* CKuvConnectionBase::CreateNodeFactory() {
    return new CKuvNodeFactory;
}

int CKuvConnectionBase::ConnectionExtra() {
    return KuvRefuseOperation();
}

int CKuvConnectionBase::RunCommand(const CKuvUcStr* command) {
    if (!KuvRequireArgument(command)) return 0;
    return KuvRefuseOperation();
}

void CKuvConnectionBase::GetCollationName(const CKuvUcStr*, CKuvUcStr* name) {
    if (name) *name = KuvDefaultCollationName();
}

// The context is deleted after Terminate, which is given it, and a failing Terminate is swallowed
// so that the deletions below still run. The pointers are cleared so that a second call, such as
// the destructor's after an earlier Release, finds nothing left.
void CKuvConnectionBase::Release() {
    delete outgoing_connections_;
    outgoing_connections_ = nullptr;
    if (outgoing_service_ && outgoing_context_) {
        KuvTry([&] { outgoing_service_->Terminate(outgoing_context_); });
    }
    delete session_;
    session_ = nullptr;
    delete outgoing_service_;
    outgoing_service_ = nullptr;
    delete outgoing_context_;
    outgoing_context_ = nullptr;
}

void CKuvConnectionBase::SetSessionCatalog(const CKuvIdentifier& catalog) {
    if (session_) session_->Catalog() = catalog;
}

void CKuvConnectionBase::SetSessionSchema(const CKuvIdentifier& schema) {
    if (session_) session_->Schema() = schema;
}

// Takes over all three objects, which Release deletes later. The pointers held so far are
// overwritten without a delete, so they have to be null or released by then.
void CKuvConnectionBase::SetOutgoing(CKuvService* service, CKuvList* connections,
                                     CKuvRequestContext* context) {
    outgoing_service_ = service;
    outgoing_connections_ = connections;
    outgoing_context_ = context;
}
