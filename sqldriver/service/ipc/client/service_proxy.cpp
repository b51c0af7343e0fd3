// The client proxy: keys, registries and the request operations over transports.
#include "sqldriver/service/ipc/client/service_proxy.h"

#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/handle_registry.h"
#include "sqldriver/service/ipc/client/launcher.h"
#include "sqldriver/service/ipc/client/proxy_command.h"
#include "sqldriver/service/ipc/client/transport.h"

namespace {

// Turns service calls into requests on the transport stored under the caller's key. Request
// operations other than Initialize and GetInfo go through Run, which opens the command frame,
// checks with Ready that the proxy is initialised, runs the operation's lambda, and raises a
// failure once the frame is closed. Connect gets its transport from the launcher; statements clone
// their connection's transport and cursors their statement's, and the keys stored on the way let
// an owner's release find its children. The state sits in a Body shared by clones, so initialising
// or terminating one copy does it for the others.
inline constexpr EKuvErrorCode kKuvErrNameInUse = 2050;
inline constexpr EKuvErrorCode kKuvErrNoConnection = 2051;
inline constexpr EKuvErrorCode kKuvErrConnectionFailure = 2054;
inline constexpr EKuvErrorCode kKuvErrDisconnect = 258;

std::int32_t KeyOf(KuvServiceHandle handle) {
    return static_cast<std::int32_t>(handle);
}

// A null text is accepted and sent as an empty string. The empty object is static because the
// function returns a reference, which has to outlive the call.
const CKuvUcStr& TextOf(const CKuvUcStr* text) {
    static const CKuvUcStr empty;
    return text ? *text : empty;
}

// Call it only inside a KuvTry, as the operations do. With no frame open a raise returns, and the
// caller would go on to use the null pointer.
void Require(const void* argument) {
    if (!argument) KuvRaise(kKuvErrInvalidArguments);
}

}  // namespace

// What an initialised proxy owns. It is separate from Body so that Uninitialize can drop all of it
// while clones still point to the Body.
struct CKuvServiceProxy::Registries {
    // Declared first so that it is destroyed last: members go in reverse order of declaration,
    // after the destructor's body has emptied the registries.
    CKuvLauncher launcher;
    CKuvHandleRegistry connections, statements, cursors;

    static void* operator new(std::size_t size) { return CKuvObject::operator new(size); }
    static void operator delete(void* pointer) { CKuvObject::operator delete(pointer); }
    // Each loop takes the entry at position 0 until none is left, so it needs no index that would
    // go stale as the registry shrinks.
    ~Registries() {
        // Cursors, statements, connections, then the launcher, in that order.
        while (cursors.Count() > 0) cursors.Remove(cursors.At(0).key);
        while (statements.Count() > 0) statements.Remove(statements.At(0).key);
        while (connections.Count() > 0) connections.Remove(connections.At(0).key);
    }

    // The entry of a connection key, or 2051.
    KuvProxyEntry& Connection(KuvServiceHandle key) const {
        // Looked up with FindOrNull so that a missing key gets the connection code chosen here.
        KuvProxyEntry* entry = connections.FindOrNull(KeyOf(key));
        if (!entry) KuvRaise(kKuvErrNoConnection);
        return *entry;
    }
    // Drops the cursors and statements of a connection.
    void DropChildrenOf(std::int32_t connection) {
        // A 0 leaves that criterion out: for connection 7, RemoveWhere(7, 0) drops its cursors
        // whatever statement they belong to. The connection's own entry is left for the caller to
        // remove.
        cursors.RemoveWhere(connection, 0);
        statements.RemoveWhere(connection, 0);
    }
};

// The count starts at 1 for the proxy that creates the Body; a clone adds one and a destructor
// takes one away. While initialised is 1, registries is not null, and Ready's callers dereference
// it on that promise.
struct CKuvServiceProxy::Body {
    int references = 1;
    Registries* registries = nullptr;  // null until Initialize
    int initialised = 0;

