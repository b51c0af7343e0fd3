// The channel between processes: a client starts querrin from a test kuv.ini, the server stops
// when idle and a later client starts a new one, a server killed with SIGKILL is noticed and
// replaced, a client killed with SIGKILL is cleaned up, and 64 clients are served at once,
// each on a thread of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/object_name.h"
#include "platform/process.h"
#include "sqldriver/runtime/file_search.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/tests/channel_fixture.h"
#include "sqldriver/service/ipc/tests/recording_service.h"
#include "testing/child_process.h"
#include "testing/os_resources.h"
#include "testing/temp_dir.h"
#include "testing/wait_until.h"

namespace {

using quill::testing::ChildProcess;
using quill::testing::is_child_process;

// What the SQL Server back end answers a connect without a user name ("Invalid user name").
constexpr EKuvErrorCode kRefusedLogin = 52992;

std::string TextOfCondition(const CKuvUcStr& text) {
    std::string out(static_cast<std::size_t>(text.NativeLength()) + 1, '\0');
    text.ToNative(out.data(), static_cast<int>(out.size()));
    out.resize(out.size() - 1);
    return out;
}

// A kuv.ini naming querrin as the driver of environment "demo", found through KUV.
class QuerrinTest : public quill::testing::TempDirTest {
  protected:
    void SetUp() override {
        dir_.write("kuv.ini",
                   "[KUV]\nDebug = No\n[demo]\nDriver = QUERRIN\n[QUERRIN]\nPath = " QUERRIN_PROGRAM
                   "\n[nodriver]\nOther = 1\n[nopath]\nDriver = EMPTY\n[EMPTY]\nPath = \"\"\n"
                   "[absent]\nDriver = GONE\n[GONE]\nPath = /nonexistent/querrin\n"
                   "[shortlived]\nDriver = KILLED\n[KILLED]\nPath = " +
                       dir_.path("shortlived") + "\n");
        kuv_ = std::make_unique<ScopedEnvironment>("KUV", dir_.path().c_str());
        context_.Create(10);
    }
    void TearDown() override { kuv_.reset(); }
    // A transport of environment `name`, or the code that refused it.
    std::unique_ptr<CKuvTransport> Locate(const char* name, EKuvErrorCode* code = nullptr) {
        std::unique_ptr<CKuvTransport> transport;
        const EKuvErrorCode raised =
            RaisedBy([&] { transport.reset(launcher_.LocateDriver(CKuvUcStr(name))); });
        if (code) {
            *code = raised;
        } else {
            EXPECT_EQ(raised, 0) << "locating " << name;
        }
        return transport;
    }
    // Waits for the end of the server of `transport`; true when it ended in time.
    static bool ServerEnds(CKuvTransport& transport, std::uint32_t ms) {
        return transport.Channel().server.wait(ms) == platform::Win32Error::kSuccess;
    }

