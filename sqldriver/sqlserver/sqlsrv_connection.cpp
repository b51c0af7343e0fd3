// The connection record: its life, its information items, and what the client library's
// handlers collect and the check after each call reports.
#include "sqldriver/sqlserver/sqlsrv_connection.h"

#include <cstdio>
#include <string>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_driver.h"
#include "sqldriver/sqlserver/sqlsrv_list.h"
#include "sqldriver/sqlserver/sqlsrv_messages.h"
#include "sqldriver/sqlserver/sqlsrv_node_factory.h"
#include "sqldriver/sqlserver/sqlsrv_statement.h"
#include "sqldriver/sqlserver/sqlsrv_table.h"

namespace {

// Keeps the state of one server connection and turns what the client library reports into
// conditions of the current request. During a library call the handlers look up the connection
// through the thread's request context and store errors and messages in it. CheckResult must
// follow the call: it drops the reports on success, or records them and raises. The connection
// also heads the lists of its statements and tables, which it deletes before it closes the server
// connection.
constexpr std::uint32_t kSqlSrvCapabilities = 0xE7181C0F;
// This bit is clear in the base mask, whose low byte is 0x0F; adding it makes that byte 0x8F.
constexpr std::uint32_t kSqlSrvCapInformationSchema = 0x80;

// Without a request context there is nowhere to record the text, and it is dropped.
// CommitCondition comes last, once code and text are both set.
void AddServerCondition(const char* text) {
    CKuvRequestContextBase* context = KuvCurrentContext();
    if (!context) return;
    context->SetConditionCode(kKuvErrDbmsDriver);
    context->SetConditionText(CKuvUcStr(text));
    context->CommitCondition();
}

}  // namespace

// The cast is unchecked: it relies on the context's back-end data being a connection of this back
// end.
CKuvSqlSrvConnection* KuvSqlSrvCurrentConnection() {
    CKuvRequestContextBase* context = KuvCurrentContext();
    return context ? static_cast<CKuvSqlSrvConnection*>(context->BackendData()) : nullptr;
}

CKuvSqlSrvConnection::CKuvSqlSrvConnection(CKuvSqlSrvDriver* driver) : driver_(driver) {
    driver_->Link(this);
}

CKuvSqlSrvConnection::~CKuvSqlSrvConnection() {
    while (statements_) delete statements_;  // each statement unlinks itself
    Release();  // the session's statements may still reach the server connection and its tables
    while (tables_) delete tables_;  // each table access unlinks itself, with its scans
    driver_->Unlink(this);
    KuvMemFree(result_column_types_);
    // process_ is null until a server connection has been opened. An active command is cancelled
    // before the close, and the login record is freed after it.
    if (process_) {
        if (command_active_) dbcancel(process_);
        dbclose(process_);
    }
    if (login_) dbfreelogin(login_);
    KuvMemFree(server_);
}

int CKuvSqlSrvConnection::GetInfo(std::int32_t item, std::int32_t* value) {
    if (!KuvRequireArgument(value)) return 0;
    switch (item) {
        case 0: {
            // Built unsigned because the top bit is set; the caller receives a negative number and
            // has to read it as bits.
            std::uint32_t mask = kSqlSrvCapabilities;
            if (!autocommit_) mask |= kKuvCapExplicitTransactions;
            if (information_schema_) mask |= kSqlSrvCapInformationSchema;
            *value = static_cast<std::int32_t>(mask);
            break;
        }
        // An open transaction is reported as 0 under autocommit.
        case 1:
            *value = transaction_open_ && !autocommit_ ? 1 : 0;
            break;
        case 8:
        case 9:
            *value = 463870;
            break;
        case 10:
            *value = 1;
            break;
        // An unknown item is no error: it gives 0 and the call still succeeds.
        default:
            *value = 0;
    }
    return 1;
}

CKuvNodeFactory* CKuvSqlSrvConnection::CreateNodeFactory() {
    return new CKuvSqlSrvNodeFactory;
}

void CKuvSqlSrvConnection::SetTargetName(std::string name) {
    target_name_ = std::move(name);
}

// There is room for one error: a later one before the next check replaces it.
void CKuvSqlSrvConnection::RecordError(int severity, int number, int os_number, const char* text,
                                       const char* os_text) {
    error_severity_ = severity;
    error_number_ = number;
    os_error_number_ = os_number;
    KuvSqlSrvCopyServerText(error_text_, sizeof error_text_, text);
    KuvSqlSrvCopyServerText(os_error_text_, sizeof os_error_text_, os_text);
    error_pending_ = 1;
}

