// Internal to the server side of the channel: what the listener and the connection threads
// share.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/named_semaphore.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "sqldriver/service/ipc/server/connection_service.h"

struct KuvChannel;
struct KuvListenerState;

// The listener's record of one connection, owned by the connection's thread.
struct KuvConnection {
    std::unique_ptr<KuvConnectionService> service;
    platform::NamedSemaphore dx1;  // request ready
    platform::NamedSemaphore dx2;  // reply ready
    platform::Process client;      // watched: its end ends the connection
    platform::SharedMemory buffer;
    std::string buffer_name;
    std::uint32_t handle = 0;  // the connection handle the client was given
    std::shared_ptr<KuvListenerState> listener;
};

// The listener's channel and its table of open connections by handle. A connection is in the
// table from its connect reply until its thread ends; the listener acts only on handles found
// there, and the table's lock keeps a connection's buffer mapped while the listener writes a
// disconnect into it.
struct KuvListenerState {
    KuvChannel* channel = nullptr;  // a reference of its own
    std::mutex lock;
    std::map<std::uint32_t, KuvConnection*> connections;
    ~KuvListenerState();
};

// The thread routine of one connection; its argument is the KuvConnection, which it frees.
// The listener counts the thread with KuvCountConnectionThread(1) before starting it (and
// KuvCountConnectionThread(-1) when the start fails); the routine counts its own end.
std::uint32_t KuvConnectionThread(void* connection);
void KuvCountConnectionThread(int delta);

// Sends the connection-ended message for a connection whose client died and gives back that
// client's attachment unit: 1, or 0 when the message could not be sent.
int KuvNotifyConnectionEnded(KuvChannel& channel);
