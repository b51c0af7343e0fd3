// CKuvSqlSrvConnection, one connection of the SQL Server back end: one client-library
// connection to the server, logged in from a CONNECT request and the settings of kuv.ini, with
// the errors and messages the library's handlers collected since the last check, and the
// transaction rules by which it runs statements.
//
// The handlers (KuvSqlSrvErrorHandler, KuvSqlSrvMessageHandler) are process-wide; they find the
// connection through the calling thread's current request context, whose back-end data the
// login sets, so a connection records only what its own thread's calls report.
//
// Fixed texts are native text of at most the sizes below; a value that does not fit is refused,
// never cut. The record keeps no password: only the client library's login record, which the
// connection keeps to reopen the server connection, holds one.
#pragma once

#include <cstdint>
#include <string>

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/sqlserver/sqlsrv_column_cache.h"
#include "standins/dblib/dblib.h"

class CKuvSqlSrvDriver;
class CKuvSqlSrvStatement;
class CKuvSqlSrvTable;
class CKuvValue;
struct KuvSqlSrvTableName;

// The longest user, database and language names, in native bytes.
inline constexpr int kKuvSqlSrvNameMax = 30;
// The longest error and message texts kept, in native bytes.
inline constexpr int kKuvSqlSrvTextMax = 127;
// The most server messages reported by one check.
inline constexpr int kKuvSqlSrvMessageMax = 20;

// The dynamic-parameter marker the dialect prints in place of every "?".
inline constexpr char kKuvSqlSrvMarker[] = "Torvex\xFF\x01\xFE\x02";
inline constexpr int kKuvSqlSrvMarkerSize = 10;

struct KuvSqlSrvServerMessage {
    std::int32_t number = 0;
    std::int32_t state = 0;
    std::int32_t severity = 0;
    char text[kKuvSqlSrvTextMax + 1] = "";
};

class CKuvSqlSrvConnection : public CKuvConnectionBase {
  public:
    explicit CKuvSqlSrvConnection(CKuvSqlSrvDriver* driver);
    // Deletes the statements (their cursors discard their results) and the table accesses,
    // releases the base's parts, leaves the driver's list, cancels a command still active,
    // closes the server connection and frees the login record.
    ~CKuvSqlSrvConnection() override;

    // The login (sqlsrv_login.cpp): the settings of section `section` of kuv.ini, then the
    // server connection for `user` and `password`. Raises 52992 with its conditions, 10240 for
    // a password over 30 bytes, 40967 for a LANGUAGE over 30 bytes.
    void Login(const CKuvUcStr& section, const CKuvUcStr& user, const CKuvUcStr& password);

    // Items 0 (capability mask), 1 (a transaction of the back end's is open), 8, 9, 10.
    int GetInfo(std::int32_t item, std::int32_t* value) override;

    // Runs a text printed in the back end's dialect, with the statement code of the current
    // request context.
    int ExecuteImmediate(const CKuvUcStr* text) override;
    int BeginTransaction(std::int32_t isolation, std::int32_t access) override;  // 1
    int Commit() override;
    int Rollback() override;
    // The operation bracket: the changes of the data statements run between the two are kept
    // or undone together (EndOperation(0)); a bracket without changes sends nothing.
    int BeginOperation() override;
    int EndOperation(int success) override;

    // Runs `text` (native; for SET CATALOG and SET SCHEMA the bare name) under the rule of
    // statement `code`. `result_set`: the statement gives a result the caller reads;
    // `with_context`: parameters, row count and result description come from the current request
    // context. 1, or raises.
    int Execute(const char* text, int result_set, int with_context, std::int32_t code);
    // Discards a pending result. 1.
    int CancelResults();
    // Reads the next row of the pending result and converts column i by its server type into
    // the value of row-area item i of the current request context (`with_context`), else into
    // values[i] (a null array or element skips the column). 1 for a row; at the end 0, or with
    // the context condition 515 raised. Message 11 after a fatal error.
    int FetchRow(CKuvValue** values, int with_context);
    // FetchRow without the end's condition: 0 at the end, nothing raised or recorded (a cursor
    // reaches the end of every result: raising there costs an unwinding).
    int NextRow(CKuvValue** values, int with_context);
    int ResultColumnCount() const { return result_column_count_; }

