// Outgoing connections to other servers' driver processes.
#include "sqldriver/service/ipc/client/outgoing_connection.h"

#include <memory>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/profile.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/day_time_interval.h"

namespace {

// Opens connections to other servers and reuses them by server name from a list that owns them.
// KuvFindOutgoingConnection returns the handle of an open connection if the login fits, and
// otherwise runs Open, which connects, applies the session keys of the profile and makes the
// transaction read only. Statements go out through Send, which relies on the service, context and
// handle that Open has set. Close ends the session and drops the context, so a second call, such
// as the destructor's, sends nothing.
inline constexpr EKuvErrorCode kKuvErrRejected = 2052;  // 08004

// One session key of the server's section and the condition of its failure.
struct SessionKey {
    const char* key;
    EKuvErrorCode failure;
};
// Applied in this order, the catalog before the schema.
constexpr SessionKey kSessionKeys[] = {
    {"CATALOG", 15616}, {"SCHEMA", 16128}, {"TIMEZONE", 8713}, {"NAMES", 11264}};

// The statement that sets `key` to `value`.
CKuvUcStr SessionStatement(const char* key, const CKuvUcStr& value) {
    CKuvUcStr statement;
    if (std::string_view(key) == "TIMEZONE") {
        statement = "SET TIME ZONE ";
        if (value.CompareNoCase("LOCAL") == 0) {
            statement.Append("LOCAL");
        } else {
            CKuvDayTimeInterval zone(kKuvHourToMinute, 2);
            zone.SetString(value);  // raises for a value that does not parse
            CKuvUcStr literal;
            zone.GetLiteral(literal);
            statement.AppendStr(literal);
        }
        return statement;
    }
    // Any key other than the two tested here becomes SET NAMES, so a key added to the table needs
    // a branch of its own.
    statement = std::string_view(key) == "CATALOG"  ? "SET CATALOG "
                : std::string_view(key) == "SCHEMA" ? "SET SCHEMA "
                                                    : "SET NAMES ";
    statement.AppendStr(KuvQuotedLiteral(value));
    return statement;
}

}  // namespace

CKuvUcStr KuvQuotedLiteral(const CKuvUcStr& value) {
    CKuvUcStr literal("'");
    for (int i = 0; i < value.Length(); ++i) {
        const char16_t unit = value.Data()[i];
        literal.AppendChar(unit);
        // Doubling keeps a quote in the value from ending the literal: O'Brien becomes 'O''Brien'.
        if (unit == u'\'') literal.AppendChar(unit);
    }
    literal.AppendChar(u'\'');
    return literal;
}

CKuvOutgoingConnection::~CKuvOutgoingConnection() {
    Close();
}

void CKuvOutgoingConnection::Send(const CKuvUcStr& statement) {
    service_->ExecuteImmediate(context_, handle_, &statement);
}

int CKuvOutgoingConnection::Open(CKuvService* service, CKuvRequestContext* caller,
                                 const CKuvUcStr& server, const CKuvUcStr& user,
                                 const CKuvUcStr& password) {
    auto profile = std::make_unique<CKuvConfig>();
    const bool opened = KuvTry([&] {
        context_ = new CKuvRequestContext;
        context_->Create(10);
        service_ = service;
        handle_ = 0;
        server_ = server;
        user_ = user;
        password_ = password;
        service_->Connect(context_, &handle_, &server, &user, &password);
        for (const SessionKey& key : kSessionKeys) {
            // Each key has its own KuvTry, so one that fails does not stop the rest; without a
            // caller context the failure is dropped.
            if (!KuvTry([&] {
                    CKuvUcStr value;
                    if (profile->GetValue(server, CKuvUcStr(key.key), &value) &&
                        value.Length() > 0) {
                        Send(SessionStatement(key.key, value));
                    }
                })) {
                if (caller) caller->AddCondition(key.failure);
            }
        }
        profile.reset();
        // Outside the inner KuvTry, so a failure here fails the whole open.
        Send(CKuvUcStr("SET TRANSACTION READ ONLY"));
    });
    if (!opened) {
        // Taken before the cleanup, so that the code raised below is that of the original failure.
        const EKuvErrorCode code = KuvErrorCode();
        delete context_;
        // A null context makes the later Close skip both the rollback and the disconnect.
        context_ = nullptr;
        KuvRaise(code);
    }
    return 1;
}

void CKuvOutgoingConnection::Close() {
    if (service_ && context_ && handle_ != 0) {
        // Separate from the disconnect, so that a failed rollback does not prevent it.
        KuvTry([&] { Send(CKuvUcStr("ROLLBACK")); });
        KuvTry([&] { service_->Disconnect(context_, &handle_); });
    }
    delete context_;
    context_ = nullptr;
    server_.Free();
    password_.Free();
}

bool CKuvOutgoingConnection::SameLogin(const CKuvUcStr& user, const CKuvUcStr& password) const {
    // Both must be empty to accept any login; an empty user with a password is still compared.
    if (user.Length() == 0 && password.Length() == 0) return true;
    return user.Compare(user_) == 0 && password.Compare(password_) == 0;
}

KuvServiceHandle KuvFindOutgoingConnection(CKuvList& list, CKuvService* service,
                                           CKuvRequestContext* caller, const CKuvUcStr& server,
                                           const CKuvUcStr& user, const CKuvUcStr& password) {
    for (int i = 0; i < list.Count(); ++i) {
        auto* open = static_cast<CKuvOutgoingConnection*>(list.GetAt(i));
        if (open && open->ServerName().Compare(server) == 0) {
            // Raised even though a connection is open, because a second login to the same server
            // must not read through the first one's session.
            if (!open->SameLogin(user, password)) KuvRaiseError(kKuvErrRejected);
            return open->Handle();
        }
    }
    auto connection = std::make_unique<CKuvOutgoingConnection>();
    connection->Open(service, caller, server, user, password);
    const KuvServiceHandle handle = connection->Handle();
    // Reached only after Open succeeded, so the list holds no half-opened connection; release
    // passes ownership to the list, which is why the handle is read first.
    list.AddTail(connection.release());
    return handle;
}
