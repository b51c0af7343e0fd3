// Connection commands: a batch sent as it is, or CREATE INFORMATION_SCHEMA, which creates the
// views SCHEMATA and TABLES of the current database that the login looks for.
#include <cstring>
#include <string>
#include <string_view>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_messages.h"
#include "sqldriver/sqlserver/sqlsrv_names.h"

namespace {

constexpr const char* kInformationSchemaUser = "INFORMATION_SCHEMA";

// The two views, each given the current database's name as a string literal.
constexpr char kSchemataView[] =
    "create view SCHEMATA(CATALOG_NAME, SCHEMA_NAME, SCHEMA_OWNER) as select %s, name, name "
    "from sysusers where uid != gid";
constexpr char kTablesView[] =
    "create view TABLES(TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE) as select %s, "
    "u.name, o.name, o.type from sysusers u, sysobjects o where u.uid = o.uid and u.name != "
    "'INFORMATION_SCHEMA' and (o.type = 'S' or o.type = 'U' or o.type = 'V')";

bool CommandBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Skips the blanks at `at`; false when there were none.
bool SkipBlanks(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && CommandBlank(text[at])) ++at;
    return at > start;
}

// Takes `word` (in any case) at `at`.
bool TakeWord(std::string_view text, std::size_t& at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = text[at + i];
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != word[i]) return false;
    }
    at += word.size();
    return true;
}

// "CREATE INFORMATION_SCHEMA" in any case, with blanks, tabs and line feeds around and between
// the words and nothing else.
bool IsCreateInformationSchema(std::string_view text) {
    std::size_t at = 0;
    SkipBlanks(text, at);
    if (!TakeWord(text, at, "CREATE") || !SkipBlanks(text, at) ||
        !TakeWord(text, at, "INFORMATION_SCHEMA")) {
        return false;
    }
    SkipBlanks(text, at);
    return at == text.size();
}

}  // namespace

int CKuvSqlSrvConnection::RunCommand(const CKuvUcStr* command) {
    if (!KuvRequireArgument(command)) return 0;
    if (fatal_ || !process_) return KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgPreviousFatal);
    if (result_pending_) return KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgBusy);
    if (KuvTry([&] {
            ClearColumnCache();
            const std::string text = KuvSqlSrvNative(*command);
            if (IsCreateInformationSchema(text)) {
                CreateInformationSchema();
            } else {
                RunBatch(text.c_str());
            }
            EndOwnBatch();
        })) {
        return 1;
    }
    const EKuvErrorCode failure = KuvErrorCode();
    if (command_active_) EndOwnBatch();
    return KuvRaise(failure);
}

void CKuvSqlSrvConnection::CreateInformationSchema() {
    char user[kKuvSqlSrvNameMax + 2] = "";
    if (!QueryName("SELECT USER_NAME()", user)) CheckResult(DB_FAIL);
    if (std::strcmp(user, kInformationSchemaUser) != 0) {
        KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgNotInformationSchema);
    }
    std::string database;
    KuvSqlSrvAppendString(database, current_database_);
    for (const char* view : {kSchemataView, kTablesView}) {
        command_active_ = 1;
        CheckResult(dbfcmd(process_, view, database.c_str()));
        CheckResult(dbsqlexec(process_));
        CheckResult(dbresults(process_));
        EndOwnBatch();
    }
    RunOwnBatch("grant select on SCHEMATA to public");
    RunOwnBatch("grant select on TABLES to public");
}

// The whole text as one batch, every result read; then the current database and user name
// as the server has them now, since the batch may have switched either.
void CKuvSqlSrvConnection::RunBatch(const char* text) {
    command_active_ = 1;
    CheckResult(dbcmd(process_, text));
    CheckResult(dbsqlexec(process_));
    for (DbRetCode result = dbresults(process_); result != DB_NO_MORE_RESULTS;
         result = dbresults(process_)) {
        CheckResult(result);
    }
    EndOwnBatch();
    char database[kKuvSqlSrvNameMax + 2] = "";
    if (!QueryName("select DB_NAME()", database) || !QueryName("select USER_NAME()", user_name_)) {
        CheckResult(DB_FAIL);
    }
    if (std::strcmp(database, current_database_) != 0) {
        std::strcpy(current_database_, database);
        EnteredDatabase();
    }
}