    // A new CKuvSqlSrvNodeFactory for one translation, owned by the caller: its trees print
    // themselves as Transact-SQL.
    CKuvNodeFactory* CreateNodeFactory() override;
    // Clears the unsupported flag the printing set, so that the next statement is not refused
    // for it.
    void DiscardTranslation() override { unsupported_ = 0; }

    // A new statement at the head of the list; message 11 after a fatal error.
    int AllocateStatement(CKuvStatementBase** statement) override;
    int FreeStatement(CKuvStatementBase** statement) override;
    void UnlinkStatement(CKuvSqlSrvStatement* statement);

    // Table access (sqlsrv_tables.cpp). A new table access at the head of the list, described
    // at once: the table's name, its catalog when given, its schema when given, else the
    // current schema when there is one. Message 6 for a name over 30 bytes.
    int OpenTable(CKuvTableBase** table, const CKuvIdentifier* name,
                  const CKuvIdentifier* catalog, const CKuvIdentifier* schema) override;
    // Deletes a table access of this back end (a table cursor goes to the base) and clears
    // the caller's pointer.
    int CloseTable(CKuvTableBase** table) override;
    void LinkTable(CKuvSqlSrvTable* table);
    void UnlinkTable(CKuvSqlSrvTable* table);
    // The description of a table from the cache, else from sp_columns (asked in the table's
    // catalog when that is not the current database, with the owner the schema, else the
    // current schema, else the user name). Message 11 after a fatal error, 5 while a result
    // is pending, 6 when sp_columns finds no column or gives a name over 31 bytes. A failed
    // switch back to the current database is tried once more; when that fails too the
    // connection is fatal. Null only after a raise with no frame open.
    const KuvSqlSrvTableEntry* DescribeTable(const KuvSqlSrvTableName& name);
    void ClearColumnCache() { column_cache_.Clear(); }
    int CachedTableCount() const { return column_cache_.Count(); }

    // A connection command (sqlsrv_command.cpp): CREATE INFORMATION_SCHEMA (keywords in any
    // case, separated and surrounded by blanks, tabs and line feeds) creates the views
    // SCHEMATA and TABLES, for user INFORMATION_SCHEMA only (message 10); any other text runs
    // as one batch, after which the current database and user name are read again. Clears
    // the column cache. Message 11 after a fatal error, 5 while a result is pending.
    int RunCommand(const CKuvUcStr* command) override;
    // Nothing on success (the collected reports are dropped); otherwise records them as
    // conditions 52992 and raises 52992.
    void CheckResult(DbRetCode result);

    // What the handlers record.
    void RecordError(int severity, int number, int os_number, const char* text,
                     const char* os_text);
    void RecordMessage(DbInt number, int state, int severity, const char* text);
    void SetTimedOut() { timed_out_ = 1; }

    // The dialect's part: the unsupported flag and the target name of SET CATALOG and SET
    // SCHEMA, set while a statement is printed. The name is kept whole (native text), so that
    // the execution's check refuses a long or malformed one.
    void SetUnsupported() { unsupported_ = 1; }
    void SetTargetName(std::string name);
    const std::string& PrintedTargetName() const { return target_name_; }
    // The unsupported flag, cleared by the call.
    int TakeUnsupported() {
        const int flag = unsupported_;
        unsupported_ = 0;
        return flag;
    }

    int TransactionOpen() const { return transaction_open_; }
    int ResultPending() const { return result_pending_; }
    int CommandActive() const { return command_active_; }
    int Fatal() const { return fatal_; }
    int Autocommit() const { return autocommit_; }
    int ContextCounter() const { return context_counter_; }
    const char* UserName() const { return user_name_; }
    const char* CurrentDatabase() const { return current_database_; }
    const CKuvIdentifier& CurrentSchema() const { return current_schema_; }
    DbProcess* Process() const { return process_; }

