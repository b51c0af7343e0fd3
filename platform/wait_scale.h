// Protocol waits and the one test setting that shortens them: QUILL_WAIT_SCALE.
//
// The system's protocols wait fixed periods (5,000 ms for a server's reply, for instance). A
// test that needs those periods to pass quickly sets QUILL_WAIT_SCALE to a factor; only this
// layer reads it, and only scaled_wait applies it, so the specified periods stay the defaults.
//
//   QUILL_WAIT_SCALE unset, empty or invalid    scaled_wait(5000) == 5000
//   QUILL_WAIT_SCALE=0.01                       scaled_wait(5000) == 50
//   QUILL_WAIT_SCALE=0.0001                     scaled_wait(5000) == 1   (never below 1 ms)
//   any scale                                   scaled_wait(0) == 0, scaled_wait(kInfinite) ==
//                                               kInfinite
#pragma once

#include <cstdint>

namespace platform {

// A wait without time limit (INFINITE).
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

// `milliseconds` times QUILL_WAIT_SCALE (a positive decimal factor, read at each call), rounded
// to the nearest millisecond, at least 1 and below kInfinite; 0 and kInfinite are returned
// unchanged.
std::uint32_t scaled_wait(std::uint32_t milliseconds);

}  // namespace platform
