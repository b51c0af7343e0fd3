// Outgoing connections through the proxy to a server of this process serving with the
// recording service: the SET statements made from kuv.ini, their failures, one connection per
// server name, and logins that differ.
#include <gtest/gtest.h>

#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/outgoing_connection.h"
#include "sqldriver/service/ipc/client/outgoing_service.h"
#include "sqldriver/service/ipc/client/service_proxy.h"
#include "sqldriver/service/ipc/tests/channel_fixture.h"
#include "sqldriver/service/ipc/tests/recording_service.h"
#include "testing/temp_dir.h"

namespace {

class OutgoingTest : public quill::testing::TempDirTest {
  protected:
    void SetUp() override {
        RecordingService::Reset();
        driver_ = dir_.write(server_.name(), "");
        context_.Create(10);
    }
    void TearDown() override {
        list_.Clear();  // closes the connections while the proxy lives
        if (proxy_) KuvTry([&] { proxy_->Terminate(&context_); });
        proxy_.reset();
        kuv_.reset();
    }
    // kuv.ini: environment "linked" served by the recording server, with `keys` in its section.
    void Configure(const std::string& keys) {
        dir_.write("kuv.ini", "[linked]\nDriver = RECORDING\n" + keys +
                                  "[RECORDING]\nPath = " + driver_ + "\n");
        kuv_ = std::make_unique<ScopedEnvironment>("KUV", dir_.path().c_str());
        proxy_.reset(static_cast<CKuvServiceProxy*>(KuvCreateOutgoingService()));
        ASSERT_EQ(RaisedBy([&] { proxy_->Initialize(&context_); }), 0);
    }
    // The texts the server received after its connect.
    static std::vector<std::u16string> Statements() {
        std::vector<std::u16string> texts;
        for (const RecordedRequest& request : RecordingService::Requests()) {
            if (request.type == kKuvRequestExecuteImmediate) texts.push_back(request.text);
        }
        return texts;
    }
    KuvServiceHandle Find(const char* user = "", const char* password = "",
                          EKuvErrorCode* code = nullptr) {
        KuvServiceHandle handle = 0;
        const EKuvErrorCode raised = RaisedBy([&] {
            handle = KuvFindOutgoingConnection(list_, proxy_.get(), &context_, CKuvUcStr("linked"),
                                               CKuvUcStr(user), CKuvUcStr(password));
        });
        if (code) *code = raised;
        return handle;
    }

    InProcessServer server_;
    std::string driver_;
    std::unique_ptr<ScopedEnvironment> kuv_;
    std::unique_ptr<CKuvServiceProxy> proxy_;
    CKuvRequestContext context_;
    CKuvList list_;
};

TEST_F(OutgoingTest, SetsTheSessionFromKuvIniAndMakesItReadOnly) {
    Configure("CATALOG = sales\nSCHEMA = o'brien\nTIMEZONE = -05:30\nNAMES = \"\"\n");
    ASSERT_NE(Find(), 0u);
    const std::vector<std::u16string> expected = {
        u"SET CATALOG 'sales'", u"SET SCHEMA 'o''brien'",
        u"SET TIME ZONE INTERVAL -'05:30' HOUR(2) TO MINUTE", u"SET TRANSACTION READ ONLY"};
    EXPECT_EQ(Statements(), expected);  // an empty NAMES counts as absent
    EXPECT_EQ(context_.ConditionCount(), 0);
}

TEST_F(OutgoingTest, AKeyThatFailsIsRecordedAndTheOthersStillSent) {
    Configure("TIMEZONE = 5 hours\nNAMES = latin1\nCATALOG = local\n");
    ASSERT_NE(Find(), 0u);
    const std::vector<std::u16string> expected = {u"SET CATALOG 'local'", u"SET NAMES 'latin1'",
                                                  u"SET TRANSACTION READ ONLY"};
    EXPECT_EQ(Statements(), expected);
    EXPECT_EQ(context_.ConditionCode(0), 8713);
}

TEST_F(OutgoingTest, OneConnectionPerServerAndNoSecondLogin) {
    Configure("TIMEZONE = local\n");
    const KuvServiceHandle first = Find("ann", "secret");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(Statements().front(), u"SET TIME ZONE LOCAL");
    EXPECT_EQ(Find(), first);  // without credentials: the open connection
    EXPECT_EQ(Find("ann", "secret"), first);
    EKuvErrorCode code = 0;
    EXPECT_EQ(Find("bob", "other", &code), 0u);
    EXPECT_EQ(code, 2052);
    EXPECT_EQ(list_.Count(), 1);
    list_.Clear();  // rolls back and disconnects
    const auto requests = RecordingService::Requests();
    EXPECT_EQ(requests[requests.size() - 2].text, u"ROLLBACK");
    EXPECT_EQ(requests.back().type, kKuvRequestDisconnect);
}

}  // namespace
