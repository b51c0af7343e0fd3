// Help (WinHelp): there is no help viewer here, so a request is recorded in the UI log
// (ui_script.h) as
//
//     help "FILE" 0xCOMMAND 0xDATA
//
// and answered as shown.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/error.h"
#include "platform/messages.h"

namespace platform {

namespace help_command {
inline constexpr std::uint32_t kContext = 0x0001;     // HELP_CONTEXT: data the topic number
inline constexpr std::uint32_t kQuit = 0x0002;        // HELP_QUIT
inline constexpr std::uint32_t kContents = 0x0003;    // HELP_CONTENTS (HELP_INDEX)
inline constexpr std::uint32_t kHelpOnHelp = 0x0004;  // HELP_HELPONHELP
inline constexpr std::uint32_t kPartialKey = 0x0105;  // HELP_PARTIALKEY: data a keyword
inline constexpr std::uint32_t kFinder = 0x000B;      // HELP_FINDER
}  // namespace help_command

// WinHelp: true once recorded; false with kInvalidWindowHandle for an owner that names no
// window of this process (0 is none).
bool win_help(WindowHandle owner, std::string_view file, std::uint32_t command,
              std::uintptr_t data);

}  // namespace platform
