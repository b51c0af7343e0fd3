// The interface layer: argument checks, the process-wide state (start flag, handlers, open
// connections, call trace), and the hand-over of each call to its connection.
#include "standins/dblib/dblib.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>

#include "platform/environment.h"
#include "platform/path.h"
#include "standins/dblib/connection.h"
#include "standins/dblib/conversions.h"

namespace {

// Implements the C-style client calls as a thin layer over dblib::Connection. A program calls
// dbinit first, fills a login, opens a connection, queues text with dbcmd, runs it with dbsqlexec
// and walks results and rows. Calls that work on a connection look it up through connection_of,
// which reports a null handle, and then pass the work on. Handlers, the start flag, the set of
// open connections, the trace and the planned failures are shared by the whole process; they are
// atomics or sit behind one of three mutexes. Connection reports come back through
// DbHandlerReporter to the installed handlers.
std::atomic<bool> g_started{false};
std::atomic<DbErrorHandler> g_error_handler{nullptr};
std::atomic<DbMessageHandler> g_message_handler{nullptr};

std::mutex g_open_mutex;
// Being in this set is what makes a handle live: whoever takes it out, dbclose or dbexit, deletes
// it. Guarded by g_open_mutex.
std::set<DbProcess*> g_open;  // connections dbexit closes

// The failures dblib_fail_next asked for, by DbFailPoint: calls to let pass, then calls to fail.
struct PlannedFailures {
    int pass = 0;
    int fail = 0;
};
std::mutex g_failure_mutex;
// Indexed by the integer value of the fail point, so a new enumerator needs a larger array.
// Guarded by g_failure_mutex.
PlannedFailures g_failures[4];

// Tells the caller whether to fail this time, and uses up one step of the plan. With pass 1 and
// fail 2, the first call goes through, the next two fail and later ones go through again.
bool take_failure(DbFailPoint point) {
    const std::lock_guard<std::mutex> lock(g_failure_mutex);
    PlannedFailures& planned = g_failures[static_cast<int>(point)];
    if (planned.fail == 0) return false;
    if (planned.pass > 0) {
        --planned.pass;
        return false;
    }
    --planned.fail;
    return true;
}

// Atomic so that untraced calls can test it without the lock; the entries themselves are guarded
// by g_trace_mutex.
std::atomic<bool> g_tracing{false};
std::mutex g_trace_mutex;
std::vector<std::string> g_trace;

// ---- Call trace ------------------------------------------------------------------------------

std::string quoted_argument(const char* text) {
    return text == nullptr ? "null" : "\"" + std::string(text) + "\"";
}

void record(std::string entry) {
    const std::lock_guard lock(g_trace_mutex);
    // Tests the flag again under the lock, since dblib_trace_stop may have run after the caller's
    // first test. Without this an entry could land in a trace already handed out.
    if (g_tracing) g_trace.push_back(std::move(entry));
}

// Records a call; `describe` (a text, or a function giving it) is only evaluated while tracing.
template <class Describe>
void trace(const Describe& describe) {
    // Leaves before the description is built, so calls cost almost nothing while tracing is off.
    if (!g_tracing) return;
    // Decided at compile time, because a plain text cannot be called and a function cannot be
    // turned into an entry.
    if constexpr (std::is_invocable_v<Describe>) {
        record(describe());
    } else {
        record(describe);
    }
}

// Records a call and its result; returns the result.
template <class Result, class Describe>
Result traced(Result result, const Describe& describe) {
    // Wrapped around a return value, so the entry is written after the call's work, and after any
    // handler entries that work caused.
    if (!g_tracing) return result;
    if constexpr (std::is_invocable_v<Describe>) {
        record(describe() + " = " + std::to_string(result));
    } else {
        record(std::string(describe) + " = " + std::to_string(result));
    }
    return result;
}

int report_error(DbProcess* dbproc, int severity, int number, const std::string& text) {
    // Reads the handler once, so that a dberrhandle on another thread cannot replace it with null
    // between the test and the call.
    const DbErrorHandler handler = g_error_handler;
    // With no handler installed the answer is to cancel, the same kind of code a handler would
    // return.
    if (handler == nullptr) return DB_INT_CANCEL;
    // Recorded before the handler runs, so calls the handler makes itself appear after this entry.
    trace([&] {
        return "error handler(" + std::to_string(severity) + ", " + std::to_string(number) + ", " +
               quoted_argument(text.c_str()) + ")";
    });
    return handler(dbproc, severity, number, -1, text.c_str(), "");
}

}  // namespace

