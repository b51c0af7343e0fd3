// The request senders shared by both transports, and the channel record they share.
#include "sqldriver/service/ipc/client/transport.h"

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/channel.h"

namespace {

// Request items: handles as type 8, strings as type 12 only when not empty.
void PutText(CKuvPacket& packet, std::uint16_t id, const CKuvUcStr& text) {
    if (text.Length() > 0) packet.PutUcStr(id, text);
}

}  // namespace

// A thread without a current request context drops the code silently. Nothing is raised either
// way, which suits CloseConnection, whose contract is to record trouble rather than raise it.
void KuvRecordCondition(std::int32_t code) {
    if (CKuvRequestContextBase* context = KuvCurrentContext()) context->AddCondition(code);
}

namespace {

// A new channel record, or null when the heap has no room.
KuvChannel* NewChannelOrNull() {
    // Stays null when KuvNewChannel raises inside KuvTry, so a constructor still completes; the
    // shortage is reported later, by Channel().
    KuvChannel* channel = nullptr;
    return KuvTry([&] { channel = KuvNewChannel(); }) ? channel : nullptr;
}

}  // namespace

CKuvTransport::CKuvTransport() : channel_(NewChannelOrNull()) {}

// A copy shares the record without making one of its own first (a statement's and a cursor's
// transport is such a copy).
CKuvTransport::CKuvTransport(const CKuvTransport* other)
    : channel_(other && other->channel_ ? KuvShareChannel(other->channel_) : NewChannelOrNull()) {}

// The copy joins the record of `other`, so LastReference() is false for both until one of them
// goes.
CKuvTransport::CKuvTransport(const CKuvTransport& other)
    : CKuvObject(other), channel_(KuvShareChannel(other.channel_)) {}

CKuvTransport& CKuvTransport::operator=(const CKuvTransport& other) {
    if (this != &other) {
        KuvChannel* previous = channel_;
        // The new record is taken before the old one is given back. When both sides already share
        // one record, its count goes 2, 3, 2 and does not dip to 1 on the way.
        channel_ = KuvShareChannel(other.channel_);
        KuvReleaseChannel(previous);
    }
    return *this;
}

CKuvTransport::~CKuvTransport() {
    // Only the reference is given back here. CloseConnection is pure virtual at this level, so
    // closing the connection has to happen in the derived destructor, which runs before this one.
    KuvReleaseChannel(channel_);
}

KuvChannel& CKuvTransport::Channel() const {
    // A failed allocation at construction surfaces here, on first use of the record, and not where
    // the transport was made.
    if (!channel_) KuvRaise(kKuvErrInsufficientMemory);
    return *channel_;
}

bool CKuvTransport::LastReference() const {
    // A transport without a record answers false, so a destructor that closes on the last
    // reference has nothing to close.
    return channel_ && channel_->references == 1;
}

// Send calls this in both of its writing passes and ignores the result. An override that writes
// items must write the same ones each time, or the measured size no longer fits.
int CKuvTransport::BeforeRequest(CKuvPacket&) {
    return 1;
}

namespace {

// Releases a transport's request and reply buffers when a request ends, whether it returns or
// raises (the raise then passes on unchanged).
class BufferRelease {
  public:
    explicit BufferRelease(CKuvTransport& transport) : transport_(transport) {}
    ~BufferRelease() {
        // Send has already released the request buffer itself when a request succeeds, and may
        // raise before it has obtained either buffer. Both release functions therefore have to
        // accept a repeated call and a call with nothing held.
        transport_.ReleaseRequestBuffer();
        transport_.ReleaseReplyBuffer();
    }
    // A copy would release the same buffers a second time, possibly while the request still uses
    // them.
    BufferRelease(const BufferRelease&) = delete;
    BufferRelease& operator=(const BufferRelease&) = delete;

  private:
    CKuvTransport& transport_;
};

}  // namespace

