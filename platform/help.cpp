// Help requests, recorded.
#include "platform/help.h"

#include <cstdio>
#include <string>

#include "platform/os_failure.h"
#include "platform/ui_script.h"
#include "platform/window.h"

namespace platform {

// Checks the owner window, then writes the request as one line of the UI log, with the file name
// quoted.
bool win_help(WindowHandle owner, std::string_view file, std::uint32_t command,
              std::uintptr_t data) {
    if (owner != 0 && !is_window(owner)) {
        detail::record_failure("WinHelp", std::to_string(owner), Win32Error::kInvalidWindowHandle,
                               "no such owner");
        return false;
    }
    char numbers[48];
    // Command 1 with data 42 gives " 0x1 0x2a"; the # flag adds no prefix to a zero, which prints
    // as "0".
    std::snprintf(numbers, sizeof numbers, " %#x %#jx", command, static_cast<std::uintmax_t>(data));
    detail::log_ui("help " + detail::quoted_for_log(file) + numbers);
    return true;
}

}  // namespace platform
