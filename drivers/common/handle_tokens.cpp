// Checking the handles that come back in packets against the platform's tables.
#include "drivers/common/handle_tokens.h"

#include "platform/draw/device_context.h"
#include "platform/window.h"

namespace drivers {

std::optional<platform::GdiObject> palette_from_token(std::int32_t token) {
    const auto palette = platform::GdiObject{static_cast<std::uint32_t>(token)};
    if (token == 0 || platform::object_type(palette) != platform::ObjectType::kPalette) {
        return std::nullopt;
    }
    return palette;
}

std::optional<platform::WindowHandle> window_from_token(std::int32_t token) {
    const auto window = static_cast<platform::WindowHandle>(token);
    if (token == 0 || !platform::is_window(window)) return std::nullopt;
    return window;
}

std::optional<platform::DeviceContext> device_context_from_token(std::int32_t token) {
    const auto dc = platform::DeviceContext{static_cast<std::uint32_t>(token)};
    // Every live context answers its raster operation; anything else is no context.
    if (token == 0 || !platform::get_rop2(dc).ok()) return std::nullopt;
    return dc;
}

}  // namespace drivers
