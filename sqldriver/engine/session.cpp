// The engine's SQL session: its state, its engine statements and its table registry.
#include "sqldriver/engine/session.h"

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/service.h"
#include "sqldriver/driver/table_base.h"
#include "sqldriver/engine/engine_failure.h"
#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_helpers.h"

namespace {

constexpr EKuvErrorCode kKuvErrStatementHasOpenCursor = 9217;   // 24001
constexpr EKuvErrorCode kKuvErrDisconnectInTransaction = 9473;  // 25001
constexpr EKuvErrorCode kKuvErrTableUnaccessible = 14215;       // 37135
constexpr int kHourToMinute = 11;

}  // namespace

CKuvSession* KuvSessionOf(const CKuvConnectionBase& connection) {
    return static_cast<CKuvSession*>(connection.Session());
}

CKuvSession::CKuvSession() : time_zone_(kHourToMinute, 2) {
    KuvSetTimeZoneInterval(&time_zone_);
}

CKuvSession::~CKuvSession() {
    Clear();
}

// Empties the session's own state but leaves connection_ as it is. Because tables_ is reset to
// null, the destructor can run this again after an explicit call, and table calls made in between
// are refused by their argument check.
void CKuvSession::Clear() {
    statements_.Clear();
    delete tables_;
    tables_ = nullptr;
    server_.Free();
    user_.Free();
    authorization_.Free();
    catalog_.Clear();
    schema_.Clear();
    charset_.Clear();
}

std::int32_t CKuvSession::Capabilities() const {
    // Without a connection the mask stays 0, so ExplicitTransactions answers no.
    std::int32_t mask = 0;
    if (connection_) connection_->GetInfo(0, &mask);
    return mask;
}

int CKuvSession::GetInfo(std::int32_t item, std::int32_t* value) {
    if (!KuvRequireArgument(value)) return 0;
    // Items 2 to 7 are refused. Item 1 is answered by the session itself, items 0, 8, 9 and 10 by
    // the connection, and any other item returns 1 with the value untouched.
    if (item >= 2 && item <= 7) return 0;
    if (item == 1) {
        *value = TransactionActive();
        return 1;
    }
    if (item != 0 && (item < 8 || item > 10)) return 1;
    if (!KuvRequireArgument(connection_) || !connection_->GetInfo(item, value)) return 0;
    // The engine adds its own bits to those of the connection: 0x00000001 becomes 0xFF000031.
    // Capabilities asks the connection directly and so does not see these additions.
    if (item == 0) *value |= static_cast<std::int32_t>(0xFF000030);
    // Sets each bit but the lowest, so only that one still tells what the connection answered: 0
    // becomes 0xFFFFFFFE and 1 becomes 0xFFFFFFFF.
    if (item == 9) *value |= static_cast<std::int32_t>(0xFFFFFFFE);
    return 1;
}

int CKuvSession::Attach(CKuvConnectionBase* connection, const CKuvUcStr* server,
                        const CKuvUcStr* user) {
    // The connection is borrowed: Clear does not delete it. The table registry is made anew, so
    // entries from an earlier connection are not found under this one.
    connection_ = connection;
    server_ = server;
    user_ = user;
    authorization_ = user_;
    charset_ = CKuvIdentifier(KuvDefaultCharSetName());
    delete tables_;
    tables_ = new CKuvTableRegistry(this);
    return 1;
}

int CKuvSession::AllocateStatement(CKuvEngineStatement** statement) {
    // Declared outside the lambdas so that the undo step can reach a statement that was made but
    // failed before it was handed out.
    CKuvEngineStatement* made = nullptr;
    return KuvEngineRun(
        [&] {
            KuvRequireArgument(statement);
            made = new CKuvEngineStatement(this);
            made->SetConnection(connection_);
            // From here the session's list holds the statement. The caller's pointer is written
            // last, so it does not change when an earlier step fails.
            statements_.AddTail(made);
            *statement = made;
        },
        [&] {
            // The statement is unlinked before it is deleted, so the list keeps no pointer to it.
            // If making it failed, made is still null and the delete does nothing.
            statements_.Detach(made);
            delete made;
        });
}

