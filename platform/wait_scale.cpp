// The scaling of protocol waits by QUILL_WAIT_SCALE.
#include "platform/wait_scale.h"

#include <cmath>
#include <cstdlib>

#include "platform/syscalls.h"

namespace platform {
namespace {

// The factor of QUILL_WAIT_SCALE, or 1 when it is unset or not a positive finite number.
double wait_scale() {
    const char* text = syscalls().getenv("QUILL_WAIT_SCALE");
    if (text == nullptr || text[0] == '\0') return 1.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    if (*end != '\0' || !std::isfinite(scale) || scale <= 0.0) return 1.0;
    return scale;
}

}  // namespace

std::uint32_t scaled_wait(std::uint32_t milliseconds) {
    if (milliseconds == 0 || milliseconds == kInfinite) return milliseconds;
    const double scaled = std::round(milliseconds * wait_scale());
    if (scaled < 1.0) return 1;
    if (scaled >= static_cast<double>(kInfinite)) return kInfinite - 1;
    return static_cast<std::uint32_t>(scaled);
}

}  // namespace platform
