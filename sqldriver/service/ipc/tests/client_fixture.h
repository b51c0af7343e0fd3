// What a client of the channel's tests needs, and nothing of the server, so that the set-up
// fault test's client program carries the client library alone: the code a body raised, and the
// attach to a running server.
#pragma once

#include <string>
#include <utility>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/service/ipc/client/shm_transport.h"

// The code `body` raises (0 when it returns).
template <class Body>
EKuvErrorCode RaisedBy(Body&& body) {
    return KuvTry(std::forward<Body>(body)) ? 0 : KuvErrorCode();
}

// Attaches `transport` to the running server `name` (so no program is started); raises what the
// attach raised.
void AttachTo(const std::string& name, CKuvShmTransport& transport);
