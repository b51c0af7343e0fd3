// Internal to the platform layer: what the message queues need of the process's windows.
#pragma once

#include <cstdint>

#include "platform/messages.h"
#include "platform/process.h"

namespace platform::detail {

// The process a window handle belongs to.
inline ProcessId process_of_window(WindowHandle window) {
    return window >> 10;
}

// The thread owning a window of this process; 0 when there is no such window.
ThreadId owner_of_window(WindowHandle window);

// Removes the windows of a thread that ends, without running their procedures, and their
// shown state (window_state.h).
void forget_windows_of(ThreadId thread);

// Drops the shown state of a window that is destroyed (window_state.h).
void forget_window_state(WindowHandle window);

// Removes the runtime-directory entries of every window of this process (when it ends).
void unpublish_windows();

}  // namespace platform::detail
