// The shared-memory transport: connect and disconnect over the system channel, requests over
// the connection's buffer.
#include "sqldriver/service/ipc/client/shm_transport.h"

#include "platform/endian.h"
#include "platform/thread.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/service/ipc/client/channel.h"

namespace {

using platform::Waitable;

// The listener's process, as it wrote its id into the system buffer; not open when that
// process is gone.
platform::Process ListenerProcess(const KuvChannel& channel) {
    // The id is stored as 32 bits, little-endian, at kKuvListenerIdOffset. Packets in the system
    // buffer are attached with that same offset as their size, which keeps them in front of the
    // id.
    const auto* bytes = static_cast<const std::uint8_t*>(channel.system.data());
    auto process = platform::Process::open(platform::load_le32(bytes + kKuvListenerIdOffset));
    return process ? std::move(process).value() : platform::Process();
}

// Reads item `id` of the system reply into `value`: false when it is missing or empty.
bool ReplyItem(CKuvPacket& packet, std::uint16_t id, std::int32_t* value) {
    return packet.Find(id) && packet.GetLong(value);
}

}  // namespace

CKuvShmTransport::~CKuvShmTransport() {
    // Clones share the channel, so only the last one closes the connection. KuvTry keeps a raise
    // from leaving the destructor, which would end the program.
    if (LastReference()) KuvTry([&] { CloseConnection(); });
}

CKuvTransport* CKuvShmTransport::Clone() const {
    return new CKuvShmTransport(this);
}

// The system buffer is shared, so writer_lock is held from before the request is written until the
// reply has been read. The reply gives the server process and the number that names the
// connection's own semaphores and buffer; later requests use those and not the system channel.
int CKuvShmTransport::OpenConnection() {
    KuvChannel& channel = Channel();
    if (!channel.system.is_mapped()) KuvRaise(kKuvErrInternal);
    {
        const Waitable lock[] = {channel.writer_lock};
        if (!KuvWaitRepeated(lock)) KuvRaise(kKuvErrOperatingSystem);
    }
    auto* system = static_cast<std::uint8_t*>(channel.system.data());
    const platform::Process listener = ListenerProcess(channel);
    const bool done = KuvTry([&] {
        // Checked inside the KuvTry so that the failure path below gives the lock back.
        if (!listener.is_open()) KuvRaise(kKuvErrServerDied);
        CKuvPacket packet;
        packet.Attach(system, kKuvListenerIdOffset);
        packet.PutLong(0, kKuvProtocolVersion);
        packet.PutLong(3, kKuvRequestChannelConnect);
        packet.PutPointer(11, platform::current_process_id());
        packet.PutPointer(12, platform::current_thread_id());
        if (!channel.request_ready.release(1)) KuvRaise(kKuvErrInternal);
        // Index 0 is the reply and index 1 the end of the listener's process. Without the second,
        // a listener that died would leave this wait hanging.
        const Waitable reply[] = {channel.reply_ready, listener};
        auto fired = KuvWaitRepeated(reply);
        if (!fired) KuvRaise(kKuvErrOperatingSystem);
        if (*fired == 1) KuvRaise(kKuvErrServerDied);
        // The reply arrives in the same memory as the request, so the packet is attached afresh
        // before it is read.
        packet.Attach(system, kKuvListenerIdOffset);
        std::int32_t code = 0, handle = 0, server = 0, thread = 0, number = 0;
        // Item 2 is the listener's error code; when it is missing or 0, items 11 to 14 must all be
        // present.
        if (ReplyItem(packet, 2, &code) && code != 0) KuvRaise(code);
        if (!ReplyItem(packet, 11, &handle) || !ReplyItem(packet, 12, &server) ||
            !ReplyItem(packet, 13, &thread) || !ReplyItem(packet, 14, &number)) {
            KuvRaise(kKuvErrInternal);
        }
        auto process = platform::Process::open(static_cast<platform::ProcessId>(server));
        if (!process) KuvRaise(kKuvErrOperatingSystem);
        channel.server = std::move(process).value();
        // Set just before the lock is released, because the failure path reads it to learn whether
        // the lock is still held.
        channel.connection = static_cast<std::uint32_t>(handle);
        (void)channel.writer_lock.release(1);
        channel.dx1 =
            KuvCreateSemaphore(1, KuvConnectionObjectName(channel.server_name, "dx1", number));
        channel.dx2 =
            KuvCreateSemaphore(1, KuvConnectionObjectName(channel.server_name, "dx2", number));
        channel.buffer = KuvCreateSharedMemory(
            kKuvConnectionBufferSize, KuvConnectionObjectName(channel.server_name, "dxs", number));
    });
    if (!done) {
        const EKuvErrorCode code = KuvErrorCode();
        // A failure while waiting for the reply finds connection at 0 and releases the lock. A
        // failure while creating dx2 finds it already set, with the lock released above, and must
        // not release it twice.
        if (channel.connection == 0) (void)channel.writer_lock.release(1);
        channel.server = platform::Process();
        channel.dx1 = platform::NamedSemaphore();
        channel.dx2 = platform::NamedSemaphore();
        channel.buffer = platform::SharedMemory();
        channel.connection = 0;
        KuvRaise(code);
    }
    return 1;
}

