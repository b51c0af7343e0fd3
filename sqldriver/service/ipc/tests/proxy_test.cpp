// The client proxy and its handle registries, against a server of this process serving with
// the recording service, located through a test kuv.ini.
#include <gtest/gtest.h>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/statement_base.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/handle_registry.h"
#include "sqldriver/service/ipc/client/service_proxy.h"
#include "sqldriver/service/ipc/tests/channel_fixture.h"
#include "sqldriver/service/ipc/tests/recording_service.h"
#include "testing/temp_dir.h"

namespace {

TEST(HandleRegistry, KeysAreUniqueAndChildrenGoWithTheirOwner) {
    CKuvHandleRegistry registry;
    const std::int32_t a = registry.Add();
    const std::int32_t b = registry.Add();
    const std::int32_t c = registry.Add();
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(registry.At(0).key, c);  // newest first
    registry.Find(b).connection_key = 99;
    registry.Find(c).statement_key = 98;
    registry.RemoveWhere(99, 98);
    EXPECT_EQ(registry.Count(), 1);
    EXPECT_TRUE(registry.Contains(a));
    registry.RemoveWhere(0, 0);  // 0 matches nothing
    EXPECT_EQ(registry.Count(), 1);
    EXPECT_EQ(registry.Remove(12345), 1);
    EXPECT_EQ(RaisedBy([&] { registry.Find(b); }), kKuvErrInvalidArguments);
    EXPECT_EQ(RaisedBy([&] { registry.At(1); }), kKuvErrInvalidArguments);
}

class ProxyTest : public quill::testing::TempDirTest {
  protected:
    void SetUp() override {
        RecordingService::Reset();
        // The driver "executable" carries the server's name, so the client derives it too.
        const std::string driver = dir_.write(server_.name(), "");
        dir_.write("kuv.ini", "[env]\nDriver = RECORDING\n[RECORDING]\nPath = " + driver + "\n");
        kuv_ = std::make_unique<ScopedEnvironment>("KUV", dir_.path().c_str());
        context_.Create(10);
    }
    void TearDown() override { kuv_.reset(); }
    KuvServiceHandle Connect() {
        KuvServiceHandle key = 0;
        const CKuvUcStr env("env");
        EXPECT_EQ(RaisedBy([&] { proxy_.Connect(&context_, &key, &env, nullptr, nullptr); }), 0);
        return key;
    }
    std::size_t Requests() const { return RecordingService::Requests().size(); }

