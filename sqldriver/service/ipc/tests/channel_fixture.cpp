// Fixtures of the channel's tests.
#include "sqldriver/service/ipc/tests/channel_fixture.h"

#include <atomic>
#include <cstdlib>

#include "platform/process.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/server/connection_service.h"
#include "sqldriver/service/ipc/tests/recording_service.h"

// Gives tests a server inside the test process and clients connected to it. InProcessServer takes
// a fresh name, installs the recording service and then starts a listener through the launcher;
// its Connect attaches a transport to that name and opens a connection. Names join the process id
// and a counter, as in Ipc1234x1, so that two test processes running side by side do not meet.
std::string UniqueServerName() {
    static std::atomic<int> next{0};
    return "Ipc" + std::to_string(platform::current_process_id()) + "x" + std::to_string(++next);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The old value is copied, because setenv may replace the string that getenv returned.
    if (const char* previous = std::getenv(name)) {
        had_ = true;
        previous_ = previous;
    }
    setenv(name, value, 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (had_) {
        setenv(name_.c_str(), previous_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

std::unique_ptr<CKuvShmTransport> ConnectTo(const std::string& name) {
    auto transport = std::make_unique<CKuvShmTransport>();
    const EKuvErrorCode code = RaisedBy([&] {
        AttachTo(name, *transport);
        transport->OpenConnection();
    });
    EXPECT_EQ(code, 0);
    return code == 0 ? std::move(transport) : nullptr;
}

InProcessServer::InProcessServer() : name_(UniqueServerName()) {
    // The test program has no kuv.ini, so its runtime's start failed: serve as if it started.
    KuvSetStartupError(0);
    KuvSetConnectionServiceFactory(RecordingService::Make);
    // The launcher takes the server name from this path, without the directory and the extension.
    const std::string command_line = "/opt/kuv/" + name_ + ".exe";
    EXPECT_EQ(RaisedBy([&] { launcher_.Start(CKuvUcStr(command_line.c_str())); }), 0);
}

InProcessServer::~InProcessServer() {
    KuvSetConnectionServiceFactory(nullptr);
}

std::unique_ptr<CKuvShmTransport> InProcessServer::Connect() const {
    return ConnectTo(name_);
}