// Runs one request from start to end: measure, write, signal, wait, then read the reply item by
// item. The result is 1 unless the reply carries item 11.
std::uint32_t CKuvTransport::Send(CKuvRequestContext& context, std::int32_t type,
                                  const std::function<void(CKuvPacket&)>& items,
                                  EKuvErrorCode* refused) {
    // Runs twice for each request, first to measure and then to write for real. `items` must
    // therefore produce the same bytes both times and change nothing it reads.
    const auto write = [&](CKuvPacket& packet) {
        packet.PutLong(kKuvItemVersion, kKuvProtocolVersion);
        BeforeRequest(packet);
        packet.PutLong(kKuvItemType, type);
        items(packet);
    };
    // Declared before the packet, so it is destroyed after it: the packet is gone before the
    // buffers it was attached to are released.
    BufferRelease release(*this);
    CKuvPacket packet;
    write(packet);
    const std::uint32_t size = packet.Size();
    // The buffer is asked for with the exact measured size. Over shared memory a request of 65,537
    // bytes is refused here with 40968, before the server is signalled.
    packet.Attach(RequestBuffer(size), size);
    write(packet);
    Signal();
    ReleaseRequestBuffer();
    WaitReply();
    std::uint32_t capacity = 0;
    // Asked for only after WaitReply. Over shared memory this is the buffer the request was
    // written to, and until the server has answered it still holds the request.
    std::uint8_t* reply = ReplyBuffer(&capacity);
    packet.Attach(reply, capacity);
    std::uint32_t result = 1;
    for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
        std::int32_t value = 0;
        if (id == kKuvItemHandle) {
            // The item is read as a signed long and the cast keeps its bits, so a value of -1 is
            // returned as 4294967295.
            if (packet.GetLong(&value)) result = static_cast<std::uint32_t>(value);
        } else if (id == kKuvItemError && refused) {
            // Written only when the reply has an error item, so the caller must preset `refused`
            // to tell a success from a refusal.
            if (packet.GetLong(&value)) *refused = value;
        } else {
            KuvReadReplyItem(id, packet, &context);  // raises the code of item 2
        }
    }
    return result;
}

std::uint32_t CKuvTransport::SendConnect(CKuvRequestContext& context, const CKuvUcStr& server,
                                         const CKuvUcStr& user, const CKuvUcStr& password) {
    // Item numbers stay fixed when a text is empty. Without a user the packet holds items 11 and
    // 13, not 11 and 12, so the password cannot be taken for a user name.
    return Send(context, kKuvRequestConnect, [&](CKuvPacket& packet) {
        PutText(packet, 11, server);
        PutText(packet, 12, user);
        PutText(packet, 13, password);
    });
}

std::uint32_t CKuvTransport::SendDisconnect(CKuvRequestContext& context, std::uint32_t connection,
                                            std::int32_t flag) {
    // Sends the request and nothing more; the channel itself stays open until CloseConnection.
    return Send(context, kKuvRequestDisconnect, [&](CKuvPacket& packet) {
        packet.PutPointer(11, connection);
        packet.PutLong(12, flag);
    });
}

std::uint32_t CKuvTransport::SendText(CKuvRequestContext& context, std::int32_t type,
                                      std::uint32_t handle, const CKuvUcStr& text) {
    // The handle is written even when it is 0, while an empty text leaves item 12 out. The senders
    // built on this differ only in the request type, which also settles what kind of handle item
    // 11 is.
    return Send(context, type, [&](CKuvPacket& packet) {
        packet.PutPointer(11, handle);
        PutText(packet, 12, text);
    });
}

std::uint32_t CKuvTransport::SendHandle(CKuvRequestContext& context, std::int32_t type,
                                        std::uint32_t handle) {
    return Send(context, type, [&](CKuvPacket& packet) { packet.PutPointer(11, handle); });
}

std::uint32_t CKuvTransport::SendExecuteImmediate(CKuvRequestContext& context,
                                                  std::uint32_t connection, const CKuvUcStr& text) {
    return SendText(context, kKuvRequestExecuteImmediate, connection, text);
}

std::uint32_t CKuvTransport::SendRunConnectionCommand(CKuvRequestContext& context,
                                                      std::uint32_t connection,
                                                      const CKuvUcStr& text) {
    return SendText(context, kKuvRequestRunConnectionCommand, connection, text);
}

