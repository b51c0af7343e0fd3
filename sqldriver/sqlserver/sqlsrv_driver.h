// The SQL Server back end's entry points and its driver object: the client library's start
// and stop, once per process, and CKuvSqlSrvDriver, the factory of its connections, one per
// driver entry. They are the back end of querrin's driver parts
// (sqldriver/server/shipped_parts.h).
#pragma once

#include "sqldriver/driver/driver.h"

class CKuvSqlSrvConnection;

// Starts the client library (installing the back end's handlers) and opens the back end's
// message file "kuvssrv.xmx"; whether the message file is available (1) or not (0). Raises
// nothing.
int KuvSqlSrvInit();

// Stops the client library and closes the message file; safe to call more than once and
// without KuvSqlSrvInit. 1. Every connection thread must have ended: stopping closes the
// connections still open.
int KuvSqlSrvExit();

// 1 while the client library is started.
int KuvSqlSrvStarted();

// A new driver object, owned by the caller.
CKuvDriver* KuvCreateSqlSrvDriver();

class CKuvSqlSrvDriver : public CKuvDriver {
  public:
    CKuvSqlSrvDriver() = default;
    CKuvSqlSrvDriver(const CKuvSqlSrvDriver&) = delete;
    CKuvSqlSrvDriver& operator=(const CKuvSqlSrvDriver&) = delete;
    ~CKuvSqlSrvDriver() override;  // disconnects every connection

    // 1 when the client library is started; otherwise records message 1 and answers 0.
    int Initialize() override;
    int CloseAll() override;
    int Identify(CKuvUcStr* text) override;
    // Logs in a new connection: `server` names the section of kuv.ini with its settings.
    int Connect(CKuvConnectionBase** connection, const CKuvUcStr* server, const CKuvUcStr* user,
                const CKuvUcStr* password) override;
    // Refused with 9473 while a transaction of the back end's is open, changing nothing;
    // otherwise deletes the connection (without a COMMIT) and clears the pointer.
    int Disconnect(CKuvConnectionBase** connection) override;

    // The list of connections, newest first.
    CKuvSqlSrvConnection* First() const { return first_; }
    void Link(CKuvSqlSrvConnection* connection);
    void Unlink(CKuvSqlSrvConnection* connection);

  private:
    CKuvSqlSrvConnection* first_ = nullptr;
};
