// The channel's set-up under the fault loop: the listener's start, and a client's attach,
// connect and close. Whichever call of the set-up fails, once or from then on, it
// either succeeds or raises one of its codes, nothing is left behind (no descriptor, mapping,
// live named object or connection on the server), and the server goes on serving.
//
// The listener starts in the test process; only the calls of the starting thread are failed,
// the listener's own run on the real calls. A client runs in a child process of its own for
// each failed call: a client whose set-up fails after the listener answered its connect leaves
// that connection until the client's process ends, and the end shows that the server then
// cleans up after it. The client is a program of its own (setup_fault_client.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/named_semaphore.h"
#include "platform/object_name.h"
#include "platform/shared_memory.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/server/listener.h"
#include "sqldriver/service/ipc/tests/channel_fixture.h"
#include "sqldriver/service/ipc/tests/recording_service.h"
#include "testing/child_process.h"
#include "testing/fault_loop.h"
#include "testing/fault_loop_checks.h"
#include "testing/os_resources.h"
#include "testing/wait_until.h"

namespace {

using quill::testing::OsResources;
using ::testing::AnyOf;

// The semaphores of a server's system channel, and its system buffer.
constexpr const char* kSystemSemaphores[] = {".sys.sem", ".sww.sem", ".sdr.sem", ".cdr.sem"};
constexpr const char* kSystemBuffer = ".sys.shm";

// Every connection of this process's servers but `open` ones must end on its thread.
void expect_connections_ended(int open) {
    RecordingService::WaitForEnds(open);
    EXPECT_EQ(RecordingService::Terminated() + open, RecordingService::Initialized());
}

// Waits until `channel` has no sharer but the test: the last connection's thread drops the
// listener's share just after its service ended, so the test's release then closes the channel.
void expect_sole_reference(const KuvChannel& channel) {
    (void)quill::testing::wait_until([&] { return channel.references.load() <= 1; });
    EXPECT_EQ(channel.references.load(), 1);
}

// No named object beside `expected` may be alive. A semaphore whose removal was failed keeps
// its name without a holder (opened again it is new, and goes with that handle); anything else
// is left behind.
void expect_nothing_alive_beyond(const std::set<std::string>& expected) {
    const std::string prefix = platform::object_name("");
    constexpr std::string_view kSync = ".sync";
    for (const std::string& name : OsResources::now().named_objects) {
        if (expected.count(name) != 0) continue;
        if (!name.ends_with(kSync)) {
            ADD_FAILURE() << "left " << name;
            continue;
        }
        const std::string base =
            name.substr(prefix.size(), name.size() - prefix.size() - kSync.size());
        auto again = platform::NamedSemaphore::create_or_open(base, 0, 1);
        EXPECT_TRUE(again && !again->existed()) << "left alive: " << name;
    }
}

// Connections served by the recording service.
class SetupFaults : public ::testing::Test {
  protected:
    SetupFaults() {
        RecordingService::Reset();
        KuvSetStartupError(0);
        KuvSetConnectionServiceFactory(RecordingService::Make);
    }
    ~SetupFaults() override { KuvSetConnectionServiceFactory(nullptr); }
};

struct ListenerStart {
    KuvChannel* channel = nullptr;
    EKuvErrorCode code = 0;
};

// Attaches to server `name`, connects and closes, on the real calls.
void connect_and_close(const std::string& name) {
    const auto transport = ConnectTo(name);
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->CloseConnection(), 1);
}

