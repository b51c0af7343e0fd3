// The channel within one process: names, every request sender against the recording service,
// buffer limits, malformed requests on a connection and on the system channel, disconnects
// and shared transports.
#include <gtest/gtest.h>

#include <functional>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/tests/channel_fixture.h"
#include "sqldriver/service/ipc/tests/recording_service.h"
#include "testing/wait_until.h"

namespace {

// Checks the channel inside one process: a real listener thread with its semaphores and shared
// memory, transports as clients, and a recording service in place of the driver. The fixture makes
// a new server for each of its tests. A test connects, sends through the transport or writes
// packets by hand, and compares results and raised codes with what the service recorded. Server
// and tests share the process, so the start-up error and the recorded counts can be set and read
// directly. Name building is tested without a server.
TEST(ServerName, FromTheExecutablePath) {
    struct Case {
        const char* path;
        const char* name;
        bool dot;
    };
    // The name is the last path part, cut to 31 characters and without its extension; the flag
    // tells whether a dot is left in it. Db.Main.exe thus gives Db.Main with a dot, while the dot
    // of the directory a.b does not count.
    const Case cases[] = {
        {"C:\\kuv\\Db.Main.exe", "Db.Main", true},
        {"/usr/lib/kuv/Db.Main.exe", "Db.Main", true},
        {"querrin", "querrin", false},
        {"d:\\a.b\\plain", "plain", false},
        // 40 characters: only the first 31 are looked at, and they hold no dot.
        {"x\\abcdefghijabcdefghijabcdefghijabcdefghi.exe", "abcdefghijabcdefghijabcdefghija",
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KuvServerName(c.path), c.name) << c.path;
        EXPECT_EQ(KuvNameHasDot(c.path), c.dot) << c.path;
    }
    // Object names are in lower case, so Db.Main and db.main lead to the same objects. Connection
    // names carry the number before the suffix, which is .sem for a semaphore and .shm for the
    // buffer.
    EXPECT_EQ(KuvObjectName("Db.Main", ".sys.sem"), "db.main.sys.sem");
    EXPECT_EQ(KuvConnectionObjectName("Db.Main", "dx1", 7), "db.main.dx1.7.sem");
    EXPECT_EQ(KuvConnectionObjectName("Db.Main", "dxs", 12), "db.main.dxs.12.shm");
}

class ChannelTest : public ::testing::Test {
  protected:
    // The fixture's server is already running here, as members are built before SetUp. What
    // earlier tests recorded is cleared, since the whole process shares it.
    void SetUp() override {
        RecordingService::Reset();
        context_.Create(10);
    }
    InProcessServer server_;
    CKuvRequestContext context_;
};

// Runs each sender and compares what the service received: the type, the item ids in order and the
// handle. Handle 7 is passed wherever a sender takes one, so a handle lost on the way would show.
TEST_F(ChannelTest, EverySenderWritesItsItemsAndReadsItsResult) {
    auto transport = server_.Connect();
    ASSERT_TRUE(transport);
    const CKuvUcStr text("select 1 from t");
    CKuvIdentifier cursor("C1");
    // A cursor without a name sends items 11 to 13 only; a named one adds 14, 1, 2 and 3.
    CKuvIdentifier unnamed;
    using Ids = std::vector<std::uint16_t>;
    struct Case {
        std::int32_t type;
        std::function<std::uint32_t(CKuvTransport&)> send;
        Ids ids;
    };
    const Case cases[] = {
        {2, [&](CKuvTransport& t) { return t.SendConnect(context_, text, text, CKuvUcStr()); },
         Ids{11, 12}},
        {3, [&](CKuvTransport& t) { return t.SendDisconnect(context_, 7, 0); }, Ids{11, 12}},
        {4, [&](CKuvTransport& t) { return t.SendExecuteImmediate(context_, 7, text); },
         Ids{11, 12}},
        {5, [&](CKuvTransport& t) { return t.SendRunConnectionCommand(context_, 7, text); },
         Ids{11, 12}},
        {6, [&](CKuvTransport& t) { return t.SendExecuteOnEngine(context_, 7, text); },
         Ids{11, 12}},
        {7, [&](CKuvTransport& t) { return t.SendPrepare(context_, 7, text); }, Ids{11, 12}},
        {8, [&](CKuvTransport& t) { return t.SendPrepareOnEngine(context_, 7, text); },
         Ids{11, 12}},
        {9, [&](CKuvTransport& t) { return t.SendExecute(context_, 7); }, Ids{11, 4, 0}},
        {10, [&](CKuvTransport& t) { return t.SendFreeStatement(context_, 7); }, Ids{11}},
        {11, [&](CKuvTransport& t) { return t.SendAllocateCursor(context_, 7, cursor, 1, 2); },
         Ids{11, 12, 13, 14, 1, 2, 3}},
        {11, [&](CKuvTransport& t) { return t.SendAllocateCursor(context_, 7, unnamed, 1, 2); },
         Ids{11, 12, 13}},
        {12, [&](CKuvTransport& t) { return t.SendOpenCursor(context_, 7); }, Ids{11, 4, 0}},
        {13, [&](CKuvTransport& t) { return t.SendCloseCursor(context_, 7); }, Ids{11}},
        {14, [&](CKuvTransport& t) { return t.SendFetch(context_, 7, 1, -3); }, Ids{11, 12, 13}},
        {15, [&](CKuvTransport& t) { return t.SendConnectionExtra(context_, 7); }, Ids{11}},
        {18, [&](CKuvTransport& t) { return t.SendGetInfo(context_, 7, 9); }, Ids{11, 12}},
    };
    for (const Case& c : cases) {
        std::uint32_t result = 0;
        ASSERT_EQ(RaisedBy([&] { result = c.send(*transport); }), 0) << c.type;
        // The recording service answers with the request's type as the result, which shows that
        // the sender read the reply to its own request.
        if (c.type != kKuvRequestGetInfo) {  // GetInfo answers with the serving thread
            EXPECT_EQ(result, static_cast<std::uint32_t>(c.type));
        }
        // The sender has waited for its reply, so the last recorded request is its own.
        const RecordedRequest seen = RecordingService::Requests().back();
        EXPECT_EQ(seen.type, c.type);
        EXPECT_EQ(seen.ids, c.ids) << c.type;
        if (c.type != 2) {
            EXPECT_EQ(seen.handle, 7u);  // a connect carries no handle
        }
    }
    EXPECT_EQ(RecordingService::Requests().front().text, u"select 1 from t");
}

TEST_F(ChannelTest, RequestsUpToTheBufferSizeAreSentLargerOnesRefusedBeforeSending) {
    auto transport = server_.Connect();
    ASSERT_TRUE(transport);
    // Items 0, 3 and 11 take 8 bytes each behind the header's 8; item 12 is 6 + 2 (n + 1).
    const auto text_of = [](int units) { return CKuvUcStr(std::string(units, 'a').c_str()); };
    // 32748 units need 6 + 2 * 32749 = 65504 bytes, and with the 32 bytes before them exactly
    // 65536. One unit more makes 65538: the sender raises the error and the service still has one
    // request.
    EXPECT_EQ(RaisedBy([&] { transport->SendExecuteImmediate(context_, 1, text_of(32748)); }), 0);
    EXPECT_EQ(RecordingService::Requests().size(), 1u);
    EXPECT_EQ(RaisedBy([&] { transport->SendExecuteImmediate(context_, 1, text_of(32749)); }),
              kKuvErrInsufficientMemory);
    EXPECT_EQ(RecordingService::Requests().size(), 1u);
}

TEST_F(ChannelTest, AReplyFillingTheWholeBufferArrives) {
    auto transport = server_.Connect();
    ASSERT_TRUE(transport);
    std::uint32_t result = 0;
    EXPECT_EQ(RaisedBy([&] {
                  result =
                      transport->SendRunConnectionCommand(context_, 1, CKuvUcStr("reply 65536"));
              }),
              0);
    EXPECT_EQ(result, 1u);  // a reply without item 11
    // One byte more does not fit: the service's failure comes back instead.
    EXPECT_EQ(RaisedBy([&] {
                  transport->SendRunConnectionCommand(context_, 1, CKuvUcStr("reply 65537"));
              }),
              kKuvErrInternal);
}

// Writes a request by hand into the connection buffer and returns the code of the reply's
// item 2 (0 when none).
EKuvErrorCode RawRequest(CKuvTransport& transport, const std::function<void(CKuvPacket&)>& write) {
    EKuvErrorCode code = 0;
    EXPECT_EQ(RaisedBy([&] {
                  std::uint32_t capacity = 0;
                  CKuvPacket packet;
                  // 64 bytes are enough for the few items written here. No sender completes them,
                  // so a test can leave out the version or the type.
                  packet.Attach(transport.RequestBuffer(64), 64);
                  write(packet);
                  transport.Signal();
                  transport.WaitReply();
                  std::uint8_t* reply = transport.ReplyBuffer(&capacity);
                  // Attached anew to read the reply from its start. Without item 2 the code stays
                  // 0.
                  packet.Attach(reply, capacity);
                  if (packet.Find(2)) packet.GetLong(&code);
              }),
              0);
    return code;
}

// These are refused before the service is called, which the empty request list proves. Another
// version gets kKuvErrIncompatible here, while the listener answers kKuvErrInternal to the same
// mistake on the system channel.
TEST_F(ChannelTest, MalformedRequestsOnAConnectionAreRefused) {
    auto transport = server_.Connect();
    ASSERT_TRUE(transport);
    EXPECT_EQ(RawRequest(*transport, [](CKuvPacket& p) { p.PutLong(3, 4); }), kKuvErrInternal);
    EXPECT_EQ(RawRequest(*transport,
                         [](CKuvPacket& p) {
                             p.PutLong(0, 65536);
                             p.PutLong(3, 4);
                         }),
              kKuvErrIncompatible);
    EXPECT_EQ(RawRequest(*transport, [](CKuvPacket& p) { p.PutLong(0, kKuvProtocolVersion); }),
              kKuvErrInternal);
    EXPECT_TRUE(RecordingService::Requests().empty());
}

// One message on the system channel of `transport`'s server: the reply's item 2, or 0.
EKuvErrorCode SystemMessage(CKuvTransport& transport,
                            const std::function<void(CKuvPacket&)>& write) {
    KuvChannel& channel = transport.Channel();
    // The writer lock keeps other clients out of the system buffer until the reply has been read,
    // because message and reply share that buffer.
    EXPECT_EQ(channel.writer_lock.take(platform::kInfinite), platform::Win32Error::kSuccess);
    CKuvPacket packet;
    packet.Attach(static_cast<std::uint8_t*>(channel.system.data()), kKuvListenerIdOffset);
    write(packet);
    (void)channel.request_ready.release(1);
    EXPECT_EQ(channel.reply_ready.take(platform::kInfinite), platform::Win32Error::kSuccess);
    packet.Attach(static_cast<std::uint8_t*>(channel.system.data()), kKuvListenerIdOffset);
    std::int32_t code = 0;
    if (packet.Find(2)) packet.GetLong(&code);
    (void)channel.writer_lock.release(1);
    return code;
}

TEST_F(ChannelTest, MalformedSystemMessagesAreRefusedAndTheListenerServesOn) {
    auto transport = server_.Connect();
    ASSERT_TRUE(transport);
    const std::function<void(CKuvPacket&)> refused[] = {
        [](CKuvPacket& p) {  // another version
            p.PutLong(0, 65536);
            p.PutLong(3, kKuvRequestChannelConnect);
        },
        [](CKuvPacket& p) {  // a disconnect without handle
            p.PutLong(0, kKuvProtocolVersion);
            p.PutLong(3, kKuvRequestChannelDisconnect);
        },
        [](CKuvPacket& p) {  // a handle the listener never issued
            p.PutLong(0, kKuvProtocolVersion);
            p.PutLong(3, kKuvRequestChannelDisconnect);
            // Handles count up from 1 and this server has given out one, so 0x7777 is not in the
            // table.
            p.PutPointer(11, 0x7777);
        },
        [](CKuvPacket& p) {  // a connect without the client's identity
            p.PutLong(0, kKuvProtocolVersion);
            p.PutLong(3, kKuvRequestChannelConnect);
        },
        [](CKuvPacket& p) {  // an unknown type
            p.PutLong(0, kKuvProtocolVersion);
            // Type 5 is a request for a connection; on the system channel Serve falls to its
            // default case.
            p.PutLong(3, 5);
        },
    };
    for (const auto& write : refused) EXPECT_EQ(SystemMessage(*transport, write), kKuvErrInternal);
    // After the refusals the old connection still answers and a new one can be opened.
    EXPECT_EQ(RaisedBy([&] { transport->SendFreeStatement(context_, 1); }), 0);
    EXPECT_TRUE(server_.Connect());
}

TEST_F(ChannelTest, EachConnectionHasItsOwnThreadAndDisconnectEndsIt) {
    auto first = server_.Connect();
    auto second = server_.Connect();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->Channel().connection, second->Channel().connection);
    EXPECT_EQ(RaisedBy([&] { first->SendFreeStatement(context_, 1); }), 0);
    EXPECT_EQ(RaisedBy([&] { second->SendFreeStatement(context_, 1); }), 0);
    // The sends follow each other, so entry 0 is from the first connection and entry 1 from the
    // second.
    const auto requests = RecordingService::Requests();
    EXPECT_NE(requests[0].thread, requests[1].thread);
    EXPECT_EQ(RecordingService::Initialized(), 2);
    EXPECT_EQ(first->CloseConnection(), 1);
    EXPECT_EQ(first->CloseConnection(), 1);  // once closed, nothing more to do
    first.reset();
    (void)quill::testing::wait_until([] { return RecordingService::Terminated() >= 1; },
                                     std::chrono::seconds(1));
    // The service ends on the connection's own thread, possibly after the close has returned,
    // hence the wait of up to a second before this count.
    EXPECT_EQ(RecordingService::Terminated(), 1);
    EXPECT_EQ(RaisedBy([&] { second->SendFreeStatement(context_, 1); }), 0);
}