    InProcessServer server_;
    std::unique_ptr<ScopedEnvironment> kuv_;
    CKuvServiceProxy proxy_;
    CKuvRequestContext context_;
};

TEST_F(ProxyTest, AnUninitialisedProxyRefusesEveryOperation) {
    KuvServiceHandle key = 0;
    EXPECT_EQ(RaisedBy([&] { proxy_.Connect(&context_, &key, nullptr, nullptr, nullptr); }), 2054);
    EXPECT_EQ(context_.ConditionCode(0), 2054);
    EXPECT_EQ(RaisedBy([&] { proxy_.Execute(&context_, 1); }), 2054);
    EXPECT_EQ(RaisedBy([&] { proxy_.Execute(nullptr, 1); }), kKuvErrInvalidArguments);
    EXPECT_EQ(KuvCurrentContext(), nullptr);  // the previous context is current again
}

// A caller with no frame open gets the result 0 of a refusal (the raise cannot unwind), never
// a crash or a success.
TEST_F(ProxyTest, WithNoFrameOpenRefusalsReturnZero) {
    ASSERT_EQ(KuvInTry(), 0);
    std::int32_t value = 0;
    EXPECT_EQ(proxy_.Initialize(nullptr), 0);
    EXPECT_EQ(proxy_.Execute(nullptr, 1), 0);
    EXPECT_EQ(proxy_.GetInfo(nullptr, 1, 0, &value), 0);
    EXPECT_EQ(proxy_.GetInfo(&context_, 1, 0, &value), 0);  // not initialised
    EXPECT_EQ(proxy_.Execute(&context_, 1), 0);
    EXPECT_EQ(context_.ConditionCode(0), 2054);
    EXPECT_EQ(KuvCurrentContext(), nullptr);
}

TEST_F(ProxyTest, KeysStandForTheServersHandles) {
    ASSERT_EQ(RaisedBy([&] { proxy_.Initialize(&context_); }), 0);
    const KuvServiceHandle connection = Connect();
    ASSERT_NE(connection, 0u);
    // Connect with a live connection key sends nothing.
    const std::size_t before = Requests();
    KuvServiceHandle again = connection;
    EXPECT_EQ(RaisedBy([&] { proxy_.Connect(&context_, &again, nullptr, nullptr, nullptr); }),
              2050);
    EXPECT_EQ(Requests(), before);
    const CKuvUcStr text("select a from t");
    KuvServiceHandle statement = 0, cursor = 0;
    ASSERT_EQ(RaisedBy([&] { proxy_.Prepare(&context_, connection, &statement, &text); }), 0);
    const CKuvIdentifier name("C");
    ASSERT_EQ(RaisedBy([&] { proxy_.AllocateCursor(&context_, statement, &cursor, &name, 0, 0); }),
              0);
    // Keys never repeat and the kinds are told apart.
    EXPECT_NE(statement, connection);
    EXPECT_NE(cursor, statement);
    EXPECT_EQ(RaisedBy([&] { proxy_.Execute(&context_, cursor); }), kKuvErrInvalidArguments);
    EXPECT_EQ(RaisedBy([&] { proxy_.ExecuteImmediate(&context_, statement, &text); }), 2051);
    // GetInfo with a cursor key sends the cursor's server handle (the recording service gave
    // the AllocateCursor's type, 11, as the handle).
    std::int32_t value = 0;
    ASSERT_EQ(RaisedBy([&] { proxy_.GetInfo(&context_, cursor, 3, &value); }), 0);
    EXPECT_EQ(RecordingService::Requests().back().handle, 11u);
    // Prepare with the key of a live statement frees it first, then prepares under a new key.
    const KuvServiceHandle old = statement;
    ASSERT_EQ(RaisedBy([&] { proxy_.Prepare(&context_, connection, &statement, &text); }), 0);
    EXPECT_NE(statement, old);
    const auto requests = RecordingService::Requests();
    EXPECT_EQ(requests[requests.size() - 2].type, kKuvRequestFreeStatement);
    EXPECT_EQ(requests.back().type, kKuvRequestPrepare);
    // The freed statement's cursor went with it.
    EXPECT_EQ(RaisedBy([&] { proxy_.OpenCursor(&context_, cursor); }), kKuvErrInvalidArguments);
}

// A fetch the server refuses raises the reply's code once, with the reply's condition in the
// context and the code alone; without a frame open it returns 0. A fetch it serves returns 1.
TEST_F(ProxyTest, ARefusedFetchRaisesTheRepliesCode) {
    ASSERT_EQ(RaisedBy([&] { proxy_.Initialize(&context_); }), 0);
    const KuvServiceHandle connection = Connect();
    const CKuvUcStr text("select a from t");
    KuvServiceHandle statement = 0, cursor = 0;
    ASSERT_EQ(RaisedBy([&] { proxy_.Prepare(&context_, connection, &statement, &text); }), 0);
    ASSERT_EQ(RaisedBy([&] { proxy_.AllocateCursor(&context_, statement, &cursor, nullptr, 0, 0); }),
              0);
    int result = -1;
    EXPECT_EQ(RaisedBy([&] { result = proxy_.Fetch(&context_, cursor, kRefusedFetch, 0); }),
              kRefusedFetchCode);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(context_.ConditionCount(), 1);
    EXPECT_EQ(context_.ConditionCode(0), kRefusedFetchCode);
    EXPECT_EQ(KuvCurrentContext(), nullptr);
    EXPECT_EQ(proxy_.Fetch(&context_, cursor, kRefusedFetch, 0), 0);
    EXPECT_EQ(context_.ConditionCount(), 1);
    EXPECT_EQ(RaisedBy([&] { result = proxy_.Fetch(&context_, cursor, kKuvFetchNext, 0); }), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(context_.ConditionCount(), 0);
}

// A freed statement's parameters and descriptors must not be sent with the next request.
TEST_F(ProxyTest, FreeStatementDeletesTheContextsAreas) {
    ASSERT_EQ(RaisedBy([&] { proxy_.Initialize(&context_); }), 0);
    const KuvServiceHandle connection = Connect();
    const CKuvUcStr text("select a from t where b = ?");
    KuvServiceHandle statement = 0;
    ASSERT_EQ(RaisedBy([&] { proxy_.Prepare(&context_, connection, &statement, &text); }), 0);
    ASSERT_EQ(RaisedBy([&] {
                  context_.CreateDescArea(2);
                  context_.CreateValueArea(1);
              }),
              0);
    ASSERT_EQ(context_.ValueAreaCount(), 1);
    ASSERT_EQ(RaisedBy([&] { proxy_.FreeStatement(&context_, &statement); }), 0);
    EXPECT_EQ(statement, 0u);
    EXPECT_EQ(context_.GetDescArea(), nullptr);
    EXPECT_EQ(context_.GetValueArea(), nullptr);
    EXPECT_EQ(context_.GetRowArea(), nullptr);
}

TEST_F(ProxyTest, DisconnectDropsOnlyWhatBelongsToTheConnection) {
    ASSERT_EQ(RaisedBy([&] { proxy_.Initialize(&context_); }), 0);
    KuvServiceHandle first = Connect(), second = Connect();
    const CKuvUcStr text("x");
    KuvServiceHandle s1 = 0, s2 = 0, s3 = 0;
    ASSERT_EQ(RaisedBy([&] {
                  proxy_.Prepare(&context_, first, &s1, &text);
                  proxy_.Prepare(&context_, second, &s2, &text);
                  proxy_.Prepare(&context_, second, &s3, &text);
              }),
              0);
    EXPECT_EQ(RaisedBy([&] { proxy_.FreeStatement(&context_, &s2); }), 0);
    EXPECT_EQ(s2, 0u);
    EXPECT_EQ(RaisedBy([&] { proxy_.Execute(&context_, s3); }), 0);
    EXPECT_EQ(RaisedBy([&] { proxy_.Disconnect(&context_, &first); }), 0);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(RaisedBy([&] { proxy_.Execute(&context_, s1); }), kKuvErrInvalidArguments);
    EXPECT_EQ(RaisedBy([&] { proxy_.Execute(&context_, s3); }), 0);
    EXPECT_EQ(RaisedBy([&] { proxy_.Terminate(&context_); }), 0);
    EXPECT_EQ(RaisedBy([&] { proxy_.Execute(&context_, s3); }), 2054);
}

}  // namespace
