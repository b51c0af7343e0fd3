// The back end's start and stop and its driver object.
#include "sqldriver/sqlserver/sqlsrv_driver.h"

#include <atomic>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/runtime_start.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_list.h"
#include "sqldriver/sqlserver/sqlsrv_messages.h"
#include "standins/dblib/dblib.h"

namespace {

constexpr EKuvErrorCode kKuvErrSqlSrvDisconnectInTransaction = 9473;  // 25001

std::atomic<bool> g_dblib_started{false};

}  // namespace

int KuvSqlSrvInit() {
    // A repeated call skips the start, while a failed dbinit leaves the flag false so that a later
    // call tries again. The test and the store further down are separate steps, so starting
    // belongs on one thread.
    if (!g_dblib_started && dbinit() == DB_SUCCEED) {
        dberrhandle(KuvSqlSrvErrorHandler);
        dbmsghandle(KuvSqlSrvMessageHandler);
        g_dblib_started = true;
    }
    // The answer speaks for the message file alone; whether the client library started is told by
    // KuvSqlSrvStarted and by the driver's Initialize.
    return KuvOpenServerMessages("kuvssrv.xmx");
}

int KuvSqlSrvExit() {
    // exchange clears the flag and tells its old value in one step, so repeated calls run dbexit
    // once for each start.
    if (g_dblib_started.exchange(false)) dbexit();
    KuvCloseServerMessages();
    return 1;
}

int KuvSqlSrvStarted() {
    return g_dblib_started ? 1 : 0;
}

CKuvDriver* KuvCreateSqlSrvDriver() {
    return new CKuvSqlSrvDriver;
}

CKuvSqlSrvDriver::~CKuvSqlSrvDriver() {
    // KuvTry keeps an error raised while closing from leaving the destructor.
    KuvTry([&] { CloseAll(); });
}

int CKuvSqlSrvDriver::Initialize() {
    if (g_dblib_started) return 1;
    KuvSqlSrvAddMessage(kKuvSqlSrvMsgInitFailed);
    return 0;
}

// Deletes from the head, newest connection first. Nothing here moves first_ on, so the loop ends
// because the connection's destructor unlinks it.
int CKuvSqlSrvDriver::CloseAll() {
    while (first_) delete first_;  // each leaves the list as it goes
    return 1;
}

int CKuvSqlSrvDriver::Identify(CKuvUcStr* text) {
    if (!KuvRequireArgument(text)) return 0;
    *text = "KUV-130130000-SQLSRV-0001-SQL2-Velmoran SQL-Server driver";
    return 1;
}

int CKuvSqlSrvDriver::Connect(CKuvConnectionBase** connection, const CKuvUcStr* server,
                              const CKuvUcStr* user, const CKuvUcStr* password) {
    if (!KuvRequireArgument(connection) || !KuvRequireArgument(server) ||
        !KuvRequireArgument(user) || !KuvRequireArgument(password)) {
        return 0;
    }
    *connection = nullptr;
    CKuvRequestContextBase* context = KuvCurrentContext();
    void* earlier = context ? context->BackendData() : nullptr;
    CKuvSqlSrvConnection* made = nullptr;
    if (!KuvTry([&] {
            made = new CKuvSqlSrvConnection(this);
            // The connection is set on the context before the login, so that code running during
            // the login can find it there. The earlier value is put back if the login fails.
            if (context) context->SetBackendData(made);
            made->Login(*server, *user, *password);
        })) {
        // The code is read before the clean-up, which could disturb the error state, and raised
        // again once the context is restored. `made` is still null when the constructor failed,
        // and deleting null does nothing.
        const EKuvErrorCode code = KuvErrorCode();
        delete made;
        if (context) context->SetBackendData(earlier);
        return KuvRaise(code);
    }
    *connection = made;
    return 1;
}

int CKuvSqlSrvDriver::Disconnect(CKuvConnectionBase** connection) {
    if (!KuvRequireArgument(connection) || !KuvRequireArgument(*connection)) return 0;
    // A connection of another back end casts to null and is refused as a bad argument.
    auto* open = dynamic_cast<CKuvSqlSrvConnection*>(*connection);
    if (!KuvRequireArgument(open)) return 0;
    if (open->TransactionOpen())
        return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvDisconnectInTransaction);
    *connection = nullptr;
    // The caller's pointer is already cleared, so it never points at a deleted connection.
    delete open;
    return 1;
}

void CKuvSqlSrvDriver::Link(CKuvSqlSrvConnection* connection) {
    KuvSqlSrvLinkFirst(first_, connection);
}

void CKuvSqlSrvDriver::Unlink(CKuvSqlSrvConnection* connection) {
    KuvSqlSrvUnlink(first_, connection);
}
