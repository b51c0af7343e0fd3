// Fixtures of the driver tests: a request context made current, a session on a recording
// connection, and one client connection served in process (stub, driver entry, handle tree)
// with the client's side of the request protocol over one buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recording_backend.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/engine/session.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/driver_entry.h"
#include "sqldriver/service/handle_node.h"
#include "sqldriver/service/service_stub.h"
#include "test_doubles.h"

// A context of capacity 50, current on the thread while the fixture lives.
class ContextTest : public ::testing::Test {
  protected:
    ContextTest() {
        ResetDoubles();
        context.Create(50);
        KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&context));
    }
    ~ContextTest() override { KuvSetThreadSlot(kKuvSlotContext, nullptr); }

    CKuvRequestContext context;
};

// A session attached to a recording connection, as the driver entry makes it.
class SessionTest : public ContextTest {
  protected:
    SessionTest() {
        const CKuvUcStr server("srv"), user("usr");
        session = new CKuvSession;
        session->Attach(connection, &server, &user);
        connection->SetSession(session);
        connection->SetParts(&TestParts());
        Doubles().log.clear();
    }
    ~SessionTest() override { delete connection; }

    // A new engine statement of the session, prepared from `text`.
    CKuvEngineStatement* Prepared(const char* text) {
        CKuvEngineStatement* statement = nullptr;
        session->AllocateStatement(&statement);
        const CKuvUcStr sql(text);
        EXPECT_EQ(RaisedBy([&] { statement->Prepare(&sql); }), 0);
        return statement;
    }

    RecordingConnection* connection = new RecordingConnection;
    CKuvSession* session = nullptr;
};

// What came back for one request.
struct Reply {
    EKuvErrorCode escaped = 0;  // raised out of the stub: the reply is {2: code} alone
    EKuvErrorCode error = 0;    // item 2
    int has_result = 0;
    std::uint32_t result = 0;        // item 11
    CKuvRequestContext context;      // item 4's block
    std::vector<std::uint16_t> ids;  // the reply's items, in order
    std::uint32_t size = 0;          // the reply packet's length
};

class StubTest : public ::testing::Test {
  protected:
    StubTest();
    ~StubTest() override;

    // Sends a request of `type` whose items after 0 and 3 `items` writes; the reply buffer is
    // the request's, of `capacity` bytes, as a connection's shared buffer.
    Reply Send(std::int32_t type, const std::function<void(CKuvPacket&)>& items = {},
               std::uint32_t capacity = 65536);
    std::uint32_t Connect();
    Reply Text(std::int32_t type, std::uint32_t handle, const char* text);
    Reply Handle(std::int32_t type, std::uint32_t handle);

    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(65536);
    CKuvDriverEntry* entry = new CKuvDriverEntry(TestParts());
    CKuvHandleNode* root = new CKuvHandleNode(nullptr);
    CKuvServiceStub stub;
};
