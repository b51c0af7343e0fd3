// The user's drags with the left button.
#include "platform/mouse_input.h"

#include "platform/cursors.h"
#include "platform/window.h"
#include "platform/window_family.h"

namespace platform {

namespace {

std::intptr_t packed(Point point) {
    return static_cast<std::intptr_t>(static_cast<std::uint16_t>(point.x)) |
           (static_cast<std::intptr_t>(static_cast<std::uint16_t>(point.y)) << 16);
}

// Sends a mouse message at `screen` to the capture window or the window under it.
void send_at(std::uint32_t id, std::uintptr_t keys, Point screen) {
    const WindowHandle captured = capture_window();
    const WindowHandle target = captured != 0 ? captured : window_from_point(screen);
    if (target == 0) return;
    const auto client = screen_to_client(target, screen);
    if (client) (void)send_message(target, id, keys, packed(*client));
}

}  // namespace

Win32Error user_drag(WindowHandle window, std::span<const Point> points) {
    if (!is_window(window)) return Win32Error::kInvalidWindowHandle;
    if (points.empty()) return Win32Error::kInvalidParameter;
    const auto start = client_to_screen(window, points.front());
    if (!start) return start.error();
    set_cursor_pos(*start);
    (void)send_message(window, message::kLeftButtonDown, kLeftButtonHeld, packed(points.front()));
    Point screen = *start;
    for (const Point& point : points.subspan(1)) {
        // Where the point was on the screen when the button went down.
        screen = {start->x + point.x - points.front().x, start->y + point.y - points.front().y};
        set_cursor_pos(screen);
        send_at(message::kMouseMove, kLeftButtonHeld, screen);
    }
    send_at(message::kLeftButtonUp, 0, screen);
    return Win32Error::kSuccess;
}

}  // namespace platform