int CKuvSession::AllocateDriverStatement(CKuvStatementBase** statement) {
    *statement = nullptr;
    // A pointer to a derived-class pointer does not convert to a pointer to a base-class pointer,
    // so the statement is made through a local of its own type.
    CKuvEngineStatement* made = nullptr;
    if (!AllocateStatement(&made)) return 0;
    *statement = made;
    return 1;
}

int CKuvSession::FreeDriverStatement(CKuvStatementBase** statement) {
    // A handle that is null or belongs to another statement class gives null here and is refused
    // by the next check.
    auto* engine = dynamic_cast<CKuvEngineStatement*>(*statement);
    if (!KuvRequireArgument(engine) || !FreeStatement(&engine)) return 0;
    *statement = nullptr;
    return 1;
}

// Makes a statement for the engine and, on the first call for a connection, the outgoing context,
// service and connection list. They are made only when the connection has none of the three, and a
// failure takes back just what this call made.
int CKuvSession::AllocateEngineStatement(CKuvEngineStatement** statement) {
    const bool make_outgoing = connection_ && !connection_->OutgoingService() &&
                               !connection_->OutgoingContext() &&
                               !connection_->OutgoingConnections();
    CKuvRequestContext* context = nullptr;
    CKuvService* service = nullptr;
    CKuvList* connections = nullptr;
    const int made = KuvTry([&] {
        if (make_outgoing) {
            context = new CKuvRequestContext;
            context->Create(10);
            const KuvDriverParts* parts = connection_->Parts();
            KuvRequireArgument(parts);
            service = parts->make_outgoing_service();
            KuvRequireArgument(service);
            // The service's context is the only kind ever made current.
            service->Initialize(static_cast<CKuvRequestContext*>(KuvCurrentContext()));
            connections = new CKuvList;
            // The connection learns of the three objects only once they are complete, but before
            // the statement is allocated.
            connection_->SetOutgoing(service, connections, context);
        }
        AllocateStatement(statement);
    });
    if (made) return 1;
    // The code is read first, because the cleanup below may raise errors of its own and replace
    // it.
    const EKuvErrorCode code = KuvErrorCode();
    if (make_outgoing) {
        // The connection must forget the objects before they are deleted. If the failure came
        // before a service was made, both sides are null and the call merely writes nulls over
        // nulls.
        if (connection_->OutgoingService() == service)
            connection_->SetOutgoing(nullptr, nullptr, nullptr);
        // Deleted in the reverse of the order they were made. Those not reached are still null,
        // and deleting null does nothing.
        delete connections;
        delete service;
        delete context;
    }
    return KuvRaise(code);
}

int CKuvSession::FreeStatement(CKuvEngineStatement** statement) {
    return KuvEngineRun([&] {
        KuvRequireArgument(statement);
        KuvRequireArgument(*statement);
        // Checked before the list is touched, so a refused statement stays in the session and the
        // caller's pointer stays valid.
        if ((*statement)->HasOpenCursor()) KuvRaise(kKuvErrStatementHasOpenCursor);
        // A statement of another session is not this session's to delete.
        if (!statements_.Remove(*statement)) KuvRaise(kKuvErrInvalidArguments);
        *statement = nullptr;
    });
}

// Shared by ExecuteImmediate and ExecuteOnEngine, which differ only in how the statement is
// allocated. The statement lives for this one text: it is prepared, executed and freed whether or
// not it ran.
template <class Allocate>
int CKuvSession::RunOnce(const CKuvUcStr* text, Allocate&& allocate) {
    CKuvEngineStatement* statement = nullptr;
    if (!allocate(&statement)) return 0;
    const int ran = KuvTry([&] {
        statement->Prepare(text);
        statement->Execute();
    });
    // Saved before the statement is freed, since a failure while freeing would replace the error
    // the caller needs to see.
    const EKuvErrorCode code = ran ? 0 : KuvErrorCode();
    // A failure to free does not change the outcome. A statement refused here stays in the
    // session's list.
    KuvTry([&] { FreeStatement(&statement); });
    return ran ? 1 : KuvRaise(code);
}

