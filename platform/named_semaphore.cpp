// Named semaphores: the count word of a shared object, taken by compare-and-swap.
#include "platform/named_semaphore.h"

#include <atomic>

#include "platform/os_failure.h"
#include "platform/wait.h"

namespace platform {

// Keeps a semaphore's count in a word of a SyncObject opened by name. Taking a unit is left to
// wait_one, while release adds units by compare-and-swap and then wakes the sleepers.
Result<NamedSemaphore> NamedSemaphore::create_or_open(std::string_view name, std::uint32_t initial,
                                                      std::uint32_t maximum) {
    if (maximum == 0 || initial > maximum) {
        return detail::record_failure("create_semaphore", std::string(name),
                                      Win32Error::kInvalidParameter, "bad initial or maximum");
    }
    auto object = detail::SyncObject::open(name, detail::SyncObject::kSemaphoreKind,
                                           detail::SyncObject::Missing::kCreate, initial, maximum);
    if (!object) return object.error();
    NamedSemaphore semaphore;
    semaphore.object_ = std::move(*object);
    return semaphore;
}

Win32Error NamedSemaphore::take(std::uint32_t timeout_ms) {
    return wait_one(*this, timeout_ms);
}

Result<std::uint32_t> NamedSemaphore::release(std::uint32_t count) {
    if (!is_open()) {
        return detail::record_failure("release_semaphore", "", Win32Error::kInvalidHandle,
                                      "not open");
    }
    if (count == 0) {
        return detail::record_failure("release_semaphore", object_.system_name(),
                                      Win32Error::kInvalidParameter, "count of 0");
    }
    std::atomic_ref<std::uint32_t> units(*object_.value_word());
    const std::uint32_t maximum = object_.limit();
    std::uint32_t before = units.load();
    do {
        // Compares with the room left, because before + count could overflow 32 bits; the min
        // keeps the subtraction from wrapping below 0. With a maximum of 5 and 3 units there, a
        // count of 2 passes and a count of 3 is refused with nothing added. A failed exchange
        // reloads `before`, so the limit is tested again on the fresh value.
        if (count > maximum - std::min(before, maximum)) {
            return detail::record_failure("release_semaphore", object_.system_name(),
                                          Win32Error::kTooManyPosts, "beyond the maximum");
        }
    } while (!units.compare_exchange_weak(before, before + count));
    // Woken only after the units are added, so that a sleeper looking at the count can find them.
    object_.wake_sleepers();
    return before;
}

}  // namespace platform
