// The millisecond clock over CLOCK_MONOTONIC of the call table.
#include "platform/tick_count.h"

#include <ctime>

#include "platform/syscalls.h"

namespace platform {

std::uint32_t tick_count_ms() {
    struct timespec now {};
    syscalls().clock_gettime(CLOCK_MONOTONIC, &now);
    const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(milliseconds);
}

}  // namespace platform
