// The driver entry: the server-side service of one client connection.
#include "sqldriver/service/driver_entry.h"

#include <memory>

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/driver/driver.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/engine/session.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/node_factory.h"
#include "sqldriver/syntax/parser_base.h"
#include "sqldriver/syntax/statement_node.h"

namespace {

// Serves the requests of one client: it turns handles back into objects and passes each call to
// the back end's driver, connection, statement or cursor, or to the engine's session. Initialize
// must make the driver before Connect can use it, and Connect stores the digits of the driver's
// identification that later calls steer by: digit 2 whether the session answers information items,
// digit 4 whether the engine checks a statement first, digit 5 the parse mode. Methods that build
// something in several steps run through guarded, which undoes partial work and raises the first
// error again.
constexpr EKuvErrorCode kKuvErrInvalidDriverName = 45081;  // B0025

// Parse modes: how a statement text reaches the back end.
constexpr int kModeTree = 0;
constexpr int kModeSyntaxChecked = 1;
constexpr int kModeText = 2;
constexpr int kModeTranslated = 3;

// The cast starts from CKuvDriverHandle because object_of casts back to that same base; the
// address of a derived object could differ from it.
KuvServiceHandle handle_of(CKuvDriverHandle* object) {
    return reinterpret_cast<KuvServiceHandle>(object);
}

// The object a handle names, as class T; 40971 when there is none or it is of another class.
template <class T>
T* object_of(KuvServiceHandle handle) {
    // A handle of 0 is refused too, since dynamic_cast of a null pointer gives null. Any other
    // value has to come from handle_of and name an object that still exists, because the cast
    // reads the object's type.
    T* object = dynamic_cast<T*>(reinterpret_cast<CKuvDriverHandle*>(handle));
    KuvRequireArgument(object);
    return object;
}

// What a parse mode makes of a statement text before the back end gets it: a tree (mode 0), a
// checked text (1), nothing (2), a text translated with the connection's node factory (3) and
// the tree it was printed from, so that the engine's check needs no second parse.
void treat_text(const KuvDriverParts& parts, CKuvConnectionBase& connection, const CKuvUcStr& text,
                int mode, CKuvStatementNode** tree, CKuvUcStr& translated) {
    if (mode == kModeText) return;
    std::unique_ptr<CKuvParserBase> parser(parts.make_parser());
    KuvRequireArgument(parser.get());
    parser->SetText(text);
    switch (mode) {
        case kModeTree:
            *tree = parser->Parse();
            return;
        case kModeSyntaxChecked:
            parser->CheckSyntax();
            return;
        case kModeTranslated: {
            CKuvNodeFactory* factory = connection.CreateNodeFactory();
            // The frame is there for the factory: it is deleted whether the steps succeed or
            // raise, and the error is raised again afterwards. The tree goes straight into the
            // caller's variable, so the caller can delete it even when printing fails.
            const int done = KuvTry([&] {
                parser->SetFactory(factory);
                *tree = parser->Parse();
                KuvRequireArgument(*tree);
                (*tree)->PrintSql(translated);
            });
            delete factory;
            if (!done) KuvRaise(KuvErrorCode());
            return;
        }
        default:
            // Digit 5 comes from the driver's identification, so a value above 3 can turn up and
            // is refused here.
            KuvRaise(kKuvErrInternal);
    }
}

// Runs `body` under a frame; when it raises, runs `cleanup` and raises the code again.
template <class Body, class Cleanup>
int guarded(Body&& body, Cleanup&& cleanup) {
    if (KuvTry(body)) return 1;
    // Saved first, because the cleanups run frames of their own that could replace the code.
    const EKuvErrorCode code = KuvErrorCode();
    cleanup();
    return KuvRaise(code);
}

}  // namespace

CKuvDriverEntry::~CKuvDriverEntry() {
    // The back end's driver deletes the connections, so the list has to give them up before it is
    // destroyed itself.
    connections_.DetachAll();
    delete driver_;
}

CKuvObject* CKuvDriverEntry::Clone() const {
    return nullptr;
}

// The new driver replaces the old one only after its own Initialize has worked; when that fails
// the new one is deleted and driver_ is as before.
int CKuvDriverEntry::Initialize(CKuvRequestContext* context) {
    if (!KuvRequireArgument(context)) return 0;
    CKuvDriver* driver = nullptr;
    return guarded(
        [&] {
            driver = parts_.make_driver();
            KuvRequireArgument(driver);
            driver->Initialize();
            delete driver_;
            driver_ = driver;
        },
        [&] { delete driver; });
}

