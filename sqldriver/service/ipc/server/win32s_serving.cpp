// The Win32s server block and its serving of request blocks.
#include "sqldriver/service/ipc/server/win32s_serving.h"

#include <memory>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/server/connection_service.h"
#include "sqldriver/service/ipc/server/listener.h"

namespace {

// Runs `body` with a new request context of capacity 10 current.
template <class Body>
void WithContext(Body&& body) {
    CKuvRequestContext context;
    context.Create(10);
    KuvSetThreadSlot(kKuvSlotContext, &context);
    // KuvTry holds back a failure of the body until the slot is cleared, since the context is a
    // local that ends with this call; the error is then raised again.
    const bool done = KuvTry(body);
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    if (!done) KuvRaise(KuvErrorCode());
}

// Handles one request block by its type; failures are raised, and KuvWin32sServe records them.
// Between connect and disconnect the block itself carries the service.
void Serve(KuvWin32sRequest& request) {
    if (request.version != kKuvProtocolVersion) KuvRaise(kKuvErrIncompatible);
    request.error = 0;
    switch (request.type) {
        case kKuvRequestChannelConnect: {
            std::unique_ptr<KuvConnectionService> service(KuvNewConnectionService());
            WithContext([&] { service->Initialize(); });
            // The block gets the service only after Initialize has succeeded; on failure the
            // unique_ptr deletes it.
            request.service = service.release();
            return;
        }
        case kKuvRequestChannelDisconnect: {
            if (!request.service) KuvRaise(kKuvErrInvalidArguments);
            std::unique_ptr<KuvConnectionService> service(request.service);
            // Cleared before Terminate, so that the block does not point to a deleted service even
            // when Terminate fails.
            request.service = nullptr;
            request.reply = nullptr;
            WithContext([&] { service->Terminate(); });
            return;
        }
        default:
            if (!request.service || !request.request) KuvRaise(kKuvErrInternal);
            request.reply = nullptr;
            // Passing no reply buffer makes the driver's service allocate the reply. The block's
            // pointer was cleared first, so a failed call leaves it null.
            request.reply = request.service->Serve(request.request, request.request_size, nullptr,
                                                   0, request.type);
    }
}

}  // namespace

void KuvStartWin32sServer(KuvChannel& channel) {
    channel.system =
        KuvCreateSharedMemory(kKuvSystemBufferSize, KuvObjectName(channel.server_name, ".sys.shm"));
    const bool created = !channel.system.existed();
    const auto startup = static_cast<std::uint32_t>(KuvStartupError());
    KuvSetWin32sWord(channel, kKuvW32sStartupError, startup);
    if (startup != 0) {
        const EKuvErrorCode code = KuvStartupError();
        channel.system = platform::SharedMemory();
        KuvRaise(code);
    }
    KuvSetWin32sWord(channel, kKuvW32sClients, 0);
    // 1 if this start made the block, 0 if it was there already.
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
    // A null block has no error word, so that failure shows only in the returned 0.
    if (request) request->error = KuvErrorCode();
    return 0;
}
