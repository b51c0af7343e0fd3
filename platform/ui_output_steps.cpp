// The `png` and `clipboard` steps of the user-interface script.
#include "platform/ui_output_steps.h"

#include <charconv>
#include <cstdint>

#include "platform/clipboard.h"
#include "platform/error.h"
#include "platform/window_paint.h"

namespace platform::detail {
namespace {

// CF_TEXT, CF_DIB or a decimal format number; 0 for neither.
std::uint32_t format_named(std::string_view name) {
    if (name == "CF_TEXT") return clipboard_format::kText;
    if (name == "CF_DIB") return clipboard_format::kDib;
    std::uint32_t number = 0;
    // The whole word must be digits: for "13x" the parse stops at the x, so end is not the end of
    // the name and the result is 0. A number too large for 32 bits sets error and gives 0 too.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    return error == std::errc{} && end == name.data() + name.size() ? number : 0;
}

}  // namespace

bool is_output_step(std::string_view step) {
    return step.starts_with("png ") || step.starts_with("clipboard ");
}

std::string run_output_step(std::string_view step, WindowHandle shown) {
    // There is a space to find as long as is_output_step accepted the step, since both of its
    // prefixes end in one.
    const std::size_t space = step.find(' ');
    const std::string_view argument = step.substr(space + 1);
    if (step.starts_with("png ")) {
        if (write_window_png(shown, argument) == Win32Error::kSuccess) return {};
        return "cannot write " + std::string(argument);
    }
    // Only the first space splits, so a path may itself contain spaces. Without a second space the
    // format is the whole argument and the path is empty.
    const std::size_t second = argument.find(' ');
    const std::string_view format = argument.substr(0, second);
    const std::string_view path =
        second == std::string_view::npos ? "" : argument.substr(second + 1);
    const std::uint32_t number = format_named(format);
    // Format 0 stands for an unreadable name, so it fails here without the clipboard being asked.
    const Win32Error written =
        number == 0 ? Win32Error::kInvalidParameter : write_clipboard_data(number, path);
    if (written == Win32Error::kSuccess) return {};
    if (written == Win32Error::kFileNotFound) {
        return "the clipboard holds no " + std::string(format);
    }
    return "cannot write " + std::string(format) + " to " + std::string(path);
}

}  // namespace platform::detail
