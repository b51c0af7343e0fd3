// Dialog boxes from the resource tables (dialog_resources.h): modal (DialogBoxParam, EndDialog)
// and modeless (CreateDialogParam, IsDialogMessage), driven by the user-interface script.
//
// A dialog is a top-level window of its own class with a child control for each item
// (dialog_controls.h), at the item's rectangle in pixels (map_dialog_rect). Its procedure gets
// kInitDialog (wparam the first item with WS_TABSTOP, lparam the caller's parameter): unless it
// answers 0 that item gets the focus. kClose the procedure leaves alone (answers 0) becomes
// kCommand IDCANCEL; what it answers otherwise is its own.
//
// Running. A modal dialog takes its steps from the script (ui_script.h): the next step must be
// `run TEMPLATE [OCCURRENCE]` naming it (its number or name; OCCURRENCE counts its runs in the
// process from 1), then the steps act on it until it ends:
//
//     set ID TEXT          the item's text (an edit notifies EN_CHANGE)
//     click ID             as a click of the user (dialog_controls.h: click_control)
//     scroll ID POS        the scroll bar moved to POS (0-100)
//     expect ID TEXT       the item's text must be TEXT
//     expect_check ID 0|1  expect_enabled ID 0|1
//     wait MS              MS milliseconds pass, the dialog's timers running
//     png FILE             the dialog's picture written as PNG (window_paint.h)
//     done RESULT          ends it with RESULT; after it ended by itself, checks its result
//
// A step that fails (a refused click, an expectation not met, no such item), steps running out
// while it is open and a next step that is not `run` for it are reported as script failures
// and end the run with IDCANCEL (kCommand IDCANCEL to the procedure, then EndDialog(IDCANCEL)
// if it is still open). Without a script installed the dialog ends the same way and writes
// "caption: cancelled, no user-interface script" to standard error. Every run is in the UI log:
//
//     dialog TEMPLATE "CAPTION" -> RESULT
#pragma once

#include <cstdint>

#include "platform/dialog_resources.h"
#include "platform/error.h"
#include "platform/messages.h"

namespace platform {

using DialogProcedure = std::intptr_t (*)(WindowHandle dialog, std::uint32_t id,
                                          std::uintptr_t wparam, std::intptr_t lparam);

// DialogBoxParam: runs the dialog to its end and returns EndDialog's result; -1 (with
// kResourceNameNotFound) for a template the module lacks, and for an owner that names no
// window (kInvalidWindowHandle).
std::intptr_t dialog_box_param(ModuleHandle module, DialogName which, WindowHandle owner,
                               DialogProcedure procedure, std::intptr_t parameter);

// CreateDialogParam: the dialog, shown when its template has WS_VISIBLE; the caller's message
// loop hands its messages to is_dialog_message and destroys it (destroy_window).
Result<WindowHandle> create_dialog_param(ModuleHandle module, DialogName which, WindowHandle owner,
                                         DialogProcedure procedure, std::intptr_t parameter);

// EndDialog: the dialog ends with `result` (a modal one is destroyed when its procedure
// returns; a modeless one is hidden). kInvalidWindowHandle for a handle that names no dialog.
Win32Error end_dialog(WindowHandle dialog, std::intptr_t result);

// IsDialogMessage: true when `message` is for the dialog or one of its items, which it then
// handles: Enter gives kCommand with the default push button's id (IDOK without one), Escape
// kCommand IDCANCEL, everything else is dispatched.
bool is_dialog_message(WindowHandle dialog, const Message& message);

// Drives a modeless dialog by the script: the next step must be `run` naming it, then its steps
// act as for a modal dialog until `done` (which ends the run, not the dialog) or the steps run
// out (a failure). kSuccess when the script had no failure for it.
Win32Error drive_dialog(WindowHandle dialog);

}  // namespace platform
