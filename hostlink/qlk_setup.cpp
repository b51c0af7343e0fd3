// The process entry, the hidden window and handshake, the buffer, and the two wake-up modes.
#include "hostlink/qlk_setup.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "hostlink/qlk_link.h"
#include "msgfile/xmf.h"
#include "platform/endian.h"
#include "platform/event.h"
#include "platform/messages.h"
#include "platform/module_path.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "platform/thread.h"
#include "platform/wait.h"
#include "platform/window.h"

namespace qlk {
namespace {

constexpr const char* kWindowTitle = "qmrk_server_window";
constexpr std::size_t kBaseNameLimit = 90;
// The longest program path the link takes (the platform's PATH_MAX).
constexpr std::size_t kMaxProgramPath = 4096;

std::atomic_ref<std::uint32_t> mask_word(std::uint8_t* mapping, int slot) {
    auto* word = reinterpret_cast<std::uint32_t*>(mapping + kSlotMaskOffset +
                                                  4 * static_cast<std::size_t>((slot - 1) / 32));
    return std::atomic_ref<std::uint32_t>(*word);
}

std::uint32_t slot_bit(int slot) {
    return 1u << ((slot - 1) % 32);
}

bool owner_changed(const std::uint8_t* mapping, std::uint32_t owner) {
    const auto word = std::atomic_ref<const std::uint32_t>(
        *reinterpret_cast<const std::uint32_t*>(mapping + kOwnerOffset));
    return word.load() != owner;
}

// Takes every waiting message: window messages are dispatched; a quit request ends the pump
// (removed, not dispatched).
void pump_messages() {
    platform::Message message;
    while (platform::peek_message(message, platform::PeekMode::kRemove)) {
        if (message.id == platform::message::kQuit) return;
        if (message.window != 0) platform::dispatch_message(message);
    }
}

// The link to the host through the attached buffer, in polling (3) or event (5) mode.
class AttachedLink : public Wakeup {
  public:
    bool signal_host() override {
        if (events()) return request_->set() == platform::Win32Error::kSuccess;
        return slot_clear(mapping(), owner_, slot_) == 1;
    }

    bool wait_host() override {
        if (!mapping_.is_mapped()) return false;
        for (;;) {
            if (events()) {
                const platform::Waitable objects[] = {*answer_, host_};
                const auto fired = platform::wait_any(objects, platform::kInfinite,
                                                      platform::WaitInput::kMessages);
                if (!fired || *fired == 1) return false;
                if (*fired == 0) return true;
                pump_messages();
                continue;
            }
            const int bit = slot_test(mapping(), owner_, slot_);
            if (bit == 1) return true;
            if (bit < 0) return false;
            pump_messages();
            platform::sleep_ms(0);
        }
    }

    void close_buffer() override {
        (void)mapping_.unmap();
        answer_.reset();
        request_.reset();
        host_ = platform::Process();
    }

    [[noreturn]] void end_process(int exit_code) override {
        platform::exit_process(static_cast<std::uint32_t>(exit_code));
    }

    // Opens buffer `number` for `slot` and takes the host's attach fields. The answer of step
    // 4: ~thread id, or 0 (the link then holds nothing).
    std::uint32_t attach(int number, int slot) {
        close_buffer();
        auto opened = platform::SharedMemory::create_or_open(qlk_buffer_name(number), kBufferSize);
        if (!opened) return 0;
        if (!opened->existed()) {  // no host made it: nothing to attach to
            (void)platform::SharedMemory::remove(qlk_buffer_name(number));
            return 0;
        }
        mapping_ = std::move(*opened);
        slot_ = slot;
        owner_ = platform::load_le32(mapping() + kOwnerOffset);
        const std::uint8_t* area = mapping() + kAreaOffset;
        host_value_ = platform::load_le32(area + kHostValueOffset);
        const auto* text = reinterpret_cast<const char*>(area + kHostTextOffset);
        host_text_.assign(text, ::strnlen(text, kHostTextSize));
        const std::uint32_t answer_token = platform::load_le32(area + kAnswerEventOffset);
        const platform::ThreadId self = platform::current_thread_id();
        if (answer_token != 0) {
            const std::uint32_t request_token = platform::load_le32(area + kRequestEventOffset);
            auto host = platform::Process::open(platform::load_le32(area + kHostProcessOffset));
            auto answer = platform::Event::open(qlk_event_name(number, answer_token));
            auto request = platform::Event::open(qlk_event_name(number, request_token));
            if (!host || !answer || !request || request_token == 0) {
                close_buffer();
                return 0;
            }
            host_ = std::move(*host);
            answer_.emplace(std::move(*answer));
            request_.emplace(std::move(*request));
            platform::store_le32(mapping() + kAreaOffset + kProgramThreadOffset, self);
        } else {
            slot_set(mapping(), owner_, slot_);  // the buffer starts in the program's hands
        }
        return ~self;
    }

    std::uint8_t* area() { return mapping() + kAreaOffset; }

  private:
    bool events() const { return answer_.has_value(); }
    std::uint8_t* mapping() { return static_cast<std::uint8_t*>(mapping_.data()); }

