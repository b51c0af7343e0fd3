// The shipped seams: without a back end, a parser or a client proxy, every request that needs
// one is refused with 40975 "internal operation not supported".
#include <gtest/gtest.h>

#include <vector>

#include "sqldriver/parser/parser.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/connection_base.h"
#include "sqldriver/service/driver_entry.h"
#include "sqldriver/service/engine_statement.h"
#include "sqldriver/service/handle_node.h"
#include "sqldriver/service/outgoing_service.h"
#include "sqldriver/service/packet.h"
#include "sqldriver/service/request_context.h"
#include "sqldriver/service/request_protocol.h"
#include "sqldriver/service/service_stub.h"
#include "sqldriver/service/session.h"
#include "sqldriver/sqlserver/sqlsrv_driver.h"

namespace {

// Gives 0 when the body ran to its end and the raised code otherwise, so a refusal can be compared
// like any other value.
template <class Body>
EKuvErrorCode RaisedBy(Body&& body) {
    return KuvTry(body) ? 0 : KuvErrorCode();
}

// An empty subclass: whatever the test calls on it is answered by the base class.
class ConnectionBase : public CKuvConnectionBase {};

}  // namespace

TEST(ShippedSeamsTest, ConnectIsRefusedAndNothingElseHasAHandle) {
    CKuvRequestContext start;
    start.Create(10);
    // Built without parts, so it uses what is linked in. Initialize must still succeed, as the
    // assertion below demands, because the refusals belong to the single requests.
    CKuvDriverEntry entry;
    ASSERT_EQ(RaisedBy([&] { entry.Initialize(&start); }), 0);
    CKuvHandleNode root(nullptr);
    CKuvServiceStub stub;
    stub.Bind(&entry, &root);
    std::vector<std::uint8_t> buffer(65536);
    // Three outcomes are told apart: connect is answered in its reply, 16 and 17 escape as unknown
    // types, and the rest escape because their handle names nothing.
    for (std::int32_t type = 2; type <= 18; ++type) {
        CKuvPacket packet;
        packet.Attach(buffer.data(), buffer.size());
        packet.PutLong(kKuvItemVersion, kKuvProtocolVersion);
        packet.PutLong(kKuvItemType, type);
        packet.PutPointer(kKuvItemHandle, 0x00010001);
        // The same memory serves as request and reply. Dispatch destroys the request it was given,
        // and the next turn has to build its own.
        stub.SetRequestBuffer(buffer.data(), buffer.size(), 0);
        stub.SetReplyBuffer(buffer.data(), buffer.size(), 0);
        const EKuvErrorCode escaped = RaisedBy([&] { stub.Dispatch(type); });
        if (type == kKuvRequestConnect) {
            EXPECT_EQ(escaped, 0);
            // Attaching again starts at the reply that Dispatch left at the front of the buffer.
            packet.Attach(buffer.data(), buffer.size());
            std::int32_t error = 0;
            for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
                if (id == kKuvItemError) packet.GetLong(&error);
                // The block is consumed by a throwaway context so that the next id is read from
                // behind it.
                if (id == kKuvItemContext) CKuvRequestContext().ReadFrom(packet);
            }
            // The connect fails inside its handler, so nothing escapes and the code is found in
            // the error item. The count below shows that no handle was made for it.
            EXPECT_EQ(error, 40975);
            EXPECT_EQ(root.Count(), 0);
        } else if (type == 16 || type == 17) {
            EXPECT_EQ(escaped, 40973) << type;
        } else {
            EXPECT_EQ(escaped, 40972) << type;  // there is no connection to name
        }
    }
    EXPECT_EQ(entry.Terminate(&start), 1);
}

TEST(ShippedSeamsTest, ParserAndOutgoingServiceRefuse) {
    CKuvParser parser;
    // The text is taken without complaint; the refusal comes only when one of the three calls
    // below has to work on it.
    parser.SetText(CKuvUcStr("SELECT 1"));
    EXPECT_EQ(RaisedBy([&] { parser.Parse(); }), 40975);
    EXPECT_EQ(RaisedBy([&] { parser.CheckSyntax(); }), 40975);
    CKuvUcStr out;
    EXPECT_EQ(RaisedBy([&] { parser.Translate(out, nullptr); }), 40975);
    EXPECT_EQ(RaisedBy([] { KuvCreateOutgoingService(); }), 40975);
    EXPECT_EQ(KuvSqlSrvInit(), 0);
    // Init reports 0, yet Exit gives 1 both times, so it may be called without a successful start
    // and repeated.
    EXPECT_EQ(KuvSqlSrvExit(), 1);
    EXPECT_EQ(KuvSqlSrvExit(), 1);
}

TEST(ShippedSeamsTest, EngineStatementCannotParseYet) {
    ConnectionBase connection;
    auto* session = new CKuvSession;
    const CKuvUcStr text("INSERT INTO T VALUES (1)");
    session->Attach(&connection, &text, &text, &text);
    connection.SetSession(session);
    // The text has to be parsed before anything can run, so the parser's refusal comes through
    // unchanged and no statement is kept in the session's list.
    EXPECT_EQ(RaisedBy([&] { connection.ExecuteImmediate(&text); }), 40975);
    EXPECT_EQ(session->Statements().Count(), 0);
    CKuvEngineStatement* statement = nullptr;
    // Allocating directly on the session meets the same refusal as going through the connection.
    EXPECT_EQ(RaisedBy([&] { session->AllocateEngineStatement(&statement); }), 40975);
    // The connection gives null when it has no outgoing service, so a caller has to test the
    // pointer.
    EXPECT_EQ(connection.OutgoingService(), nullptr);
}
