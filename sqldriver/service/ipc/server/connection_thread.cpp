// The thread of one connection, the count of running connection threads, and the
// connection-ended message of a client that died.
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/wait.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/server/listener.h"
#include "sqldriver/service/ipc/server/listener_state.h"

namespace {

using platform::Waitable;

std::mutex g_thread_count_lock;
std::condition_variable g_thread_count_changed;
// Guarded by g_thread_count_lock. A connection thread only takes its own 1 off at its end, so
// whoever starts one has to add that 1.
int g_thread_count = 0;

// Writes the packet {2: code} over the buffer.
void ReplyError(CKuvPacket& packet, std::uint8_t* buffer, EKuvErrorCode code) {
    // Attaching again starts the packet afresh, so the error replaces the request or a
    // half-written reply.
    packet.Attach(buffer, kKuvConnectionBufferSize);
    packet.PutLong(2, code);
}

// Serves the request in the buffer; false when it is the disconnect.
bool ServeRequest(KuvConnection& connection) {
    auto* buffer = static_cast<std::uint8_t*>(connection.buffer.data());
    CKuvPacket packet;
    packet.Attach(buffer, kKuvConnectionBufferSize);
    std::int32_t version = 0, type = 0;
    EKuvErrorCode refused = 0;
    // The version is checked before the type is looked for, so a client of another protocol gets
    // kKuvErrIncompatible even when its type item is missing. A raise while reading counts as
    // kKuvErrInternal.
    const bool read = KuvTry([&] {
        if (!packet.Find(0) || !packet.GetLong(&version)) {
            refused = kKuvErrInternal;
        } else if (version != kKuvProtocolVersion) {
            refused = kKuvErrIncompatible;
        } else if (!packet.Find(3) || !packet.GetLong(&type)) {
            refused = kKuvErrInternal;
        }
    });
    if (!read) refused = kKuvErrInternal;
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    // Returns without releasing dx2, so this request gets no reply signal. A disconnect with a
    // wrong version does not get here: it is answered with an error and the connection goes on.
    if (refused == 0 && type == kKuvRequestChannelDisconnect) return false;
    if (refused == 0 && !KuvTry([&] {
            // Request and reply are the same bytes, so the service must have read what it needs
            // before it writes over them.
            connection.service->Serve(buffer, kKuvConnectionBufferSize, buffer,
                                      kKuvConnectionBufferSize, type);
        })) {
        refused = KuvErrorCode();
        // A service that raised may have left its own context in the slot; the next request must
        // not find it there.
        KuvSetThreadSlot(kKuvSlotContext, nullptr);
    }
    if (refused != 0) ReplyError(packet, buffer, refused);
    (void)connection.dx2.release(1);
    return true;
}

// Waits for the next request; false when the client has gone (its end, or a failed wait).
bool WaitRequest(KuvConnection& connection) {
    const Waitable request[] = {connection.dx1, connection.client};
    auto fired = KuvWaitWatchingPeer(request);
    // Index 0 is dx1, a request. Index 1, the client's process, and an empty result both count as
    // the client being gone.
    return fired && *fired == 0;
}

void RunConnection(KuvConnection& connection) {
    bool client_died = false;
    for (;;) {
        if (!WaitRequest(connection)) {
            // As if the client had asked to disconnect.
            client_died = true;
            break;
        }
        if (!ServeRequest(connection)) break;
    }
    {
        // The connection leaves the listener's table before anything is torn down, so a lookup
        // under the lock cannot find it half dismantled. The lock is let go before Terminate runs.
        std::lock_guard guard(connection.listener->lock);
        connection.listener->connections.erase(connection.handle);
    }
    connection.buffer = platform::SharedMemory();
    (void)platform::SharedMemory::remove(connection.buffer_name);
    connection.dx1 = platform::NamedSemaphore();
    connection.dx2 = platform::NamedSemaphore();
    connection.client = platform::Process();
    CKuvRequestContext context;
    KuvTry([&] {
        context.Create(10);
        KuvSetThreadSlot(kKuvSlotContext, &context);
        connection.service->Terminate();
    });
    // Outside the KuvTry, so the slot is cleared even when Terminate raises; it would otherwise
    // point at a context on this function's stack.
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    connection.service.reset();
    if (client_died) KuvNotifyConnectionEnded(*connection.listener->channel);
}

}  // namespace

std::uint32_t KuvConnectionThread(void* argument) {
    // Takes ownership of the connection passed as the thread's argument.
    std::unique_ptr<KuvConnection> connection(static_cast<KuvConnection*>(argument));
    const auto code = KuvRunThreadBody([&] { RunConnection(*connection); });
    // Freed before the count drops, so once KuvWaitForConnectionThreads returns, no counted thread
    // still holds a connection.
    connection.reset();
    KuvCountConnectionThread(-1);
    return static_cast<std::uint32_t>(code);
}

void KuvCountConnectionThread(int delta) {
    const std::lock_guard guard(g_thread_count_lock);
    g_thread_count += delta;
    g_thread_count_changed.notify_all();
}

void KuvWaitForConnectionThreads() {
    std::unique_lock guard(g_thread_count_lock);
    g_thread_count_changed.wait(guard, [] { return g_thread_count == 0; });
}

int KuvNotifyConnectionEnded(KuvChannel& channel) {
    const Waitable lock[] = {channel.writer_lock};
    // The lock was not obtained, so there is nothing to give back.
    if (!KuvWaitRepeated(lock)) return 0;
    CKuvPacket packet;
    // The capacity ends at kKuvListenerIdOffset, which keeps the packet off the listener's process
    // id in the last four bytes.
    packet.Attach(static_cast<std::uint8_t*>(channel.system.data()), kKuvListenerIdOffset);
    packet.PutLong(0, kKuvProtocolVersion);
    packet.PutLong(3, kKuvRequestConnectionEnded);
    if (!channel.request_ready.release(1)) {
        (void)channel.writer_lock.release(1);
        return 0;
    }
    // The writer lock is held until the reply wait ends, so no other writer overwrites the message
    // in the meantime.
    const Waitable reply[] = {channel.reply_ready};
    (void)KuvWaitRepeated(reply);
    (void)channel.writer_lock.release(1);
    (void)channel.attach.release(1);
    return 1;
}
