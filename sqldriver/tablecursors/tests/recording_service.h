// A recording service double for the table cursors: a table of given columns and rows behind
// the service operations and the statement and cursor objects they hand out.
//
//   Prepare       logs "prepare <text>"; describes every column for "Select * ...", else the
//                 columns its select list names (in the SQL form the cursors print); one
//                 marker in the value area for each "?"
//   AllocateCursor, statement AllocateCursor   log "allocate <name>"
//   OpenCursor, cursor Open                    log "open" and the marker values as literals
//   Fetch, cursor Fetch                        the next row, its described columns into the
//                                              row area; 515 after the last
//   Execute       logs "execute <text>";  FreeStatement logs "free"
//   Connect       logs "connect <server> <user> <password>"; ExecuteImmediate "immediate <text>"
// Handles are the addresses of the statement and cursor objects, as on the server. The call
// whose log line starts with `fail_on` adds `fail_code` to its context and raises it. Each call
// records whether the context it was given was the thread's current one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sqldriver/driver/service.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/types/value.h"

class CKuvRequestContext;
class CKuvStatementBase;

namespace table_cursor_tests {

struct TableColumn {
    CKuvIdentifier name;
    std::unique_ptr<CKuvValue> type;
};
using TableRow = std::vector<std::optional<std::string>>;  // one text a column, NULL as none

class RecordingStatement;

class RecordingService : public CKuvService {
  public:
    RecordingService();
    ~RecordingService() override;

    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
    std::vector<std::string> log;
    std::string fail_on;
    EKuvErrorCode fail_code = 0;
    // Calls made while the context they were given was not the current one.
    int calls_outside_their_context = 0;

    // The log lines that start with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const;

    // Logs `line` for a call in `context`, raising the failure when it is the one to fail.
    void Record(CKuvRequestContext* context, const std::string& line);

    CKuvObject* Clone() const override { return nullptr; }
    int Initialize(CKuvRequestContext*) override { return 1; }
    int Terminate(CKuvRequestContext*) override { return 1; }
    int TerminateWithRollback(CKuvRequestContext*) override { return 1; }
    int Connect(CKuvRequestContext* context, KuvServiceHandle* connection, const CKuvUcStr* server,
                const CKuvUcStr* user, const CKuvUcStr* password) override;
    int Disconnect(CKuvRequestContext* context, KuvServiceHandle* connection) override;
    int ExecuteImmediate(CKuvRequestContext* context, KuvServiceHandle connection,
                         const CKuvUcStr* text) override;
    int RunConnectionCommand(CKuvRequestContext*, KuvServiceHandle, const CKuvUcStr*) override {
        return 1;
    }
    int ExecuteOnEngine(CKuvRequestContext*, KuvServiceHandle, const CKuvUcStr*) override {
        return 1;
    }
    int Prepare(CKuvRequestContext* context, KuvServiceHandle connection,
                KuvServiceHandle* statement, const CKuvUcStr* text) override;
    int PrepareOnEngine(CKuvRequestContext* context, KuvServiceHandle connection,
                        KuvServiceHandle* statement, const CKuvUcStr* text) override {
        return Prepare(context, connection, statement, text);
    }
    int Execute(CKuvRequestContext* context, KuvServiceHandle statement) override;
    int FreeStatement(CKuvRequestContext* context, KuvServiceHandle* statement) override;
    int AllocateCursor(CKuvRequestContext* context, KuvServiceHandle statement,
                       KuvServiceHandle* cursor, const CKuvIdentifier* name, std::int32_t,
                       std::int32_t) override;
    int OpenCursor(CKuvRequestContext* context, KuvServiceHandle cursor) override;
    int CloseCursor(CKuvRequestContext* context, KuvServiceHandle cursor) override;
    int Fetch(CKuvRequestContext* context, KuvServiceHandle cursor, std::int32_t orientation,
              std::int32_t offset) override;
    int ConnectionExtra(CKuvRequestContext*, KuvServiceHandle) override { return 1; }
    int GetInfo(CKuvRequestContext*, KuvServiceHandle, std::int32_t, std::int32_t*) override {
        return 1;
    }

    std::size_t LiveStatements() const { return statements_.size(); }
    // Frees the statement object (the connection's FreeStatement of the tests).
    void Free(CKuvRequestContext* context, CKuvStatementBase* statement);

  private:
    std::vector<std::unique_ptr<RecordingStatement>> statements_;
};

// The text of `text` in the default set.
std::string Native(const CKuvUcStr& text);

}  // namespace table_cursor_tests
