/*
 * Shows an error box under the render window's caption, its text from a string id or, with id 0,
 * from the caller.
 */
#include "platform/message_box.h"
#include "render/output/rwin.h"

void rwin_message_box(platform::WindowHandle owner, int id, std::string_view text) {
    const std::string_view shown = id != 0 ? rwin_string(id) : text;
    if (id == 0 && text.empty()) return;
    std::uint32_t type = platform::box_type::kOk | platform::box_type::kIconError;
    if (owner == 0) type |= platform::box_type::kSystemModal;
    platform::message_box(owner, shown, rwin_string(rwin_string_id::kCaption), type);
}