int CKuvSession::ExecuteImmediate(const CKuvUcStr* text) {
    return RunOnce(text, [this](CKuvEngineStatement** s) { return AllocateStatement(s); });
}

int CKuvSession::ExecuteOnEngine(const CKuvUcStr* text) {
    // Unlike ExecuteImmediate, this first makes sure that the connection has its outgoing service.
    return RunOnce(text, [this](CKuvEngineStatement** s) { return AllocateEngineStatement(s); });
}

int CKuvSession::PrepareDisconnect() {
    // An active transaction blocks the disconnect only when the connection reports explicit
    // transactions.
    if (ExplicitTransactions() && TransactionActive()) {
        return KuvRaise(kKuvErrDisconnectInTransaction);
    }
    // A statement with an open cursor refuses before any statement is freed: the connection
    // stays, and so must every statement that a client's handle names.
    for (int i = 0; i < statements_.Count(); ++i) {
        auto* statement = static_cast<CKuvEngineStatement*>(statements_.GetAt(i));
        if (statement->HasOpenCursor()) return FreeStatement(&statement);  // raises 9217
    }
    // FreeStatement takes the statement out of the list, so the next one is again at position 0.
    // Returning on failure keeps the loop from trying the same statement forever.
    while (statements_.Count() > 0) {
        auto* statement = static_cast<CKuvEngineStatement*>(statements_.GetAt(0));
        if (!FreeStatement(&statement)) return 0;
    }
    return 1;
}

int CKuvSession::BeginTransactionIfNeeded() {
    if (TransactionActive()) return 1;
    if (!KuvRequireArgument(connection_) ||
        !connection_->BeginTransaction(IsolationLevel(), AccessMode())) {
        return 0;
    }
    // Set only after the connection has begun the transaction, so a failed attempt leaves the
    // session inactive and the next call tries again.
    SetTransactionActive(1);
    return 1;
}

int CKuvSession::ExplicitTransactions() {
    return (Capabilities() & kKuvCapExplicitTransactions) != 0;
}

int CKuvSession::CloseCursors() {
    for (int i = 0; i < statements_.Count(); ++i) {
        CKuvList& cursors = static_cast<CKuvEngineStatement*>(statements_.GetAt(i))->Cursors();
        for (int j = 0; j < cursors.Count(); ++j) {
            auto* cursor = static_cast<CKuvEngineCursor*>(cursors.GetAt(j));
            // Stops at the first cursor that does not close, and those closed before it stay
            // closed. A closed cursor remains in its statement's list and is skipped the next
            // time.
            if (cursor->IsOpen() && !cursor->Close()) return 0;
        }
    }
    return 1;
}

// Only forwards to the connection. The session's transaction flag is not changed here or in
// RollbackConnection, so the caller has to see to it.
int CKuvSession::CommitConnection() {
    return KuvRequireArgument(connection_) && connection_->Commit();
}

int CKuvSession::RollbackConnection() {
    return KuvRequireArgument(connection_) && connection_->Rollback();
}

void CKuvSession::DefaultCollationName(const CKuvUcStr& set, CKuvUcStr& name) {
    if (connection_) {
        connection_->GetCollationName(&set, &name);
    } else {
        // Emptied so that a name left from an earlier call is not taken for the answer.
        name.Free();
    }
}