TEST_F(SetupFaults, TheListenerStartsOrFailsLeavingNothing) {
    // Protocol waits of a few milliseconds: a listener that has served its client stops soon.
    const ScopedEnvironment quick("QUILL_WAIT_SCALE", "0.001");
    const std::string name = UniqueServerName();
    const OsResources before = OsResources::now();
    const auto report = quill::testing::fail_every_call(
        EIO,
        [&] {
            ListenerStart start;
            start.channel = KuvNewChannel();
            name.copy(start.channel->server_name, kKuvServerNameSize - 1);
            start.code = RaisedBy([&] { KuvStartListener(*start.channel); });
            return start;
        },
        [&](const ListenerStart& start) {
            EXPECT_THAT(start.code,
                        AnyOf(0, kKuvErrCommBuffer, kKuvErrInternal, kKuvErrOperatingSystem));
            if (start.code == 0) {
                // It serves; once its one client has gone, it stops.
                connect_and_close(name);
                EXPECT_TRUE(start.channel->listener.join());
                expect_connections_ended(0);
                expect_sole_reference(*start.channel);
            } else {
                EXPECT_FALSE(start.channel->system.is_mapped());
                EXPECT_FALSE(start.channel->attach.is_open());
            }
            KuvReleaseChannel(start.channel);
            // A name whose removal was failed may stay, but no live object: each opens as new.
            for (const char* suffix : kSystemSemaphores) {
                auto fresh = platform::NamedSemaphore::create_or_open(
                    KuvObjectName(name.c_str(), suffix), 0, 1);
                ASSERT_TRUE(fresh);
                EXPECT_FALSE(fresh->existed()) << suffix;
            }
            // The system buffer outlives its server, as every server's does.
            (void)platform::SharedMemory::remove(KuvObjectName(name.c_str(), kSystemBuffer));
            // Servers of earlier tests in this process may still be ending: what they held going
            // away meanwhile is no fault of this listener's.
            EXPECT_EQ(quill::testing::appeared(before, OsResources::now()), "");
        });
    quill::testing::expect_failed(report, {"shm_open", "ftruncate", "mmap", "fcntl_lock", "close"});
}

TEST_F(SetupFaults, AClientsSetUpFailsCleanlyAndTheServerCleansUpAfterIt) {
    InProcessServer server;
    // A client of the test's own stays connected, so the server never finds itself idle.
    const auto keeper = server.Connect();
    ASSERT_TRUE(keeper);
    const auto objects = OsResources::now().named_objects;
    std::set<std::string> failed;
    for (const bool from_then_on : {false, true}) {
        bool met = true;
        for (int n = 1; met; ++n) {
            SCOPED_TRACE(std::string(from_then_on ? "calls from " : "call ") + std::to_string(n) +
                         " failed");
            std::vector<std::pair<std::string, std::string>> environment = {
                {"SERVER_NAME", server.name()}, {"FAIL_AT", std::to_string(n)}};
            if (from_then_on) environment.emplace_back("FROM_THEN_ON", "1");
            quill::testing::ChildProcess child("SetupFaultsChild.ConnectsUnderTheFaultLoop",
                                               environment, SETUP_FAULT_CLIENT);
            std::istringstream answer(child.receive());
            int fault = 0;
            EKuvErrorCode code = -1;
            std::string entries;
            ASSERT_TRUE(answer >> fault >> code >> entries) << "the child gave no answer";
            met = fault == 1;
            std::istringstream names(entries);
            for (std::string entry; std::getline(names, entry, ',');) failed.insert(entry);
            // An object, the system, the server or the channel failing.
            EXPECT_THAT(code, AnyOf(0, kKuvErrCommBuffer, kKuvErrOperatingSystem, kKuvErrServerDied,
                                    kKuvErrInternal));
            for (std::string left = child.receive(); !left.empty(); left = child.receive()) {
                ADD_FAILURE() << "the client left " << left;
            }
            EXPECT_TRUE(child.finish());
            expect_connections_ended(1);
            connect_and_close(server.name());
            expect_connections_ended(1);
            expect_nothing_alive_beyond(objects);
        }
    }
    // The client's services reach the system through the table.
    for (const char* entry : {"shm_open", "fstat", "mmap", "fcntl_lock", "close", "pidfd_open"}) {
        EXPECT_TRUE(failed.count(entry)) << entry;
    }
}

}  // namespace
