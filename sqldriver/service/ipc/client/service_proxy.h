// CKuvServiceProxy, the client side of the service: every operation becomes a request over a
// transport to a database driver process, which the proxy's launcher locates (the Connect's
// server name is the kuv.ini environment) and starts when needed.
//
// The client never holds the server's handles: the proxy hands out small integer keys from
// its three registries (connections, statements, cursors) and keeps, per key, the transport
// and the server's handle. A statement key remembers its connection, a cursor key its
// connection and statement, so that freeing a statement or a connection drops what belongs to
// it. Copies made by Clone share one body.
//
// Every request operation makes its context the thread's current one meanwhile, sets statement
// code 0 and its command code, clears the context's conditions (Disconnect, ExecuteImmediate
// and FreeStatement only when the context was not current already), and on failure makes the
// code the context's first condition when it has none and raises it again. Codes: 40968 no
// body; 2054 not initialised; 40971 a null argument or a key of the wrong kind; 2050 a Connect
// with a live connection key; 2051 a key that is no connection; 258 a disconnect that failed in
// Terminate.
#pragma once

#include "sqldriver/driver/service.h"

class CKuvServiceProxy : public CKuvService {
  public:
    CKuvServiceProxy();
    CKuvServiceProxy(const CKuvServiceProxy&) = delete;
    CKuvServiceProxy& operator=(const CKuvServiceProxy&) = delete;
    ~CKuvServiceProxy() override;  // the last copy deletes the registries and the launcher

    CKuvObject* Clone() const override;  // shares the body (40968 without one)

    int Initialize(CKuvRequestContext* context) override;
    int Terminate(CKuvRequestContext* context) override;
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
                       KuvServiceHandle* cursor, const CKuvIdentifier* name, std::int32_t option1,
                       std::int32_t option2) override;
    int OpenCursor(CKuvRequestContext* context, KuvServiceHandle cursor) override;
    int CloseCursor(CKuvRequestContext* context, KuvServiceHandle cursor) override;
    int Fetch(CKuvRequestContext* context, KuvServiceHandle cursor, std::int32_t orientation,
              std::int32_t offset) override;
    int ConnectionExtra(CKuvRequestContext* context, KuvServiceHandle connection) override;
    // Touches neither the thread's context nor the command code. The key may be of any kind.
    int GetInfo(CKuvRequestContext* context, KuvServiceHandle object, std::int32_t item,
                std::int32_t* value) override;

  private:
    struct Body;
    struct Registries;
    explicit CKuvServiceProxy(Body* shared);
    // The body of an initialised proxy (40968, 2054).
    Body& Ready() const;
    // Runs one request operation in its frame. An operation raises its failure, or returns the
    // code of a reply that refused its request (0: none), which is raised here: once, where a
    // raise inside the operation is caught by the frame and raised again.
    template <class Operation>
    int Run(CKuvRequestContext* context, std::int32_t command, bool keep_nested,
            Operation&& operation);
    // Prepare and PrepareOnEngine.
    int PrepareWith(CKuvRequestContext* context, KuvServiceHandle connection,
                    KuvServiceHandle* statement, const CKuvUcStr* text, bool on_engine);
    // Forgets the registries and the launcher: the proxy is uninitialised again.
    void Uninitialize(Body& body);

    Body* body_ = nullptr;
};