int CKuvDriverEntry::Terminate(CKuvRequestContext* context) {
    if (!KuvRequireArgument(context)) return 0;
    connections_.DetachAll();
    CKuvDriver* driver = driver_;
    // Cleared before the back end is asked to close, so a second Terminate finds no driver and
    // returns 1. When CloseAll fails, the driver is deleted all the same and the error is raised
    // again.
    driver_ = nullptr;
    if (!driver) return 1;
    return guarded(
        [&] {
            driver->CloseAll();
            delete driver;
        },
        [&] { delete driver; });
}

// Each open connection is asked to roll back (a refusal does not stop the others), then the
// driver ends as in Terminate.
int CKuvDriverEntry::TerminateWithRollback(CKuvRequestContext* context) {
    if (!KuvRequireArgument(context)) return 0;
    // The rollbacks have to come before Terminate, which empties the list.
    for (int i = 0; i < connections_.Count(); ++i) {
        auto* connection = static_cast<CKuvConnectionBase*>(connections_.GetAt(i));
        KuvTry([&] { connection->Rollback(); });
    }
    return Terminate(context);
}

int CKuvDriverEntry::Connect(CKuvRequestContext* context, KuvServiceHandle* connection,
                             const CKuvUcStr* server, const CKuvUcStr* user,
                             const CKuvUcStr* password) {
    if (!KuvRequireArgument(context) || !KuvRequireArgument(connection)) return 0;
    *connection = 0;
    if (!driver_) return KuvRaise(kKuvErrInternal);
    CKuvUcStr identification;
    if (!driver_->Identify(&identification)) return 0;
    // Stored before the check, so the context has the identification even when it is refused.
    context->SetDriverId(identification);
    if (identification.Length() < 13 || identification.CompareN("KUV-", 4) != 0) {
        return KuvRaise(kKuvErrInvalidDriverName);
    }
    // "KUV-02013" followed by at least four more characters gives the digits 0, 2, 0, 1 and 3. The
    // length test above makes sure that positions 4 to 8 exist.
    for (int i = 0; i < 5; ++i) digits_[i] = *identification.At(4 + i) - u'0';

    CKuvSession* session = nullptr;
    CKuvConnectionBase* made = nullptr;
    return guarded(
        [&] {
            session = new CKuvSession;
            driver_->Connect(&made, server, user, password);
            KuvRequireArgument(made);
            session->Attach(made, server, user);
            made->SetSession(session);
            // The connection now owns the session, so the cleanup must not delete it as well.
            session = nullptr;
            std::int32_t mask = -1;
            // The same choice as in GetInfo: with digit 2 at 2 the session answers for the
            // connection.
            if (VersionDigit(2) == 2) {
                KuvSessionOf(*made)->GetInfo(0, &mask);
            } else {
                made->GetInfo(0, &mask);
            }
            context->SetCapabilities(static_cast<std::uint32_t>(mask));
            made->SetServingService(this);
            made->SetParts(&parts_);
            connections_.AddTail(made);
            *connection = handle_of(made);
        },
        [&] {
            delete session;
            if (made) {
                connections_.Detach(made);
                // The driver made the connection, so it is asked to take it down; only when that
                // fails is the connection deleted directly.
                if (!KuvTry([&] { driver_->Disconnect(&made); })) delete made;
            }
            *connection = 0;
        });
}

int CKuvDriverEntry::Disconnect(CKuvRequestContext* context, KuvServiceHandle* connection) {
    if (!KuvRequireArgument(context) || !KuvRequireArgument(connection)) return 0;
    auto* open = object_of<CKuvConnectionBase>(*connection);
    if (!open) return 0;
    if (!driver_) return KuvRaise(kKuvErrInternal);
    CKuvSession* session = KuvSessionOf(*open);
    // The session is asked before the back end, so when it refuses, the connection is still open
    // and listed. With digit 4 at 1 it is not asked.
    if (session && VersionDigit(4) != 1 && !session->PrepareDisconnect()) return 0;
    // The back end deletes the connection, and with it the session; a refusal leaves
    // connection, session and handle as they were.
    CKuvConnectionBase* closing = open;
    if (!driver_->Disconnect(&closing)) return 0;
    // Dropped only after the back end has agreed, so a connection that stays open is still rolled
    // back by TerminateWithRollback.
    connections_.Detach(open);
    *connection = 0;
    return 1;
}

