// CKuvDriverEntry, the server-side implementation of the service (sqldriver/driver/service.h): one
// per client connection. It turns each request into calls on the back end's driver, connection,
// statement and cursor objects (sqldriver/driver/driver.h and its neighbours), or on the engine's
// own session.
//
// An entry is built from the driver parts its program hands it
// (sqldriver/driver/driver_parts.h: back end, parser, outgoing service, table cursors) and
// passes them on to every connection it opens. A connection's set-up makes the entry, a root
// CKuvHandleNode and a stub together:
//   CKuvDriverEntry* entry = new CKuvDriverEntry(parts);
//   entry->Initialize(&context);      // a fresh context of capacity 10, current meanwhile
// and at its end deletes the root, then calls entry->Terminate(&context) and deletes the entry.
//
// The back end's identification text ("KUV-" and at least 13 characters; characters 5 to 9
// are five version digits, read at Connect) steers it:
//   digit 2 = 2  information items and the capability mask come from the engine's session,
//                and Prepare passes the text unchanged;
//   digit 4      0 the back end alone prepares; 1 every Prepare is first check-prepared on the
//                engine and Disconnect skips the session's transaction check; other: 40972;
//   digit 5      how ExecuteImmediate and Prepare pass the text: 0 parsed into a tree, 1
//                syntax-checked text, 2 the text unchanged, 3 translated with the connection's
//                node factory; other: 40972.
// Before the first Connect the digits are 1, 1, 0, 0, 1.
#pragma once

#include <cstdint>

#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/driver/service.h"
#include "sqldriver/runtime/list.h"

class CKuvConnectionBase;
class CKuvDriver;
class CKuvDriverHandle;
class CKuvNode;
class CKuvStatementBase;

class CKuvDriverEntry : public CKuvService {
  public:
    explicit CKuvDriverEntry(const KuvDriverParts& parts) : parts_(parts) {}
    CKuvDriverEntry(const CKuvDriverEntry&) = delete;
    CKuvDriverEntry& operator=(const CKuvDriverEntry&) = delete;
    ~CKuvDriverEntry() override;  // deletes the driver

    CKuvObject* Clone() const override;  // null: an entry is never copied

    // Creates the back end's driver (the parts' make_driver) and initialises it.
    int Initialize(CKuvRequestContext* context) override;
    // The driver's CloseAll, then the driver is deleted.
    int Terminate(CKuvRequestContext* context) override;
    // As Terminate, after the driver's connections were asked to roll back.
    int TerminateWithRollback(CKuvRequestContext* context) override;
    int Connect(CKuvRequestContext* context, KuvServiceHandle* connection, const CKuvUcStr* server,
                const CKuvUcStr* user, const CKuvUcStr* password) override;
    int Disconnect(CKuvRequestContext* context, KuvServiceHandle* connection) override;
    int ExecuteImmediate(CKuvRequestContext* context, KuvServiceHandle connection,
                         const CKuvUcStr* text) override;
    int RunConnectionCommand(CKuvRequestContext* context, KuvServiceHandle connection,
                             const CKuvUcStr* command) override;
    int ExecuteOnEngine(CKuvRequestContext* context, KuvServiceHandle connection,
                        const CKuvUcStr* text) override;
    int Prepare(CKuvRequestContext* context, KuvServiceHandle connection,
                KuvServiceHandle* statement, const CKuvUcStr* text) override;
    int PrepareOnEngine(CKuvRequestContext* context, KuvServiceHandle connection,
                        KuvServiceHandle* statement, const CKuvUcStr* text) override;
    int Execute(CKuvRequestContext* context, KuvServiceHandle statement) override;
    int FreeStatement(CKuvRequestContext* context, KuvServiceHandle* statement) override;
    int AllocateCursor(CKuvRequestContext* context, KuvServiceHandle statement,
                       KuvServiceHandle* cursor, const CKuvIdentifier* name, std::int32_t scroll,
                       std::int32_t sensitivity) override;
    int OpenCursor(CKuvRequestContext* context, KuvServiceHandle cursor) override;
    int CloseCursor(CKuvRequestContext* context, KuvServiceHandle cursor) override;
    int Fetch(CKuvRequestContext* context, KuvServiceHandle cursor, std::int32_t orientation,
              std::int32_t offset) override;
    int ConnectionExtra(CKuvRequestContext* context, KuvServiceHandle connection) override;
    int GetInfo(CKuvRequestContext* context, KuvServiceHandle object, std::int32_t item,
                std::int32_t* value) override;

    // The version digit n (1..5) in force.
    int VersionDigit(int n) const { return digits_[n - 1]; }

  private:
    const KuvDriverParts parts_;  // a copy: the connections it opens point at it
    CKuvDriver* driver_ = nullptr;
    int digits_[5] = {1, 1, 0, 0, 1};
    // The connections opened and not yet disconnected, for TerminateWithRollback; not owned.
    CKuvList connections_;
};
