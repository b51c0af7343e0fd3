// The window-message transport of Win32s.
#include "sqldriver/service/ipc/client/msg_transport.h"

#include "platform/endian.h"
#include "platform/window.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/service/ipc/client/channel.h"

// Carries requests to the Win32s server window in one request block per transport and picks up the
// reply from the same block. RequestBuffer supplies the packet memory, Signal reads the request
// type out of the filled packet, and Send delivers the block and raises its error, so the reply
// can be read as soon as Signal returns. A copy clears the buffer and reply pointers, because both
// transports would otherwise free the same request buffer. Connecting and disconnecting also keep
// the client count in the shared system buffer.
CKuvMsgTransport::CKuvMsgTransport(const CKuvMsgTransport* other) : CKuvTransport(other) {
    if (other) {
        request_ = other->request_;
        request_.request = nullptr;
        request_.request_size = 0;
        request_.reply = nullptr;
    }
}

CKuvMsgTransport::~CKuvMsgTransport() {
    // Only the last sharer of a mapped channel disconnects, and KuvTry keeps a failure from
    // leaving the destructor.
    if (LastReference() && Channel().system.is_mapped()) KuvTry([&] { CloseConnection(); });
    ReleaseRequestBuffer();
}

CKuvTransport* CKuvMsgTransport::Clone() const {
    return new CKuvMsgTransport(this);
}

platform::WindowHandle CKuvMsgTransport::Window() {
    KuvChannel& channel = Channel();
    if (!channel.system.is_mapped()) KuvRaise(kKuvErrInternal);
    const platform::WindowHandle window = KuvWin32sWord(channel, kKuvW32sWindow);
    if (window == 0) KuvRaise(kKuvErrServerDied);
    return window;
}

void CKuvMsgTransport::Send(std::int32_t type) {
    const platform::WindowHandle window = Window();
    request_.version = kKuvProtocolVersion;
    request_.type = type;
    // Set to a failure beforehand, so that a call which returns without the block having been
    // served is still reported as an error.
    request_.error = kKuvErrServerDied;
    auto sent = platform::send_message(window, platform::message::kUser, kKuvWin32sServe,
                                       reinterpret_cast<std::intptr_t>(&request_));
    if (!sent) KuvRaise(kKuvErrServerDied);
    if (request_.error != 0) KuvRaise(request_.error);
}

int CKuvMsgTransport::OpenConnection() {
    Send(kKuvRequestChannelConnect);
    KuvChannel& channel = Channel();
    // Counted only after the connect request succeeded, so a refused client is not included.
    KuvSetWin32sWord(channel, kKuvW32sClients, KuvWin32sWord(channel, kKuvW32sClients) + 1);
    return 1;
}

int CKuvMsgTransport::CloseConnection() {
    Send(kKuvRequestChannelDisconnect);
    KuvChannel& channel = Channel();
    const std::uint32_t clients = KuvWin32sWord(channel, kKuvW32sClients) - 1;
    KuvSetWin32sWord(channel, kKuvW32sClients, clients);
    // With two clients the count drops to 1 and the window stays; the next disconnect brings it to
    // 0 and destroys the window, provided the self-started word is 0.
    if (clients == 0 && KuvWin32sWord(channel, kKuvW32sSelfStarted) == 0) {
        const platform::WindowHandle window = Window();
        // The handle is fetched first because Window raises once this word is 0; clearing it
        // before the destroy message makes later callers see that the server is gone.
        KuvSetWin32sWord(channel, kKuvW32sWindow, 0);
        if (!platform::send_message(window, platform::message::kDestroy, 0, 0)) {
            KuvRaise(kKuvErrServerDied);
        }
    }
    return 1;
}

std::uint8_t* CKuvMsgTransport::RequestBuffer(std::uint32_t size) {
    ReleaseRequestBuffer();
    request_.request = static_cast<std::uint8_t*>(KuvMemAlloc(size));
    request_.request_size = size;
    return request_.request;
}

void CKuvMsgTransport::ReleaseRequestBuffer() {
    KuvMemFree(request_.request);
    request_.request = nullptr;
    request_.request_size = 0;
}

std::uint8_t* CKuvMsgTransport::ReplyBuffer(std::uint32_t* capacity) {
    if (!request_.reply) KuvRaise(kKuvErrInternal);
    *capacity = platform::load_le32(request_.reply + 4);  // the reply's own total length
    return const_cast<std::uint8_t*>(request_.reply);
}

int CKuvMsgTransport::Signal() {
    CKuvPacket packet;
    packet.Attach(request_.request, request_.request_size);
    std::int32_t type = 0;
    // Field 3 of the packet holds the request type, so a packet without it cannot be sent.
    if (!request_.request || !packet.Find(3) || !packet.GetLong(&type)) KuvRaise(kKuvErrInternal);
    Send(type);
    return 1;
}
