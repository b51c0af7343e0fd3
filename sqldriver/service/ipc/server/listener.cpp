// The listener: start, the loop over the system channel, connect, disconnect and the idle stop.
#include "sqldriver/service/ipc/server/listener.h"

#include <atomic>
#include <memory>

#include "platform/endian.h"
#include "platform/wait.h"
#include "platform/window.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/server/listener_state.h"

namespace {

// Answers the messages of the system channel on one thread and gives each accepted connect a
// thread of its own. KuvStartListener makes the named objects, starts ListenerThread and waits
// until Run has released the attachment units. From then on Run takes a request signal, lets Serve
// work in the system buffer and signals the reply, so one message is handled at a time. Connect
// enters a KuvConnection in the locked table of KuvListenerState, where Disconnect finds it again.
// The active count, which the listener thread alone uses, decides whether a time-out may end the
// server.
std::atomic<platform::WindowHandle> server_window{0};

using platform::Waitable;

// The listener's local state: its channel and connection table, the connection counter and
// the active-connection count (-1 until a first connect has been answered).
struct Listener {
    std::shared_ptr<KuvListenerState> state;
    long counter = 0;
    int active = -1;

    KuvChannel& channel() const { return *state->channel; }
    // The packet covers only the bytes before kKuvListenerIdOffset, because the listener's process
    // id is stored there and no message may overwrite it.
    CKuvPacket SystemPacket() const {
        CKuvPacket packet;
        packet.Attach(static_cast<std::uint8_t*>(channel().system.data()), kKuvListenerIdOffset);
        return packet;
    }
    void ReplyError(EKuvErrorCode code) const {
        CKuvPacket packet = SystemPacket();
        packet.PutLong(2, code);
    }