// Reports of one connection, to the installed handlers. Not in the anonymous namespace: every
// DbProcess holds one.
class DbHandlerReporter : public dblib::Reporter {
  public:
    // Reports name no connection until `connection_opened`: a failing dbopen has none to give.
    void connection_opened(DbProcess* dbproc) { dbproc_ = dbproc; }
    void server_message(const dblib::ServerMessage& message) override {
        // A local copy, for the same reason as in report_error. Without a handler the message is
        // dropped and not traced.
        const DbMessageHandler handler = g_message_handler;
        if (handler == nullptr) return;
        trace([&] {
            return "message handler(" + std::to_string(message.number) + ", " +
                   std::to_string(message.state) + ", " + std::to_string(message.severity) + ", " +
                   quoted_argument(message.text.c_str()) + ")";
        });
        handler(dbproc_, message.number, message.state, message.severity, message.text.c_str());
    }
    int library_error(int severity, int number, const std::string& text) override {
        return report_error(dbproc_, severity, number, text);
    }

  private:
    // Points back to the DbProcess that contains this reporter; it does not own it.
    DbProcess* dbproc_ = nullptr;
};

namespace {

std::string default_server_directory() {
    const char* data = platform::environment_variable("XDG_DATA_HOME");
    // An empty variable counts as unset, as the XDG base directory rules ask. Without HOME the
    // path starts at the current directory.
    if (data != nullptr && *data != '\0') return std::string(data) + "/quill/dblib";
    const char* home = platform::environment_variable("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share/quill/dblib";
}

}  // namespace

struct DbLogin {
    std::string user;
    std::string password;  // kept for the caller's re-opening; never stored or checked
    std::string application;
    std::string language;
};

struct DbProcess {
    DbHandlerReporter reporter;
    // Declared after the reporter, and so destroyed before it: the connection is opened with a
    // reference to that reporter, which has to outlive it.
    std::unique_ptr<dblib::Connection> connection;
};

namespace {

// The connection of `dbproc`, or null after reporting a null handle.
dblib::Connection* connection_of(DbProcess* dbproc, const char* call) {
    // Detects null handles, not closed ones: the pointer is followed here, so a handle must not be
    // used after dbclose or dbexit.
    if (dbproc != nullptr && dbproc->connection) return dbproc->connection.get();
    // Tells the error handler which call was at fault; callers then only have to return their own
    // failure value.
    report_error(dbproc, DB_SEV_USAGE, DB_ERR_ARGUMENT, std::string(call) + ": no connection");
    return nullptr;
}

void report_column(DbProcess* dbproc, const char* call, int column) {
    report_error(dbproc, DB_SEV_USAGE, DB_ERR_COLUMN,
                 std::string(call) + ": column " + std::to_string(column) + " out of range");
}

void report_broken(DbProcess* dbproc, const char* call) {
    report_error(dbproc, DB_SEV_RESOURCE, DB_ERR_BROKEN,
                 std::string(call) + ": the connection to the server is broken");
}

void close_connection(DbProcess* dbproc) {
    {
        const std::lock_guard lock(g_open_mutex);
        // A null, unknown or already closed handle is not in the set, so it is ignored instead of
        // being deleted twice. The lookup compares the address and does not follow it.
        if (g_open.erase(dbproc) == 0) return;
    }
    // Runs after the lock is released, so other threads can open and close while this connection
    // shuts down.
    delete dbproc;
}

}  // namespace

// ---- Start and stop --------------------------------------------------------------------------

DbRetCode dbinit() {
    g_started = true;
    return traced(DB_SUCCEED, "dbinit()");
}

DbErrorHandler dberrhandle(DbErrorHandler handler) {
    trace("dberrhandle()");
    // Swaps in one step and returns the previous handler, which lets a caller put it back later.
    // Null removes the handler.
    return g_error_handler.exchange(handler);
}

DbMessageHandler dbmsghandle(DbMessageHandler handler) {
    trace("dbmsghandle()");
    return g_message_handler.exchange(handler);
}

void dbexit() {
    trace("dbexit()");
    std::set<DbProcess*> open;
    {
        const std::lock_guard lock(g_open_mutex);
        // Takes the whole set in one step, so a dbclose running at the same time finds its handle
        // gone and does not delete it as well.
        open.swap(g_open);
    }
    for (DbProcess* dbproc : open) delete dbproc;
    // Cleared last; from here dblogin and dbopen refuse until dbinit is called again. The handlers
    // stay installed.
    g_started = false;
}

// ---- Login and connection --------------------------------------------------------------------

DbLogin* dblogin() {
    trace("dblogin()");
    // The start flag is tested first, so a login refused for lack of dbinit does not use up a
    // planned failure. The caller owns the result and gives it back with dbfreelogin.
    return g_started && !take_failure(DbFailPoint::kLogin) ? new DbLogin : nullptr;
}

DbRetCode dbsetlname(DbLogin* login, const char* value, int item) {
    // The password is never recorded.
    const auto call = [&] {
        const std::string shown = item == DB_SET_PASSWORD ? "\"***\"" : quoted_argument(value);
        return "dbsetlname(" + shown + ", " + std::to_string(item) + ")";
    };
    // Stays null for a null login or an unknown item, and both then fail in the one test below.
    std::string* field = nullptr;
    if (login != nullptr) {
        switch (item) {
            case DB_SET_USER:
                field = &login->user;
                break;
            case DB_SET_PASSWORD:
                field = &login->password;
                break;
            case DB_SET_APPLICATION:
                field = &login->application;
                break;
            case DB_SET_LANGUAGE:
                field = &login->language;
                break;
            default:
                break;
        }
    }
    // Values of up to 30 bytes are taken; with 31 the call fails and the field keeps its old
    // content.
    if (field == nullptr || value == nullptr || std::string_view(value).size() > 30) {
        return traced(DB_FAIL, call);
    }
    *field = value;
    return traced(DB_SUCCEED, call);
}

void dbfreelogin(DbLogin* login) {
    trace("dbfreelogin()");
    delete login;
}

DbRetCode dbsettime(int seconds) {
    const auto call = [&] { return "dbsettime(" + std::to_string(seconds) + ")"; };
    // Zero is accepted. The timeout is set without naming a connection.
    if (seconds < 0) return traced(DB_FAIL, call);
    dblib::set_lock_timeout(seconds);
    return traced(DB_SUCCEED, call);
}

DbProcess* dbopen(DbLogin* login, const char* server) {
    trace([&] { return "dbopen(" + quoted_argument(server) + ")"; });
    if (!g_started) {
        report_error(nullptr, DB_SEV_USAGE, DB_ERR_INIT, "dbopen: the library is not started");
        return nullptr;
    }
    // Comes after the start check but before the login is looked at, so a planned failure is used
    // up even by a login without a user name.
    if (take_failure(DbFailPoint::kOpen)) {
        report_error(nullptr, DB_SEV_RESOURCE, DB_ERR_OPEN, "dbopen: the server does not answer");
        return nullptr;
    }
    if (login == nullptr || login->user.empty()) {
        report_error(nullptr, DB_SEV_USAGE, DB_ERR_ARGUMENT, "dbopen: the login has no user name");
        return nullptr;
    }
    // The server name is taken as the path of a directory; null or empty selects the default one.
    const std::string directory = server == nullptr || *server == '\0'
                                      ? default_server_directory()
                                      : platform::native_path(server);
    // On the heap before opening, because the connection receives a reference to the reporter
    // inside and that address must not change afterwards.
    auto dbproc = std::make_unique<DbProcess>();
    std::string failure;
    dbproc->connection = dblib::Connection::open(directory, login->user, dbproc->reporter, failure);
    // Reported with a null handle, as the unfinished DbProcess is freed on return and the handler
    // must not keep it.
    if (!dbproc->connection) {
        report_error(nullptr, DB_SEV_RESOURCE, DB_ERR_OPEN, "dbopen: " + failure);
        return nullptr;
    }
    // Only now do reports carry the handle; those made during opening went out with null.
    dbproc->reporter.connection_opened(dbproc.get());
    const std::lock_guard lock(g_open_mutex);
    // Inserted before release, so the unique_ptr still frees the object if the insertion throws.
    g_open.insert(dbproc.get());
    return dbproc.release();
}

void dbclose(DbProcess* dbproc) {
    trace("dbclose()");
    close_connection(dbproc);
}

// ---- Command batches -------------------------------------------------------------------------

DbRetCode dbcmd(DbProcess* dbproc, const char* text) {
    const auto call = [&] { return "dbcmd(" + quoted_argument(text) + ")"; };
    // Looked up before the text is tested, so a missing connection is reported even when the text
    // is null too; a null text alone fails without a report.
    dblib::Connection* connection = connection_of(dbproc, "dbcmd");
    if (connection == nullptr || text == nullptr) return traced(DB_FAIL, call);
    // Adds to the text already queued, so a batch can be built over several calls before
    // dbsqlexec.
    connection->append_command(text);
    return traced(DB_SUCCEED, call);
}

DbRetCode dbfcmd(DbProcess* dbproc, const char* format, ...) {
    // Lets dbcmd handle the null text, so that the connection check and the trace entry are the
    // same as for a direct call.
    if (format == nullptr) return dbcmd(dbproc, nullptr);
    std::va_list arguments;
    va_start(arguments, format);
    // The first vsnprintf uses up its argument list, so measuring works on a copy and the original
    // is kept for the real formatting.
    std::va_list copy;
    va_copy(copy, arguments);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size < 0 ? 0 : static_cast<std::size_t>(size), '\0');
    // The size passed includes the terminating null, which falls on the string's own. "id = %d"
    // with 42 measures 7 and writes 8 bytes.
    if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    if (size < 0) return traced(DB_FAIL, [&] { return "dbfcmd(" + quoted_argument(format) + ")"; });
    // The trace therefore shows a dbcmd entry with the finished text; dbfcmd appears under its own
    // name only when formatting fails.
    return dbcmd(dbproc, text.c_str());
}

