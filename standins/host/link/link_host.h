// The host side of one extension program's link across processes: the buffer and events, the
// program started and its handshake, and the hand-overs served through a HostSession.
//
// The host finds the program's hidden window by its class among the windows of the process it
// started, and posts step 1 to it. Event tokens 1 (answer) and 2 (request) name the events
// qlk_event_name(buffer, token), auto-reset, created here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/event.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "standins/host/link/host_session.h"

namespace quillhost {

class LinkHost {
  public:
    enum class WakeupMode { kPolling, kEvents };

    struct Options {
        WakeupMode mode = WakeupMode::kEvents;
        int buffer_number = 0;             // 0 to 32767
        int slot = 1;                      // 1 to 512
        std::uint32_t timeout_ms = 30000;  // for each wait on the program
    };

    ~LinkHost();
    LinkHost(const LinkHost&) = delete;
    LinkHost& operator=(const LinkHost&) = delete;

    // Creates the buffer (and the events), starts `program_path` and completes the handshake.
    // kAlreadyExists when the buffer number is in use by a host that still runs (its buffer is
    // left alone), kWaitTimeout when the program does not answer in time, kGenFailure when it
    // answers the attach with 0 or ends, or the platform's error; a program left waiting for a
    // handshake is sent a quit message, which ends it, and is ended if it does not.
    static platform::Result<std::unique_ptr<LinkHost>> start(const std::string& program_path,
                                                             HostSession& session,
                                                             const Options& options);

    // Waits for the program's next hand-over; false when it ended or the wait timed out.
    bool wait_for_request();

    // Serves the hand-over waited for and hands the buffer back. False when the program left
    // (request 1000 or 500): nothing is handed back.
    bool serve_request();

    // Serves hand-overs until the program leaves. False when it ends without leaving or a wait
    // times out.
    bool serve_until_left();

    // Waits for the program's end; a program that has not ended within the time-out is ended
    // (killed), and the result is false.
    bool wait_for_end();

    const platform::Process& program() const { return program_; }
    std::uint32_t program_thread() const { return program_thread_; }

    // Writes a new owner word: the buffer is given away, as a host that has gone would leave it.
    void change_owner();

    // The mapping's first bytes: owner word, slot mask, request area.
    std::uint8_t* mapping() { return static_cast<std::uint8_t*>(buffer_.data()); }

  private:
    LinkHost(HostSession& session, const Options& options);
    platform::Win32Error create_objects();
    platform::Win32Error handshake(std::uint32_t message);
    bool end_program(std::uint32_t grace_ms);  // as wait_for_end, waiting `grace_ms` first

    HostSession& session_;
    Options options_;
    platform::SharedMemory buffer_;
    std::optional<platform::Event> answer_;
    std::optional<platform::Event> request_;
    platform::Process program_;
    std::uint32_t owner_ = 0;
    std::uint32_t program_thread_ = 0;
};

}  // namespace quillhost
