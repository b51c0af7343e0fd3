// Internal to the platform layer: the entries by which other processes find a process's
// windows. Each window has a file "window-<handle>" in the runtime directory holding its class
// name; the file goes with the window, and the entries of processes that are gone are swept
// when an endpoint starts (message_endpoint.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/messages.h"
#include "platform/process.h"

namespace platform::detail {

// Writes the window's entry; returns its path, or "" when it could not be written (the window
// then works, but cannot be found).
std::string publish_window(WindowHandle window, std::string_view class_name);

// Removes an entry that publish_window wrote ("" is ignored).
void unpublish_window(const std::string& entry);

// A window of the class (case-blind) of process `owner` (0: any) whose process is alive;
// kFileNotFound when there is none.
Result<WindowHandle> find_published_window(std::string_view class_name, ProcessId owner);

// The process an entry of the runtime directory belongs to ("msg-<pid>.sock" or
// "window-<handle>"); 0 for other names.
ProcessId process_of_entry(const char* name);

}  // namespace platform::detail