    platform::SharedMemory mapping_;
    std::uint32_t owner_ = 0;
    int slot_ = 0;
    std::optional<platform::Event> answer_;
    std::optional<platform::Event> request_;
    platform::Process host_;
    std::uint32_t host_value_ = 0;  // copied from +392; not used further
    std::string host_text_;         // copied from +196; not used further
};

// The set-up's state.
struct Server {
    std::uint32_t message = 0;  // the registered id
    platform::ThreadId host_thread = 0;
    bool attached = false;
    AttachedLink link;
};

Server& server() {
    static Server the_server;
    return the_server;
}

// Step 1, to the hidden window or as a thread message.
void take_hello(std::intptr_t host_thread) {
    Server& s = server();
    if (s.host_thread != 0 || host_thread <= 0) return;
    s.host_thread = static_cast<platform::ThreadId>(host_thread);
    (void)platform::post_thread_message(s.host_thread, s.message, kStepProgramThread,
                                        static_cast<std::intptr_t>(platform::current_thread_id()));
}

// Step 3.
void attach_buffer(std::intptr_t lparam) {
    Server& s = server();
    if (s.host_thread == 0) return;
    if (lparam == 0) {
        s.host_thread = 0;
        return;
    }
    const auto value = static_cast<std::int32_t>(lparam);
    const int number = value & kMaxBufferNumber;
    const int slot = value >> 16;
    const std::uint32_t answer = slot >= 1 && slot <= kMaxSlot ? s.link.attach(number, slot) : 0;
    (void)platform::post_thread_message(s.host_thread, s.message, kStepAttached,
                                        static_cast<std::int32_t>(answer));
    if (answer == 0) {
        s.host_thread = 0;  // wait for a new handshake
        return;
    }
    s.attached = true;
}

// Handshake steps are taken only from the process that started the program: a post from
// anywhere else (another program of the same user) could otherwise take the program over.
bool from_host(const platform::Message& message) {
    return message.sender != 0 && message.sender == platform::parent_process_id();
}

// Registers the message, makes the hidden window and runs its loop until attached.
bool start_server(const std::string& path) {
    Server& s = server();
    s.host_thread = 0;
    s.attached = false;
    const auto message = platform::register_message(qlk_message_name(path));
    if (!message) return false;
    s.message = *message;
    // The window only makes the program findable: its steps are taken from the loop below,
    // where the sender of each post is known.
    if (platform::register_window_class({kWindowClass, platform::default_window_procedure, 0}) !=
        platform::Win32Error::kSuccess) {
        return false;
    }
    const auto window =
        platform::create_window(kWindowClass, kWindowTitle, platform::window_style::kDisabled);
    if (!window) {
        (void)platform::unregister_window_class(kWindowClass);
        return false;
    }
    platform::Message got;
    while (!s.attached && platform::get_message(got)) {
        if (got.id == platform::message::kQuit) break;  // posted by a host that gave up
        if (got.id != s.message) {
            if (got.window != 0) platform::dispatch_message(got);
        } else if (from_host(got)) {
            if (got.wparam == kStepHello) take_hello(got.lparam);
            if (got.wparam == kStepAttach && got.window == 0) attach_buffer(got.lparam);
        }
    }
    (void)platform::destroy_window(*window);
    (void)platform::unregister_window_class(kWindowClass);
    return s.attached;
}

int quiet_message_error(const char*) {
    return 0;
}

}  // namespace

int slot_set(std::uint8_t* mapping, std::uint32_t owner, int slot) {
    if (owner_changed(mapping, owner)) return -1;
    return (mask_word(mapping, slot).fetch_or(slot_bit(slot)) & slot_bit(slot)) ? 0 : 1;
}

int slot_clear(std::uint8_t* mapping, std::uint32_t owner, int slot) {
    if (owner_changed(mapping, owner)) return -1;
    return (mask_word(mapping, slot).fetch_and(~slot_bit(slot)) & slot_bit(slot)) ? 1 : 0;
}

int slot_test(std::uint8_t* mapping, std::uint32_t owner, int slot) {
    if (owner_changed(mapping, owner)) return -1;
    return (mask_word(mapping, slot).load() & slot_bit(slot)) ? 1 : 0;
}

}  // namespace qlk

std::string qlk_message_name(std::string_view path) {
    const std::size_t separator = path.find_last_of("/:\\");
    std::string_view base = separator == std::string_view::npos ? path : path.substr(separator + 1);
    base = base.substr(0, base.find('.'));
    base = base.substr(0, qlk::kBaseNameLimit);
    std::string name = "qmrk_qel_";
    for (const char c : base) {
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;  // at most 99 characters: the original's 100-byte buffer
}

std::string qlk_buffer_name(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "qm_com_buf_%04d", number);
    return name;
}

std::string qlk_event_name(int number, std::uint32_t token) {
    char name[48];
    std::snprintf(name, sizeof name, "qm_com_buf_%04d.event.%08x", number, token);
    return name;
}

int qlk_winmain(QelMain main) {
    const auto path = platform::executable_path();
    if (!path || path->size() >= qlk::kMaxProgramPath) return 0;
    // The link's texts are in the program's message file; a program without one has none.
    xmf_open(path->c_str(), qlk::quiet_message_error);
    if (!qlk::start_server(*path)) return 0;
    qlk::use_area(qlk::server().link.area(), &qlk::server().link);
    std::string program = *path;
    char* argv[] = {program.data(), nullptr};
    return main(1, argv);
}

int qlk_program_entry(int argc, char** argv, const char* usage, QelMain main) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    return qlk_winmain(main);
}
