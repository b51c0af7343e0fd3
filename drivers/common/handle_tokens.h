// Handles inside packets: request 77's saved palette (int +4), request 135's window (int +2)
// and request 136's device context (int +2).
//
// The packets give them 32 bits. The platform's handles are 32-bit tokens of its own handle
// tables (gdi_types.h, messages.h), so a packet carries the handle itself; what comes back from
// the host is checked here before a driver uses it: a token that names no object of the kind
// gives nothing, and the request is then answered as a bad packet is.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/draw/gdi_types.h"
#include "platform/messages.h"

namespace drivers {

constexpr std::int32_t token_of(platform::GdiObject object) {
    return static_cast<std::int32_t>(object);
}
constexpr std::int32_t token_of(platform::DeviceContext dc) {
    return static_cast<std::int32_t>(dc);
}
constexpr std::int32_t token_of_window(platform::WindowHandle window) {
    return static_cast<std::int32_t>(window);
}

// The palette that `token` names; nothing for 0 or a token that names no palette.
std::optional<platform::GdiObject> palette_from_token(std::int32_t token);

// The window of this process that `token` names; nothing otherwise.
std::optional<platform::WindowHandle> window_from_token(std::int32_t token);

// The device context that `token` names; nothing otherwise.
std::optional<platform::DeviceContext> device_context_from_token(std::int32_t token);

}  // namespace drivers
