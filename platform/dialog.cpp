// Dialogs: their window class and table, creation from a template, the modal run and the
// script steps that drive a dialog.
#include "platform/dialog.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/case_blind.h"
#include "platform/dialog_controls.h"
#include "platform/dialog_run.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/mouse_input.h"
#include "platform/os_failure.h"
#include "platform/thread.h"
#include "platform/ui_output_steps.h"
#include "platform/ui_script.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "platform/window_paint.h"
#include "platform/window_state.h"

namespace platform {
namespace {

constexpr const char* kDialogClass = "QuillDialog";  // #32770
constexpr std::intptr_t kIdOk = 1;
constexpr std::intptr_t kIdCancel = 2;

struct DialogRecord {
    DialogProcedure procedure = nullptr;
    const DialogResource* resource = nullptr;
    bool ended = false;
    std::intptr_t result = 0;
    int occurrence = 0;  // the run of its template in the process, from 1
};

struct DialogTable {
    std::mutex lock;
    std::map<WindowHandle, DialogRecord> dialogs;
    std::map<const DialogResource*, int> runs;  // per template
};

DialogTable& dialog_table() {
    static auto* table = new DialogTable;  // never destroyed, as the window table
    return *table;
}

std::optional<DialogRecord> record_of_dialog(WindowHandle dialog) {
    const std::lock_guard guard(dialog_table().lock);
    auto found = dialog_table().dialogs.find(dialog);
    if (found == dialog_table().dialogs.end()) return std::nullopt;
    return found->second;
}

std::intptr_t dialog_window_procedure(WindowHandle dialog, std::uint32_t id, std::uintptr_t wparam,
                                      std::intptr_t lparam) {
    const auto record = record_of_dialog(dialog);
    if (!record)
        return id == message::kClose ? 0 : default_window_procedure(dialog, id, wparam, lparam);
    const std::intptr_t answer = record->procedure(dialog, id, wparam, lparam);
    if (id == message::kClose && answer == 0) {
        (void)send_message(dialog, message::kCommand, kIdCancel, 0);
    }
    if (id == message::kDestroy) {
        const std::lock_guard guard(dialog_table().lock);
        dialog_table().dialogs.erase(dialog);
    }
    return answer;
}

void register_dialog_class() {
    static const bool registered = [] {
        (void)register_window_class({kDialogClass, &dialog_window_procedure, 0});
        register_control_classes();
        return true;
    }();
    (void)registered;
}

std::string caption_of(WindowHandle dialog) {
    auto caption = window_title(dialog);
    return caption ? *caption : "";
}

std::string template_name(const DialogResource& resource) {
    return resource.number != 0 ? std::to_string(resource.number) : std::string(resource.name);
}

}  // namespace

namespace detail {

Result<WindowHandle> make_dialog_from(const DialogResource* resource, ModuleHandle module,
                                      WindowHandle owner, DialogProcedure procedure,
                                      std::intptr_t parameter) {
    if (owner != 0 && !is_window(owner)) {
        return detail::record_failure("DialogBox", std::to_string(owner),
                                      Win32Error::kInvalidWindowHandle, "no such owner");
    }
    register_dialog_class();
    auto dialog = create_placed_window(kDialogClass, resource->caption,
                                       resource->style & ~family_style::kVisible,
                                       {0, 0, map_dialog_rect(resource->rect), module});
    if (!dialog) return dialog.error();
    if (owner != 0) (void)set_window_owner(*dialog, owner);
    if (auto dc = get_dc(*dialog)) {
        auto brush = create_solid_brush(rgb(192, 192, 192));
        if (brush) {
            (void)fill_rect(*dc, *client_rect(*dialog), *brush);
            delete_object(*brush);
        }
        release_dc(*dialog, *dc);
    }
    WindowHandle first_tab_stop = 0;
    for (const DialogItemResource& item : resource->items) {
        auto control = create_placed_window(
            item.class_name, item.text, item.style | family_style::kChild | family_style::kVisible,
            {*dialog, item.id, map_dialog_rect(item.rect), module});
        if (!control) {
            destroy_window(*dialog);
            return control.error();
        }
        if (first_tab_stop == 0 && (item.style & family_style::kTabStop) != 0) {
            first_tab_stop = *control;
        }
        paint_control(*control);
    }
    {
        const std::lock_guard guard(dialog_table().lock);
        dialog_table().dialogs[*dialog] =
            DialogRecord{procedure, resource, false, 0, ++dialog_table().runs[resource]};
    }
    const auto focus = send_message(*dialog, message::kInitDialog, first_tab_stop, parameter);
    if (focus.ok() && *focus != 0 && first_tab_stop != 0) (void)set_focus(first_tab_stop);
    return dialog;
}

bool has_ended(WindowHandle dialog) {
    const auto record = record_of_dialog(dialog);
    return !record || record->ended;
}

std::intptr_t result_of(WindowHandle dialog) {
    const auto record = record_of_dialog(dialog);
    return record ? record->result : kIdCancel;
}

void cancel_run(WindowHandle dialog) {
    (void)send_message(dialog, message::kCommand, kIdCancel, 0);
    if (!has_ended(dialog)) (void)end_dialog(dialog, kIdCancel);
}

}  // namespace detail

namespace {

using detail::cancel_run;
using detail::has_ended;
using detail::result_of;

// Makes the dialog of the module's template `which`.
Result<WindowHandle> make_dialog(ModuleHandle module, DialogName which, WindowHandle owner,
                                 DialogProcedure procedure, std::intptr_t parameter) {
    const DialogResource* resource = find_dialog_resource(module, which);
    if (resource == nullptr) return Win32Error::kResourceNameNotFound;
    return detail::make_dialog_from(resource, module, owner, procedure, parameter);
}

// Lets `milliseconds` pass, dispatching the thread's messages (the dialog's timers among them).
void pass_time(std::uint32_t milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        Message message;
        while (peek_message(message, PeekMode::kRemove)) dispatch_message(message);
        sleep_ms(1);
    }
}

std::optional<int> number_of(std::string_view word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size() || word.empty())
        return std::nullopt;
    return value;
}