    std::unique_ptr<ScopedEnvironment> kuv_;
    CKuvLauncher launcher_;
    CKuvRequestContext context_;
};

TEST_F(QuerrinTest, KuvIniFaultsHaveTheirCodes) {
    const std::pair<const char*, EKuvErrorCode> cases[] = {
        {"unknown", kKuvErrNoEnvironment},
        {"nodriver", kKuvErrNoDriver},
        {"nopath", kKuvErrNoDriverPath},
        {"absent", kKuvErrDriverFile},
    };
    for (const auto& [environment, expected] : cases) {
        EKuvErrorCode code = 0;
        EXPECT_FALSE(Locate(environment, &code));
        EXPECT_EQ(code, expected) << environment;
    }
}

TEST_F(QuerrinTest, TheMessagesNameTheKuvIniAndTheFilesLookedFor) {
    KuvSetThreadSlot(kKuvSlotContext, &context_);
    const auto message = [&](const char* environment) {
        context_.ClearConditions();
        EKuvErrorCode code = 0;
        EXPECT_FALSE(Locate(environment, &code));
        const CKuvUcStr* text =
            context_.ConditionCount() == 1 ? context_.ConditionMessage(0) : nullptr;
        return std::to_string(code) + " " + (text ? TextOfCondition(*text) : std::string("none"));
    };
    EXPECT_EQ(message("unknown"),
              "45076 environment name not specified in KUV.INI (" + dir_.path("kuv.ini") + ")");
    EXPECT_EQ(message("absent").rfind("45057 cannot open KUV driver file: /nonexistent/querrin "
                                      "not found in the current directory, ",
                                      0),
              0u)
        << message("absent");
    // With kuv.ini nowhere along the search order, the places searched are named.
    const std::string nowhere = dir_.path("nowhere");
    std::filesystem::create_directory(nowhere);
    dir_.leave("nowhere");
    ScopedEnvironment kuv("KUV", nowhere.c_str());
    KuvSetDataDirectory(nowhere.c_str());
    const std::string missing = message("demo");
    KuvSetDataDirectory(nullptr);
    EXPECT_EQ(
        missing.rfind("45075 Cannot open KUV.INI file: no kuv.ini in the current directory, ", 0),
        0u)
        << missing;
    EXPECT_NE(missing.find(", " + nowhere + ", "), std::string::npos) << missing;
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
}

TEST_F(QuerrinTest, AnAssignedLauncherSharesTheBodyAndStaysALauncher) {
    auto assigned = std::make_unique<CKuvLauncher>();
    *assigned = launcher_;
    *assigned = *assigned;
    EXPECT_EQ(typeid(*assigned), typeid(CKuvLauncher));
    EXPECT_EQ(RaisedBy([&] { delete assigned->LocateDriver(CKuvUcStr("unknown")); }),
              kKuvErrNoEnvironment);
    assigned.reset();
    // The original keeps the shared body.
    EKuvErrorCode code = 0;
    EXPECT_FALSE(Locate("nodriver", &code));
    EXPECT_EQ(code, kKuvErrNoDriver);
}

TEST_F(QuerrinTest, StartsTheServerAnswersEveryRequestAndStopsWhenIdle) {
    ScopedEnvironment quick("QUILL_WAIT_SCALE", "0.01");
    auto transport = Locate("demo");
    ASSERT_TRUE(transport);
    const platform::ProcessId first = transport->Channel().server.id();
    // The back end refuses a connect without a user name: 52992 "Invalid user name".
    EXPECT_EQ(RaisedBy([&] {
                  transport->SendConnect(context_, CKuvUcStr("srv"), CKuvUcStr(), CKuvUcStr());
              }),
              kRefusedLogin);
    // The stub checks every handle: one the server never issued is refused, for every type.
    const CKuvUcStr text("x");
    CKuvIdentifier name("C");
    const std::function<void(CKuvTransport&)> requests[] = {
        [&](CKuvTransport& t) { t.SendDisconnect(context_, 1, 0); },
        [&](CKuvTransport& t) { t.SendExecuteImmediate(context_, 1, text); },
        [&](CKuvTransport& t) { t.SendRunConnectionCommand(context_, 1, text); },
        [&](CKuvTransport& t) { t.SendExecuteOnEngine(context_, 1, text); },
        [&](CKuvTransport& t) { t.SendPrepare(context_, 1, text); },
        [&](CKuvTransport& t) { t.SendPrepareOnEngine(context_, 1, text); },
        [&](CKuvTransport& t) { t.SendExecute(context_, 1); },
        [&](CKuvTransport& t) { t.SendFreeStatement(context_, 1); },
        [&](CKuvTransport& t) { t.SendAllocateCursor(context_, 1, name, 0, 0); },
        [&](CKuvTransport& t) { t.SendOpenCursor(context_, 1); },
        [&](CKuvTransport& t) { t.SendCloseCursor(context_, 1); },
        [&](CKuvTransport& t) { t.SendFetch(context_, 1, 1, 0); },
        [&](CKuvTransport& t) { t.SendConnectionExtra(context_, 1); },
        [&](CKuvTransport& t) { t.SendGetInfo(context_, 1, 7); },
    };
    for (const auto& request : requests) {
        EXPECT_EQ(RaisedBy([&] { request(*transport); }), kKuvErrInternal);
    }
    // A second client attaches to the same server.
    auto second = Locate("demo");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Channel().server.id(), first);
    second.reset();
    std::unique_ptr<CKuvTransport> watch(transport->Clone());
    EXPECT_EQ(transport->CloseConnection(), 1);
    transport.reset();
    EXPECT_TRUE(ServerEnds(*watch, 5000));
    watch.reset();
    auto later = Locate("demo");
    ASSERT_TRUE(later);
    EXPECT_NE(later->Channel().server.id(), first);
    EXPECT_EQ(later->CloseConnection(), 1);
}