int CKuvDriverEntry::ExecuteImmediate(CKuvRequestContext* context, KuvServiceHandle connection,
                                      const CKuvUcStr* text) {
    if (!KuvRequireArgument(context) || !KuvRequireArgument(text)) return 0;
    auto* open = object_of<CKuvConnectionBase>(connection);
    if (!open) return 0;
    const int mode = VersionDigit(5);
    CKuvStatementNode* tree = nullptr;
    CKuvUcStr translated;
    return guarded(
        [&] {
            treat_text(parts_, *open, *text, mode, &tree, translated);
            // Mode 0 hands over the parsed tree, mode 3 the translated text, and modes 1 and 2 the
            // client's own text. A tree stays this method's to delete, whichever way was taken.
            if (mode == kModeTree) {
                open->ExecuteTree(tree);
            } else {
                open->ExecuteImmediate(mode == kModeTranslated ? &translated : text);
            }
            // The last step of the body, so the cleanup does not delete the tree a second time.
            delete tree;
        },
        [&] {
            delete tree;
            if (mode == kModeTranslated) open->DiscardTranslation();
        });
}

int CKuvDriverEntry::RunConnectionCommand(CKuvRequestContext* context, KuvServiceHandle connection,
                                          const CKuvUcStr* command) {
    if (!KuvRequireArgument(context)) return 0;
    auto* open = object_of<CKuvConnectionBase>(connection);
    return open && open->RunCommand(command);
}

// Runs the text directly on the engine's session: no parse mode is applied here and the
// connection's own ExecuteImmediate is not called.
int CKuvDriverEntry::ExecuteOnEngine(CKuvRequestContext* context, KuvServiceHandle connection,
                                     const CKuvUcStr* text) {
    if (!KuvRequireArgument(context)) return 0;
    auto* open = object_of<CKuvConnectionBase>(connection);
    if (!open) return 0;
    CKuvSession* session = KuvSessionOf(*open);
    if (!session) return KuvRaise(kKuvErrInternal);
    return session->ExecuteOnEngine(text);
}

// The text is treated by the parse mode (2 when the session answers information items, else
// digit 5); with digit 4 at 1 the engine check-prepares it first, from the tree the mode parsed
// when it parsed one; then the back end's statement prepares from the tree, the client's text or
// the translated text. The tree is deleted afterwards, once the engine's statement is freed:
// PrepareTree does not take it over.
int CKuvDriverEntry::Prepare(CKuvRequestContext* context, KuvServiceHandle connection,
                             KuvServiceHandle* statement, const CKuvUcStr* text) {
    if (!KuvRequireArgument(context) || !KuvRequireArgument(statement) ||
        !KuvRequireArgument(text)) {
        return 0;
    }
    *statement = 0;
    auto* open = object_of<CKuvConnectionBase>(connection);
    if (!open) return 0;
    CKuvSession* session = KuvSessionOf(*open);
    if (!session) return KuvRaise(kKuvErrInternal);
    const int mode = VersionDigit(2) == 2 ? kModeText : VersionDigit(5);
    const int check = VersionDigit(4);
    // Refused before anything is made, so no cleanup is needed.
    if (check != 0 && check != 1) return KuvRaise(kKuvErrInternal);

    CKuvStatementNode* tree = nullptr;
    CKuvUcStr translated;
    CKuvEngineStatement* engine = nullptr;
    CKuvStatementBase* made = nullptr;
    return guarded(
        [&] {
            treat_text(parts_, *open, *text, mode, &tree, translated);
            if (check == 1) {
                session->AllocateStatement(&engine);
                engine->SetConnection(open);
                // Modes 0 and 3 have left a tree; modes 1 and 2 have not, and the engine then
                // prepares the client's text. With digit 4 at 1 and digit 5 at 3, the engine
                // checks the tree while the back end gets the translated text.
                if (tree) {
                    engine->PrepareTree(tree);
                } else {
                    engine->Prepare(text);
                }
                // The engine's statement serves only for the check. The cleanup's test of `engine`
                // counts on this call clearing the pointer.
                session->FreeStatement(&engine);
            }
            open->AllocateStatement(&made);
            KuvRequireArgument(made);
            made->SetConnection(open);
            if (mode == kModeTree) {
                made->PrepareTree(tree);
            } else {
                made->Prepare(mode == kModeTranslated ? &translated : text);
            }
            delete tree;
            tree = nullptr;
            *statement = handle_of(made);
        },
        [&] {
            // The engine's statement goes before the tree it may have been prepared from. Each
            // free has a frame of its own, so that one failure does not skip the rest.
            if (engine) KuvTry([&] { session->FreeStatement(&engine); });
            delete tree;
            if (mode == kModeTranslated) open->DiscardTranslation();
            if (made) KuvTry([&] { open->FreeStatement(&made); });
        });
}

