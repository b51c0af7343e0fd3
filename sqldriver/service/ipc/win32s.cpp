// The Win32s server block, its serving of request blocks, and the client's attach.
#include "sqldriver/service/ipc/win32s.h"

#include <memory>

#include "platform/endian.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/service/ipc/channel.h"
#include "sqldriver/service/ipc/connection_service.h"
#include "sqldriver/service/ipc/driver_start.h"
#include "sqldriver/service/ipc/listener.h"
#include "sqldriver/service/request_context.h"

namespace {

// Shares server state through a named block of 32-bit little-endian words, word 3 for instance
// starting at byte 12, and serves requests handed over as KuvWin32sRequest blocks.
// KuvStartWin32sServer fills the words, and KuvAttachServerWin32s maps the same block and checks
// them before a client may go on. KuvWin32sServe runs one request and turns a raised code into the
// block's error field. Between requests the connection's service lives in the block's service
// pointer, set by a channel connect and taken back by the disconnect.
std::uint8_t* BlockWord(const KuvChannel& channel, int word) {
    return static_cast<std::uint8_t*>(channel.system.data()) + 4 * word;
}

// Runs `body` with a new request context of capacity 10 current.
template <class Body>
void WithContext(Body&& body) {
    CKuvRequestContext context;
    context.Create(10);
    KuvSetThreadSlot(kKuvSlotContext, &context);
    // The context is a local, so a raise is held here until the thread slot is cleared, then
    // raised again; otherwise the slot would point at a dead object.
    const bool done = KuvTry(body);
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    if (!done) KuvRaise(KuvErrorCode());
}

void Serve(KuvWin32sRequest& request) {
    if (request.version != kKuvProtocolVersion) KuvRaise(kKuvErrIncompatible);
    request.error = 0;
    switch (request.type) {
        case kKuvRequestChannelConnect: {
            std::unique_ptr<KuvConnectionService> service(KuvNewConnectionService());
            WithContext([&] { service->Initialize(); });
            // Handed to the block only after Initialize has returned, so a raise there leaves the
            // block's service pointer unchanged.
            request.service = service.release();
            return;
        }
        case kKuvRequestChannelDisconnect: {
            if (!request.service) KuvRaise(kKuvErrInvalidArguments);
            std::unique_ptr<KuvConnectionService> service(request.service);
            // Both pointers are cleared before Terminate, so even if it raises the block does not
            // refer to the deleted service or to a reply the service may own.
            request.service = nullptr;
            request.reply = nullptr;
            WithContext([&] { service->Terminate(); });
            return;
        }
        default:
            if (!request.service || !request.request) KuvRaise(kKuvErrInternal);
            // Cleared first so that a raise in the service does not leave the previous reply in
            // the block.
            request.reply = nullptr;
            // A null buffer of size 0 makes the service supply the reply's memory, as
            // RecordingService does from its own vector.
            request.reply = request.service->Serve(request.request, request.request_size, nullptr,
                                                   0, request.type);
    }
}

}  // namespace

std::uint32_t KuvWin32sWord(const KuvChannel& channel, int word) {
    return platform::load_le32(BlockWord(channel, word));
}

void KuvSetWin32sWord(KuvChannel& channel, int word, std::uint32_t value) {
    platform::store_le32(BlockWord(channel, word), value);
}

void KuvStartWin32sServer(KuvChannel& channel) {
    channel.system =
        KuvCreateSharedMemory(kKuvSystemBufferSize, KuvObjectName(channel.server_name, ".sys.shm"));
    const bool created = !channel.system.existed();
    const auto startup = static_cast<std::uint32_t>(KuvStartupError());
    // Written before the error check below, so a client that has the block mapped can read why the
    // start failed.
    KuvSetWin32sWord(channel, kKuvW32sStartupError, startup);
    if (startup != 0) {
        const EKuvErrorCode code = KuvStartupError();
        channel.system = platform::SharedMemory();
        KuvRaise(code);
    }
    KuvSetWin32sWord(channel, kKuvW32sClients, 0);
    KuvSetWin32sWord(channel, kKuvW32sSelfStarted, created ? 1 : 0);
    KuvSetWin32sWord(channel, 2, 0);
    KuvSetWin32sWord(channel, kKuvW32sWindow, KuvServerWindow());
    KuvSetWin32sWord(channel, 4, 0);
}

int KuvWin32sServe(KuvWin32sRequest* request) {
    if (KuvTry([&] {
            if (!request) KuvRaise(kKuvErrInvalidArguments);
            Serve(*request);
        })) {
        return 1;
    }
    // A null request raises inside the try as well, and has no field to take the code.
    if (request) request->error = KuvErrorCode();
    return 0;
}

void KuvAttachServerWin32s(const std::string& path, KuvChannel& channel) {
    channel.system =
        KuvCreateSharedMemory(kKuvSystemBufferSize, KuvObjectName(channel.server_name, ".sys.shm"));
    const bool done = KuvTry([&] {
        // A block that did not exist means no server has run under this name, so the driver is
        // started and is expected to fill the words.
        if (!channel.system.existed()) KuvStartDriver(path);
        // Checked before the window, because a failed start raises before it writes the window
        // word; the other order would hide its code behind kKuvErrNotADriver.
        if (const std::uint32_t startup = KuvWin32sWord(channel, kKuvW32sStartupError)) {
            KuvRaise(static_cast<EKuvErrorCode>(startup));
        }
        if (KuvWin32sWord(channel, kKuvW32sWindow) == 0) KuvRaise(kKuvErrNotADriver);
    });
    if (!done) {
        // Drops the mapping so that a failed attach leaves the channel without a system block.
        channel.system = platform::SharedMemory();
        KuvRaise(KuvErrorCode());
    }
}
