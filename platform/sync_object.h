// Internal to the platform layer: the shared state of a named semaphore or event, and the rule
// that decides whether such an object exists.
//
// State: one page of shared memory ("/" + object_name(name) + ".sync", mode 0600) holding
// native 32-bit words that only this layer's processes on this machine touch:
//   word 0  kind   ('QSEM' or 'QEVT'), so a name of the other kind is refused (kInvalidHandle)
//   word 1  value  the semaphore's count, or the event's state (1 set, 0 reset); the futex word
//   word 2  limit  the semaphore's maximum, or 1 for a manual-reset event
//   word 3  sleepers  the waits asleep on the value word; a release or a set makes the wake-up
//                  call only when it is not 0 (a holder that died asleep leaves it above 0,
//                  which costs later wakers a call and nothing else)
//
// Existence. As with the original's kernel objects, an object exists while some handle to it
// is open in a live process: the creator's or any opener's. Every handle holds a shared lock on
// byte 0 of the object (an open-file-description lock, which the kernel drops when the handle
// closes or its process dies, however it dies). create_or_open finds no other holder when the
// object is new or when every earlier holder is gone (a crashed process included): it then
// makes the object afresh, with the given initial state, and reports it as new. The last
// handle to close removes the name. Byte 1 is a gate, held exclusively while a handle decides
// between creating and opening and while one closes, so those steps of several threads or
// processes never interleave.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform::detail {

class SyncObject {
  public:
    static constexpr std::uint32_t kSemaphoreKind = 0x4D455351;  // "QSEM"
    static constexpr std::uint32_t kEventKind = 0x54564551;      // "QEVT"

    // Whether a missing object is made (create_or_open) or reported (kFileNotFound).
    enum class Missing { kCreate, kFail };

    SyncObject() = default;
    SyncObject(SyncObject&& other) noexcept;
    SyncObject& operator=(SyncObject&& other) noexcept;
    SyncObject(const SyncObject&) = delete;
    SyncObject& operator=(const SyncObject&) = delete;
    ~SyncObject();

    // Opens the object `name` of `kind`, or (kCreate) creates it with `value` and `limit` when
    // no live handle holds it. An empty name gives kInvalidName.
    static Result<SyncObject> open(std::string_view name, std::uint32_t kind, Missing missing,
                                   std::uint32_t value, std::uint32_t limit);

    bool is_open() const { return words_ != nullptr; }
    bool existed() const { return existed_; }
    std::uint32_t* value_word() const { return words_ + 1; }
    std::uint32_t* sleepers_word() const { return words_ + 3; }
    // Wakes the waits asleep on the value word, which the caller has just changed.
    void wake_sleepers() const;
    std::uint32_t limit() const { return words_ != nullptr ? words_[2] : 0; }
    const std::string& system_name() const { return name_; }

  private:
    void close();

    std::uint32_t* words_ = nullptr;  // the mapped page
    int fd_ = -1;                     // the object's descriptor, carrying this handle's locks
    bool existed_ = false;
    std::string name_;  // the shm name
};

}  // namespace platform::detail