    void Serve();
    void Connect(CKuvPacket& request);
    void Disconnect(CKuvPacket& request);
    bool Idle();
    // True when it ended idle: no client attached or able to attach.
    bool Run();
};

// Reads the version and type before anything is written, since request and reply share the system
// buffer. A message of another version, without a type or of an unknown type is answered with
// kKuvErrInternal in item 2.
void Listener::Serve() {
    CKuvPacket request = SystemPacket();
    std::int32_t version = 0, type = 0;
    const bool read = KuvTry([&] {
        if (!request.Find(0) || !request.GetLong(&version) || version != kKuvProtocolVersion ||
            !request.Find(3) || !request.GetLong(&type)) {
            KuvRaise(kKuvErrInternal);
        }
    });
    if (!read) return ReplyError(kKuvErrInternal);
    switch (type) {
        case kKuvRequestChannelConnect:
            return Connect(request);
        case kKuvRequestChannelDisconnect:
            return Disconnect(request);
        case kKuvRequestConnectionEnded:
            if (active >= 1) --active;
            return;
        default:
            return ReplyError(kKuvErrInternal);
    }
}

// Builds the connection step by step inside KuvTry; on failure the error goes to item 2. The
// number becomes part of the object names, and the counter advances only on success, so a failed
// connect leaves its number to the next one.
void Listener::Connect(CKuvPacket& request) {
    CKuvRequestContext context;
    KuvConnection* connection = nullptr;
    platform::Thread thread;
    const long number = counter + 1;
    const bool done = KuvTry([&] {
        if (KuvStartupError() != 0) KuvRaise(KuvStartupError());
        context.Create(10);
        KuvSetThreadSlot(kKuvSlotContext, &context);
        connection = new KuvConnection;
        connection->listener = state;
        std::int32_t client = 0, client_thread = 0;
        if (!request.Find(11) || !request.GetLong(&client) || !request.Find(12) ||
            !request.GetLong(&client_thread)) {
            KuvRaise(kKuvErrInternal);
        }
        // The client's thread has no handle to watch here: its process is watched alone.
        auto process = platform::Process::open(static_cast<platform::ProcessId>(client));
        if (!process) KuvRaise(kKuvErrOperatingSystem);
        connection->client = std::move(process).value();
        const char* name = channel().server_name;
        connection->dx1 = KuvCreateSemaphore(1, KuvConnectionObjectName(name, "dx1", number));
        connection->dx2 = KuvCreateSemaphore(1, KuvConnectionObjectName(name, "dx2", number));
        connection->buffer_name = KuvConnectionObjectName(name, "dxs", number);
        connection->buffer =
            KuvCreateSharedMemory(kKuvConnectionBufferSize, connection->buffer_name);
        connection->service.reset(KuvNewConnectionService());
        connection->service->Initialize();
        connection->handle = static_cast<std::uint32_t>(number);
        {
            // The entry goes in before the thread starts, and out again when the start fails,
            // because the record is then deleted further down.
            std::lock_guard guard(state->lock);
            state->connections[connection->handle] = connection;
        }
        // Counted before the start: the thread counts its own end, which could otherwise come
        // first.
        KuvCountConnectionThread(1);
        auto started = platform::Thread::start(KuvConnectionThread, connection);
        if (!started) {
            KuvCountConnectionThread(-1);
            std::lock_guard guard(state->lock);
            state->connections.erase(connection->handle);
            KuvRaise(kKuvErrInternal);
        }
        thread = std::move(started).value();
        // From here the reply overwrites the request, so the client's items 11 and 12 had to be
        // read earlier. Item 11 of the reply is the handle that a later disconnect must bring
        // back.
        CKuvPacket reply = SystemPacket();
        reply.PutLong(0, kKuvProtocolVersion);
        reply.PutPointer(11, static_cast<std::uint32_t>(number));
        reply.PutPointer(12, platform::current_process_id());
        reply.PutPointer(13, thread.id());
        reply.PutPointer(14, static_cast<std::uint32_t>(number));
    });
    // The context is a local of this call, so the slot must not keep pointing to it.
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    if (done) {
        (void)thread.detach();
        counter = number;
        // The first success turns -1 into 1 and later ones add 1, for example -1, 1, 2.
        active = active == -1 ? 1 : active + 1;
        return;
    }
    const EKuvErrorCode code = KuvErrorCode();
    // The next connect will use the same number and so the same buffer name, which is why the name
    // is removed here.
    if (connection && connection->buffer.is_mapped()) {
        (void)platform::SharedMemory::remove(connection->buffer_name);
    }
    delete connection;
    ReplyError(code);
    // Even a failed first connect counts as answered: -1 becomes 0, which lets a later time-out
    // consider an idle stop.
    if (active == -1) active = 0;
}

// Ends a connection by writing a disconnect request into that connection's own buffer and waking
// its thread through dx1. The listener does not wait for the thread to end.
void Listener::Disconnect(CKuvPacket& request) {
    std::int32_t handle = 0;
    const bool done = KuvTry([&] {
        if (!request.Find(11) || !request.GetLong(&handle)) KuvRaise(kKuvErrInternal);
        std::lock_guard guard(state->lock);
        const auto found = state->connections.find(static_cast<std::uint32_t>(handle));
        if (found == state->connections.end()) KuvRaise(kKuvErrInternal);
        KuvConnection& connection = *found->second;
        CKuvPacket end;
        end.Attach(static_cast<std::uint8_t*>(connection.buffer.data()), connection.buffer.size());
        end.PutLong(0, kKuvProtocolVersion);
        end.PutPointer(3, kKuvRequestChannelDisconnect);
        if (!connection.dx1.release(1)) KuvRaise(kKuvErrOperatingSystem);
        state->connections.erase(found);  // the thread is ending: the handle is no longer open
    });
    if (!done) return ReplyError(KuvErrorCode());
    if (active >= 1) --active;
}

// Tries to take every attachment unit without waiting. If one unit is out, 254 of the 255 are
// taken and go straight back so that others can attach. With all 255 taken they are kept, which
// shuts out new clients while the server ends.
bool Listener::Idle() {
    if (active != 0) return false;
    std::uint32_t taken = 0;
    while (taken < kKuvAttachUnits && channel().attach.take(0) == platform::Win32Error::kSuccess) {
        ++taken;
    }
    if (taken == kKuvAttachUnits) return true;
    if (taken > 0) (void)channel().attach.release(taken);
    return false;
}

bool Listener::Run() {
    (void)channel().writer_lock.release(1);
    (void)channel().attach.release(kKuvAttachUnits);
    for (;;) {
        // The wait has a limit so that the loop gets to test for idleness. A time-out is therefore
        // normal, while another failure ends the listener without an idle stop.
        const platform::Win32Error fired = channel().request_ready.take(KuvProtocolWait());
        if (fired == platform::Win32Error::kSuccess) {
            Serve();
            (void)channel().reply_ready.release(1);
        } else if (fired != platform::Win32Error::kWaitTimeout) {
            return false;
        } else if (Idle()) {
            // Holding every unit, no client is attached or can attach: the system buffer's
            // name goes with the server (its semaphores go with their last handles).
            (void)platform::SharedMemory::remove(KuvObjectName(channel().server_name, ".sys.shm"));
            return true;
        }
    }
}

std::uint32_t ListenerThread(void* argument) {
    Listener listener;
    // The starter hands over a share of its own: it may return before this thread runs (an
    // attachment semaphore left by an earlier listener of the name can wake it at once).
    {
        const std::unique_ptr<std::shared_ptr<KuvListenerState>> handed(
            static_cast<std::shared_ptr<KuvListenerState>*>(argument));
        listener.state = std::move(*handed);
    }
    // Stays false if Run fails before it returns, and then no window message is sent.
    bool idle = false;
    const int result = KuvRunThreadBody([&] { idle = listener.Run(); });
    // The listener's share of the channel goes before the window is told to end: the process's
    // end then closes the channel's last handles, and a semaphore's last holder takes its name
    // away (the clients have let go of theirs already).
    listener.state.reset();
    if (const platform::WindowHandle window = server_window.load(); idle && window) {
        (void)platform::send_message(window, platform::message::kDestroy, 0, 0);
    }
    return static_cast<std::uint32_t>(result);
}

}  // namespace