    static void* operator new(std::size_t size) { return CKuvObject::operator new(size); }
    static void operator delete(void* pointer) { CKuvObject::operator delete(pointer); }
};

CKuvServiceProxy::CKuvServiceProxy() {
    try {
        body_ = new Body;
    } catch (const std::bad_alloc&) {
        // The failure is not reported here. Initialize and Ready find the null later and raise
        // kKuvErrInsufficientMemory.
        body_ = nullptr;
    }
}

CKuvServiceProxy::CKuvServiceProxy(Body* shared) : body_(shared) {
    ++body_->references;
}

CKuvServiceProxy::~CKuvServiceProxy() {
    // A proxy cloned once has a count of 2: the first destructor leaves 1 and deletes nothing, the
    // second reaches 0. The registries go first because the pointer to them is in the Body.
    if (body_ && --body_->references == 0) {
        delete body_->registries;
        delete body_;
    }
}

CKuvObject* CKuvServiceProxy::Clone() const {
    if (!body_) KuvRaise(kKuvErrInsufficientMemory);
    return new CKuvServiceProxy(body_);
}

// Run and GetInfo call this inside a KuvTry, which it needs: its raises must leave the function
// before the last line dereferences body_.
CKuvServiceProxy::Body& CKuvServiceProxy::Ready() const {
    if (!body_) KuvRaise(kKuvErrInsufficientMemory);
    if (!body_->initialised) KuvRaise(kKuvErrConnectionFailure);
    return *body_;
}

// The Body itself stays, so Initialize can be called again. An operation that calls this must do
// so as its last step, because the registries it was handed are deleted here. Null registries are
// fine, as when Initialize fails before making them.
void CKuvServiceProxy::Uninitialize(Body& body) {
    body.initialised = 0;
    delete body.registries;
    body.registries = nullptr;
}

// Gives 1 on success. As an example, Disconnect with a key that is no connection: Connection
// raises 2051, KuvTry returns false, refused becomes 2051, Failed records it in the context, the
// frame's scope ends, and the last KuvRaise passes 2051 to the caller.
template <class Operation>
int CKuvServiceProxy::Run(CKuvRequestContext* context, std::int32_t command, bool keep_nested,
                          Operation&& operation) {
    if (!context) return KuvRaise(kKuvErrInvalidArguments);  // returns with no frame open
    EKuvErrorCode refused = 0;
    {
        KuvProxyCommand frame(context, command,
                              keep_nested ? KuvProxyCommand::Conditions::kClearUnlessNested
                                          : KuvProxyCommand::Conditions::kClear);
        // Ready is evaluated inside the KuvTry too, so a missing body or an uninitialised proxy is
        // recorded in the context just as a failed request is.
        if (!KuvTry([&] {
                using Result = std::invoke_result_t<Operation&, Registries&, KuvProxyCommand&>;
                // A lambda without a result can report failure only by raising. One with a result,
                // such as Fetch's, hands back a code, where 0 means success.
                if constexpr (std::is_void_v<Result>) {
                    operation(*Ready().registries, frame);
                } else {
                    refused = operation(*Ready().registries, frame);
                }
            })) {
            refused = KuvErrorCode();
        }
        // Has to come before the scope closes, since the frame is what knows the context.
        if (refused != 0) frame.Failed(refused);
    }
    // Raised once the frame is gone, so that the throw meets no clean-up on its way out.
    if (refused != 0) return KuvRaise(refused);
    return 1;
}

// Does not go through Run, because Run calls Ready, which refuses the proxy until this method has
// set the initialised flag.
int CKuvServiceProxy::Initialize(CKuvRequestContext* context) {
    if (!context) return KuvRaise(kKuvErrInvalidArguments);
    if (!body_) return KuvRaise(kKuvErrInsufficientMemory);
    KuvProxyCommand frame(context);
    if (!KuvTry([&] {
            if (KuvStartupError() != 0) KuvRaise(KuvStartupError());
            // A repeated call keeps the existing registries, and with them the keys already handed
            // out.
            if (!body_->registries) body_->registries = new Registries;
            body_->initialised = 1;
        })) {
        const EKuvErrorCode code = KuvErrorCode();
        Uninitialize(*body_);
        frame.Failed(code);
        KuvRaise(code);
        return 0;
    }
    return 1;
}