TEST_F(QuerrinTest, AServerKilledJustAfterItsStartIsReportedAsDied) {
    ScopedEnvironment quick("QUILL_WAIT_SCALE", "0.01");
    // The driver is querrin, started under the script's name (which names its objects, apart
    // from those of the other tests' servers) and killed by a companion a little after its
    // start: before, during or after the connect, so that the runs meet different moments.
    dir_.write("shortlived",
               "#!/bin/bash\n(sleep \"$KILL_AFTER\"; kill -9 $$) &\nexec -a \"$0\" " QUERRIN_PROGRAM
               "\n");
    std::filesystem::permissions(dir_.path("shortlived"), std::filesystem::perms::owner_all);
    int connected = 0;
    for (int run = 0; run < 20; ++run) {
        // From no delay to well after the connect, which takes querrin some 100 to 300 ms on a
        // quiet machine and can take a second or more while many tests run beside it: the
        // last runs wait longer, so that some run connects whatever the load.
        const double kill_after = run < 15 ? run * 0.03 : (run - 14) * 0.6;
        ScopedEnvironment after("KILL_AFTER", std::to_string(kill_after).c_str());
        EKuvErrorCode code = 0;
        auto transport = Locate("shortlived", &code);
        if (transport) {
            ++connected;
            ASSERT_TRUE(ServerEnds(*transport, 5000)) << run;
            code = RaisedBy([&] { transport->SendFreeStatement(context_, 1); });
        }
        EXPECT_EQ(code, kKuvErrServerDied) << "run " << run;
    }
    EXPECT_GT(connected, 0) << "no run reached the connect";
}

// The named objects of this namespace that belong to querrin's channel.
std::vector<std::string> QuerrinObjects() {
    const std::string prefix = platform::object_name("querrin.");
    std::vector<std::string> found;
    for (const std::string& name : quill::testing::OsResources::now().named_objects) {
        if (name.rfind(prefix, 0) == 0) found.push_back(name);
    }
    return found;
}

TEST_F(QuerrinTest, NoObjectOfAServerStaysOnceTheNextClientHasRun) {
    ScopedEnvironment quick("QUILL_WAIT_SCALE", "0.01");
    using Objects = std::vector<std::string>;
    // A killed server leaves its objects behind; the next client removes what no one holds.
    auto killed = Locate("demo");
    ASSERT_TRUE(killed);
    ASSERT_EQ(::kill(static_cast<pid_t>(killed->Channel().server.id()), SIGKILL), 0);
    ASSERT_TRUE(ServerEnds(*killed, 5000));
    killed.reset();
    // The next client's server ends normally and takes its own with it, also when the client
    // has let go of the channel before the server's end (as kuvsql, which ends first, does).
    auto next = Locate("demo");
    ASSERT_TRUE(next);
    auto server = platform::Process::open(next->Channel().server.id());
    ASSERT_TRUE(server);
    EXPECT_EQ(next->CloseConnection(), 1);
    next.reset();
    ASSERT_EQ(server->wait(5000), platform::Win32Error::kSuccess);
    EXPECT_EQ(QuerrinObjects(), Objects{});
}

TEST_F(QuerrinTest, AKilledServerIsNoticedAndReplacedByTheNextClient) {
    ScopedEnvironment quick("QUILL_WAIT_SCALE", "0.01");  // so the replacement soon stops
    auto transport = Locate("demo");
    ASSERT_TRUE(transport);
    const platform::ProcessId killed = transport->Channel().server.id();
    ASSERT_EQ(::kill(static_cast<pid_t>(killed), SIGKILL), 0);
    ASSERT_TRUE(ServerEnds(*transport, 5000));
    EXPECT_EQ(RaisedBy([&] { transport->SendFreeStatement(context_, 1); }), kKuvErrServerDied);
    // Closing a connection whose server has died records the loss and reports failure.
    KuvSetThreadSlot(kKuvSlotContext, &context_);
    EXPECT_EQ(transport->CloseConnection(), 0);
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    EXPECT_EQ(context_.ConditionCode(0), kKuvErrServerDied);
    transport.reset();
    auto next = Locate("demo");
    ASSERT_TRUE(next);
    EXPECT_NE(next->Channel().server.id(), killed);
    EXPECT_EQ(
        RaisedBy([&] { next->SendConnect(context_, CKuvUcStr("srv"), CKuvUcStr(), CKuvUcStr()); }),
        kRefusedLogin);
    EXPECT_EQ(next->CloseConnection(), 1);
}