// A step split into its kind, first argument and the rest of the line.
struct Step {
    std::string_view kind;
    std::string_view argument;
    std::string_view rest;
};

Step split_step(std::string_view step) {
    Step split;
    const std::size_t space = step.find(' ');
    split.kind = step.substr(0, space);
    if (space == std::string_view::npos) return split;
    const std::string_view after = step.substr(space + 1);
    const std::size_t second = after.find(' ');
    split.argument = after.substr(0, second);
    if (second != std::string_view::npos) split.rest = after.substr(second + 1);
    return split;
}

// The window a drag step names: an item id, then ids of children below it ("321/4"); 0 when
// there is none.
WindowHandle window_of_path(WindowHandle dialog, std::string_view path) {
    WindowHandle window = dialog;
    while (window != 0) {
        const std::size_t slash = path.find('/');
        const auto id = number_of(path.substr(0, slash));
        if (!id) return 0;
        window = dialog_item(window, *id);
        if (slash == std::string_view::npos) return window;
        path.remove_prefix(slash + 1);
    }
    return 0;
}

// `drag PATH X Y X Y ...`: the left button down at the first point of the window, moved
// through the others and up at the last.
std::string run_drag_step(WindowHandle dialog, const Step& step) {
    const WindowHandle window = window_of_path(dialog, step.argument);
    if (window == 0) return "no item " + std::string(step.argument);
    std::vector<int> numbers;
    for (std::string_view rest = step.rest; !rest.empty();) {
        const std::size_t space = rest.find(' ');
        const auto number = number_of(rest.substr(0, space));
        if (!number) return "a drag takes pairs of whole numbers";
        numbers.push_back(*number);
        rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    }
    if (numbers.size() < 2 || numbers.size() % 2 != 0) return "a drag takes pairs of whole numbers";
    std::vector<Point> points;
    for (std::size_t at = 0; at < numbers.size(); at += 2) {
        points.push_back({numbers[at], numbers[at + 1]});
    }
    (void)user_drag(window, points);
    return {};
}

}  // namespace

