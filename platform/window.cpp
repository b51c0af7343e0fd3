// Window classes, the process's window table, and delivering messages to windows.
#include "platform/window.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/case_blind.h"
#include "platform/message_endpoint.h"
#include "platform/message_queue.h"
#include "platform/os_failure.h"
#include "platform/timer_callbacks.h"
#include "platform/window_directory.h"
#include "platform/window_table.h"

namespace platform {
namespace {

// A handle is the process id in bits 10-31 and the window's slot (1-1023) in bits 0-9; process
// ids stay below 2^22 on Linux. Slots are handed out in turn, so a handle of a destroyed
// window is not soon given to a new one.
constexpr std::uint32_t kSlotBits = 10;
// Slot 0 is left out, which gives 1023 slots and so at most 1023 windows in a process at a time.
constexpr std::uint32_t kSlotCount = (1u << kSlotBits) - 1;

// What the process knows of one window. The procedure is the window's own copy, so
// set_window_procedure changes this window and neither its class nor other windows of the class.
struct WindowRecord {
    std::string class_name;
    WindowProcedure procedure;
    std::string title;
    std::uint32_t style;
    ThreadId owner;
    std::string entry;  // in the runtime directory, for find_window; "" when not published
};

// Orders the class map so that names differing only in case are one key: a class is found, and a
// second registration refused, whatever the case used.
struct CaseBlindLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return less_case_blind(a, b);
    }
};

// The mutex guards the members below and both hook lists. It is not recursive, so window
// procedures and hooks, which may call back into this layer, run only after it is released.
struct WindowTable {
    std::mutex mutex;
    std::map<std::string, WindowClass, CaseBlindLess> classes;
    std::map<WindowHandle, WindowRecord> windows;
    std::uint32_t last_slot = 0;
};

// Never destroyed: threads may still end (and forget their windows) while statics are.
WindowTable& table() {
    static auto* windows = new WindowTable;
    return *windows;
}

Win32Error no_window(WindowHandle window) {
    return detail::record_failure("window", std::to_string(window),
                                  Win32Error::kInvalidWindowHandle, "no such window");
}

// The procedure and owner of a window of this process; null procedure when there is none.
std::pair<WindowProcedure, ThreadId> procedure_of(WindowHandle window) {
    const std::lock_guard lock(table().mutex);
    const auto found = table().windows.find(window);
    if (found == table().windows.end()) return {nullptr, 0};
    // Copies are handed out so that the caller can run the procedure without the lock. By then
    // another call may have replaced the procedure or removed the window.
    return {found->second.procedure, found->second.owner};
}

// Takes a free slot in turn; 0 when all are in use. table().mutex held.
WindowHandle new_handle() {
    const std::uint32_t process = current_process_id() << kSlotBits;
    for (std::uint32_t tries = 0; tries < kSlotCount; ++tries) {
        // Steps through 1 to 1023 and round again: 0 gives 1, 1022 gives 1023, and 1023 gives 1.
        // For process 1234 and slot 1 the handle is 1234 * 1024 + 1 = 1263617.
        table().last_slot = table().last_slot % kSlotCount + 1;
        const WindowHandle handle = process | table().last_slot;
        if (!table().windows.contains(handle)) return handle;
    }
    return 0;
}

// Waits until a sent message is answered, handling what is sent to this thread meanwhile.
std::uint32_t await_answer(detail::SentMessage& sent) {
    for (;;) {
        detail::MessageQueue* own = detail::current_queue_if_any();
        // The input word is read before the sent messages are handled. A message that arrives
        // after this read changes the word, so the wait below returns at once instead of sleeping
        // through it.
        const std::uint32_t seen =
            own != nullptr ? std::atomic_ref<std::uint32_t>(*own->input_word()).load() : 0;
        // Two threads that send to each other would both wait for ever if neither handled the
        // other's message here.
        if (own != nullptr) own->handle_sent();
        const std::uint32_t state = std::atomic_ref<std::uint32_t>(sent.state).load();
        if (state != detail::SentMessage::kWaiting) return state;
        // Each word is paired with the value seen earlier, and the sleep lasts only while both
        // still hold. A thread without a queue can be sent nothing, so it watches the answer
        // alone.
        detail::FutexWord words[] = {{&sent.state, detail::SentMessage::kWaiting, false},
                                     {own != nullptr ? own->input_word() : nullptr, seen, false}};
        detail::futex_wait_any(std::span(words, own != nullptr ? 2 : 1), std::nullopt);
    }
}

}  // namespace

