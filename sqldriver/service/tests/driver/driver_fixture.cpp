// The in-process connection of the stub tests.
#include "driver_fixture.h"

#include "platform/endian.h"
#include "sqldriver/driver/request_protocol.h"
#include "sqldriver/runtime/packet.h"

// Serves one client connection in process. The constructor initializes the entry under a context
// that is current only for that call, then binds the stub. Send writes a request into the buffer,
// dispatches it and decodes the reply from the same bytes, and the other request helpers go
// through it. A Reply holds decoded values, so it outlives the next request, which overwrites the
// buffer.
StubTest::StubTest() {
    ResetDoubles();
    CKuvRequestContext start;
    start.Create(10);
    KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&start));
    entry->Initialize(&start);
    // Cleared before `start` goes out of scope, or the thread would keep a pointer to a destroyed
    // context.
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    stub.Bind(entry, root);
}

StubTest::~StubTest() {
    // The handle tree goes first, while the entry is still initialized.
    delete root;
    CKuvRequestContext end;
    end.Create(10);
    entry->Terminate(&end);
    delete entry;
}

Reply StubTest::Send(std::int32_t type, const std::function<void(CKuvPacket&)>& items,
                     std::uint32_t capacity) {
    CKuvPacket packet;
    packet.Attach(buffer.data(), buffer.size());
    packet.PutLong(kKuvItemVersion, kKuvProtocolVersion);
    packet.PutLong(kKuvItemType, type);
    if (items) items(packet);
    stub.SetRequestBuffer(buffer.data(), buffer.size(), 0);
    // `capacity` limits the reply alone: a test can force an overflow with a small value and still
    // send a request of full size.
    stub.SetReplyBuffer(buffer.data(), capacity, 0);
    Reply reply;
    reply.escaped = RaisedBy([&] { stub.Dispatch(type); });
    if (reply.escaped) {  // what a connection thread answers
        packet.Attach(buffer.data(), capacity);
        KuvWriteReplyError(packet, reply.escaped, nullptr);
    }
    packet.Attach(buffer.data(), capacity);
    for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
        reply.ids.push_back(id);
        std::int32_t value = 0;
        if (id == kKuvItemHandle) {
            // Read as signed and cast back, so a handle of 0x80000000 survives the trip through a
            // negative long.
            packet.GetLong(&value);
            reply.has_result = 1;
            reply.result = static_cast<std::uint32_t>(value);
        } else if (id == kKuvItemError) {
            packet.GetLong(&reply.error);
        } else if (id == kKuvItemContext) {
            reply.context.ReadFrom(packet);
        }
    }
    reply.size = platform::load_le32(buffer.data() + 4);
    return reply;
}

std::uint32_t StubTest::Connect() {
    const Reply reply = Send(kKuvRequestConnect, [](CKuvPacket& p) {
        p.PutUcStr(kKuvItemHandle, CKuvUcStr("srv"));
        p.PutUcStr(kKuvItemArg1, CKuvUcStr("usr"));
        p.PutUcStr(kKuvItemArg2, CKuvUcStr("pw"));
    });
    EXPECT_EQ(reply.error, 0);
    return reply.result;
}

Reply StubTest::Text(std::int32_t type, std::uint32_t handle, const char* text) {
    return Send(type, [&](CKuvPacket& p) {
        p.PutPointer(kKuvItemHandle, handle);
        p.PutUcStr(kKuvItemArg1, CKuvUcStr(text));
    });
}

Reply StubTest::Handle(std::int32_t type, std::uint32_t handle) {
    return Send(type, [&](CKuvPacket& p) { p.PutPointer(kKuvItemHandle, handle); });
}