std::string detail::run_dialog_step(WindowHandle dialog, const std::string& text) {
    const Step step = split_step(text);
    if (step.kind == "drag") return run_drag_step(dialog, step);
    const auto id = number_of(step.argument);
    const WindowHandle item = id ? dialog_item(dialog, *id) : 0;
    const bool needs_item = step.kind == "set" || step.kind == "click" || step.kind == "scroll" ||
                            step.kind == "expect" || step.kind == "expect_check" ||
                            step.kind == "expect_enabled";
    if (needs_item && item == 0) return "no item " + std::string(step.argument);
    const std::string rest(step.rest);
    if (step.kind == "set") {
        (void)set_dlg_item_text(dialog, *id, rest);
    } else if (step.kind == "click") {
        if (click_control(item) != Win32Error::kSuccess) {
            return "item " + std::string(step.argument) + " refuses a click";
        }
    } else if (step.kind == "scroll") {
        const auto position = number_of(step.rest);
        if (!position || scroll_control(item, *position) != Win32Error::kSuccess) {
            return "item " + std::string(step.argument) + " does not scroll to " + rest;
        }
    } else if (step.kind == "expect") {
        const std::string shown = window_title(item).ok() ? *window_title(item) : "";
        if (shown != rest)
            return "item " + std::string(step.argument) + " shows " + detail::quoted_for_log(shown);
    } else if (step.kind == "expect_check" || step.kind == "expect_enabled") {
        const int actual = step.kind == "expect_check" ? is_dlg_button_checked(dialog, *id)
                           : is_window_enabled(item)   ? 1
                                                       : 0;
        if (std::to_string(actual) != rest) {
            return "item " + std::string(step.argument) + " has " +
                   std::string(step.kind.substr(7)) + " " + std::to_string(actual);
        }
    } else if (step.kind == "wait") {
        const auto milliseconds = number_of(step.argument);
        if (!milliseconds || *milliseconds < 0) return "a wait needs milliseconds";
        pass_time(static_cast<std::uint32_t>(*milliseconds));
    } else if (detail::is_output_step(text)) {
        return detail::run_output_step(text, dialog);
    } else if (step.kind == "done") {
        if (!id) return "done needs a result";
        if (!has_ended(dialog)) (void)end_dialog(dialog, *id);
    } else {
        return "the next step is \"" + text + "\"";
    }
    return {};
}

namespace {

// Takes the `run` step for the dialog; false (the failure reported) when the next step is not.
bool take_run_step(WindowHandle dialog, const std::string& named) {
    const auto record = record_of_dialog(dialog);
    bool installed = false;
    const std::optional<std::string> step = detail::take_ui_step(installed);
    const std::string who = "dialog " + named + " " + detail::quoted_for_log(caption_of(dialog));
    if (!step) {
        detail::report_ui_failure(who + ": no step left for it");
        return false;
    }
    const Step run = split_step(*step);
    const bool occurrence_fits = run.rest.empty() || number_of(run.rest) == record->occurrence;
    if (run.kind != "run" || run.argument != named || !occurrence_fits) {
        detail::report_ui_failure(who + ": the next step is \"" + *step + "\"");
        return false;
    }
    return true;
}

// Runs steps until the dialog ends (modal) or `done` (modeless); false after a failure.
bool run_steps(WindowHandle dialog, const std::string& named, bool modal) {
    const std::string who = "dialog " + named + " " + detail::quoted_for_log(caption_of(dialog));
    while (modal ? !has_ended(dialog) : is_window(dialog)) {
        bool installed = false;
        const std::optional<std::string> step = detail::take_ui_step(installed);
        if (!step) {
            detail::report_ui_failure(who + ": the steps ran out while it was open");
            return false;
        }
        const std::string failure = detail::run_dialog_step(dialog, *step);
        if (!failure.empty()) {
            detail::report_ui_failure(who + ": " + failure);
            return false;
        }
        if (step->starts_with("done ")) return true;
        // A dialog that ended by itself takes the `done` step that checks its result.
        const std::optional<std::string> next = detail::peek_ui_step();
        if (modal && has_ended(dialog) && next && next->starts_with("done ")) {
            (void)detail::take_ui_step(installed);
            const auto expected = number_of(split_step(*next).argument);
            if (expected != result_of(dialog)) {
                detail::report_ui_failure(who + ": it ended with " +
                                          std::to_string(result_of(dialog)));
                return false;
            }
            return true;
        }
    }
    return true;
}

}  // namespace