DbRetCode dbsqlexec(DbProcess* dbproc) {
    dblib::Connection* connection = connection_of(dbproc, "dbsqlexec");
    if (connection == nullptr) return traced(DB_FAIL, "dbsqlexec()");
    // Asked after the connection check, so a null handle does not use up a planned failure. The
    // batch is not run in that case.
    if (take_failure(DbFailPoint::kSqlExec)) {
        report_broken(dbproc, "dbsqlexec");
        return traced(DB_FAIL, "dbsqlexec()");
    }
    return traced(connection->execute_batch() ? DB_SUCCEED : DB_FAIL, "dbsqlexec()");
}

DbRetCode dbresults(DbProcess* dbproc) {
    dblib::Connection* connection = connection_of(dbproc, "dbresults");
    // The connection's own code is passed on unchanged, since it can say more than success or
    // failure.
    return traced(connection == nullptr ? DB_FAIL : connection->next_result(), "dbresults()");
}

DbInt dbcount(DbProcess* dbproc) {
    dblib::Connection* connection = connection_of(dbproc, "dbcount");
    return traced(connection == nullptr ? -1 : connection->row_count(), "dbcount()");
}

DbRetCode dbcancel(DbProcess* dbproc) {
    dblib::Connection* connection = connection_of(dbproc, "dbcancel");
    if (connection == nullptr) return traced(DB_FAIL, "dbcancel()");
    // A planned failure leaves the connection's results as they are, because cancel is never
    // reached.
    if (take_failure(DbFailPoint::kCancel)) {
        report_broken(dbproc, "dbcancel");
        return traced(DB_FAIL, "dbcancel()");
    }
    connection->cancel();
    return traced(DB_SUCCEED, "dbcancel()");
}

