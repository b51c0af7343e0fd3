// CKuvOutgoingConnection, one connection of the driver to another server's driver process, over
// which the engine reads linked tables (a table name with "@" and a link name). A back-end
// connection keeps at most one per server name in its list (KuvFindOutgoingConnection).
//
// Opening connects through the service (the connection's CKuvServiceProxy) and sets the other
// server's session from this driver's own kuv.ini, section <server name>, each key present with
// a value of at least one character:
//   CATALOG   "SET CATALOG '<value>'"           failure recorded as 15616
//   SCHEMA    "SET SCHEMA '<value>'"            16128
//   TIMEZONE  "SET TIME ZONE LOCAL" for LOCAL in any case, else "SET TIME ZONE " and the
//             literal of the value read as INTERVAL HOUR TO MINUTE, leading precision 2
//                                               8713
//   NAMES     "SET NAMES '<value>'"             11264
// (each single quote of a value doubled), then "SET TRANSACTION READ ONLY", whose failure fails
// the open. A key's failure is added to the caller's context and the next key is tried.
// Closing rolls back and disconnects, failures ignored.
#pragma once

#include "sqldriver/driver/service.h"
#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/ucstr.h"

class CKuvList;

class CKuvOutgoingConnection : public CKuvObject {
  public:
    CKuvOutgoingConnection() = default;
    CKuvOutgoingConnection(const CKuvOutgoingConnection&) = delete;
    CKuvOutgoingConnection& operator=(const CKuvOutgoingConnection&) = delete;
    ~CKuvOutgoingConnection() override;  // Close

    // Connects to `server` and sets its session; raises the connect's failure or that of the
    // read-only setting (the connection is then left without context and sends nothing more).
    int Open(CKuvService* service, CKuvRequestContext* caller, const CKuvUcStr& server,
             const CKuvUcStr& user, const CKuvUcStr& password);
    // ROLLBACK and Disconnect, when connected; failures ignored.
    void Close();

    KuvServiceHandle Handle() const { return handle_; }
    const CKuvUcStr& ServerName() const { return server_; }
    // Whether `user` and `password` name this connection's login: empty ones always do.
    bool SameLogin(const CKuvUcStr& user, const CKuvUcStr& password) const;

  private:
    // Sends `statement` on the connection.
    void Send(const CKuvUcStr& statement);

    CKuvService* service_ = nullptr;         // not owned
    CKuvRequestContext* context_ = nullptr;  // owned; capacity 10
    KuvServiceHandle handle_ = 0;
    CKuvUcStr server_;
    CKuvUcStr user_;
    CKuvUcStr password_;  // kept to tell logins apart; never written anywhere
};

// The handle of the connection to `server` in `list` (of CKuvOutgoingConnection, which it
// owns), opening and appending one when there is none. A later call for the same server with a
// user or password that differs from the open connection's login raises 2052 (08004) instead
// of serving it with the first login.
KuvServiceHandle KuvFindOutgoingConnection(CKuvList& list, CKuvService* service,
                                           CKuvRequestContext* caller, const CKuvUcStr& server,
                                           const CKuvUcStr& user, const CKuvUcStr& password);

// A single-quoted SQL character literal of `value`, each quote inside doubled.
CKuvUcStr KuvQuotedLiteral(const CKuvUcStr& value);
