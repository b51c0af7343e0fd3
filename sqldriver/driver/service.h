// CKuvService, the one interface through which every service of the database driver is
// reached: 18 operations on handles. In the server each client connection owns a
// CKuvDriverEntry that implements it (sqldriver/service/driver_entry.h); in a client the service
// proxy (sqldriver/service/ipc/client/service_proxy.h) implements it by sending requests
// (request_protocol.h fixes the requests).
//
// Every operation takes the request context first, records its conditions there, raises its
// failures and returns 1 when it returns at all; a null context or a null required argument
// raises 40971. Initialize, Terminate and TerminateWithRollback are not requests: the server
// calls the first two when a connection opens and ends, clients call them on their proxy.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/request_context.h"  // EKuvCommandCode

class CKuvIdentifier;
class CKuvRequestContext;
class CKuvUcStr;

// What a service operation names: on the server side the address of a driver-interface object
// (never sent to a client: the stub hands out tokens of its handle table instead), on the
// client side the proxy's key. 0 names nothing. An "object slot" is where an operation that
// creates an object stores it.
using KuvServiceHandle = std::uintptr_t;

// The command code (EKuvCommandCode) that a request's context carries while an operation runs:
//   0 ConnectionExtra, 1 AllocateCursor, 10 CloseCursor, 12 Connect, 21 FreeStatement,
//   22 Disconnect, 33 ExecuteImmediate, RunConnectionCommand and ExecuteOnEngine, 34 Execute,
//   35 Fetch, 38 OpenCursor, 39 Prepare and PrepareOnEngine; GetInfo keeps the code it finds.

class CKuvService : public CKuvObject {
  public:
    CKuvObject* Clone() const override = 0;

    virtual int Initialize(CKuvRequestContext* context) = 0;
    virtual int Terminate(CKuvRequestContext* context) = 0;
    virtual int TerminateWithRollback(CKuvRequestContext* context) = 0;
    virtual int Connect(CKuvRequestContext* context, KuvServiceHandle* connection,
                        const CKuvUcStr* server, const CKuvUcStr* user,
                        const CKuvUcStr* password) = 0;
    // Ends the connection and clears the caller's handle.
    virtual int Disconnect(CKuvRequestContext* context, KuvServiceHandle* connection) = 0;
    virtual int ExecuteImmediate(CKuvRequestContext* context, KuvServiceHandle connection,
                                 const CKuvUcStr* text) = 0;
    virtual int RunConnectionCommand(CKuvRequestContext* context, KuvServiceHandle connection,
                                     const CKuvUcStr* command) = 0;
    virtual int ExecuteOnEngine(CKuvRequestContext* context, KuvServiceHandle connection,
                                const CKuvUcStr* text) = 0;
    virtual int Prepare(CKuvRequestContext* context, KuvServiceHandle connection,
                        KuvServiceHandle* statement, const CKuvUcStr* text) = 0;
    virtual int PrepareOnEngine(CKuvRequestContext* context, KuvServiceHandle connection,
                                KuvServiceHandle* statement, const CKuvUcStr* text) = 0;
    virtual int Execute(CKuvRequestContext* context, KuvServiceHandle statement) = 0;
    // Frees the statement and clears the caller's handle.
    virtual int FreeStatement(CKuvRequestContext* context, KuvServiceHandle* statement) = 0;
    // The two options are passed on unchanged (the back end's: scroll, sensitivity).
    virtual int AllocateCursor(CKuvRequestContext* context, KuvServiceHandle statement,
                               KuvServiceHandle* cursor, const CKuvIdentifier* name,
                               std::int32_t option1, std::int32_t option2) = 0;
    virtual int OpenCursor(CKuvRequestContext* context, KuvServiceHandle cursor) = 0;
    virtual int CloseCursor(CKuvRequestContext* context, KuvServiceHandle cursor) = 0;
    virtual int Fetch(CKuvRequestContext* context, KuvServiceHandle cursor,
                      std::int32_t orientation, std::int32_t offset) = 0;
    virtual int ConnectionExtra(CKuvRequestContext* context, KuvServiceHandle connection) = 0;
    virtual int GetInfo(CKuvRequestContext* context, KuvServiceHandle object, std::int32_t item,
                        std::int32_t* value) = 0;
};