// ---- Results and rows ------------------------------------------------------------------------

int dbnumcols(DbProcess* dbproc) {
    dblib::Connection* connection = connection_of(dbproc, "dbnumcols");
    return traced(connection == nullptr ? 0 : connection->column_count(), "dbnumcols()");
}

int dbcoltype(DbProcess* dbproc, int column) {
    const auto call = [&] { return "dbcoltype(" + std::to_string(column) + ")"; };
    dblib::Connection* connection = connection_of(dbproc, "dbcoltype");
    if (connection == nullptr) return traced(-1, call);
    // Null marks a column number the connection does not know, which is reported here and answered
    // with -1.
    const dblib::ResultColumn* described = connection->column(column);
    if (described == nullptr) {
        report_column(dbproc, "dbcoltype", column);
        return traced(-1, call);
    }
    return traced(described->type, call);
}

DbRetCode dbnextrow(DbProcess* dbproc) {
    dblib::Connection* connection = connection_of(dbproc, "dbnextrow");
    return traced(connection == nullptr ? DB_FAIL : connection->next_row(), "dbnextrow()");
}

DbByte* dbdata(DbProcess* dbproc, int column) {
    trace([&] { return "dbdata(" + std::to_string(column) + ")"; });
    dblib::Connection* connection = connection_of(dbproc, "dbdata");
    if (connection == nullptr) return nullptr;
    const std::vector<std::uint8_t>* cell = connection->cell(column);
    if (cell == nullptr) {
        report_column(dbproc, "dbdata", column);
        return nullptr;
    }
    // Null stands for a NULL value as well as for a failure, but only the failure is reported;
    // dbdatlen tells them apart with 0 and -1. The pointer leads into the connection's own cell,
    // so the caller must neither free it nor use it once that cell changes.
    return cell->empty() ? nullptr : const_cast<DbByte*>(cell->data());
}