TEST_F(ChannelTest, AFailedRuntimeStartRefusesEveryConnectWithItsCode) {
    // The fixture sets 0 when it starts the server, so the failure is put in afterwards. The
    // listener's Connect tests this code before it makes a service, so the client gets the code
    // and no service is initialized.
    KuvSetStartupError(kKuvErrNoProfile);
    CKuvShmTransport transport;
    EXPECT_EQ(RaisedBy([&] {
                  KuvChannel& channel = transport.Channel();
                  server_.name().copy(channel.server_name, kKuvServerNameSize - 1);
                  KuvAttachServer("/nonexistent", channel);
                  transport.OpenConnection();
              }),
              kKuvErrNoProfile);
    KuvSetStartupError(0);
    EXPECT_EQ(transport.Channel().connection, 0u);
    EXPECT_FALSE(transport.Channel().buffer.is_mapped());
    EXPECT_EQ(RecordingService::Initialized(), 0);
}

TEST_F(ChannelTest, ACopyOfATransportSharesTheConnection) {
    auto transport = server_.Connect();
    ASSERT_TRUE(transport);
    std::unique_ptr<CKuvTransport> copy(transport->Clone());
    // Clone shares the channel object and opens no second connection, so the connection lasts
    // until its last holder lets go.
    EXPECT_EQ(&copy->Channel(), &transport->Channel());
    transport.reset();  // the copy still holds the channel: nothing is closed
    EXPECT_EQ(RaisedBy([&] { copy->SendCloseCursor(context_, 3); }), 0);
    EXPECT_EQ(RecordingService::Terminated(), 0);
}

}  // namespace