int CKuvShmTransport::CloseConnection() {
    KuvChannel* channel = nullptr;
    if (!KuvTry([&] { channel = &Channel(); })) return 1;
    // A channel that was never fully opened, or is already closed, counts as success: there is
    // nothing to tell the listener.
    if (!channel->writer_lock.is_open() || !channel->request_ready.is_open() ||
        !channel->reply_ready.is_open() || !channel->attach.is_open() ||
        !channel->system.is_mapped() || !channel->server.is_open() || channel->connection == 0) {
        return 1;
    }
    const std::uint32_t connection = channel->connection;
    channel->connection = 0;  // a connection is closed once
    const Waitable lock[] = {channel->writer_lock, channel->server};
    auto fired = KuvWaitRepeated(lock);
    // Index 1 means the server ended before the lock was obtained, so this path must not release
    // the lock.
    if (!fired || *fired == 1) {
        // Recorded as a condition and not raised, with 0 as the result.
        KuvRecordCondition(fired ? kKuvErrServerDied : kKuvErrOperatingSystem);
        return 0;
    }
    CKuvPacket packet;
    packet.Attach(static_cast<std::uint8_t*>(channel->system.data()), kKuvListenerIdOffset);
    packet.PutLong(0, kKuvProtocolVersion);
    packet.PutLong(3, kKuvRequestChannelDisconnect);
    packet.PutPointer(11, connection);
    if (!channel->request_ready.release(1)) {
        (void)channel->writer_lock.release(1);
        return 0;
    }
    const Waitable reply[] = {channel->reply_ready, channel->server};
    fired = KuvWaitRepeated(reply);
    (void)channel->writer_lock.release(1);
    // The attach semaphore gets its count back only when the disconnect was answered.
    if (fired && *fired == 0) {
        (void)channel->attach.release(1);
        return 1;
    }
    KuvRecordCondition(fired ? kKuvErrServerDied : kKuvErrOperatingSystem);
    return 0;
}

std::uint8_t* CKuvShmTransport::RequestBuffer(std::uint32_t size) {
    KuvChannel& channel = Channel();
    if (!channel.buffer.is_mapped()) KuvRaise(kKuvErrInternal);
    // A request of exactly kKuvConnectionBufferSize bytes still fits; one byte more is refused.
    if (size > kKuvConnectionBufferSize) KuvRaise(kKuvErrInsufficientMemory);
    return static_cast<std::uint8_t*>(channel.buffer.data());
}

// This is the same memory that RequestBuffer returns, so a reply may overwrite the request, and
// nothing may rely on the request's bytes once it has been signalled.
std::uint8_t* CKuvShmTransport::ReplyBuffer(std::uint32_t* capacity) {
    KuvChannel& channel = Channel();
    if (!channel.buffer.is_mapped()) KuvRaise(kKuvErrInternal);
    *capacity = kKuvConnectionBufferSize;
    return static_cast<std::uint8_t*>(channel.buffer.data());
}

// Hands the buffer to the server through dx1; the answer comes back through dx2 in WaitReply. The
// request must be complete in the buffer before this call.
int CKuvShmTransport::Signal() {
    KuvChannel& channel = Channel();
    if (!channel.dx1.is_open()) KuvRaise(kKuvErrInternal);
    if (!channel.dx1.release(1)) KuvRaise(kKuvErrOperatingSystem);
    return 1;
}

int CKuvShmTransport::WaitReply() {
    KuvChannel& channel = Channel();
    if (!channel.dx2.is_open() || !channel.server.is_open()) KuvRaise(kKuvErrInternal);
    // The order fixes the meaning of the result: index 0 is the reply, index 1 the end of the
    // server process.
    const Waitable reply[] = {channel.dx2, channel.server};
    auto fired = KuvWaitWatchingPeer(reply);
    if (fired && *fired == 0) return 1;
    (void)channel.dx1.take(0);  // the request the server will never serve
    KuvRaise(fired ? kKuvErrServerDied : kKuvErrOperatingSystem);
    return 0;
}