DbInt dbdatlen(DbProcess* dbproc, int column) {
    const auto call = [&] { return "dbdatlen(" + std::to_string(column) + ")"; };
    dblib::Connection* connection = connection_of(dbproc, "dbdatlen");
    if (connection == nullptr) return traced(-1, call);
    const std::vector<std::uint8_t>* cell = connection->cell(column);
    if (cell == nullptr) {
        report_column(dbproc, "dbdatlen", column);
        return traced(-1, call);
    }
    return traced(static_cast<DbInt>(cell->size()), call);
}

DbRetCode dbbind(DbProcess* dbproc, int column, int bind_type, DbInt length, DbByte* address) {
    const auto call = [&] {
        return "dbbind(" + std::to_string(column) + ", " + std::to_string(bind_type) + ", " +
               std::to_string(length) + ")";
    };
    dblib::Connection* connection = connection_of(dbproc, "dbbind");
    // `address` is handed on for the connection to fill, so it has to stay valid while the binding
    // is in use. A refused binding adds no report here.
    const bool bound =
        connection != nullptr && connection->bind(column, bind_type, length, address);
    return traced(bound ? DB_SUCCEED : DB_FAIL, call);
}

// ---- Conversion ------------------------------------------------------------------------------

DbInt dbconvert(DbProcess* dbproc, int source_type, const DbByte* source, DbInt source_length,
                int dest_type, DbByte* dest, DbInt dest_length) {
    const auto call = [&] {
        return "dbconvert(" + std::to_string(source_type) + ", " + std::to_string(source_length) +
               ", " + std::to_string(dest_type) + ", " + std::to_string(dest_length) + ")";
    };
    // Works without a connection: `dbproc` is used just for the error report and may be null. The
    // lengths are passed by value, so the trace shows a -1 as the caller gave it.
    const int written =
        dblib::convert_value(source_type, source, source_length, dest_type, dest, dest_length);
    if (written < 0) {
        report_error(dbproc, DB_SEV_CONVERSION, DB_ERR_CONVERSION,
                     "dbconvert: type " + std::to_string(source_type) + " of " +
                         std::to_string(source_length) + " bytes does not convert to type " +
                         std::to_string(dest_type));
    }
    return traced(written, call);
}

DbRetCode dbdatecrack(DbProcess* dbproc, DbDateRec* parts, const DbByte* datetime) {
    // Checked here because crack_datetime reads its 8 bytes without a test of its own.
    if (parts == nullptr || datetime == nullptr) {
        report_error(dbproc, DB_SEV_USAGE, DB_ERR_ARGUMENT, "dbdatecrack: null argument");
        return traced(DB_FAIL, "dbdatecrack()");
    }
    *parts = dblib::crack_datetime(datetime);
    return traced(DB_SUCCEED, "dbdatecrack()");
}

// ---- Call trace ------------------------------------------------------------------------------

void dblib_trace_start() {
    const std::lock_guard lock(g_trace_mutex);
    // Old entries go before the flag is raised, and both happen under the lock, so a new trace
    // never begins with leftovers.
    g_trace.clear();
    g_tracing = true;
}

std::vector<std::string> dblib_trace_stop() {
    const std::lock_guard lock(g_trace_mutex);
    // Lowered under the lock: a call waiting in record then sees the flag down and adds nothing to
    // the list being handed out.
    g_tracing = false;
    return std::move(g_trace);
}

// ---- Failures on demand ----------------------------------------------------------------------

void dblib_fail_next(DbFailPoint point, int times, int after) {
    const std::lock_guard<std::mutex> lock(g_failure_mutex);
    // Replaces the earlier plan for this point instead of adding to it. Negative counts become 0,
    // so `times` of 0 or less calls off whatever was planned.
    g_failures[static_cast<int>(point)] = {after > 0 ? after : 0, times > 0 ? times : 0};
}