namespace detail {

// Gives 0 when this process has no such window, which post_message relies on.
ThreadId owner_of_window(WindowHandle window) {
    return procedure_of(window).second;
}

// Drops the windows of one thread without the steps of destroy_window: no kDestroy is delivered
// and no destroy hook runs. The handles are collected under the lock, and their shown state is
// cleared after it is released.
void forget_windows_of(ThreadId thread) {
    std::vector<WindowHandle> gone;
    {
        const std::lock_guard lock(table().mutex);
        std::erase_if(table().windows, [&](const auto& entry) {
            if (entry.second.owner != thread) return false;
            unpublish_window(entry.second.entry);
            gone.push_back(entry.first);
            return true;
        });
    }
    // Their shown state goes with them, so a later window given the same handle starts afresh.
    for (const WindowHandle window : gone) forget_window_state(window);
}

// Withdraws only the published entries; the records stay in the table, so the windows can still be
// used inside this process.
void unpublish_windows() {
    const std::lock_guard lock(table().mutex);
    for (const auto& [handle, record] : table().windows) unpublish_window(record.entry);
}

}  // namespace detail

Win32Error register_window_class(const WindowClass& window_class) {
    if (window_class.name.empty() || window_class.procedure == nullptr) {
        return detail::record_failure("register_window_class", window_class.name,
                                      Win32Error::kInvalidParameter, "no name or procedure");
    }
    const std::lock_guard lock(table().mutex);
    // emplace leaves an existing entry untouched, so a refused registration does not alter the
    // class already there. The table keeps its own copy of window_class.
    if (!table().classes.emplace(window_class.name, window_class).second) {
        return detail::record_failure("register_window_class", window_class.name,
                                      Win32Error::kClassAlreadyExists, "class exists");
    }
    return Win32Error::kSuccess;
}

Win32Error unregister_window_class(std::string_view name) {
    const std::lock_guard lock(table().mutex);
    const auto found = table().classes.find(std::string(name));
    if (found == table().classes.end()) {
        return detail::record_failure("unregister_window_class", std::string(name),
                                      Win32Error::kClassDoesNotExist, "no such class");
    }
    // create_window looks up the class and adds its record under one hold of this same lock, so no
    // window of the class can appear between this check and the erase.
    for (const auto& [handle, record] : table().windows) {
        if (equal_case_blind(record.class_name, name)) {
            return detail::record_failure("unregister_window_class", std::string(name),
                                          Win32Error::kClassHasWindows, "windows of it exist");
        }
    }
    table().classes.erase(found);
    return Win32Error::kSuccess;
}

namespace {

// Hooks of the layers above, run on destruction; added at their start-up and never removed.
std::vector<WindowDestroyHook>& destroy_hooks() {
    static auto* hooks = new std::vector<WindowDestroyHook>;
    return *hooks;
}

// Run for each new window after before_create and before kCreate. Guarded by the table's mutex,
// like the destroy hooks.
std::vector<WindowCreateHook>& create_hooks() {
    static auto* hooks = new std::vector<WindowCreateHook>;
    return *hooks;
}

}  // namespace

Result<WindowHandle> create_window(std::string_view class_name, std::string_view title,
                                   std::uint32_t style) {
    return create_window(class_name, title, style, nullptr);
}

void add_window_create_hook(WindowCreateHook hook) {
    const std::lock_guard lock(table().mutex);
    create_hooks().push_back(hook);
}

void add_window_destroy_hook(WindowDestroyHook hook) {
    const std::lock_guard lock(table().mutex);
    destroy_hooks().push_back(hook);
}

