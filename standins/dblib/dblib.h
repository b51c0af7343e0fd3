// The SQL server client library stand-in: the calls through which the database driver's server
// back end talks to its server, executed on an embedded SQLite store.
//
// A server is a directory (the name given to dbopen; empty selects $XDG_DATA_HOME/quill/dblib,
// else ~/.local/share/quill/dblib), created with mode 0700 when missing. Each server database is
// the SQLite file "<name>.db" in it (name lower-cased), opened in WAL mode; "master" is the
// database a login starts in and is created on first use. Access to the server is access to its
// directory: the login's user name becomes a database user of every database it uses (for
// USER_NAME(), sysusers and object owners); no password is stored or checked.
//
// Each connection (DbProcess) has its own current database, its own transaction and its own
// command buffer. A connection is used by one thread at a time; different connections may be
// used by different threads at once. Handlers are process-wide and are called synchronously on
// the thread of the call that reports, before that call returns.
//
// Batches are Transact-SQL: statements separated by ";" or by the start of the next statement.
// Each statement gives one result (dbresults); statements without rows (DDL, "use", DML) give a
// result with no columns. The forms the translator understands are listed in README.md.
//
// Contents: values; types; handlers; start and stop; login and connection; command batches;
// results and rows; conversion; call trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- Values ----------------------------------------------------------------------------------

using DbInt = std::int32_t;
using DbByte = std::uint8_t;
using DbRetCode = int;

inline constexpr DbRetCode DB_FAIL = 0;
inline constexpr DbRetCode DB_SUCCEED = 1;
inline constexpr DbRetCode DB_NO_MORE_RESULTS = 2;  // dbresults: every statement's result read
inline constexpr DbRetCode DB_REG_ROW = -1;         // dbnextrow: a regular row is current
inline constexpr DbRetCode DB_NO_MORE_ROWS = -2;    // dbnextrow: the result has no more rows

// Answers of an error handler.
inline constexpr int DB_INT_CONTINUE = 1;  // go on (after a time-out: wait another period)
inline constexpr int DB_INT_CANCEL = 2;    // give up the operation; the call fails

// Login record items (dbsetlname).
inline constexpr int DB_SET_USER = 2;
inline constexpr int DB_SET_PASSWORD = 3;
inline constexpr int DB_SET_APPLICATION = 4;
inline constexpr int DB_SET_LANGUAGE = 6;

// Bind types (dbbind).
inline constexpr int DB_BIND_TINY = 1;       // one-byte integer
inline constexpr int DB_BIND_INT = 3;        // four-byte integer (host order)
inline constexpr int DB_BIND_NTSTRING = 11;  // text ending in NUL

// Server column type codes (dbcoltype, sp_columns column 13, dbconvert types).
inline constexpr int DB_TYPE_VARBINARY = 37;
inline constexpr int DB_TYPE_INTN = 38;  // integer of 1, 2 or 4 bytes (nullable columns)
inline constexpr int DB_TYPE_VARCHAR = 39;
inline constexpr int DB_TYPE_BINARY = 45;
inline constexpr int DB_TYPE_CHAR = 47;
inline constexpr int DB_TYPE_TINYINT = 48;
inline constexpr int DB_TYPE_BIT = 50;
inline constexpr int DB_TYPE_SMALLINT = 52;
inline constexpr int DB_TYPE_INT = 56;
inline constexpr int DB_TYPE_SMALLDATETIME = 58;
inline constexpr int DB_TYPE_REAL = 59;
inline constexpr int DB_TYPE_MONEY = 60;
inline constexpr int DB_TYPE_DATETIME = 61;
inline constexpr int DB_TYPE_FLOAT = 62;
inline constexpr int DB_TYPE_FLOATN = 109;    // float of 4 or 8 bytes (nullable columns)
inline constexpr int DB_TYPE_MONEYN = 110;    // money of 4 or 8 bytes (nullable columns)
inline constexpr int DB_TYPE_DATETIMN = 111;  // datetime of 4 or 8 bytes (nullable columns)
inline constexpr int DB_TYPE_SMALLMONEY = 122;
// Types without a binary form of their own here: text and image are refused by the back end's
// fetch, decimal and numeric are given as their decimal text.
inline constexpr int DB_TYPE_TEXT = 140;
inline constexpr int DB_TYPE_IMAGE = 141;
inline constexpr int DB_TYPE_DECIMAL = 142;
inline constexpr int DB_TYPE_NUMERIC = 143;

