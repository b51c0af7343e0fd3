// The script steps that write what the user interface holds to files, taken by dialogs and by
// message boxes alike (internal to platform_ui):
//
//     png FILE                 the picture of the dialog or box (window_paint.h)
//     clipboard FORMAT FILE    the clipboard's data of FORMAT (CF_TEXT, CF_DIB or a number)
//                              as clipboard.h writes it: CF_TEXT as bytes, CF_DIB as a BMP file
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/messages.h"

namespace platform::detail {

// True for a step of the kinds above.
bool is_output_step(std::string_view step);
// Runs such a step for the window `shown`: "" when done, else the failure as the script
// reports it ("cannot write FILE").
std::string run_output_step(std::string_view step, WindowHandle shown);

}  // namespace platform::detail
