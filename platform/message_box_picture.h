// The window a message box is drawn in (internal to platform_ui; the look is documented in
// message_box.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/error.h"
#include "platform/messages.h"

namespace platform::detail {

// A hidden top-level window showing the box: its caption, icon (of `type`), text, and the
// `buttons` (answers, left to right) as push buttons with the answer `chosen_default` marked.
// The caller destroys it.
Result<WindowHandle> make_box_window(std::string_view caption, std::string_view text,
                                     std::uint32_t type, std::span<const int> buttons,
                                     int chosen_default);

}  // namespace platform::detail
