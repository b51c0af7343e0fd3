// Named events: the state word of a shared object.
#include "platform/event.h"

#include <atomic>

#include "platform/os_failure.h"
#include "platform/wait.h"

namespace platform {

// Builds named events on a shared object whose value word is 1 while set and 0 while reset.
// Creating and opening both pass through open_object, which stores the reset kind as the object's
// limit, 1 for manual, where manual_reset reads it. Setting and resetting write the word
// atomically, as other threads and processes use it too.
Result<Event> Event::open_object(std::string_view name, detail::SyncObject::Missing missing,
                                 EventReset reset, bool initially_set) {
    auto object =
        detail::SyncObject::open(name, detail::SyncObject::kEventKind, missing,
                                 initially_set ? 1 : 0, reset == EventReset::kManual ? 1 : 0);
    if (!object) return object.error();
    Event event;
    event.object_ = std::move(*object);
    return event;
}

Result<Event> Event::create_or_open(std::string_view name, EventReset reset, bool initially_set) {
    return open_object(name, detail::SyncObject::Missing::kCreate, reset, initially_set);
}

Result<Event> Event::open(std::string_view name) {
    // Nothing is created here, so the reset kind and initial state merely fill the parameters.
    return open_object(name, detail::SyncObject::Missing::kFail, EventReset::kAuto, false);
}

Win32Error Event::set() {
    if (!is_open()) {
        return detail::record_failure("set_event", "", Win32Error::kInvalidHandle, "not open");
    }
    // Stored before the wake, or a woken waiter could still read 0. Setting twice leaves 1; sets
    // are not counted.
    std::atomic_ref<std::uint32_t>(*object_.value_word()).store(1);
    object_.wake_sleepers();
    return Win32Error::kSuccess;
}

Win32Error Event::reset() {
    if (!is_open()) {
        return detail::record_failure("reset_event", "", Win32Error::kInvalidHandle, "not open");
    }
    std::atomic_ref<std::uint32_t>(*object_.value_word()).store(0);
    return Win32Error::kSuccess;
}

Win32Error Event::wait(std::uint32_t timeout_ms) {
    return wait_one(*this, timeout_ms);
}

}  // namespace platform