// The value in *connection matters on entry: a live connection key is refused with 2050 and a live
// statement or cursor key with 40971, so callers must set the variable before the first call. It
// is set to 0 before the attempt and holds 0 if the attempt fails.
int CKuvServiceProxy::Connect(CKuvRequestContext* context, KuvServiceHandle* connection,
                              const CKuvUcStr* server, const CKuvUcStr* user,
                              const CKuvUcStr* password) {
    return Run(context, kKuvCommandConnect, false, [&](Registries& r, KuvProxyCommand&) {
        Require(connection);
        if (r.connections.Contains(KeyOf(*connection))) KuvRaise(kKuvErrNameInUse);
        if (r.statements.Contains(KeyOf(*connection)) || r.cursors.Contains(KeyOf(*connection))) {
            KuvRaise(kKuvErrInvalidArguments);
        }
        *connection = 0;
        const std::int32_t key = r.connections.Add();
        if (!KuvTry([&] {
                KuvProxyEntry& entry = r.connections.Find(key);
                entry.transport = r.launcher.LocateDriver(TextOf(server));
                entry.server_handle = entry.transport->SendConnect(*context, TextOf(server),
                                                                   TextOf(user), TextOf(password));
            })) {
            // Takes back the entry added above. Left in place, it would be a connection the server
            // never confirmed, and Terminate would try to disconnect it.
            r.connections.Remove(key);
            KuvRaise(KuvErrorCode());
        }
        *connection = static_cast<KuvServiceHandle>(key);
    });
}

int CKuvServiceProxy::Disconnect(CKuvRequestContext* context, KuvServiceHandle* connection) {
    return Run(context, kKuvCommandDisconnect, true, [&](Registries& r, KuvProxyCommand&) {
        Require(connection);
        KuvProxyEntry& entry = r.Connection(*connection);
        // The request goes first. If it raises, the lines below are skipped, so the connection,
        // its statements and its cursors stay registered and *connection keeps its value.
        entry.transport->SendDisconnect(*context, entry.server_handle, 0);
        // Children are dropped while the entry still exists to supply its key; after the Remove
        // below, entry must not be used.
        r.DropChildrenOf(entry.key);
        r.connections.Remove(entry.key);
        *connection = 0;
    });
}

int CKuvServiceProxy::ExecuteImmediate(CKuvRequestContext* context, KuvServiceHandle connection,
                                       const CKuvUcStr* text) {
    // Conditions are kept when nested because TerminateWithRollback calls this for one connection
    // after another in its own frame. Clearing them would lose the failures recorded for earlier
    // connections.
    return Run(context, kKuvCommandExecuteImmediate, true, [&](Registries& r, KuvProxyCommand&) {
        KuvProxyEntry& entry = r.Connection(connection);
        entry.transport->SendExecuteImmediate(*context, entry.server_handle, TextOf(text));
    });
}

int CKuvServiceProxy::RunConnectionCommand(CKuvRequestContext* context, KuvServiceHandle connection,
                                           const CKuvUcStr* command) {
    // Sets the same command code as ExecuteImmediate, so the context does not tell the two apart,
    // but clears the conditions even when nested.
    return Run(context, kKuvCommandExecuteImmediate, false, [&](Registries& r, KuvProxyCommand&) {
        KuvProxyEntry& entry = r.Connection(connection);
        entry.transport->SendRunConnectionCommand(*context, entry.server_handle, TextOf(command));
    });
}

