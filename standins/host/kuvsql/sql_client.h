// KuvSqlClient, kuvsql's session with a database driver: the service proxy, one connection to
// an environment of kuv.ini, and each statement or client directive (client_directive.h) run on
// it, with what it answers printed:
//   - a query (a cursor's statement) as a table of its rows (table_printer.h) and "(n rows)",
//     unless a \scroll or \cursor directive before it keeps it open as a cursor, whose rows
//     \fetch prints one by one, as a table of that row, or the condition when there is none;
//   - a statement after \params runs with those values for its parameters (param_values.h);
//   - a data change (INSERT, UPDATE, DELETE) as its word and the count of rows it changed,
//     such as "UPDATE 2";
//   - every condition of the request, oldest first, as "SQLSTATE <state>, code <code>: <text>";
//   - a wrong directive as "kuvsql: line <n>: <what is wrong>".
// Unaligned output (--unaligned) prints a query's rows alone, fields separated by "|", with no
// header and no "(n rows)".
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "standins/host/kuvsql/client_directive.h"
#include "standins/host/kuvsql/param_values.h"
#include "standins/host/kuvsql/table_printer.h"

class CKuvRequestContext;
class CKuvServiceProxy;

class KuvSqlClient {
  public:
    // With `on_engine`, every statement is prepared through PrepareOnEngine instead of
    // Prepare, so the engine prepares it whatever the back end does by default.
    explicit KuvSqlClient(std::ostream& out, bool on_engine = false,
                          KuvTableStyle style = KuvTableStyle::kAligned);
    ~KuvSqlClient();  // closes the open cursors, disconnects and terminates the proxy

    // Connects to `environment` as `user` with `password`; false (with the conditions printed)
    // when refused.
    bool Connect(const std::string& environment, const std::string& user = "",
                 const std::string& password = "");
    // Closes the open cursors and disconnects; false (with the conditions printed) when the
    // driver refused. A refusal for an open transaction is answered by a ROLLBACK, said so, and
    // a second disconnect.
    bool Disconnect();
    // Runs one statement of script line `line`; false when it failed. After \scroll or \cursor
    // a query is opened and kept as that cursor.
    bool Run(const std::string& statement, int line = 0);
    // Runs the client directive `text` (it begins with "\\") of script line `line`. False when
    // it failed or is no directive (said so).
    bool RunDirective(const std::string& text, int line);
    // Runs every statement and directive of the script read from `script` in turn, each as soon
    // as its end has been read (a terminal or a pipe is read line by line), each echoed as
    // "> <text>" first and its output flushed; false when one failed, or when the script ends
    // before the query a \\scroll or \\cursor waits for.
    bool RunScript(std::istream& script);

  private:
    // A cursor kept open: its statement, cursor, the names of its columns, and a request
    // context of its own, whose row area stays the cursor's while other statements run.
    struct OpenCursor {
        std::uintptr_t statement = 0;
        std::uintptr_t cursor = 0;
        std::vector<KuvTableColumn> columns;
        std::unique_ptr<CKuvRequestContext> context;
    };
    // What \scroll or \cursor asked for the next query.
    struct PendingCursor {
        std::string name;
        bool scrollable = false;
        int line = 0;
    };
    // The values \params gave the next statement.
    struct PendingParams {
        std::vector<std::string> literals;
        int line = 0;
    };

    // Prints the conditions of `context` (the session's by default); returns how many there
    // were.
    int PrintConditions(CKuvRequestContext* context = nullptr);
    // "kuvsql: line <line>: <message>"; false.
    bool Complain(int line, const std::string& message);
    // True when the newest condition of `context` says that there is no row (class 02).
    static bool NoRow(CKuvRequestContext& context);
    // The columns of the result described in `context`.
    static std::vector<KuvTableColumn> Columns(CKuvRequestContext& context);
    // The values of the row area of `context` as text.
    static std::vector<std::string> RowValues(CKuvRequestContext& context);
    // Fetches and prints the rows of an opened cursor; false when a fetch failed.
    bool PrintRows(std::uintptr_t cursor);
    // Prints "INSERT n", "UPDATE n" or "DELETE n" after a data change `statement_code`.
    void PrintRowCount(std::int32_t statement_code);
    // Runs `request` (an Execute or OpenCursor on `context`) with the values of `params` for the
    // parameters described in `context`, of the statement of line `line`; false when it failed,
    // or (said so, nothing sent) when the counts differ, a value is refused, or the statement
    // has parameters and no \params gave their values.
    bool SendWithParams(CKuvRequestContext& context, const std::optional<PendingParams>& params,
                        int line, const std::function<void()>& request);
    // Opens the prepared query `prepared` of line `line` as the pending cursor, with the values
    // of `params`; false when that failed.
    bool KeepCursor(std::uintptr_t prepared, const PendingCursor& pending,
                    const std::optional<PendingParams>& params, int line);
    // Runs one statement or directive of the script, echoed first; false when it failed.
    bool RunScriptStatement(const std::string& statement, int line);
    // The directives.
    bool AwaitCursor(const KuvDirective& directive, int line);
    bool FetchOne(const KuvDirective& directive, int line);
    bool CloseOne(const KuvDirective& directive, int line);
    bool SendCommand(const KuvDirective& directive);
    bool AwaitParams(const KuvDirective& directive, int line);
    // The key of a cursor name: the name as the driver reads it (a regular name upper-cased).
    static std::string CursorKey(const std::string& name);
    // "cursor NAME", or "the unnamed cursor".
    static std::string CursorTitle(const std::string& name);
    // Closes the cursor and frees its statement.
    void Release(OpenCursor& open);

    std::ostream& out_;
    const bool on_engine_;
    const KuvTableStyle style_;
    std::unique_ptr<CKuvServiceProxy> proxy_;
    std::unique_ptr<CKuvRequestContext> context_;
    std::uintptr_t connection_ = 0;
    std::optional<PendingCursor> pending_;
    std::optional<PendingParams> params_;
    std::map<std::string, OpenCursor> cursors_;  // by key; "" the unnamed one
};
