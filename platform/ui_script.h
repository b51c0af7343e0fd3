// The script that drives the headless user interface, and the UI log that records it.
//
// A script is a list of steps, one a line, taken in order by the modal UI the program shows:
//
//     answer BUTTON [TEXT]   answers the next message box (message_box.h): BUTTON is IDOK,
//                            IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES or IDNO; TEXT, when
//                            given, is checked against the box's text (the rest of the line,
//                            \n for a line break as in the log)
//     run TEMPLATE [N]       opens the steps of the next dialog (dialog.h), which act on it:
//     set ID TEXT, click ID, scroll ID POS, expect ID TEXT, expect_check ID 0|1,
//     expect_enabled ID 0|1, wait MS, png FILE, done RESULT,
//     drag ID[/ID...] X Y X Y ...  the left button down on the item (or a child of it, by
//                            its id) at the first point of its client area, moved to each
//                            later point and up at the last (mouse_input.h)
//     png FILE               before an `answer` or among a dialog's steps: the box's or the
//                            dialog's picture as a PNG file
//     clipboard FORMAT FILE  likewise: the clipboard's data of FORMAT (CF_TEXT as its bytes,
//                            CF_DIB as a BMP file; or a format number), see clipboard.h
//
// A modal UI that finds no step fitting it ends as the UI service says and reports a failure
// here ("box "Error": no step left for it"); failures are kept until taken. Without a script
// installed, modal UI goes on its own (the service says how) and reports no failure.
//
// The UI log records, one a line, every box, beep and help request the process made, script or
// not, for tests and for the host stand-in's transcript:
//
//     box "CAPTION" "TEXT" 0xTYPE -> ANSWER      (TEXT with \n, \" and \\ escaped)
//     beep 0xTYPE
//     help "FILE" 0xCOMMAND 0xDATA                (help.h)
//     dialog TEMPLATE "CAPTION" -> RESULT         (dialog.h)
//
// Steps, failures and the log are the process's, behind one lock.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace platform {

// Installs a script of `steps`, replacing any. kInvalidParameter (naming the step in the last
// error's text) for a step that is not one of those above; nothing is installed then.
Win32Error install_ui_script(std::span<const std::string> steps);
// Adds one step at the end, installing an empty script first when there is none.
Win32Error add_ui_step(std::string_view step);
// Removes the script, with its steps left and its failures.
void remove_ui_script();
// True while a script is installed.
bool ui_script_installed();
// The steps not taken yet.
std::vector<std::string> ui_steps_left();

// The failures reported since the last call, oldest first.
std::vector<std::string> take_ui_failures();

// The UI log so far, and emptying it.
std::vector<std::string> ui_log();
void clear_ui_log();

namespace detail {

// For the UI services. The next step, taken, when a script is installed and has one;
// nullopt otherwise. `installed` tells which.
std::optional<std::string> take_ui_step(bool& installed);
// The next step, left in place; nullopt when there is none.
std::optional<std::string> peek_ui_step();
void report_ui_failure(std::string failure);
void log_ui(std::string line);
// A text quoted for the log: "..." with \n, \" and \\ escaped.
std::string quoted_for_log(std::string_view text);

}  // namespace detail
}  // namespace platform