int CKuvServiceProxy::ExecuteOnEngine(CKuvRequestContext* context, KuvServiceHandle connection,
                                      const CKuvUcStr* text) {
    return Run(context, kKuvCommandExecuteImmediate, false, [&](Registries& r, KuvProxyCommand&) {
        KuvProxyEntry& entry = r.Connection(connection);
        entry.transport->SendExecuteOnEngine(*context, entry.server_handle, TextOf(text));
    });
}

// The value in *statement matters on entry: a live cursor key is refused, a live statement key
// means that statement is replaced, and a key unknown to both registries is simply overwritten on
// success.
int CKuvServiceProxy::PrepareWith(CKuvRequestContext* context, KuvServiceHandle connection,
                                  KuvServiceHandle* statement, const CKuvUcStr* text,
                                  bool on_engine) {
    return Run(context, kKuvCommandPrepare, false, [&](Registries& r, KuvProxyCommand& frame) {
        Require(statement);
        KuvProxyEntry& owner = r.Connection(connection);
        if (r.cursors.Contains(KeyOf(*statement))) KuvRaise(kKuvErrInvalidArguments);
        if (KuvProxyEntry* existing = r.statements.FindOrNull(KeyOf(*statement))) {
            // With on_engine, a statement of another connection is refused: if it belongs to
            // connection 2 and the call names connection 1, the result is 40971. Without on_engine
            // the same statement is freed and replaced.
            if (on_engine && existing->connection_key != owner.key) {
                KuvRaise(kKuvErrInvalidArguments);
            }
            // Runs in a nested frame on the same context and also drops the old statement's
            // cursors. It sets *statement to 0, so if the new prepare fails the old statement is
            // gone and the caller holds 0. The owner reference stays usable, as the connections
            // are not touched.
            FreeStatement(context, statement);
            // The nested frame left its deallocate code in the context, and its end restores only
            // the current context, not the command code.
            frame.SetCommand(kKuvCommandPrepare);
        }
        const std::int32_t key = r.statements.Add();
        if (!KuvTry([&] {
                KuvProxyEntry& entry = r.statements.Find(key);
                entry.connection_key = owner.key;
                // The statement gets a clone and not the connection's own transport object, so
                // removing the statement leaves the connection's transport in place.
                entry.transport = owner.transport->Clone();
                entry.server_handle = on_engine ? entry.transport->SendPrepareOnEngine(
                                                      *context, owner.server_handle, TextOf(text))
                                                : entry.transport->SendPrepare(
                                                      *context, owner.server_handle, TextOf(text));
            })) {
            r.statements.Remove(key);
            KuvRaise(KuvErrorCode());
        }
        *statement = static_cast<KuvServiceHandle>(key);
    });
}

int CKuvServiceProxy::Prepare(CKuvRequestContext* context, KuvServiceHandle connection,
                              KuvServiceHandle* statement, const CKuvUcStr* text) {
    return PrepareWith(context, connection, statement, text, false);
}

int CKuvServiceProxy::PrepareOnEngine(CKuvRequestContext* context, KuvServiceHandle connection,
                                      KuvServiceHandle* statement, const CKuvUcStr* text) {
    return PrepareWith(context, connection, statement, text, true);
}

int CKuvServiceProxy::Execute(CKuvRequestContext* context, KuvServiceHandle statement) {
    return Run(context, kKuvCommandExecute, false, [&](Registries& r, KuvProxyCommand&) {
        KuvProxyEntry& entry = r.statements.Find(KeyOf(statement));
        entry.transport->SendExecute(*context, entry.server_handle);
    });
}

int CKuvServiceProxy::FreeStatement(CKuvRequestContext* context, KuvServiceHandle* statement) {
    // Conditions are kept when nested because PrepareWith calls this to replace a statement.
    return Run(context, kKuvCommandDeallocatePrepare, true, [&](Registries& r, KuvProxyCommand&) {
        Require(statement);
        KuvProxyEntry& entry = r.statements.Find(KeyOf(*statement));
        entry.transport->SendFreeStatement(*context, entry.server_handle);
        // Selects by statement alone, leaving the connection's other cursors. It has to precede
        // the next Remove, which ends the entry whose key is read here.
        r.cursors.RemoveWhere(0, entry.key);
        r.statements.Remove(entry.key);
        *statement = 0;
        context->DeleteAreas();
    });
}

