// The shipped parts: the SQL Server back end refuses a connect without a user name; without a
// parser every request that needs one is refused with 40975 "internal operation not
// supported"; linked servers are reached through the client proxy.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/request_protocol.h"
#include "sqldriver/engine/session.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/server/shipped_parts.h"
#include "sqldriver/service/driver_entry.h"
#include "sqldriver/service/handle_node.h"
#include "sqldriver/service/ipc/client/service_proxy.h"
#include "sqldriver/service/service_stub.h"
#include "sqldriver/sqlserver/sqlsrv_driver.h"
#include "sqldriver/syntax/parser_base.h"

namespace {

// KuvTry is true when the body ran to its end, which gives 0 here; otherwise the code raised last
// is fetched. An expected 0 therefore means that nothing was raised.
template <class Body>
EKuvErrorCode RaisedBy(Body&& body) {
    return KuvTry(body) ? 0 : KuvErrorCode();
}

// Adds nothing to the base, so the test sees the behaviour of the base class with the parts it is
// given.
class ConnectionBase : public CKuvConnectionBase {};

}  // namespace

TEST(ShippedPartsTest, AConnectWithoutUserIsRefusedAndNothingElseHasAHandle) {
    CKuvRequestContext start;
    start.Create(10);
    CKuvDriverEntry entry(KuvShippedParts());
    ASSERT_EQ(RaisedBy([&] { entry.Initialize(&start); }), 0);
    // Stays empty for the whole loop, so no token in a request can name anything.
    CKuvHandleNode root(nullptr);
    CKuvServiceStub stub;
    stub.Bind(&entry, &root);
    std::vector<std::uint8_t> buffer(65536);
    // Runs over the served range together with its gap at 16 and 17, one fresh request for each
    // type.
    for (std::int32_t type = 2; type <= 18; ++type) {
        CKuvPacket packet;
        packet.Attach(buffer.data(), buffer.size());
        packet.PutLong(kKuvItemVersion, kKuvProtocolVersion);
        packet.PutLong(kKuvItemType, type);
        // Shaped like a real token, slot 1 in generation 1, so it is refused for naming nothing
        // and not for its form.
        packet.PutPointer(kKuvItemHandle, 0x00010001);
        stub.SetRequestBuffer(buffer.data(), buffer.size(), 0);
        // Request and reply share one buffer, so the reply overwrites the request; that is why
        // each turn writes its items anew.
        stub.SetReplyBuffer(buffer.data(), buffer.size(), 0);
        const EKuvErrorCode escaped = RaisedBy([&] { stub.Dispatch(type); });
        if (type == kKuvRequestConnect) {
            EXPECT_EQ(escaped, 0);
            // Goes back to the start of the buffer, where the reply now stands in place of the
            // request.
            packet.Attach(buffer.data(), buffer.size());
            std::int32_t error = 0;
            for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
                if (id == kKuvItemError) packet.GetLong(&error);
                // The context is read into a temporary and dropped. Reading it is what moves the
                // packet past the block to the items behind it.
                if (id == kKuvItemContext) CKuvRequestContext().ReadFrom(packet);
            }
            EXPECT_EQ(error, 52992);  // "Invalid user name"
            EXPECT_EQ(root.Count(), 0);
        } else if (type == 16 || type == 17) {
            EXPECT_EQ(escaped, 40973) << type;
        } else {
            EXPECT_EQ(escaped, 40972) << type;  // there is no connection to name
        }
    }
    EXPECT_EQ(entry.Terminate(&start), 1);
}

TEST(ShippedPartsTest, ParserRefusesAndTheOutgoingServiceIsTheClientProxy) {
    const KuvDriverParts& parts = KuvShippedParts();
    // The factory returns a bare pointer and the caller must delete it, hence the unique_ptr here
    // and for the outgoing service below.
    std::unique_ptr<CKuvParserBase> parser(parts.make_parser());
    // The shipped parser is the SQL-92 one: DROP TABLE needs its drop behaviour.
    parser->SetText(CKuvUcStr("DROP TABLE t"));
    EXPECT_EQ(RaisedBy([&] { parser->Parse(); }), 14194);
    EXPECT_EQ(RaisedBy([&] { parser->CheckSyntax(); }), 14194);
    CKuvUcStr out;
    EXPECT_EQ(RaisedBy([&] { parser->Translate(out, nullptr); }), 40971);  // no factory
    std::unique_ptr<CKuvService> outgoing(parts.make_outgoing_service());
    EXPECT_NE(dynamic_cast<CKuvServiceProxy*>(outgoing.get()), nullptr);
    parts.start_backend();
    EXPECT_EQ(KuvSqlSrvStarted(), 1);
    EXPECT_EQ(parts.stop_backend(), 1);
    EXPECT_EQ(KuvSqlSrvStarted(), 0);
    // Stopping again also gives 1, so the result does not tell whether the back end was running;
    // KuvSqlSrvStarted does.
    EXPECT_EQ(parts.stop_backend(), 1);
}

TEST(ShippedPartsTest, EngineStatementIsParsedAndPreparedByTheShippedParts) {
    CKuvRequestContext context;
    context.Create(10);
    // The slot holds the address of a local, so it must be cleared before this context goes out of
    // scope. The cast fixes the base class pointer that is stored.
    KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&context));
    {
        ConnectionBase connection;
        // Has to come before the first statement, since the parser and the outgoing service are
        // made from these parts.
        connection.SetParts(&KuvShippedParts());
        auto* session = new CKuvSession;
        const CKuvUcStr text("INSERT INTO T VALUES (1)");
        session->Attach(&connection, &text, &text);
        connection.SetSession(session);
        // Parsed and prepared: preparing finds no table T (14215) and keeps no statement.
        EXPECT_EQ(RaisedBy([&] { connection.ExecuteImmediate(&text); }), 14215);
        // The session's own route must fail with the same code as the connection's. The empty list
        // below covers both attempts.
        EXPECT_EQ(RaisedBy([&] { session->ExecuteOnEngine(&text); }), 14215);
        EXPECT_EQ(session->Statements().Count(), 0);
        EXPECT_NE(dynamic_cast<CKuvServiceProxy*>(connection.OutgoingService()), nullptr);
    }
    // Done after the inner scope has closed, so the connection is destroyed while the slot still
    // points at a live context.
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
}
