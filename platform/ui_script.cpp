// The user-interface script, its failures and the UI log.
#include "platform/ui_script.h"

#include <deque>
#include <mutex>
#include <utility>

#include "platform/message_box.h"
#include "platform/os_failure.h"

namespace platform {
namespace {

// Keeps the queue of scripted steps, the failures reported against it and the log of what the user
// interface did, all in one process-wide state. Steps are checked for form before they enter the
// queue, and the UI services then peek at or take them from the front. Each public call and each
// service call takes the lock itself and returns copies or moved-out values, so no caller holds a
// reference into the state.
struct UiScriptState {
    std::mutex lock;
    bool installed = false;
    std::deque<std::string> steps;
    std::vector<std::string> failures;
    std::vector<std::string> log;
};

UiScriptState& ui_state() {
    static auto* state = new UiScriptState;  // never destroyed: boxes may come late at exit
    return *state;
}

// The step's first word, the kind of step.
std::string_view step_kind(std::string_view step) {
    // With no space, find gives npos and substr returns the whole step, so a lone word is its own
    // kind.
    return step.substr(0, step.find(' '));
}

// The word after the kind ("IDYES" of "answer IDYES Text").
std::string_view step_argument(std::string_view step) {
    const std::size_t start = step.find(' ');
    if (start == std::string_view::npos) return {};
    const std::string_view rest = step.substr(start + 1);
    return rest.substr(0, rest.find(' '));
}

// The dialog steps and whether they take a text after their first argument.
struct DialogStepKind {
    // The first word of the step, compared whole and with case.
    std::string_view kind;
    bool takes_rest;
};
// A kind marked false needs only its first argument here, so "set 5" passes with no text after the
// id. A kind marked true is refused without more text.
constexpr DialogStepKind kDialogSteps[] = {
    {"run", false},    {"set", false},         {"click", false},         {"scroll", true},
    {"expect", false}, {"expect_check", true}, {"expect_enabled", true}, {"wait", false},
    {"png", false},    {"done", false},        {"file", false},          {"clipboard", true},
    {"drag", true}};

// Checks the form only: the kind is known, the first argument is not empty, and further text
// follows where it is required. Whether an id or a number makes sense is not looked at.
bool valid_step(std::string_view step) {
    const std::string_view kind = step_kind(step);
    if (kind == "answer") return answer_of_name(step_argument(step)) != 0;
    for (const DialogStepKind& dialog_step : kDialogSteps) {
        if (dialog_step.kind != kind || step_argument(step).empty()) continue;
        // The length of kind, space and argument. For "scroll 5 10" that is 6 + 1 + 1 = 8, and 9 <
        // 11 shows text after the next space; "scroll 5 " has length 9 and is refused.
        const std::size_t after = kind.size() + 1 + step_argument(step).size();
        return !dialog_step.takes_rest || after + 1 < step.size();
    }
    return false;
}

Win32Error bad_step(std::string_view step) {
    return detail::record_failure("ui step", step, Win32Error::kInvalidParameter,
                                  "not a step of the user-interface script");
}

}  // namespace

Win32Error install_ui_script(std::span<const std::string> steps) {
    // All steps are checked before the state is touched, so one bad step leaves the former script
    // in place.
    for (const std::string& step : steps) {
        if (!valid_step(step)) return bad_step(step);
    }
    const std::lock_guard guard(ui_state().lock);
    ui_state().installed = true;
    ui_state().steps.assign(steps.begin(), steps.end());
    // Old failures go with the old script; the log is kept, as it records the UI with or without a
    // script.
    ui_state().failures.clear();
    return Win32Error::kSuccess;
}

Win32Error add_ui_step(std::string_view step) {
    if (!valid_step(step)) return bad_step(step);
    const std::lock_guard guard(ui_state().lock);
    // Unlike install_ui_script, this keeps the steps and failures already there.
    ui_state().installed = true;
    ui_state().steps.emplace_back(step);
    return Win32Error::kSuccess;
}

void remove_ui_script() {
    const std::lock_guard guard(ui_state().lock);
    ui_state().installed = false;
    ui_state().steps.clear();
    ui_state().failures.clear();
}

bool ui_script_installed() {
    const std::lock_guard guard(ui_state().lock);
    return ui_state().installed;
}

std::vector<std::string> ui_steps_left() {
    const std::lock_guard guard(ui_state().lock);
    return {ui_state().steps.begin(), ui_state().steps.end()};
}

std::vector<std::string> take_ui_failures() {
    const std::lock_guard guard(ui_state().lock);
    return std::exchange(ui_state().failures, {});
}

std::vector<std::string> ui_log() {
    const std::lock_guard guard(ui_state().lock);
    return ui_state().log;
}

void clear_ui_log() {
    const std::lock_guard guard(ui_state().lock);
    ui_state().log.clear();
}

namespace detail {

std::optional<std::string> take_ui_step(bool& installed) {
    const std::lock_guard guard(ui_state().lock);
    installed = ui_state().installed;
    // The caller tells the two empty results apart by installed: false means no script, true means
    // the script has run out of steps.
    if (!installed || ui_state().steps.empty()) return std::nullopt;
    std::string step = std::move(ui_state().steps.front());
    ui_state().steps.pop_front();
    return step;
}

std::optional<std::string> peek_ui_step() {
    const std::lock_guard guard(ui_state().lock);
    if (!ui_state().installed || ui_state().steps.empty()) return std::nullopt;
    // Returns a copy. The lock is released on return, so another thread may take this step before
    // the caller does.
    return ui_state().steps.front();
}

void report_ui_failure(std::string failure) {
    const std::lock_guard guard(ui_state().lock);
    ui_state().failures.push_back(std::move(failure));
}

void log_ui(std::string line) {
    const std::lock_guard guard(ui_state().lock);
    ui_state().log.push_back(std::move(line));
}

std::string quoted_for_log(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\n') {
            quoted += "\\n";
        } else {
            // Backslashes are escaped as well as quotes, so a backslash followed by n in the text
            // is logged with two backslashes and stays distinct from a line break.
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace detail
}  // namespace platform