std::intptr_t dialog_box_param(ModuleHandle module, DialogName which, WindowHandle owner,
                               DialogProcedure procedure, std::intptr_t parameter) {
    auto dialog = make_dialog(module, which, owner, procedure, parameter);
    if (!dialog) return -1;
    const std::string named = template_name(*record_of_dialog(*dialog)->resource);
    (void)show_window(*dialog, show_command::kShow);
    if (!ui_script_installed()) {
        std::fprintf(stderr, "%s: cancelled, no user-interface script\n",
                     caption_of(*dialog).c_str());
        cancel_run(*dialog);
    } else if (!take_run_step(*dialog, named) || !run_steps(*dialog, named, true)) {
        cancel_run(*dialog);
    }
    const std::intptr_t result = result_of(*dialog);
    detail::log_ui("dialog " + named + " " + detail::quoted_for_log(caption_of(*dialog)) + " -> " +
                   std::to_string(result));
    destroy_window(*dialog);
    return result;
}

Result<WindowHandle> create_dialog_param(ModuleHandle module, DialogName which, WindowHandle owner,
                                         DialogProcedure procedure, std::intptr_t parameter) {
    auto dialog = make_dialog(module, which, owner, procedure, parameter);
    if (!dialog) return dialog.error();
    if (auto record = record_of_dialog(*dialog);
        record && (record->resource->style & family_style::kVisible) != 0) {
        (void)show_window(*dialog, show_command::kShow);
    }
    return dialog;
}

Win32Error end_dialog(WindowHandle dialog, std::intptr_t result) {
    {
        const std::lock_guard guard(dialog_table().lock);
        auto found = dialog_table().dialogs.find(dialog);
        if (found == dialog_table().dialogs.end()) {
            return detail::record_failure("EndDialog", std::to_string(dialog),
                                          Win32Error::kInvalidWindowHandle, "no such dialog");
        }
        found->second.ended = true;
        found->second.result = result;
    }
    (void)show_window(dialog, show_command::kHide);
    return Win32Error::kSuccess;
}

bool is_dialog_message(WindowHandle dialog, const Message& message) {
    if (!record_of_dialog(dialog)) return false;
    if (message.window != dialog && parent_window(message.window) != dialog) return false;
    if (message.id == message::kKeyDown &&
        (message.wparam == kKeyReturn || message.wparam == kKeyEscape)) {
        std::uintptr_t command = message.wparam == kKeyEscape ? kIdCancel : kIdOk;
        if (message.wparam == kKeyReturn) {
            for (const WindowHandle child : child_windows(dialog)) {
                const auto class_name = window_class_name(child);
                if ((window_style_bits(child) & control_style::kTypeMask) ==
                        control_style::kDefPushButton &&
                    class_name && equal_case_blind(*class_name, "BUTTON")) {
                    command = static_cast<std::uintptr_t>(control_id(child));
                }
            }
        }
        (void)send_message(dialog, message::kCommand, command, 0);
        return true;
    }
    dispatch_message(message);
    return true;
}

Win32Error drive_dialog(WindowHandle dialog) {
    const auto record = record_of_dialog(dialog);
    if (!record) {
        return detail::record_failure("drive_dialog", std::to_string(dialog),
                                      Win32Error::kInvalidWindowHandle, "no such dialog");
    }
    const std::string named = template_name(*record->resource);
    if (!take_run_step(dialog, named) || !run_steps(dialog, named, false)) {
        cancel_run(dialog);
        return Win32Error::kGenFailure;
    }
    return Win32Error::kSuccess;
}

}  // namespace platform