// This method and the seven after it hand the statement node to the connection and return its
// answer as 0 or 1. Without a connection they fail at the argument check and make no call.
int CKuvSession::CreateCatalog(CKuvNode* s) {
    return KuvRequireArgument(connection_) && connection_->CreateCatalog(s);
}
int CKuvSession::DropCatalog(CKuvNode* s) {
    return KuvRequireArgument(connection_) && connection_->DropCatalog(s);
}
int CKuvSession::CreateSchema(CKuvNode* s) {
    return KuvRequireArgument(connection_) && connection_->CreateSchema(s);
}
int CKuvSession::DropSchema(CKuvNode* s) {
    return KuvRequireArgument(connection_) && connection_->DropSchema(s);
}
int CKuvSession::CreateTable(CKuvNode* s) {
    return KuvRequireArgument(connection_) && connection_->CreateTable(s);
}
int CKuvSession::DropTable(CKuvNode* s) {
    return KuvRequireArgument(connection_) && connection_->DropTable(s);
}
int CKuvSession::CreateIndex(CKuvNode* s) {
    return KuvRequireArgument(connection_) && connection_->CreateIndex(s);
}
int CKuvSession::DropIndex(CKuvNode* s) {
    return KuvRequireArgument(connection_) && connection_->DropIndex(s);
}

// Searches the cursors of each statement in the session, so a name reaches a cursor that another
// statement declared. With equal names the earliest statement wins, and a miss returns null
// without raising.
CKuvEngineCursor* CKuvSession::FindCursor(const CKuvIdentifier& name) {
    for (int i = 0; i < statements_.Count(); ++i) {
        auto* statement = static_cast<CKuvEngineStatement*>(statements_.GetAt(i));
        CKuvList& cursors = statement->Cursors();
        for (int j = 0; j < cursors.Count(); ++j) {
            auto* cursor = static_cast<CKuvEngineCursor*>(cursors.GetAt(j));
            if (cursor->Name() == name) return cursor;
        }
    }
    return nullptr;
}

// Opens through the registry. Whatever error the attempt raised, the caller sees the one error for
// a table that cannot be reached, with the table's names as diagnostics when the name has them.
CKuvTableBase* CKuvSession::OpenTable(CKuvTableName* name) {
    CKuvTableBase* table = nullptr;
    if (KuvTry([&] {
            KuvRequireArgument(tables_);
            table = tables_->Open(name);
        })) {
        return table;
    }
    const CKuvQualifiedName* qualified = name ? name->GetQualifiedName() : nullptr;
    if (qualified) {
        const CKuvIdentifier none;
        // The names are set before the raise, so that they are in place when the error is
        // recorded.
        KuvSetDiagnosticNames(qualified->GetCatalog(), none, qualified->GetSchema(), none,
                              qualified->GetName(), none);
    }
    KuvRaiseError(kKuvErrTableUnaccessible);
    return nullptr;
}

int CKuvSession::CloseTable(CKuvTableBase** table) {
    return KuvRequireArgument(tables_) && tables_->Release(table);
}

int CKuvSession::CloseUnusedTables() {
    return KuvRequireArgument(tables_) && tables_->CloseUnused();
}

