// The connection base of the driver interface: its refusing defaults, the attached session as
// the default way to run statements, and query evaluation's table cursors as the default table
// accesses.
#include "sqldriver/driver/connection_base.h"

#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/service.h"
#include "sqldriver/driver/session_base.h"
#include "sqldriver/driver/table_base.h"
#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/node_factory.h"

// Supplies the behaviour a back end gets when it overrides nothing: statements are passed to the
// attached session, transaction calls succeed without doing anything, and tree, schema and command
// requests are refused after a null check. Tables are opened as cursors made by the driver parts
// and kept in one of two lists, and CloseTable uses the cursor's kind to find the list again.
// Release tears down the session and the outgoing objects; the cursor lists are members, so they
// are destroyed only after it has run.
CKuvConnectionBase::~CKuvConnectionBase() {
    Release();
}

// The -1 for item 0 has all bits set, so a capability test succeeds: -1 & 0x00200000 gives
// 0x00200000.
int CKuvConnectionBase::GetInfo(std::int32_t item, std::int32_t* value) {
    if (!KuvRequireArgument(value)) return 0;
    *value = (item == 0 || item == 8 || item == 9 || item == 10) ? -1 : 0;
    return 1;
}

int CKuvConnectionBase::ExecuteTree(CKuvNode* tree) {
    if (!KuvRequireArgument(tree)) return 0;
    return KuvRefuseOperation();
}

int CKuvConnectionBase::ExecuteImmediate(const CKuvUcStr* text) {
    // A connection with no session attached fails in the same way as a null argument.
    if (!KuvRequireArgument(text) || !KuvRequireArgument(session_)) return 0;
    return session_->ExecuteImmediate(text);
}

int CKuvConnectionBase::AllocateStatement(CKuvStatementBase** statement) {
    if (!KuvRequireArgument(statement) || !KuvRequireArgument(session_)) return 0;
    return session_->AllocateDriverStatement(statement);
}

int CKuvConnectionBase::FreeStatement(CKuvStatementBase** statement) {
    if (!KuvRequireArgument(statement) || !KuvRequireArgument(session_)) return 0;
    // The caller's pointer is passed on by address, so clearing it is left to the session.
    return session_->FreeDriverStatement(statement);
}

// Succeeds without reading its arguments, so callers can bracket work in a transaction without
// asking whether the back end has any.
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
    // Checked first so that a null node is reported as a bad argument and not as a refused
    // operation.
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

// Past the first check the caller's pointer is null on every failure, and it receives the cursor
// only after the list has taken it.
template <class Open>
int CKuvConnectionBase::OpenCursorTable(CKuvTableBase** table, CKuvList& list, Open&& open) {
    if (!KuvRequireArgument(table)) return 0;
    *table = nullptr;
    if (!parts_) return KuvRefuseOperation();
    // Declared outside the lambda so that a cursor that was made but could not be listed can still
    // be deleted below.
    CKuvTableBase* cursor = nullptr;
    const int opened = KuvTry([&] {
        cursor = open(*parts_);
        list.AddTail(cursor);
    });
    if (!opened) {
        // Saved before the delete, since cleanup may itself change the current error code.
        const EKuvErrorCode code = KuvErrorCode();
        // Still null when open itself raised, in which case the delete does nothing.
        delete cursor;
        return KuvRaise(code);
    }
    *table = cursor;
    return 1;
}

int CKuvConnectionBase::OpenTable(CKuvTableBase** table, const CKuvIdentifier* name,
                                  const CKuvIdentifier* catalog, const CKuvIdentifier* schema) {
    // A null name returns before OpenCursorTable runs, so *table is left as it was.
    if (!KuvRequireArgument(name)) return 0;
    return OpenCursorTable(table, updatable_cursors_, [&](const KuvDriverParts& parts) {
        // The order here is catalog, schema, name, unlike this method's own parameters; all three
        // have the same pointer type, so the compiler would not notice a swap.
        return parts.open_table_cursor(this, catalog, schema, name);
    });
}

int CKuvConnectionBase::OpenLinkedTable(CKuvTableBase** table, const CKuvIdentifier* name,
                                        const CKuvIdentifier* catalog, const CKuvIdentifier* schema,
                                        const CKuvIdentifier* link) {
    if (!KuvRequireArgument(name)) return 0;
    // Linked cursors go into the read-only list; CloseTable depends on this matching the cursor's
    // kind.
    return OpenCursorTable(table, read_only_cursors_, [&](const KuvDriverParts& parts) {
        return parts.open_linked_table_cursor(this, link, catalog, schema, name);
    });
}

int CKuvConnectionBase::CloseTable(CKuvTableBase** table) {
    // The short circuit matters: *table is read only once table is known not to be null.
    if (!KuvRequireArgument(table) || !KuvRequireArgument(*table)) return 0;
    switch ((*table)->Kind()) {
        case kKuvKindReadOnlyTableCursor:
            read_only_cursors_.Remove(*table);
            break;
        case kKuvKindUpdatableTableCursor:
            updatable_cursors_.Remove(*table);
            break;
        // Other kinds are in neither list, so nothing is released here, yet the caller's pointer
        // is still cleared and the result is 1.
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

// Each pointer is nulled after its delete, so a second call, such as the destructor's after an
// explicit Release, finds nothing left to do.
void CKuvConnectionBase::Release() {
    delete outgoing_connections_;
    outgoing_connections_ = nullptr;
    if (outgoing_service_ && outgoing_context_) {
        // KuvTry stops a raise here from skipping the deletes that follow.
        KuvTry([&] { outgoing_service_->Terminate(outgoing_context_); });
    }
    delete session_;
    session_ = nullptr;
    delete outgoing_service_;
    outgoing_service_ = nullptr;
    // Deleted after the service, because Terminate above still needs the context.
    delete outgoing_context_;
    outgoing_context_ = nullptr;
}

void CKuvConnectionBase::SetSessionCatalog(const CKuvIdentifier& catalog) {
    // Without a session the catalog is silently dropped, not remembered for a session attached
    // later.
    if (session_) session_->Catalog() = catalog;
}

void CKuvConnectionBase::SetSessionSchema(const CKuvIdentifier& schema) {
    if (session_) session_->Schema() = schema;
}

// Overwrites the three pointers without deleting earlier ones, so they should be empty, as after
// construction or Release.
void CKuvConnectionBase::SetOutgoing(CKuvService* service, CKuvList* connections,
                                     CKuvRequestContext* context) {
    outgoing_service_ = service;
    outgoing_connections_ = connections;
    outgoing_context_ = context;
}
