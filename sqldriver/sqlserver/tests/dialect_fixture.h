// Fixture of the dialect's tests: a server holding the fixture tables T (every column type) and
// U of user KUV, two connections (user KUV, and user ALICE with the current schema KUV), and
// statements translated by the real parser with the back end's node factory, printed and run as
// the service would.
#pragma once

#include <string>
#include <vector>

#include "sqldriver/runtime/ucstr.h"
#include "sqlsrv_fixture.h"

namespace sqlsrv_testing {

class DialectTest : public SqlSrvTest {
  protected:
    void SetUp() override;

    // Makes `schema_set`'s connection (the one with the current schema, or the other) the
    // request's back end.
    CKuvSqlSrvConnection* Use(bool schema_set);
    // `sql` parsed with the back end's factory and printed (CKuvParser::Translate): the code it
    // raised, 0 when it printed.
    EKuvErrorCode Translate(const std::string& sql, CKuvUcStr& printed);
    EKuvErrorCode Translate(const CKuvUcStr& sql, CKuvUcStr& printed);
    // The printed text as sent, each marker shown as "<?>".
    static std::string Shown(const CKuvUcStr& printed);
    // ExecuteImmediate of a printed text on the current connection: the code raised, 0 if none.
    EKuvErrorCode ExecutePrinted(const CKuvUcStr& printed);
    // A statement prepared from a printed text and freed: the code Prepare raised.
    EKuvErrorCode PreparePrinted(const CKuvUcStr& printed);
    // The commands `body` sent to the server.
    template <class Body>
    std::vector<std::string> Sent(Body&& body) {
        dblib_trace_start();
        body();
        return Commands(dblib_trace_stop());
    }

    CKuvSqlSrvConnection* plain = nullptr;
    CKuvSqlSrvConnection* schema = nullptr;
};

}  // namespace sqlsrv_testing
