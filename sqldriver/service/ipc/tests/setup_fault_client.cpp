// The client of the set-up fault test (setup_faults_test.cpp), a program of its own that carries
// the client library alone: the test starts it once for every call of a client's set-up, and
// this program starts in a fraction of the whole test program's time.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/tests/client_fixture.h"
#include "testing/child_process.h"
#include "testing/fault_loop.h"
#include "testing/os_resources.h"

namespace {

using quill::testing::FaultLoop;
using quill::testing::OsResources;

// Attaches to server SERVER_NAME and connects, giving its attachment unit back when the connect
// is refused (as the launcher does), with call FAIL_AT failing (and every later one with
// FROM_THEN_ON); closes the connection it got, and answers "<1 when the fault was met> <the code
// raised> <the entries failed, by commas>", then the descriptors and mappings it left, one per
// line, and an empty line.
TEST(SetupFaultsChild, ConnectsUnderTheFaultLoop) {
    if (!quill::testing::is_child_process()) GTEST_SKIP() << "runs as a child process";
    const std::string name = std::getenv("SERVER_NAME");
    OsResources before = OsResources::now();
    // The waits' watch of the server's process (poll) is spared: a client whose wait for a
    // reply fails after it signalled the server leaves the system channel's reply semaphore a
    // step ahead, and the next client reads a stale reply.
    FaultLoop loop(EIO, {"poll"});
    loop.arm(std::atoi(std::getenv("FAIL_AT")),
             std::getenv("FROM_THEN_ON") != nullptr ? FaultLoop::kFromThenOn : FaultLoop::kOnce);
    {
        auto transport = std::make_unique<CKuvShmTransport>();
        const EKuvErrorCode code = RaisedBy([&] {
            AttachTo(name, *transport);
            if (!KuvTry([&] { transport->OpenConnection(); })) {
                (void)transport->Channel().attach.release(1);
                KuvRaise(KuvErrorCode());
            }
        });
        if (code == 0) transport->CloseConnection();
        transport.reset();
        const bool met = loop.disarm();
        std::string entries = "-";
        for (const std::string& entry : loop.failed_calls()) entries += "," + entry;
        quill::testing::child_send(std::to_string(met ? 1 : 0) + " " + std::to_string(code) + " " +
                                   entries);
    }
    // The server's objects are the parent's to check.
    OsResources after = OsResources::now();
    before.named_objects.clear();
    after.named_objects.clear();
    std::istringstream lines(quill::testing::leaked(before, after));
    for (std::string line; std::getline(lines, line);) quill::testing::child_send(line);
    quill::testing::child_send("");
}

}  // namespace
