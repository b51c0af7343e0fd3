// File times in the original's FILETIME form: 100-nanosecond ticks since 1601-01-01 UTC,
// usable as one 64-bit number or as its low and high 32-bit words.
#pragma once

#include <cstdint>

namespace platform {

struct FileTime {
    std::uint64_t ticks = 0;  // 100 ns units since 1601-01-01 00:00 UTC

    constexpr std::uint32_t low() const { return static_cast<std::uint32_t>(ticks); }
    constexpr std::uint32_t high() const { return static_cast<std::uint32_t>(ticks >> 32); }
    friend constexpr bool operator==(FileTime, FileTime) = default;
};

// Ticks between 1601-01-01 and the Unix epoch 1970-01-01.
inline constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ull;

// The FileTime of a Unix time: seconds since 1970 (negative before it; the arithmetic wraps
// correctly for any time after 1601) and nanoseconds 0..999999999.
constexpr FileTime file_time_from_unix(std::int64_t seconds, std::int64_t nanoseconds) {
    return FileTime{kUnixEpochTicks + static_cast<std::uint64_t>(seconds) * 10000000ull +
                    static_cast<std::uint64_t>(nanoseconds) / 100};
}

}  // namespace platform
