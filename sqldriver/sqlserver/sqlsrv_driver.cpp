// The SQL Server back end's entry points, until the back end exists.
#include "sqldriver/sqlserver/sqlsrv_driver.h"

#include "sqldriver/driver/driver.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

// The driver interface's base driver, which refuses to connect (40975). It identifies itself
// with a text the driver entry accepts, so that a Connect reaches that refusal; the base's own
// text, "Kuv DBMS driver", would be refused as an invalid driver name first.
class CKuvNoBackendDriver : public CKuvDriver {
  public:
    int Identify(CKuvUcStr* text) override {
        if (!KuvRequireArgument(text)) return 0;
        *text = "KUV-110010000-NONE-0000-SQL2-Kuv DBMS driver";
        return 1;
    }
};

}  // namespace

int KuvSqlSrvInit() {
    return 0;
}

int KuvSqlSrvExit() {
    return 1;
}

CKuvDriver* KuvCreateSqlSrvDriver() {
    return new CKuvNoBackendDriver;
}