// Tables are shared by name: a second open of the same name returns the table already open and
// counts one more use. The caller's name object may be changed, because blank parts are filled in
// place.
CKuvTableBase* CKuvTableRegistry::Open(CKuvTableName* name) {
    if (!KuvRequireArgument(name) || !KuvRequireArgument(name->GetQualifiedName())) return nullptr;
    CKuvConnectionBase* connection = session_->Connection();
    if (!KuvRequireArgument(connection)) return nullptr;
    // A link name equal to the session's own server counts as local, so such a table is opened
    // directly and not through a link.
    const bool local =
        !name->HasLinkName() || name->GetLinkName().Text().Compare(session_->ServerName()) == 0;
    CKuvQualifiedName* qualified = name->GetQualifiedName();
    // Blank parts are filled before the search, so T and S.T find the same entry when S is the
    // session's schema. A linked name keeps its blanks, since the session's defaults describe the
    // local server.
    if (local) {
        if (qualified->GetCatalog().Text().Length() == 0)
            qualified->SetCatalog(session_->Catalog());
        if (qualified->GetSchema().Text().Length() == 0) qualified->SetSchema(session_->Schema());
    }
    for (int i = 0; i < entries_.Count(); ++i) {
        auto* entry = static_cast<CKuvTableEntry*>(entries_.GetAt(i));
        if (entry->Name().Equals(*name)) {
            ++entry->Uses();
            return entry->Table();
        }
    }
    CKuvTableBase* table = nullptr;
    const int opened =
        local ? connection->OpenTable(&table, &qualified->GetName(), &qualified->GetCatalog(),
                                      &qualified->GetSchema())
              : connection->OpenLinkedTable(&table, &qualified->GetName(), &qualified->GetCatalog(),
                                            &qualified->GetSchema(), &name->GetLinkName());
    if (!opened) return nullptr;
    CKuvTableEntry* entry = nullptr;
    // The table is already open at this point. If its entry cannot be made or listed, the table
    // must be closed again, or nothing would hold it any more.
    if (!KuvTry([&] {
            entry = new CKuvTableEntry(table, *name);
            entries_.AddTail(entry);
        })) {
        // Kept aside because closing the table may replace the current error.
        const EKuvErrorCode code = KuvErrorCode();
        delete entry;
        CloseAccess(table);
        KuvRaise(code);
        return nullptr;
    }
    return table;
}

CKuvTableEntry* CKuvTableRegistry::Find(const CKuvTableBase* table) {
    for (int i = 0; i < entries_.Count(); ++i) {
        auto* entry = static_cast<CKuvTableEntry*>(entries_.GetAt(i));
        if (entry->Table() == table) return entry;
    }
    return nullptr;
}

int CKuvTableRegistry::UseCount(const CKuvTableBase* table) {
    CKuvTableEntry* entry = Find(table);
    // -1 means the table is not registered, as opposed to 0 for one that is registered and has no
    // user at the moment.
    return entry ? entry->Uses() : -1;
}

// A back end's table closes through the back end, a table cursor through the connection
// base's own CloseTable, which takes it from its list.
void CKuvTableRegistry::CloseAccess(CKuvTableBase* table) {
    CKuvConnectionBase* connection = session_->Connection();
    if (table->Kind() == kKuvKindTable) {
        connection->CloseTable(&table);
    } else {
        // Naming the class in the call bypasses any override, so the back end's CloseTable is not
        // entered.
        connection->CKuvConnectionBase::CloseTable(&table);
    }
}

void CKuvTableRegistry::Close(CKuvTableEntry* entry) {
    CloseAccess(entry->Table());
    // Only unlinks the entry. Release and CloseUnused delete it afterwards.
    entries_.Detach(entry);
}

int CKuvTableRegistry::Release(CKuvTableBase** table) {
    CKuvTableEntry* entry = table ? Find(*table) : nullptr;
    if (!entry) return 0;
    --entry->Uses();
    std::int32_t mask = 0;
    session_->Connection()->GetInfo(0, &mask);
    // With explicit transactions a table without users stays open and registered: a later Open
    // finds it again, and CloseUnused closes it. Without them the last release closes it at once.
    if (mask & kKuvCapExplicitTransactions) {
        // The count must not stay below 0, because CloseUnused looks for exactly 0 and would pass
        // over an entry at -1.
        if (entry->Uses() < 0) entry->Uses() = 0;
    } else if (entry->Uses() <= 0) {
        Close(entry);
        delete entry;
    }
    *table = nullptr;
    return 1;
}

int CKuvTableRegistry::CloseUnused() {
    // Goes backwards because Close takes entries out of the list. After entry 2 of 4 is removed,
    // the former entry 3 moves to position 2, but it has been visited already.
    for (int i = entries_.Count() - 1; i >= 0; --i) {
        auto* entry = static_cast<CKuvTableEntry*>(entries_.GetAt(i));
        if (entry->Uses() == 0) {
            Close(entry);
            delete entry;
        }
    }
    return 1;
}