KuvListenerState::~KuvListenerState() {
    KuvReleaseChannel(channel);
}

void KuvSetServerWindow(platform::WindowHandle window) {
    server_window.store(window);
}
platform::WindowHandle KuvServerWindow() {
    return server_window.load();
}

void KuvStartListener(KuvChannel& channel) {
    const char* name = channel.server_name;
    const bool done = KuvTry([&] {
        channel.attach = KuvCreateSemaphore(kKuvAttachUnits, KuvObjectName(name, ".sys.sem"));
        channel.writer_lock = KuvCreateSemaphore(1, KuvObjectName(name, ".sww.sem"));
        channel.request_ready = KuvCreateSemaphore(1, KuvObjectName(name, ".sdr.sem"));
        channel.reply_ready = KuvCreateSemaphore(1, KuvObjectName(name, ".cdr.sem"));
        channel.system =
            KuvCreateSharedMemory(kKuvSystemBufferSize, KuvObjectName(name, ".sys.shm"));
        platform::store_le32(
            static_cast<std::uint8_t*>(channel.system.data()) + kKuvListenerIdOffset,
            platform::current_process_id());
        auto state = std::make_shared<KuvListenerState>();
        state->channel = KuvShareChannel(&channel);
        // The share travels on the heap because the thread takes one plain pointer. ListenerThread
        // frees it; if the thread does not start, it is deleted here.
        auto* handed_over = new std::shared_ptr<KuvListenerState>(state);
        auto thread = platform::Thread::start(ListenerThread, handed_over);
        if (!thread) {
            delete handed_over;
            KuvRaise(kKuvErrCommBuffer);
        }
        const Waitable started[] = {channel.attach, *thread};
        // Run's release of the attachment units shows that the loop is starting. Index 0 means
        // that a unit was taken, and it is put back below; index 1 means that the thread ended
        // first.
        auto fired = platform::wait_any(started, platform::kInfinite);
        if (!fired) KuvRaise(kKuvErrOperatingSystem);
        if (*fired == 1) KuvRaise(kKuvErrInternal);
        (void)channel.attach.release(1);
        channel.listener = std::move(thread).value();
    });
    if (!done) {
        const EKuvErrorCode code = KuvErrorCode();
        channel.attach = platform::NamedSemaphore();
        channel.writer_lock = platform::NamedSemaphore();
        channel.request_ready = platform::NamedSemaphore();
        channel.reply_ready = platform::NamedSemaphore();
        channel.system = platform::SharedMemory();
        KuvRaise(code);
    }
}