// Works in a fixed order: record in the table, before_create, create hooks, kCreate, and
// publication last. The lock is held only around the table accesses, since the calls between them
// may use this layer themselves.
Result<WindowHandle> create_window(std::string_view class_name, std::string_view title,
                                   std::uint32_t style,
                                   const std::function<void(WindowHandle)>& before_create) {
    detail::current_queue();  // the owner's queue, before the window can be posted to
    WindowHandle window = 0;
    WindowProcedure procedure = nullptr;
    std::string registered_name;
    {
        const std::lock_guard lock(table().mutex);
        const auto found = table().classes.find(std::string(class_name));
        if (found == table().classes.end()) {
            return detail::record_failure("create_window", std::string(class_name),
                                          Win32Error::kClassDoesNotExist, "no such class");
        }
        window = new_handle();
        if (window == 0) {
            return detail::record_failure("create_window", std::string(class_name),
                                          Win32Error::kNotEnoughMemory, "too many windows");
        }
        // Copied because the class may be unregistered or changed once the lock is released; the
        // name is taken as registered, not in the caller's spelling.
        procedure = found->second.procedure;
        registered_name = found->second.name;
        // The record goes in before any callback runs, so that before_create, the hooks and the
        // procedure can already use the handle, for instance to set the title. The entry stays
        // empty until the window is published.
        table().windows.emplace(window, WindowRecord{registered_name, procedure, std::string(title),
                                                     style, current_thread_id(), ""});
    }
    if (before_create) before_create(window);
    std::vector<WindowCreateHook> hooks;
    {
        const std::lock_guard lock(table().mutex);
        // A copy of the list is run, so a hook may itself add a hook or create a window without
        // meeting a held mutex or a changing vector.
        hooks = create_hooks();
    }
    for (const WindowCreateHook hook : hooks) hook(window);
    // An answer of -1 refuses the creation. The window is then taken down by destroy_window, so
    // the procedure also receives kDestroy and the destroy hooks run.
    if (procedure(window, message::kCreate, 0, 0) == -1) {
        destroy_window(window);
        return detail::record_failure("create_window", std::string(class_name),
                                      Win32Error::kGenFailure, "the procedure refused kCreate");
    }
    // Published only now, so that find_window does not offer a window whose kCreate has not
    // finished.
    std::string entry = detail::publish_window(window, registered_name);
    const std::lock_guard lock(table().mutex);
    // The record is looked up afresh, since the callbacks ran without the lock and may have
    // destroyed the window; the new entry would then be left behind without an owner.
    const auto record = table().windows.find(window);
    if (record == table().windows.end()) {
        detail::unpublish_window(entry);  // the procedure destroyed it already
    } else {
        record->second.entry = std::move(entry);
    }
    return window;
}

// Tells the procedure first, then the hooks, then removes timers, shown state, the published entry
// and the record. The record goes last, so the procedure and the hooks can still read the title
// and class of the window.
Win32Error destroy_window(WindowHandle window) {
    const auto [procedure, owner] = procedure_of(window);
    if (procedure == nullptr) return no_window(window);
    // Only the owner may go on: the procedure is called directly on this thread, and the timers
    // are removed from this thread's own queue.
    if (owner != current_thread_id()) {
        return detail::record_failure("destroy_window", std::to_string(window),
                                      Win32Error::kAccessDenied, "window of another thread");
    }
    procedure(window, message::kDestroy, 0, 0);
    std::vector<WindowDestroyHook> hooks;
    {
        const std::lock_guard lock(table().mutex);
        hooks = destroy_hooks();
    }
    for (const WindowDestroyHook hook : hooks) hook(window);
    detail::current_queue().kill_timers_of(window);
    detail::forget_window_state(window);
    const std::lock_guard lock(table().mutex);
    // Searched again because the procedure and hooks ran without the lock, and one of them may
    // have removed the record already.
    if (const auto record = table().windows.find(window); record != table().windows.end()) {
        detail::unpublish_window(record->second.entry);
        table().windows.erase(record);
    }
    return Win32Error::kSuccess;
}

bool is_window(WindowHandle window) {
    return procedure_of(window).first != nullptr;
}

Result<std::string> window_title(WindowHandle window) {
    const std::lock_guard lock(table().mutex);
    const auto found = table().windows.find(window);
    if (found == table().windows.end()) return no_window(window);
    // The string is copied while the lock is held, so a later set_window_title cannot change it
    // under the caller.
    return found->second.title;
}

