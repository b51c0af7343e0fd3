// Internal to the user interface: what the file dialogs take of the dialog manager.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dialog.h"

namespace platform::detail {

// Makes the dialog of `resource` (which must outlive it) and its items, sends kInitDialog and
// sets the focus.
Result<WindowHandle> make_dialog_from(const DialogResource* resource, ModuleHandle module,
                                      WindowHandle owner, DialogProcedure procedure,
                                      std::intptr_t parameter);
// True once the dialog has ended (or is gone), and the result it ended with.
bool has_ended(WindowHandle dialog);
std::intptr_t result_of(WindowHandle dialog);
// Ends the run as Cancel would: kCommand IDCANCEL, then EndDialog(IDCANCEL) if still open.
void cancel_run(WindowHandle dialog);
// Runs one dialog step (dialog.h) on the dialog; the failure, or "" when it went as it says.
std::string run_dialog_step(WindowHandle dialog, const std::string& step);

}  // namespace platform::detail
