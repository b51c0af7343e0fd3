// The millisecond clock (GetTickCount): milliseconds of the monotonic clock, wrapping at 2^32.
// It reads the clock_gettime entry of the call table (syscalls.h), so a test drives it by
// swapping that entry.
#pragma once

#include <cstdint>

namespace platform {

std::uint32_t tick_count_ms();

}  // namespace platform