int CKuvServiceProxy::AllocateCursor(CKuvRequestContext* context, KuvServiceHandle statement,
                                     KuvServiceHandle* cursor, const CKuvIdentifier* name,
                                     std::int32_t option1, std::int32_t option2) {
    return Run(context, kKuvCommandAllocateCursor, false, [&](Registries& r, KuvProxyCommand&) {
        Require(cursor);
        KuvProxyEntry& owner = r.statements.Find(KeyOf(statement));
        const std::int32_t given = KeyOf(*cursor);
        // A live key of any of the three kinds is refused. Unlike a prepare, this never replaces
        // an existing object, so *cursor must not hold a live key on entry.
        if (r.connections.Contains(given) || r.statements.Contains(given) ||
            r.cursors.Contains(given)) {
            KuvRaise(kKuvErrInvalidArguments);
        }
        *cursor = 0;
        CKuvIdentifier cursor_name = name ? *name : CKuvIdentifier();
        const std::int32_t key = r.cursors.Add();
        if (!KuvTry([&] {
                KuvProxyEntry& entry = r.cursors.Find(key);
                // Both owners are stored so that either can find the cursor. A cursor on statement
                // 4 of connection 2 holds (2, 4): it is dropped by RemoveWhere(2, 0) when the
                // connection goes and by RemoveWhere(0, 4) when the statement is freed.
                entry.connection_key = owner.connection_key;
                entry.statement_key = owner.key;
                entry.transport = owner.transport->Clone();
                entry.server_handle = entry.transport->SendAllocateCursor(
                    *context, owner.server_handle, cursor_name, static_cast<std::uint32_t>(option1),
                    static_cast<std::uint32_t>(option2));
            })) {
            r.cursors.Remove(key);
            KuvRaise(KuvErrorCode());
        }
        *cursor = static_cast<KuvServiceHandle>(key);
    });
}

int CKuvServiceProxy::OpenCursor(CKuvRequestContext* context, KuvServiceHandle cursor) {
    return Run(context, kKuvCommandOpen, false, [&](Registries& r, KuvProxyCommand&) {
        KuvProxyEntry& entry = r.cursors.Find(KeyOf(cursor));
        entry.transport->SendOpenCursor(*context, entry.server_handle);
    });
}

// The entry stays registered, so OpenCursor still finds the key afterwards. It goes only with its
// statement, its connection or the registries.
int CKuvServiceProxy::CloseCursor(CKuvRequestContext* context, KuvServiceHandle cursor) {
    return Run(context, kKuvCommandClose, false, [&](Registries& r, KuvProxyCommand&) {
        KuvProxyEntry& entry = r.cursors.Find(KeyOf(cursor));
        entry.transport->SendCloseCursor(*context, entry.server_handle);
    });
}

int CKuvServiceProxy::Fetch(CKuvRequestContext* context, KuvServiceHandle cursor,
                            std::int32_t orientation, std::int32_t offset) {
    // A fetch past the last row is refused by the reply: its code is raised once, by Run.
    return Run(context, kKuvCommandFetch, false, [&](Registries& r, KuvProxyCommand&) {
        KuvProxyEntry& entry = r.cursors.Find(KeyOf(cursor));
        // Keeps a refusal in the reply apart from a raised failure: the code comes back through
        // the pointer, and returning it lets Run record and raise it.
        EKuvErrorCode refused = 0;
        entry.transport->SendFetch(*context, entry.server_handle,
                                   static_cast<std::uint32_t>(orientation), offset, &refused);
        return refused;
    });
}

