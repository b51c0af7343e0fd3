// Creating the link's objects, starting the program, the handshake and serving hand-overs.
#include "standins/host/link/link_host.h"

#include <chrono>
#include <cstring>

#include "hostlink/qlk_setup.h"
#include "platform/endian.h"
#include "platform/messages.h"
#include "platform/thread.h"
#include "platform/wait.h"
#include "platform/wait_scale.h"
#include "platform/window.h"

namespace quillhost {
namespace {

// Runs the host's end of a link to a program in another process: it prepares a shared buffer,
// starts the program, agrees on the buffer and slot with it through posted messages, then takes
// turns with it over the request area. After start() succeeds, each successful wait_for_request()
// is followed by one serve_request(), which lets the session rewrite the area in place and then
// wakes the program. The turn passes through a pair of events or through the slot mask, depending
// on the mode set in the options.
constexpr std::uint32_t kAnswerToken = 1;
constexpr std::uint32_t kRequestToken = 2;
constexpr std::uint32_t kHelloInterval = 20;  // ms between repeats of step 1
constexpr std::uint32_t kOwnerSeed = 0x514C4B00;
constexpr std::uint32_t kQuitGrace = 2000;  // ms a program has to end at a quit message

using Clock = std::chrono::steady_clock;

Clock::time_point deadline_after(std::uint32_t ms) {
    return Clock::now() + std::chrono::milliseconds(ms);
}

// Whether the buffer `name` is in use by a host that still runs: the process whose id the host
// wrote into its area. A buffer left by a host that has ended may be taken over.
bool held_by_live_host(const std::string& name) {
    const auto existing = platform::SharedMemory::open(name);
    // A missing buffer counts as free, and so does one too small to hold the area; the size is
    // checked before anything is read from it.
    if (!existing || existing->size() < qlk::kBufferSize) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(existing->data());
    const std::uint32_t host =
        platform::load_le32(bytes + qlk::kAreaOffset + qlk::kHostProcessOffset);
    if (host == 0) return false;
    const auto process = platform::Process::open(host);
    return process && process->alive();
}

}  // namespace

LinkHost::LinkHost(HostSession& session, const Options& options)
    : session_(session), options_(options) {}

LinkHost::~LinkHost() {
    if (!buffer_.is_mapped()) return;  // never created: the name is another host's
    (void)buffer_.unmap();
    (void)platform::SharedMemory::remove(qlk_buffer_name(options_.buffer_number));
}

platform::Win32Error LinkHost::create_objects() {
    const std::string name = qlk_buffer_name(options_.buffer_number);
    if (held_by_live_host(name)) return platform::Win32Error::kAlreadyExists;
    (void)platform::SharedMemory::remove(name);  // a buffer left by an ended host
    auto buffer = platform::SharedMemory::create_or_open(name, qlk::kBufferSize);
    if (!buffer) return buffer.error();
    // Another host made it between the removal and here: it is that host's.
    if (buffer->existed()) return platform::Win32Error::kAlreadyExists;
    // Kept only once the name is known to be this host's. The returns above leave buffer_
    // unmapped, so the destructor does not remove another host's buffer.
    buffer_ = std::move(*buffer);
    // Mixing in the process id gives hosts running at the same time different starting owner
    // words.
    owner_ = kOwnerSeed ^ platform::current_process_id();
    // Must come before the stores below, which it would wipe. In polling mode the event tokens are
    // left at 0 by it.
    std::memset(mapping(), 0, qlk::kBufferSize);
    platform::store_le32(mapping() + qlk::kOwnerOffset, owner_);
    std::uint8_t* area = mapping() + qlk::kAreaOffset;
    platform::store_le32(area + qlk::kHostProcessOffset, platform::current_process_id());
    if (options_.mode == WakeupMode::kEvents) {
        auto answer =
            platform::Event::create_or_open(qlk_event_name(options_.buffer_number, kAnswerToken),
                                            platform::EventReset::kAuto, false);
        auto request =
            platform::Event::create_or_open(qlk_event_name(options_.buffer_number, kRequestToken),
                                            platform::EventReset::kAuto, false);
        if (!answer) return answer.error();
        if (!request) return request.error();
        answer_.emplace(std::move(*answer));
        request_.emplace(std::move(*request));
        platform::store_le32(area + qlk::kAnswerEventOffset, kAnswerToken);
        platform::store_le32(area + qlk::kRequestEventOffset, kRequestToken);
    }
    return platform::Win32Error::kSuccess;
}

// The program is first reached through its window, which is given this thread's id to reply to. It
// sends back its own thread id, gets the buffer and slot posted to that thread, and confirms.
// Replies arrive in the calling thread's queue, so the whole exchange has to stay on one thread.
platform::Win32Error LinkHost::handshake(std::uint32_t message) {
    const auto self = static_cast<std::intptr_t>(platform::current_thread_id());
    const auto deadline = deadline_after(options_.timeout_ms);
    bool attach_sent = false;
    while (Clock::now() < deadline) {
        // Repeated each round because the window may not exist yet just after the process starts.
        if (program_thread_ == 0) {  // step 1, until the program answers (it ignores repeats)
            const auto window = platform::find_window(qlk::kWindowClass, program_.id());
            if (window) (void)platform::post_message(*window, message, qlk::kStepHello, self);
        }
        // The wait also paces the loop: it lasts up to 20 ms, is cut short by a message, and
        // notices the program's exit without using up the whole time-out.
        const platform::Waitable ended[] = {program_};
        const auto fired =
            platform::wait_any(ended, kHelloInterval, platform::WaitInput::kMessages);
        if (fired && *fired == 0) return platform::Win32Error::kGenFailure;  // the program ended
        platform::Message got;
        // Empties the queue on each pass; messages for a window or with another id are removed and
        // dropped.
        while (platform::peek_message(got, platform::PeekMode::kRemove)) {
            if (got.window != 0 || got.id != message) continue;
            // Only the first thread id is taken, since repeated greetings could bring more than
            // one reply.
            if (got.wparam == qlk::kStepProgramThread && program_thread_ == 0) {
                program_thread_ = static_cast<std::uint32_t>(got.lparam);
            } else if (got.wparam == qlk::kStepAttached) {
                // The program accepts by returning the complement of its thread id: thread 0x1234
                // must answer 0xFFFFEDCB. Any other value, such as 0, is a refusal.
                const auto answer = static_cast<std::uint32_t>(got.lparam);
                return answer == ~program_thread_ ? platform::Win32Error::kSuccess
                                                  : platform::Win32Error::kGenFailure;
            }
        }
        if (program_thread_ != 0 && !attach_sent) {
            // Buffer number in the low 16 bits, slot above it: buffer 3 with slot 1 gives 65539.
            // Buffer numbers up to 32767 never reach the slot's bits.
            const std::int32_t where = options_.buffer_number | (options_.slot << 16);
            const platform::Win32Error posted =
                platform::post_thread_message(program_thread_, message, qlk::kStepAttach, where);
            if (posted != platform::Win32Error::kSuccess) return posted;
            attach_sent = true;
        }
    }
    return platform::Win32Error::kWaitTimeout;
}

// The buffer and events are made before the process starts, so they are there when the program is
// told to attach. On each early return the unique_ptr destroys the host, which also removes the
// buffer if it was created.
platform::Result<std::unique_ptr<LinkHost>> LinkHost::start(const std::string& program_path,
                                                            HostSession& session,
                                                            const Options& options) {
    std::unique_ptr<LinkHost> host(new LinkHost(session, options));
    if (const auto error = host->create_objects(); error != platform::Win32Error::kSuccess) {
        return error;
    }
    const auto message = platform::register_message(qlk_message_name(program_path));
    if (!message) return message.error();
    platform::Message none;
    (void)platform::peek_message(none, platform::PeekMode::kKeep);  // the queue step 2 comes to
    auto program = platform::Process::start(program_path);
    if (!program) return program.error();
    host->program_ = std::move(*program);
    if (const auto error = host->handshake(*message); error != platform::Win32Error::kSuccess) {
        // A program still waiting for a handshake ends its loop at a quit message; one that
        // does not is ended.
        (void)platform::post_thread_message(host->program_.id(), platform::message::kQuit, 0, 0);
        (void)host->end_program(platform::scaled_wait(kQuitGrace));
        return error;
    }
    return host;
}

bool LinkHost::wait_for_request() {
    if (options_.mode == WakeupMode::kEvents) {
        const platform::Waitable objects[] = {*request_, program_};
        const auto fired = platform::wait_any(objects, options_.timeout_ms);
        // Index 0 is the request event; the program's end (index 1) and a wait that gives no index
        // both return false.
        return fired && *fired == 0;
    }
    const auto deadline = deadline_after(options_.timeout_ms);
    for (unsigned spins = 0;; ++spins) {
        // A clear slot bit means it is the host's turn; serve_request sets it to give the turn
        // back. Testing it first in each pass lets a finished hand-over win over the time-out.
        if (qlk::slot_test(mapping(), owner_, options_.slot) == 0) return true;
        // The process and the clock are checked only on every 1024th pass, first at spins 1023, to
        // keep the polling cheap.
        if (spins % 1024 == 1023) {
            if (!program_.alive() || Clock::now() >= deadline) return false;
        }
        platform::sleep_ms(0);
    }
}

bool LinkHost::serve_request() {
    // The answer has to be complete in the area before the wake-up below, as the program may read
    // it from then on.
    if (!session_.serve(qlk::Area(mapping() + qlk::kAreaOffset, qlk::kAreaSize))) return false;
    if (options_.mode == WakeupMode::kEvents) {
        (void)answer_->set();
    } else {
        (void)qlk::slot_set(mapping(), owner_, options_.slot);
    }
    return true;
}

bool LinkHost::serve_until_left() {
    while (wait_for_request()) {
        if (!serve_request()) return true;
    }
    return false;
}

bool LinkHost::wait_for_end() {
    return end_program(options_.timeout_ms);
}

// The result tells whether the program ended by itself: a killed one gives false even though it is
// gone. The second wait gives the kill time to take effect before returning.
bool LinkHost::end_program(std::uint32_t grace_ms) {
    if (program_.wait(grace_ms) == platform::Win32Error::kSuccess) return true;
    (void)program_.terminate();
    (void)program_.wait(options_.timeout_ms);
    return false;
}

// The member changes along with the buffer's word, so this host's later slot calls use the new
// value.
void LinkHost::change_owner() {
    owner_ += 1;
    platform::store_le32(mapping() + qlk::kOwnerOffset, owner_);
}

}  // namespace quillhost
