// Message boxes answered by the user-interface script, or by their default button.
#include "platform/message_box.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/message_box_picture.h"
#include "platform/os_failure.h"
#include "platform/ui_output_steps.h"
#include "platform/ui_script.h"
#include "platform/window.h"

namespace platform {
namespace {

// "0x1010": the type as the log writes it.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%#x", value);
    return value == 0 ? "0x0" : text;
}

constexpr std::array<std::string_view, 8> kAnswerNames = {
    "", "IDOK", "IDCANCEL", "IDABORT", "IDRETRY", "IDIGNORE", "IDYES", "IDNO"};

// The buttons of each set, left to right.
std::vector<int> buttons_of(std::uint32_t set) {
    switch (set) {
        case box_type::kOk:
            return {answer::kOk};
        case box_type::kOkCancel:
            return {answer::kOk, answer::kCancel};
        case box_type::kAbortRetryIgnore:
            return {answer::kAbort, answer::kRetry, answer::kIgnore};
        case box_type::kYesNoCancel:
            return {answer::kYes, answer::kNo, answer::kCancel};
        case box_type::kYesNo:
            return {answer::kYes, answer::kNo};
        case box_type::kRetryCancel:
            return {answer::kRetry, answer::kCancel};
        default:
            return {};
    }
}

int default_button(const std::vector<int>& buttons, std::uint32_t type) {
    const std::size_t index = (type & box_type::kDefaultMask) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

// What Escape gives: Cancel where there is one, else the set's way out.
int escape_answer(const std::vector<int>& buttons) {
    for (const int button : buttons) {
        if (button == answer::kCancel) return button;
    }
    if (buttons.front() == answer::kYes) return answer::kNo;
    return buttons.front();  // IDOK of MB_OK, IDABORT of MB_ABORTRETRYIGNORE
}

// The text of an `answer` step, written as the log writes it: \n, \" and \\ stand for a line
// break, a quote and a backslash.
std::string unescaped(std::string_view written) {
    std::string text;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\\' && i + 1 < written.size()) {
            ++i;
            text += written[i] == 'n' ? '\n' : written[i];
        } else {
            text += written[i];
        }
    }
    return text;
}

// The answer the script's next step gives the box; a failure reported and Escape's answer when
// the step does not fit.
int scripted_answer(const std::string& step, const std::vector<int>& buttons, std::string_view text,
                    const std::string& box) {
    auto fail = [&](std::string_view why) {
        detail::report_ui_failure("box " + box + ": " + std::string(why));
        return escape_answer(buttons);
    };
    if (!step.starts_with("answer ")) return fail("the next step is \"" + step + "\"");
    const std::string_view rest = std::string_view(step).substr(7);
    const std::size_t space = rest.find(' ');
    const int chosen = answer_of_name(rest.substr(0, space));
    if (std::ranges::find(buttons, chosen) == buttons.end()) {
        return fail("it has no button " + std::string(rest.substr(0, space)));
    }
    if (space != std::string_view::npos && unescaped(rest.substr(space + 1)) != text) {
        return fail("its text is not " + detail::quoted_for_log(rest.substr(space + 1)));
    }
    return chosen;
}

// Runs the `png` and `clipboard` steps before the box's answer, drawing the box for the first
// picture; returns the step after them ("" when none is left). A failed one is reported.
std::string take_output_steps(std::string step, std::string_view caption, std::string_view text,
                              std::uint32_t type, const std::vector<int>& buttons) {
    WindowHandle picture = 0;
    while (detail::is_output_step(step)) {
        if (picture == 0 && step.starts_with("png ")) {
            auto made = detail::make_box_window(caption, text, type, buttons,
                                                default_button(buttons, type));
            if (made) picture = *made;
        }
        const std::string failure = detail::run_output_step(step, picture);
        if (!failure.empty()) {
            detail::report_ui_failure("box " + detail::quoted_for_log(caption) + ": " + failure);
        }
        bool installed = false;
        step = detail::take_ui_step(installed).value_or("");
    }
    if (picture != 0) destroy_window(picture);
    return step;
}

}  // namespace

std::string_view answer_name(int answer) {
    return answer > 0 && answer < static_cast<int>(kAnswerNames.size()) ? kAnswerNames[answer] : "";
}

int answer_of_name(std::string_view name) {
    for (std::size_t i = 1; i < kAnswerNames.size(); ++i) {
        if (kAnswerNames[i] == name) return static_cast<int>(i);
    }
    return 0;
}

int message_box(WindowHandle owner, std::string_view text, std::string_view caption,
                std::uint32_t type) {
    if (owner != 0 && !is_window(owner)) {
        detail::record_failure("MessageBox", std::to_string(owner),
                               Win32Error::kInvalidWindowHandle, "no such owner");
        return 0;
    }
    const std::vector<int> buttons = buttons_of(type & box_type::kButtonMask);
    if (buttons.empty()) {
        detail::record_failure("MessageBox", hex(type), Win32Error::kInvalidMessageBoxStyle,
                               "no such button set");
        return 0;
    }
    const std::string box = detail::quoted_for_log(caption);
    bool installed = false;
    const std::optional<std::string> step = detail::take_ui_step(installed);
    const std::string answer_step =
        step ? take_output_steps(*step, caption, text, type, buttons) : "";
    int chosen;
    if (!answer_step.empty()) {
        chosen = scripted_answer(answer_step, buttons, text, box);
    } else if (installed) {
        detail::report_ui_failure("box " + box + ": no step left for it");
        chosen = escape_answer(buttons);
    } else {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        chosen = default_button(buttons, type);
    }
    detail::log_ui("box " + box + " " + detail::quoted_for_log(text) + " " + hex(type) + " -> " +
                   std::string(answer_name(chosen)));
    return chosen;
}

void message_beep(std::uint32_t type) {
    detail::log_ui("beep " + hex(type));
}

}  // namespace platform