    // The driver's list.
    CKuvSqlSrvConnection* next = nullptr;
    CKuvSqlSrvConnection* previous = nullptr;

  private:
    // Sends one batch of the back end's own and makes its first result current; with
    // `read_row`, reads the first row and answers whether there was one.
    bool StartOwnBatch(const char* text, bool read_row);
    // Discards what is left of it.
    void EndOwnBatch();
    void RunOwnBatch(const char* text);
    // Runs `query` (a name function) into `field`; false when it gives no row or a value
    // longer than kKuvSqlSrvNameMax bytes.
    bool QueryName(const char* query, char* field);
    // Runs "use NAME", the name printed as the dialect prints an identifier.
    void UseDatabase(const char* name, int delimited);
    // After the current database changed: the current schema cleared, the column cache
    // emptied and the context counter advanced.
    void EnteredDatabase();
    // sp_columns for `name` into `entry`'s columns, in the current database.
    void ReadColumns(const KuvSqlSrvTableName& name, KuvSqlSrvTableEntry& entry);
    void CreateInformationSchema();
    void RunBatch(const char* text);
    void ReadSettings(const CKuvUcStr& section, int& timeout, char* language);
    void OpenServer();
    void Send(const char* text, int with_context);
    void SetCatalog(const char* name);
    void SetSchema(const char* name);
    void OpenBracketFor(std::int32_t code);
    void OnTimeOut();
    void Reopen();
    void ReadResultColumns(int with_context);
    // Column i of the current row into `value`.
    void ConvertColumn(int i, CKuvValue& value);

    CKuvSqlSrvDriver* driver_;
    CKuvSqlSrvStatement* statements_ = nullptr;
    CKuvSqlSrvTable* tables_ = nullptr;
    CKuvSqlSrvColumnCache column_cache_;
    std::int32_t error_severity_ = 0;
    std::int32_t error_number_ = 0;
    std::int32_t os_error_number_ = -1;
    char error_text_[kKuvSqlSrvTextMax + 1] = "";
    char os_error_text_[kKuvSqlSrvTextMax + 1] = "";
    int error_pending_ = 0;
    KuvSqlSrvServerMessage messages_[kKuvSqlSrvMessageMax + 1];
    int message_count_ = 0;
    int timed_out_ = 0;
    CKuvIdentifier current_schema_;
    char user_name_[kKuvSqlSrvNameMax + 2] = "";
    char current_database_[kKuvSqlSrvNameMax + 2] = "";
    int unsupported_ = 0;
    std::string target_name_;
    int context_counter_ = 0;
    int result_column_count_ = 0;
    DbProcess* process_ = nullptr;
    DbLogin* login_ = nullptr;
    std::int32_t* result_column_types_ = nullptr;
    char* server_ = nullptr;  // the SERVER setting, whole (a directory path)
    int information_schema_ = 0;
    int autocommit_ = 0;
    int transaction_open_ = 0;
    int result_pending_ = 0;
    int command_active_ = 0;
    int fatal_ = 0;
    // The operation bracket: begun; its savepoint or transaction opened; the transaction its own.
    int bracket_begun_ = 0;
    int bracket_opened_ = 0;
    int bracket_owns_transaction_ = 0;
};

// The connection of the calling thread's request, or null.
CKuvSqlSrvConnection* KuvSqlSrvCurrentConnection();

// The handlers installed with dberrhandle and dbmsghandle.
int KuvSqlSrvErrorHandler(DbProcess* dbproc, int severity, int db_error, int os_error,
                          const char* db_text, const char* os_text);
int KuvSqlSrvMessageHandler(DbProcess* dbproc, DbInt number, int state, int severity,
                            const char* text);