void CKuvSqlSrvConnection::RecordMessage(DbInt number, int state, int severity, const char* text) {
    // The array has one element more than the maximum. Once 20 messages are kept the count stops,
    // and further ones overwrite the spare element 20, which CheckResult does not report.
    KuvSqlSrvServerMessage& entry = messages_[message_count_];
    entry.number = number;
    entry.state = state;
    entry.severity = severity;
    KuvSqlSrvCopyServerText(entry.text, sizeof entry.text, text);
    if (message_count_ < kKuvSqlSrvMessageMax) ++message_count_;
}

// Any code but DB_SUCCEED counts as a failure, DB_NO_MORE_RESULTS too, so a loop over results has
// to test for that before it calls this. Server messages are recorded first, in order of arrival,
// then the library's error.
void CKuvSqlSrvConnection::CheckResult(DbRetCode result) {
    if (result == DB_SUCCEED) {
        message_count_ = 0;
        error_pending_ = 0;
        return;
    }
    for (int i = 0; i < message_count_; ++i) {
        const KuvSqlSrvServerMessage& message = messages_[i];
        // The longest suffix is 62 characters, with three numbers of 11 characters each, so 80
        // bytes hold it with its terminator.
        char suffix[80];
        std::snprintf(suffix, sizeof suffix, " (Number %ld, State %d, Severity %d)",
                      static_cast<long>(message.number), message.state, message.severity);
        AddServerCondition((std::string(message.text) + suffix).c_str());
    }
    // Both stores are emptied before the raise, which would otherwise leave old reports for the
    // next check.
    message_count_ = 0;
    if (error_pending_) {
        std::string text;
        if (error_text_[0] != '\0') {
            text = std::string("DB-LIBRARY error: ") + error_text_ + " ";
            // An OS error number of -1 means there was none: the label is left out, but the OS
            // text is appended either way.
            if (os_error_number_ != -1) text += "OS error: ";
            text += os_error_text_;
        }
        AddServerCondition(text.c_str());
        error_pending_ = 0;
    }
    KuvRaise(kKuvErrDbmsDriver);
}

int KuvSqlSrvErrorHandler(DbProcess* dbproc, int severity, int db_error, int os_error,
                          const char* db_text, const char* os_text) {
    CKuvSqlSrvConnection* connection = KuvSqlSrvCurrentConnection();
    if (!connection) return DB_INT_CANCEL;
    // Tested before severity and dbproc: a timeout just sets the flag and records no error text.
    // The cancel makes the library call return failure to its caller.
    if (db_error == DB_ERR_TIMEOUT) {
        connection->SetTimedOut();
        return DB_INT_CANCEL;
    }
    if (severity == DB_SEV_INFO) return DB_INT_CONTINUE;
    // An error that belongs to no server connection is cancelled without being recorded.
    if (!dbproc) return DB_INT_CANCEL;
    connection->RecordError(severity, db_error, os_error, db_text, os_text);
    return DB_INT_CANCEL;
}

int KuvSqlSrvMessageHandler(DbProcess* dbproc, DbInt number, int state, int severity,
                            const char* text) {
    CKuvSqlSrvConnection* connection = KuvSqlSrvCurrentConnection();
    if (dbproc && connection) connection->RecordMessage(number, state, severity, text);
    // DB-Library requires a message handler to return 0.
    return 0;
}

int CKuvSqlSrvConnection::AllocateStatement(CKuvStatementBase** statement) {
    if (!KuvRequireArgument(statement)) return 0;
    if (fatal_) return KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgPreviousFatal);
    auto* made = new CKuvSqlSrvStatement(this);
    // The list lets the destructor delete statements the caller never freed.
    KuvSqlSrvLinkFirst(statements_, made);
    *statement = made;
    return 1;
}

int CKuvSqlSrvConnection::FreeStatement(CKuvStatementBase** statement) {
    if (!KuvRequireArgument(statement)) return 0;
    // Deleting null does nothing, so a statement pointer that is already null also gives 1. The
    // caller's pointer is cleared to prevent a second delete.
    delete *statement;
    *statement = nullptr;
    return 1;
}

// Takes the statement off the list without deleting it. The destructor's loop ends because each
// deleted statement leaves the list this way.
void CKuvSqlSrvConnection::UnlinkStatement(CKuvSqlSrvStatement* statement) {
    KuvSqlSrvUnlink(statements_, statement);
}