Win32Error set_window_title(WindowHandle window, std::string_view title) {
    const std::lock_guard lock(table().mutex);
    const auto found = table().windows.find(window);
    if (found == table().windows.end()) return no_window(window);
    found->second.title = title;
    return Win32Error::kSuccess;
}

Result<std::string> window_class_name(WindowHandle window) {
    const std::lock_guard lock(table().mutex);
    const auto found = table().windows.find(window);
    if (found == table().windows.end()) return no_window(window);
    return found->second.class_name;
}

Result<WindowProcedure> set_window_procedure(WindowHandle window, WindowProcedure procedure) {
    if (procedure == nullptr) {
        return detail::record_failure("set_window_procedure", std::to_string(window),
                                      Win32Error::kInvalidParameter, "no procedure");
    }
    const std::lock_guard lock(table().mutex);
    const auto found = table().windows.find(window);
    if (found == table().windows.end()) return no_window(window);
    // Hands back the procedure that was replaced, so the new one can pass on messages it does not
    // handle, or the caller can put the old one back later.
    return std::exchange(found->second.procedure, procedure);
}

// Closing a window destroys it unless its own procedure handles kClose differently. Everything
// else is answered with 0, which for kCreate lets the creation go on, as only -1 refuses it.
std::intptr_t default_window_procedure(WindowHandle window, std::uint32_t id, std::uintptr_t,
                                       std::intptr_t) {
    if (id == message::kClose) destroy_window(window);
    return 0;
}

std::intptr_t dispatch_message(const Message& message) {
    // A timer message with a callback is finished here, and the window's procedure does not see
    // it.
    if (run_timer_callback(message)) return 0;
    const WindowProcedure procedure = procedure_of(message.window).first;
    // The window may have been destroyed while the message was queued, or the message may belong
    // to no window; it is then dropped.
    if (procedure == nullptr) return 0;
    return procedure(message.window, message.id, message.wparam, message.lparam);
}

Result<WindowHandle> find_window(std::string_view class_name, ProcessId owner) {
    return detail::find_published_window(class_name, owner);
}

// Returns only when the message has been answered. Within the owner's thread that is a plain call;
// for another thread the message goes to the owner's queue, and await_answer keeps serving what is
// sent to this thread meanwhile.
Result<std::intptr_t> send_message(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                                   std::intptr_t lparam) {
    if (detail::process_of_window(window) != current_process_id()) {
        return detail::record_failure("send_message", std::to_string(window),
                                      Win32Error::kNotSupported, "window of another process");
    }
    const auto [procedure, owner] = procedure_of(window);
    if (procedure == nullptr) return no_window(window);
    // Must not go through the queue: this thread would be waiting for an answer that only it can
    // give.
    if (owner == current_thread_id()) return procedure(window, id, wparam, lparam);
    auto queue = detail::find_queue(owner);
    // Lives on this stack, so the function may not return while the message is still waiting in
    // the other queue; await_answer holds it here until the state has changed.
    detail::SentMessage sent{Message{window, id, wparam, lparam}};
    // The owner can end between the lookup above and the answer. A missing queue, a refused send
    // and a message given up unhandled are therefore all reported as a window that does not exist.
    if (queue == nullptr || !queue->send(sent) ||
        await_answer(sent) != detail::SentMessage::kHandled) {
        return no_window(window);
    }
    return sent.result;
}

// Queues the message and returns without waiting for it to be handled, even when the caller owns
// the window. The process id within the handle decides whether it goes to another process or to
// the owner's queue here.
Win32Error post_message(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                        std::intptr_t lparam) {
    const Message message{window, id, wparam, lparam};
    const ProcessId process = detail::process_of_window(window);
    if (process != current_process_id()) {
        return detail::post_to_process(process, detail::PostTarget::kWindow, window, message);
    }
    const ThreadId owner = detail::owner_of_window(window);
    // An owner of 0 means the window is unknown; a null queue means its thread has none to post
    // to. Both end as the same failure.
    auto queue = owner != 0 ? detail::find_queue(owner) : nullptr;
    if (queue == nullptr) return no_window(window);
    return queue->post(message);
}

}  // namespace platform