int CKuvServiceProxy::ConnectionExtra(CKuvRequestContext* context, KuvServiceHandle connection) {
    return Run(context, kKuvCommandNone, false, [&](Registries& r, KuvProxyCommand&) {
        KuvProxyEntry& entry = r.Connection(connection);
        entry.transport->SendConnectionExtra(*context, entry.server_handle);
    });
}

int CKuvServiceProxy::GetInfo(CKuvRequestContext* context, KuvServiceHandle object,
                              std::int32_t item, std::int32_t* value) {
    // With no command frame here, a failure adds no condition of its own to the context; the
    // caller gets the code only through the raise below.
    if (!KuvTry([&] {
            Require(context);
            Require(value);
            Registries& r = *Ready().registries;
            // The registries are tried in the order connections, statements, cursors, and the
            // first match is used.
            KuvProxyEntry* entry = r.connections.FindOrNull(KeyOf(object));
            if (!entry) entry = r.statements.FindOrNull(KeyOf(object));
            if (!entry) entry = r.cursors.FindOrNull(KeyOf(object));
            if (!entry) KuvRaise(kKuvErrInvalidArguments);
            *value = static_cast<std::int32_t>(entry->transport->SendGetInfo(
                *context, entry->server_handle, static_cast<std::uint32_t>(item)));
        })) {
        return KuvRaise(KuvErrorCode());  // returns 0 with no frame open
    }
    return 1;
}

int CKuvServiceProxy::Terminate(CKuvRequestContext* context) {
    return Run(context, kKuvCommandDisconnect, false, [&](Registries& r, KuvProxyCommand&) {
        std::vector<std::int32_t> keys;
        // The keys are copied because the second loop removes entries, which would shift positions
        // in the registry.
        for (int i = 0; i < r.connections.Count(); ++i) keys.push_back(r.connections.At(i).key);
        for (const std::int32_t key : keys) {
            KuvProxyEntry& entry = r.connections.Find(key);
            // Each connection has its own KuvTry, so one failed disconnect becomes a condition and
            // the remaining connections are still tried.
            if (!KuvTry([&] {
                    entry.transport->SendDisconnect(*context, entry.server_handle, 0);
                    r.DropChildrenOf(key);
                    entry.connection_key = -1;  // disconnected
                })) {
                KuvAddProxyCondition(*context, KuvErrorCode());
            }
        }
        for (const std::int32_t key : keys) {
            // With connections 1, 2 and 3 where 2 fails, 1 and 3 carry the mark and are removed
            // here. Connection 2 keeps its entry and children, Count is 1, and 258 is raised.
            if (r.connections.Find(key).connection_key == -1) r.connections.Remove(key);
        }
        if (r.connections.Count() > 0) KuvRaiseError(kKuvErrDisconnect);
        Uninitialize(*body_);
    });
}

int CKuvServiceProxy::TerminateWithRollback(CKuvRequestContext* context) {
    const CKuvUcStr rollback("RollBack");
    return Run(context, kKuvCommandDisconnect, false, [&](Registries& r, KuvProxyCommand&) {
        std::vector<std::int32_t> keys;
        for (int i = 0; i < r.connections.Count(); ++i) keys.push_back(r.connections.At(i).key);
        for (const std::int32_t key : keys) {
            // A failed rollback is recorded and does not keep the connection from being
            // disconnected.
            if (!KuvTry([&] {
                    ExecuteImmediate(context, static_cast<KuvServiceHandle>(key), &rollback);
                })) {
                KuvAddProxyCondition(*context, KuvErrorCode());
            }
            KuvProxyEntry& entry = r.connections.Find(key);
            if (!KuvTry(
                    [&] { entry.transport->SendDisconnect(*context, entry.server_handle, 1); })) {
                KuvAddProxyCondition(*context, KuvErrorCode());
            }
            // Done even when the disconnect failed, unlike in Terminate: Uninitialize drops the
            // registries whatever happened, so no connection survives this call.
            r.DropChildrenOf(key);
        }
        Uninitialize(*body_);
    });
}