// Server binary forms, as dbdata gives them and dbconvert reads and writes them (little-endian
// fields): int 1/2/4 bytes; bit 1 byte; real 4 and float 8 bytes (IEEE); money {i32 high,
// u32 low} of the value x 10^4; smallmoney i32 of the value x 10^4; datetime {i32 days since
// 1900-01-01, u32 1/300 s since midnight}; smalldatetime {u16 days, u16 minutes}; char, varchar,
// binary and varbinary their bytes (char(n) padded with blanks and binary(n) with zeros to n; an
// empty value is one blank or one zero byte, because length 0 means NULL); decimal and numeric
// their decimal text.

// Library-level error numbers given to the error handler. 10024 is the time-out: a lock held by
// another connection for longer than the time-out (dbsettime).
inline constexpr int DB_ERR_TIMEOUT = 10024;
inline constexpr int DB_ERR_SEQUENCE = 20001;    // call out of order (no command, no result)
inline constexpr int DB_ERR_COLUMN = 20002;      // column number out of range
inline constexpr int DB_ERR_CONVERSION = 20003;  // conversion not supported or failed
inline constexpr int DB_ERR_OPEN = 20004;        // the server or its database cannot be opened
inline constexpr int DB_ERR_ARGUMENT = 20005;    // a null or invalid argument
inline constexpr int DB_ERR_INIT = 20006;        // dbinit was not called
inline constexpr int DB_ERR_BROKEN = 20007;      // the connection to the server is broken

// Severities given with library-level errors.
inline constexpr int DB_SEV_INFO = 1;        // informational
inline constexpr int DB_SEV_USAGE = 2;       // the program called wrongly
inline constexpr int DB_SEV_CONVERSION = 3;  // a value could not be converted
inline constexpr int DB_SEV_TIMEOUT = 6;     // a time-out
inline constexpr int DB_SEV_RESOURCE = 8;    // the server could not be opened

// The date and time parts of a datetime (dbdatecrack).
struct DbDateRec {
    int year;
    int month;        // 1..12
    int day;          // 1..31
    int day_of_year;  // 1..366
    int weekday;      // 0 Sunday .. 6 Saturday
    int hour;
    int minute;
    int second;
    int millisecond;
};

// ---- Types -----------------------------------------------------------------------------------

struct DbProcess;  // a connection to a server (opaque)
struct DbLogin;    // a login record (opaque)

// The error handler: a library-level error (dbproc null during dbopen). Answers DB_INT_CANCEL or
// DB_INT_CONTINUE; only a time-out (10024) takes DB_INT_CONTINUE as "wait another period".
// `os_error` is -1 and `os_text` empty when no operating-system error is involved.
using DbErrorHandler = int (*)(DbProcess* dbproc, int severity, int db_error, int os_error,
                               const char* db_text, const char* os_text);

// The message handler: one call per server message, informational ones (severity 0) included.
// Its answer is ignored.
using DbMessageHandler = int (*)(DbProcess* dbproc, DbInt number, int state, int severity,
                                 const char* text);

// ---- Start and stop --------------------------------------------------------------------------

// Starts the library; DB_SUCCEED (again on later calls). Every other call fails until then.
DbRetCode dbinit();

// Installs the handler for every later report and returns the one it replaces; null installs
// none (reports are then dropped).
DbErrorHandler dberrhandle(DbErrorHandler handler);
DbMessageHandler dbmsghandle(DbMessageHandler handler);

// Closes every open connection (rolling back their transactions) and stops the library. Handles
// of those connections are invalid afterwards; login records stay until dbfreelogin.
void dbexit();

// ---- Login and connection --------------------------------------------------------------------

// A new, empty login record; null when the library is not started.
DbLogin* dblogin();

// Stores `value` as item DB_SET_USER, DB_SET_PASSWORD, DB_SET_APPLICATION or DB_SET_LANGUAGE
// (at most 30 bytes; longer values fail). The password is kept in memory only and never checked.
DbRetCode dbsetlname(DbLogin* login, const char* value, int item);

void dbfreelogin(DbLogin* login);

// The lock time-out in seconds for every connection, from the next statement on (0: wait
// indefinitely). Default 30. Negative values fail.
DbRetCode dbsettime(int seconds);

// Opens a connection to the server directory `server` (null or empty: the default directory)
// for the login's user, in database "master". Null on failure, after reporting it to the error
// handler with a null dbproc (no user name: DB_ERR_ARGUMENT; directory or database: DB_ERR_OPEN).
DbProcess* dbopen(DbLogin* login, const char* server);

// Rolls back the connection's open transaction and closes it.
void dbclose(DbProcess* dbproc);

// ---- Command batches -------------------------------------------------------------------------

