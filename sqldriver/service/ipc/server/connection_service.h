// KuvConnectionService, what serves the requests of one connection on the server: made by the
// listener when a client connects, then used by that connection's thread only.
//
// The driver program serves each connection with a driver entry of its driver parts through the
// request stub (KuvNewDriverService); tests put a handler of their own in its place. The program
// or the test chooses with KuvSetConnectionServiceFactory.
#pragma once

#include <cstddef>
#include <cstdint>

struct KuvDriverParts;

class KuvConnectionService {
  public:
    virtual ~KuvConnectionService() = default;

    // At connect, on the listener thread, with the listener's request context current; a raise
    // refuses the connect with its code.
    virtual void Initialize() = 0;
    // Serves request `type` (2 and above) whose packet is at `request` (`request_size` bytes).
    // The reply goes to `reply` (`reply_size` bytes; the request's own bytes on shared memory),
    // or, when `reply` is null (Win32s), to a buffer the service allocates and keeps until its
    // next request. Returns the reply. What it raises is answered with {2: code} alone.
    virtual const std::uint8_t* Serve(std::uint8_t* request, std::size_t request_size,
                                      std::uint8_t* reply, std::size_t reply_size,
                                      std::int32_t type) = 0;
    // At the end of the connection (disconnect or the client's death), with a request context
    // of capacity 10 current.
    virtual void Terminate() = 0;
};

// Makes the service of a new connection; raises when it cannot.
using KuvConnectionServiceFactory = KuvConnectionService* (*)();

// Chooses the factory of later connects; null chooses none.
void KuvSetConnectionServiceFactory(KuvConnectionServiceFactory factory);

// A new connection's service from the chosen factory, owned by the caller; 40975 when none is
// chosen.
KuvConnectionService* KuvNewConnectionService();

// The driver's service of a connection: a driver entry built from `parts` behind the request
// stub.
KuvConnectionService* KuvNewDriverService(const KuvDriverParts& parts);
