// The single-session guard: the library entry of `unisess` counts the processes that attach it
// and ends one that would make a second session. The count lives in the library's data, which
// only Win32s shares between processes; elsewhere each process has its own count, so the guard
// refuses a session only when the platform reports Win32s.
#pragma once

namespace unisess {

// Reasons of the library entry.
inline constexpr int kProcessDetach = 0;
inline constexpr int kProcessAttach = 1;

// The library entry (module, reason, reserved); always 1.
//   attach  the count goes up; when it was not 0 (on Win32s), a system-modal error box with
//           string 0 as caption and string 1 as text, then the process ends with exit code 0
//   detach  the count goes down
//   other   nothing
int library_entry(void* module, int reason, void* reserved);

// The attachments counted.
int attach_count();

// String `id` of the library's string table, cut to `size` - 1 characters, into `buffer`;
// the number of characters copied, 0 for an unknown id.
int load_string(int id, char* buffer, int size);

// Test hook: the process end. Null restores the default, the run-time library's exit through
// the platform (platform::end_program). The refusal is the platform's message box
// (MB_ICONERROR | MB_SYSTEMMODAL), answered by the user-interface script (platform/ui_script.h).
using EndProcessFunction = void (*)(int exit_code);
void set_end_process(EndProcessFunction function);

}  // namespace unisess
