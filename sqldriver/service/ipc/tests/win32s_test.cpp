// The Win32s variant with both sides in this process: a server window whose procedure serves
// request blocks, and the window-message transport sending them.
#include <gtest/gtest.h>

#include "platform/os_version.h"
#include "platform/window.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/client/msg_transport.h"
#include "sqldriver/service/ipc/server/listener.h"
#include "sqldriver/service/ipc/server/win32s_serving.h"
#include "sqldriver/service/ipc/tests/channel_fixture.h"
#include "sqldriver/service/ipc/tests/recording_service.h"

namespace {

// Runs client and server of the window-message channel in one process. The fixture sets up the
// Win32s flavour, a window and a launcher, and Connect then attaches a transport by the same
// server name. Request blocks reach ServerWindow, which passes them to KuvWin32sServe and so to a
// RecordingService. The tests judge the outcome by that service's record, the words of the shared
// system block and this count of destroyed windows.
int destroyed = 0;

// A block is served only when message, wparam and a non-zero lparam all match; lparam is then the
// block's address, usable because both sides share an address space. The result 0 says nothing
// about success, which the sender must read from the block itself.
std::intptr_t ServerWindow(platform::WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                           std::intptr_t lparam) {
    if (id == platform::message::kUser && wparam == kKuvWin32sServe && lparam != 0) {
        KuvWin32sServe(reinterpret_cast<KuvWin32sRequest*>(lparam));
        return 0;
    }
    // Counted and still passed on, so the default procedure sees the destruction too.
    if (id == platform::message::kDestroy) ++destroyed;
    return platform::default_window_procedure(window, id, wparam, lparam);
}

class Win32sTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::set_os_flavour(platform::OsFlavour::kWin32s);
        KuvSetStartupError(0);
        KuvSetConnectionServiceFactory(RecordingService::Make);
        RecordingService::Reset();
        destroyed = 0;
        name_ = UniqueServerName();
        ASSERT_EQ(platform::register_window_class({name_, ServerWindow, 0}),
                  platform::Win32Error::kSuccess);
        window_ = platform::create_window(name_, "server", 0).value();
        // Set before the launcher starts: KuvStartWin32sServer copies this handle into the shared
        // block, and an attach that finds 0 there raises kKuvErrNotADriver.
        KuvSetServerWindow(window_);
        const std::string command_line = "C:\\kuv\\" + name_ + ".exe";
        server_ = std::make_unique<CKuvLauncher>();  // made now: it records the Win32s flag
        ASSERT_EQ(RaisedBy([&] { server_->Start(CKuvUcStr(command_line.c_str())); }), 0);
        context_.Create(10);
    }
    void TearDown() override {
        KuvSetServerWindow(0);
        KuvSetConnectionServiceFactory(nullptr);
        // A test may have destroyed the window already by closing its last client.
        if (platform::is_window(window_)) (void)platform::destroy_window(window_);
        platform::set_os_flavour(platform::OsFlavour::kWindowsNT);
    }
    std::unique_ptr<CKuvMsgTransport> Connect() {
        auto transport = std::make_unique<CKuvMsgTransport>();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(RaisedBy([&] {
                      KuvChannel& channel = transport->Channel();
                      // string::copy adds no terminator, so the limit keeps the array's last
                      // character free for it.
                      name_.copy(channel.server_name, kKuvServerNameSize - 1);
                      // The path is used only when the system block does not exist yet; here the
                      // launcher has run first, so no program is started from it.
                      KuvAttachServerWin32s("/nonexistent", channel);
                      transport->OpenConnection();
                  }),
                  0);
        return transport;
    }

    std::string name_;
    platform::WindowHandle window_ = 0;
    std::unique_ptr<CKuvLauncher> server_;
    CKuvRequestContext context_;
};

TEST_F(Win32sTest, RequestsOfAnySizeAreServedByTheWindowProcedure) {
    auto transport = Connect();
    EXPECT_EQ(RecordingService::Initialized(), 1);
    EXPECT_EQ(KuvWin32sWord(transport->Channel(), kKuvW32sClients), 1u);
    std::uint32_t result = 0;
    EXPECT_EQ(RaisedBy([&] { result = transport->SendPrepare(context_, 5, CKuvUcStr("abc")); }), 0);
    // The recording service answers with the request type in item 11, which comes back as the
    // result.
    EXPECT_EQ(result, static_cast<std::uint32_t>(kKuvRequestPrepare));
    // No 64 KB limit here, for the request or for the reply.
    const CKuvUcStr large(std::string(15000, 'q').c_str());  // 30 KB a string, 90 KB in all
    EXPECT_EQ(RaisedBy([&] { transport->SendConnect(context_, large, large, large); }), 0);
    EXPECT_EQ(RaisedBy([&] {
                  // 65537 is one byte more than 64 KB.
                  transport->SendRunConnectionCommand(context_, 5, CKuvUcStr("reply 65537"));
              }),
              0);
    // Prepare, Connect and RunConnectionCommand are recorded; opening the channel calls Initialize
    // instead of Serve and adds no entry.
    EXPECT_EQ(RecordingService::Requests().size(), 3u);
    // A copy carries the same server-side service.
    std::unique_ptr<CKuvTransport> copy(transport->Clone());
    EXPECT_EQ(RaisedBy([&] { copy->SendCloseCursor(context_, 9); }), 0);
    EXPECT_EQ(RecordingService::Requests().back().handle, 9u);
}

TEST_F(Win32sTest, TheLastClientOfAServerStartedByAClientDestroysItsWindow) {
    auto first = Connect();
    auto second = Connect();
    // This refers to a member of the first transport, so that transport has to stay alive until
    // the last read of the block, even after its connection is closed.
    KuvChannel& channel = first->Channel();
    // KuvStartWin32sServer writes 1 here when it creates the block itself and 0 when it finds one,
    // as it does after a client's attach has made it.
    KuvSetWin32sWord(channel, kKuvW32sSelfStarted, 0);  // as when a client started the server
    EXPECT_EQ(first->CloseConnection(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(second->CloseConnection(), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(KuvWin32sWord(channel, kKuvW32sWindow), 0u);
    // One Terminate for each of the two connections, whichever of them also took the window down.
    EXPECT_EQ(RecordingService::Terminated(), 2);
    // Without a window the server is gone for every later request.
    EXPECT_EQ(RaisedBy([&] { second->SendFreeStatement(context_, 1); }), kKuvErrServerDied);
    first.reset();  // a closed connection is not closed again
    second.reset();
}

TEST_F(Win32sTest, MalformedBlocksAreRefused) {
    // With no block there is nowhere to store a code, so the return value alone reports the
    // refusal.
    EXPECT_EQ(KuvWin32sServe(nullptr), 0);
    KuvWin32sRequest block;
    block.version = 65536;
    EXPECT_EQ(KuvWin32sServe(&block), 0);
    EXPECT_EQ(block.error, kKuvErrIncompatible);
    block.version = kKuvProtocolVersion;
    // The version is valid from here on, so the check that fails is the one for a missing service.
    block.type = kKuvRequestChannelDisconnect;
    EXPECT_EQ(KuvWin32sServe(&block), 0);
    EXPECT_EQ(block.error, kKuvErrInvalidArguments);
    block.type = kKuvRequestPrepare;
    EXPECT_EQ(KuvWin32sServe(&block), 0);
    EXPECT_EQ(block.error, kKuvErrInternal);
}

}  // namespace
