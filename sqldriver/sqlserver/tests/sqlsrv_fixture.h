// Fixture of the back end's tests: a temporary directory that is both the working directory
// (holding the test's kuv.ini, found first) and, below it, the server directory of the
// client library stand-in; the back end started; a request context current; helpers that log
// in, run statements and read the conditions and the call trace.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_driver.h"
#include "sqldriver/types/value.h"
#include "testing/temp_dir.h"

namespace sqlsrv_testing {

class SqlSrvTest : public quill::testing::TempDirTest {
  protected:
    SqlSrvTest();
    ~SqlSrvTest() override;

    // The server directory.
    std::string Server() const { return dir_.path("server"); }
    // Writes kuv.ini with section [test] holding `entries` (lines "KEY = value").
    void WriteIni(const std::string& entries);
    // The default section: SERVER the test's server, with `extra` lines.
    void WriteServerIni(const std::string& extra = "");

    // Connect of the driver for `user` on section "test": the code it raised (0: none).
    EKuvErrorCode Connect(const char* user = "alice", const char* password = "");
    // Runs `text` under statement `code`, as ExecuteImmediate would: the code raised (0: none).
    EKuvErrorCode Run(const char* text, std::int32_t code, int result_set = 0);

    // The texts of the context's conditions, oldest first; cleared by the call.
    std::vector<std::string> TakeConditions();
    // The codes of the context's conditions, oldest first; cleared by the call.
    std::vector<EKuvErrorCode> TakeCodes();
    // The dbcmd texts of `trace` (its "dbcmd(...)" entries, without the call and result).
    static std::vector<std::string> Commands(const std::vector<std::string>& trace);
    // A descriptor area of one item per type (owned by the caller) and the row area built
    // from it, as the prepare of a query leaves them.
    void Describe(const std::vector<const CKuvValue*>& types);
    // The text of row-area value i, "NULL" for a NULL value.
    std::string RowText(int i);

    // The output of the sqlite3 tool running `sql` on database `name` of the server.
    std::string Sqlite(const std::string& name, const std::string& sql) const;

    CKuvRequestContext context;
    CKuvSqlSrvDriver driver;
    CKuvSqlSrvConnection* connection = nullptr;

  private:
    std::string previous_directory_;
};

// The code `body` raised under a frame, 0 when it ran to its end.
template <class Body>
EKuvErrorCode RaisedBy(Body&& body) {
    return KuvTry(body) ? 0 : KuvErrorCode();
}

// The 8-bit text of a condition message.
std::string Native(const CKuvUcStr& text);

}  // namespace sqlsrv_testing