int CKuvDriverEntry::PrepareOnEngine(CKuvRequestContext* context, KuvServiceHandle connection,
                                     KuvServiceHandle* statement, const CKuvUcStr* text) {
    if (!KuvRequireArgument(context) || !KuvRequireArgument(statement)) return 0;
    *statement = 0;
    auto* open = object_of<CKuvConnectionBase>(connection);
    if (!open) return 0;
    CKuvSession* session = KuvSessionOf(*open);
    if (!session) return KuvRaise(kKuvErrInternal);
    CKuvEngineStatement* engine = nullptr;
    return guarded(
        [&] {
            session->AllocateEngineStatement(&engine);
            engine->SetConnection(open);
            // FreeStatement looks at this flag to give the statement back to the session and not
            // to the connection.
            engine->SetEngineFlag(1);
            engine->Prepare(text);
            *statement = handle_of(engine);
        },
        [&] {
            if (engine) KuvTry([&] { session->FreeStatement(&engine); });
        });
}

int CKuvDriverEntry::Execute(CKuvRequestContext* context, KuvServiceHandle statement) {
    if (!KuvRequireArgument(context)) return 0;
    auto* prepared = object_of<CKuvStatementBase>(statement);
    return prepared && prepared->Execute();
}

int CKuvDriverEntry::FreeStatement(CKuvRequestContext* context, KuvServiceHandle* statement) {
    if (!KuvRequireArgument(context) || !KuvRequireArgument(statement)) return 0;
    auto* prepared = object_of<CKuvStatementBase>(*statement);
    if (!prepared) return 0;
    CKuvConnectionBase* connection = prepared->Connection();
    if (!KuvRequireArgument(connection)) return 0;
    auto* engine = dynamic_cast<CKuvEngineStatement*>(prepared);
    CKuvSession* session = KuvSessionOf(*connection);
    // Statements of PrepareOnEngine carry flag 1 and go back to the session that made them; the
    // others go through their connection. On a refusal the handle keeps its value, so the client
    // can try again, for instance after closing a cursor.
    if (prepared->EngineFlag() == 1 && engine && session) {
        if (!session->FreeStatement(&engine)) return 0;
    } else if (!connection->FreeStatement(&prepared)) {
        return 0;
    }
    *statement = 0;
    return 1;
}

int CKuvDriverEntry::AllocateCursor(CKuvRequestContext* context, KuvServiceHandle statement,
                                    KuvServiceHandle* cursor, const CKuvIdentifier* name,
                                    std::int32_t scroll, std::int32_t sensitivity) {
    if (!KuvRequireArgument(context) || !KuvRequireArgument(cursor)) return 0;
    *cursor = 0;
    auto* prepared = object_of<CKuvStatementBase>(statement);
    if (!prepared) return 0;
    CKuvCursorBase* made = nullptr;
    if (!prepared->AllocateCursor(&made, name, scroll, sensitivity)) return 0;
    *cursor = handle_of(made);
    return 1;
}

int CKuvDriverEntry::OpenCursor(CKuvRequestContext* context, KuvServiceHandle cursor) {
    if (!KuvRequireArgument(context)) return 0;
    auto* open = object_of<CKuvCursorBase>(cursor);
    return open ? open->Open() : 0;
}

int CKuvDriverEntry::CloseCursor(CKuvRequestContext* context, KuvServiceHandle cursor) {
    if (!KuvRequireArgument(context)) return 0;
    auto* open = object_of<CKuvCursorBase>(cursor);
    return open ? open->Close() : 0;
}

int CKuvDriverEntry::Fetch(CKuvRequestContext* context, KuvServiceHandle cursor,
                           std::int32_t orientation, std::int32_t offset) {
    if (!KuvRequireArgument(context)) return 0;
    // A handle that names a connection or a statement is refused by object_of, so the call below
    // reaches only cursors.
    auto* open = object_of<CKuvCursorBase>(cursor);
    return open ? open->Fetch(orientation, offset) : 0;
}

int CKuvDriverEntry::ConnectionExtra(CKuvRequestContext* context, KuvServiceHandle connection) {
    if (!KuvRequireArgument(context)) return 0;
    auto* open = object_of<CKuvConnectionBase>(connection);
    return open && open->ConnectionExtra();
}

int CKuvDriverEntry::GetInfo(CKuvRequestContext* context, KuvServiceHandle object,
                             std::int32_t item, std::int32_t* value) {
    if (!KuvRequireArgument(context) || !KuvRequireArgument(value)) return 0;
    auto* handle = object_of<CKuvDriverHandle>(object);
    if (!handle) return 0;
    // Only a connection can be answered by its session, and only with digit 2 at 2. Without a
    // session the connection answers for itself, as other objects do.
    if (handle->Kind() == kKuvKindConnection && VersionDigit(2) == 2) {
        auto* connection = static_cast<CKuvConnectionBase*>(handle);
        if (CKuvSession* session = KuvSessionOf(*connection)) return session->GetInfo(item, value);
    }
    return handle->GetInfo(item, value);
}