std::uint32_t CKuvTransport::SendExecuteOnEngine(CKuvRequestContext& context,
                                                 std::uint32_t connection, const CKuvUcStr& text) {
    return SendText(context, kKuvRequestExecuteOnEngine, connection, text);
}

std::uint32_t CKuvTransport::SendPrepare(CKuvRequestContext& context, std::uint32_t connection,
                                         const CKuvUcStr& text) {
    return SendText(context, kKuvRequestPrepare, connection, text);
}

std::uint32_t CKuvTransport::SendPrepareOnEngine(CKuvRequestContext& context,
                                                 std::uint32_t connection, const CKuvUcStr& text) {
    return SendText(context, kKuvRequestPrepareOnEngine, connection, text);
}

// Execute and OpenCursor: the handle first, then the client's context block (its parameters).
std::uint32_t CKuvTransport::SendExecute(CKuvRequestContext& context, std::uint32_t statement) {
    return Send(context, kKuvRequestExecute, [&](CKuvPacket& packet) {
        packet.PutPointer(11, statement);
        // Item 4 marks the start of the context's block, the same number the reply uses for it.
        // The block is written in both passes, and the reply is then read back into this same
        // context.
        packet.PutLong(4, 0);
        context.WriteTo(packet);
    });
}

std::uint32_t CKuvTransport::SendOpenCursor(CKuvRequestContext& context, std::uint32_t cursor) {
    return Send(context, kKuvRequestOpenCursor, [&](CKuvPacket& packet) {
        packet.PutPointer(11, cursor);
        packet.PutLong(4, 0);
        context.WriteTo(packet);
    });
}

std::uint32_t CKuvTransport::SendFreeStatement(CKuvRequestContext& context,
                                               std::uint32_t statement) {
    return SendHandle(context, kKuvRequestFreeStatement, statement);
}

std::uint32_t CKuvTransport::SendCloseCursor(CKuvRequestContext& context, std::uint32_t cursor) {
    return SendHandle(context, kKuvRequestCloseCursor, cursor);
}

std::uint32_t CKuvTransport::SendConnectionExtra(CKuvRequestContext& context,
                                                 std::uint32_t connection) {
    return SendHandle(context, kKuvRequestConnectionExtra, connection);
}

std::uint32_t CKuvTransport::SendAllocateCursor(CKuvRequestContext& context,
                                                std::uint32_t statement, CKuvIdentifier& name,
                                                std::uint32_t option1, std::uint32_t option2) {
    return Send(context, kKuvRequestAllocateCursor, [&](CKuvPacket& packet) {
        packet.PutPointer(11, statement);
        packet.PutPointer(12, option1);
        packet.PutPointer(13, option2);
        // An unnamed cursor sends neither item 14 nor a name. For a named one, item 14 comes first
        // and the name's own data follows it.
        if (name.Text().Length() > 0) {
            packet.PutLong(14, 0);
            name.WriteTo(packet);
        }
    });
}

std::uint32_t CKuvTransport::SendFetch(CKuvRequestContext& context, std::uint32_t cursor,
                                       std::uint32_t orientation, std::int32_t offset,
                                       EKuvErrorCode* refused) {
    // With `refused` given, a refused fetch returns normally, usually with 1, so the caller has to
    // look at the code and not at the result.
    return Send(
        context, kKuvRequestFetch,
        [&](CKuvPacket& packet) {
            packet.PutPointer(11, cursor);
            packet.PutPointer(12, orientation);
            packet.PutLong(13, offset);
        },
        refused);
}

std::uint32_t CKuvTransport::SendGetInfo(CKuvRequestContext& context, std::uint32_t handle,
                                         std::uint32_t item) {
    // Item 12 selects the information wanted; the answer comes back as the 32-bit value of the
    // reply's item 11.
    return Send(context, kKuvRequestGetInfo, [&](CKuvPacket& packet) {
        packet.PutPointer(11, handle);
        packet.PutPointer(12, item);
    });
}
