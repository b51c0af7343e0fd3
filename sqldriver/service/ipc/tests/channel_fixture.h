// Fixtures of the channel's tests: a server of the test process itself (a listener started by
// a launcher, serving with the recording service), clients attached to it, and the setting of
// QUILL_WAIT_SCALE for tests that need waits to pass quickly. The client's own part is in
// client_fixture.h.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/service/ipc/client/launcher.h"
#include "sqldriver/service/ipc/client/shm_transport.h"
#include "sqldriver/service/ipc/tests/client_fixture.h"

// A fresh server name for each use, so tests never meet an earlier test's server.
std::string UniqueServerName();

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();

  private:
    std::string name_;
    std::string previous_;
    bool had_ = false;
};

// A transport attached to the running server `name` and connected (null, and a failure, when
// either raised).
std::unique_ptr<CKuvShmTransport> ConnectTo(const std::string& name);

// A listener in this process serving with the recording service.
class InProcessServer {
  public:
    InProcessServer();
    ~InProcessServer();
    const std::string& name() const { return name_; }
    // ConnectTo(name()).
    std::unique_ptr<CKuvShmTransport> Connect() const;

  private:
    std::string name_;
    CKuvLauncher launcher_;
};