// A client in a child process: attaches to the server SERVER_NAME, connects, says so, and waits
// to be killed.
TEST(ChannelChild, ConnectsAndWaits) {
    if (!is_child_process()) GTEST_SKIP() << "runs as a child process";
    CKuvShmTransport transport;
    ASSERT_EQ(RaisedBy([&] {
                  KuvChannel& channel = transport.Channel();
                  std::string(std::getenv("SERVER_NAME")).copy(channel.server_name, 31);
                  KuvAttachServer("/nonexistent", channel);
                  transport.OpenConnection();
              }),
              0);
    quill::testing::child_send("connected");
    quill::testing::child_receive();
}

TEST(ChannelProcesses, AKilledClientIsCleanedUpAndItsUnitGivenBack) {
    RecordingService::Reset();
    InProcessServer server;
    ChildProcess child("ChannelChild.ConnectsAndWaits", {{"SERVER_NAME", server.name()}});
    ASSERT_EQ(child.receive(), "connected");
    EXPECT_EQ(RecordingService::Initialized(), 1);
    ASSERT_EQ(::kill(child.pid(), SIGKILL), 0);
    child.finish();
    (void)quill::testing::wait_until([] { return RecordingService::Terminated() >= 1; });
    EXPECT_EQ(RecordingService::Terminated(), 1);
    // The dead client's unit is back: all 255 can be taken (and are given back).
    auto units = platform::NamedSemaphore::create_or_open(
        KuvObjectName(server.name().c_str(), ".sys.sem"), 0, kKuvAttachUnits);
    ASSERT_TRUE(units);
    std::uint32_t taken = 0;
    (void)quill::testing::wait_until([&] {
        while (taken < kKuvAttachUnits && units->take(0) == platform::Win32Error::kSuccess) ++taken;
        return taken == kKuvAttachUnits;
    });
    EXPECT_EQ(taken, kKuvAttachUnits);
    (void)units->release(taken);
}

// A server in a child process, serving with the recording service until told to stop.
TEST(ChannelChild, Serves) {
    if (!is_child_process()) GTEST_SKIP() << "runs as a child process";
    KuvSetStartupError(0);
    KuvSetConnectionServiceFactory(RecordingService::Make);
    CKuvLauncher launcher;
    const std::string path = std::string("/opt/") + std::getenv("SERVER_NAME");
    ASSERT_EQ(RaisedBy([&] { launcher.Start(CKuvUcStr(path.c_str())); }), 0);
    quill::testing::child_send("serving");
    quill::testing::child_receive();
}

TEST(ChannelProcesses, SixtyFourClientsAreServedAtOnceEachOnItsOwnThread) {
    const std::string name = UniqueServerName();
    ChildProcess server("ChannelChild.Serves", {{"SERVER_NAME", name}});
    ASSERT_EQ(server.receive(), "serving");
    constexpr int kClients = 64;
    std::vector<std::uint32_t> threads(kClients, 0);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            CKuvShmTransport transport;
            CKuvRequestContext context;
            context.Create(10);
            RaisedBy([&] {
                KuvChannel& channel = transport.Channel();
                name.copy(channel.server_name, 31);
                KuvAttachServer("/nonexistent", channel);
                transport.OpenConnection();
                // The recording service answers GetInfo with the thread that serves it.
                threads[i] = transport.SendGetInfo(context, 1, 0);
            });
            KuvFreeThreadSlots();
        });
    }
    for (std::thread& client : clients) client.join();
    const std::set<std::uint32_t> distinct(threads.begin(), threads.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kClients));
    EXPECT_EQ(distinct.count(0), 0u);
    server.send("stop");
    EXPECT_TRUE(server.finish());
}

}  // namespace
