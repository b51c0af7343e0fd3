// Exposing the drawing window.
#include "standins/host/display/display_expose.h"

#include "drivers/common/handle_tokens.h"
#include "drivers/common/orbel_fields.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/window_paint.h"

namespace quillhost {
namespace {

// Wipes the drawing surface and asks the driver to repaint it, a second time if the first left the
// frame window invalid. send_expose validates the frame before each request, so a non-empty update
// rectangle found by invalidated afterwards arose during that send.
bool invalidated(platform::WindowHandle window) {
    const platform::Rect r = platform::update_rect(window);
    return r.right > r.left && r.bottom > r.top;
}

}  // namespace

int send_expose(DisplaySession& session) {
    DrawingWindow& window = session.window();
    const OrbelDisplayState& state = window.state();
    if (const auto area = platform::client_rect(window.drawing_window()); area.ok())
        (void)platform::fill_rect(window.window_dc(), area.value(), state.background_brush);
    auto packet = std::make_unique<OrbelPacket>();
    int sent = 0;
    do {
        (void)platform::validate_rect(window.frame_window());
        *packet = OrbelPacket(OREQ_REPAINT);
        packet->set(OrbelRepaintFields::kDeviceContext, drivers::token_of(window.window_dc()));
        session.send(*packet);
        // The count is tested first, so a driver that invalidates every time still gets just two
        // requests.
        ++sent;
    } while (sent < 2 && invalidated(window.frame_window()));
    return sent;
}

}  // namespace quillhost