// Appends `text` to the command buffer. The first dbcmd after a dbsqlexec empties the buffer
// first.
DbRetCode dbcmd(DbProcess* dbproc, const char* text);

// dbcmd with the text formatted by printf rules.
DbRetCode dbfcmd(DbProcess* dbproc, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Discards what is still pending of the previous batch, then executes the command buffer's
// first statement. Server errors go to the message handler, a lock time-out to the error
// handler (10024); either makes it fail. The buffer stays until the next dbcmd.
DbRetCode dbsqlexec(DbProcess* dbproc);

// Makes the next statement's result current, executing it when it is not the first: DB_SUCCEED,
// DB_NO_MORE_RESULTS after the last one, DB_FAIL when the statement failed (which ends the
// batch). Unread rows of the previous result are discarded.
DbRetCode dbresults(DbProcess* dbproc);

// Rows changed by the current result's INSERT, UPDATE or DELETE; -1 for any other statement.
DbInt dbcount(DbProcess* dbproc);

// Discards every pending result and row of the current batch (the command buffer stays).
DbRetCode dbcancel(DbProcess* dbproc);

// ---- Results and rows ------------------------------------------------------------------------

// Columns of the current result (0 without rows).
int dbnumcols(DbProcess* dbproc);

// The server type code of column `column` (1..n), known before the first row; -1 when out of
// range.
int dbcoltype(DbProcess* dbproc, int column);

// Reads the next row: DB_REG_ROW, DB_NO_MORE_ROWS, or DB_FAIL on an error. Fills the variables
// bound with dbbind.
DbRetCode dbnextrow(DbProcess* dbproc);

// The current row's column `column` in server binary form, valid until the next row; null for
// NULL or out of range.
DbByte* dbdata(DbProcess* dbproc, int column);

// Its length in bytes: 0 for NULL, -1 out of range.
DbInt dbdatlen(DbProcess* dbproc, int column);

// Binds column `column` of the current result to `address`, filled at every regular row:
// DB_BIND_TINY and DB_BIND_INT take an integer column (NULL gives 0); DB_BIND_NTSTRING takes
// any column as text, at most `length` bytes followed by a NUL, so `address` needs length + 1
// bytes (NULL gives the empty text). Bindings end with the result.
DbRetCode dbbind(DbProcess* dbproc, int column, int bind_type, DbInt length, DbByte* address);

// ---- Conversion ------------------------------------------------------------------------------

// Converts `source` (`source_length` bytes of type `source_type`; -1 for a fixed-size type's
// size) to `dest_type` into `dest` of `dest_length` bytes (-1: big enough). Returns the bytes
// written, or -1 after reporting DB_ERR_CONVERSION. Supported:
//   DB_TYPE_INT (host-order i32)    from intn (1, 2, 4 or 8 bytes), tinyint, smallint, int, bit
//   DB_TYPE_FLOAT (host double)     from real, money, float, floatn, moneyn, smallmoney
//   DB_TYPE_DATETIME (binary form)  from smalldatetime, datetime, datetimn (4 or 8 bytes)
//   DB_TYPE_CHAR (text, no NUL)     from decimal and numeric (their decimal text)
//   and every type to itself (copied)
DbInt dbconvert(DbProcess* dbproc, int source_type, const DbByte* source, DbInt source_length,
                int dest_type, DbByte* dest, DbInt dest_length);

// Splits an 8-byte datetime in binary form into its parts.
DbRetCode dbdatecrack(DbProcess* dbproc, DbDateRec* parts, const DbByte* datetime);

// ---- Call trace (for tests) ------------------------------------------------------------------

// Starts recording every call of this interface, process-wide, with its texts and result, e.g.
// `dbcmd("use ") = 1`, `dbsqlexec() = 1`; a new start clears the record.
void dblib_trace_start();

// Stops recording and returns the calls recorded since the start.
std::vector<std::string> dblib_trace_stop();

// ---- Failures on demand (for tests) ----------------------------------------------------------

enum class DbFailPoint { kLogin, kOpen, kSqlExec, kCancel };

// Makes `times` calls of dblogin, dbopen, dbsqlexec or dbcancel (process-wide) fail, after the
// next `after` calls of it have passed, as the library reports such a failure: dblogin gives
// null; dbopen reports DB_ERR_OPEN with a null dbproc and gives null; dbsqlexec and dbcancel
// report DB_ERR_BROKEN and give DB_FAIL, leaving the connection as it was. A new plan replaces
// the one left; 0 times makes none fail.
void dblib_fail_next(DbFailPoint point, int times = 1, int after = 0);
