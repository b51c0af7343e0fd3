// The login: the settings of the CONNECT request's kuv.ini section, the login record and the
// server connection, and what the connection learns from the server afterwards.
#include <strings.h>

#include <cstring>
#include <memory>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/profile.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_messages.h"

namespace {

// Login checks the user name and password, reads the section's settings, fills a DB-Library login
// record and opens the connection with it. It then runs three small batches of its own to learn
// whether INFORMATION_SCHEMA.SCHEMATA is there and what the current user and database are called.
// Such a batch begins with StartOwnBatch and must finish with EndOwnBatch before the next one is
// sent, because a connection carries one pending result at a time. The settings are read before
// the record is filled, since the timeout, language and server name come from them.
constexpr EKuvErrorCode kKuvErrSqlSrvAuthorization = 10240;  // 28000
constexpr EKuvErrorCode kKuvErrSqlSrvIniParameter = 40967;   // A0007
constexpr int kSqlSrvDefaultTimeout = 30;
constexpr int kSqlSrvTimeoutDigits = 30;

// The native form of `text` in `field` of kKuvSqlSrvNameMax bytes and NUL; false when it does
// not fit.
bool NativeName(const CKuvUcStr& text, char* field) {
    // The length is tested before anything is written, so a name that is too long leaves `field`
    // as it was.
    if (text.NativeLength() > kKuvSqlSrvNameMax) return false;
    text.ToNative(field, kKuvSqlSrvNameMax + 1);
    return true;
}

// The seconds of a TIMEOUT value: a decimal number in its first 30 bytes after leading blanks;
// the default when there is none.
int TimeoutSeconds(const CKuvUcStr& value) {
    char text[kSqlSrvTimeoutDigits + 1] = "";
    value.ToNative(text, sizeof text);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // Tells a missing number from zero: "abc" and "-5" give the default 30, while "0" gives 0 and
    // "45s" gives 45.
    if (*p < '0' || *p > '9') return kSqlSrvDefaultTimeout;
    long seconds = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        seconds = seconds * 10 + (*p - '0');
        // Testing after each digit also keeps the sum from overflowing: "100000" stops at 86400,
        // however many digits follow.
        if (seconds > 24L * 3600) return 24 * 3600;  // a day is as good as forever
    }
    return static_cast<int>(seconds);
}

}  // namespace

// A missing AUTOCOMMIT, LANGUAGE or TIMEOUT leaves the member or argument as it was, so the caller
// sets the defaults first.
void CKuvSqlSrvConnection::ReadSettings(const CKuvUcStr& section, int& timeout, char* language) {
    std::unique_ptr<CKuvConfig> config(new CKuvConfig);
    CKuvUcStr value;
    if (config->GetValue(section, CKuvUcStr("AUTOCOMMIT"), &value)) {
        autocommit_ = value.CompareNoCase("ON") == 0 ? 1 : 0;
    }
    // `value` is reused for each key and emptied in between; the result of reading SERVER is not
    // tested, so an old text could pass for the server name.
    value.Free();
    config->GetValue(section, CKuvUcStr("SERVER"), &value);
    const int server_length = value.NativeLength();
    // The server name gets a buffer of its own length plus the NUL and so has no limit, unlike the
    // language, which must fit a fixed field.
    server_ = static_cast<char*>(KuvMemAlloc(static_cast<std::uint32_t>(server_length) + 1));
    value.ToNative(server_, server_length + 1);
    value.Free();
    if (config->GetValue(section, CKuvUcStr("LANGUAGE"), &value) && !NativeName(value, language)) {
        KuvSqlSrvRaiseCondition(kKuvErrSqlSrvIniParameter);
    }
    value.Free();
    if (config->GetValue(section, CKuvUcStr("TIMEOUT"), &value)) timeout = TimeoutSeconds(value);
}

void CKuvSqlSrvConnection::Login(const CKuvUcStr& section, const CKuvUcStr& user,
                                 const CKuvUcStr& password) {
    char login_user[kKuvSqlSrvNameMax + 1] = "";
    if (user.Length() == 0 || !NativeName(user, login_user)) {
        KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgInvalidUser);
    }
    if (password.NativeLength() > kKuvSqlSrvNameMax) {
        KuvSqlSrvRaiseCondition(kKuvErrSqlSrvAuthorization);
    }
    int timeout = kSqlSrvDefaultTimeout;
    char language[kKuvSqlSrvNameMax + 1] = "";
    ReadSettings(section, timeout, language);

    // The timeout belongs to DB-Library as a whole, not to this login record.
    CheckResult(dbsettime(timeout));
    login_ = dblogin();
    if (!login_) KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgNoLoginRecord);
    CheckResult(dbsetlname(login_, "KUV_Driver", DB_SET_APPLICATION));
    CheckResult(dbsetlname(login_, login_user, DB_SET_USER));
    if (password.Length() > 0) {
        char native[kKuvSqlSrvNameMax + 1];
        password.ToNative(native, sizeof native);
        // The result is kept so that the native password is wiped before CheckResult can act on a
        // failure. explicit_bzero is used because a plain memset of a buffer not read again may be
        // optimised away.
        const DbRetCode set = dbsetlname(login_, native, DB_SET_PASSWORD);
        explicit_bzero(native, sizeof native);
        CheckResult(set);
    }
    if (language[0] != '\0') CheckResult(dbsetlname(login_, language, DB_SET_LANGUAGE));
    OpenServer();
    if (!process_) KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgCannotConnect);

    // One row from sp_tables is enough to show that the view exists; EndOwnBatch discards the
    // rest.
    information_schema_ = StartOwnBatch("sp_tables SCHEMATA, INFORMATION_SCHEMA", true) ? 1 : 0;
    EndOwnBatch();
    if (!QueryName("select USER_NAME()", user_name_) ||
        !QueryName("select DB_NAME()", current_database_)) {
        message_count_ = 0;
        error_pending_ = 0;
        KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgCannotConnect);
    }
}

// Opens the server connection with the login record; what the login reported is dropped.
void CKuvSqlSrvConnection::OpenServer() {
    process_ = dbopen(login_, server_);
    CheckResult(DB_SUCCEED);
}

// The order is DB-Library's: dbcmd stores the text, dbsqlexec sends it, and dbresults must reach
// the first result before dbnextrow can read from it. True only when a row was asked for and
// arrived.
bool CKuvSqlSrvConnection::StartOwnBatch(const char* text, bool read_row) {
    command_active_ = 1;
    CheckResult(dbcmd(process_, text));
    CheckResult(dbsqlexec(process_));
    CheckResult(dbresults(process_));
    return read_row && dbnextrow(process_) == DB_REG_ROW;
}

void CKuvSqlSrvConnection::EndOwnBatch() {
    dbcancel(process_);
    command_active_ = 0;
}

void CKuvSqlSrvConnection::RunOwnBatch(const char* text) {
    StartOwnBatch(text, false);
    EndOwnBatch();
}

// False when no row came or the name is too long, and then `field` is untouched. A null name has
// length 0 and gives the empty text and true.
bool CKuvSqlSrvConnection::QueryName(const char* query, char* field) {
    const bool row = StartOwnBatch(query, true);
    const DbInt length = row ? dbdatlen(process_, 1) : -1;
    const bool fits = length >= 0 && length <= kKuvSqlSrvNameMax;
    if (fits) {
        // Copied before EndOwnBatch, whose dbcancel discards the row that dbdata points into.
        if (length > 0) std::memcpy(field, dbdata(process_, 1), static_cast<std::size_t>(length));
        field[length] = '\0';
    }
    EndOwnBatch();
    return fits;
}
