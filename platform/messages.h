// Per-thread message queues (GetMessage, PeekMessage, PostThreadMessage, PostQuitMessage),
// registered message names (RegisterWindowMessage) and timers (SetTimer, KillTimer).
//
// A thread gets its queue the first time it uses one (a get, peek, wait for input, timer, or a
// window it creates). Retrieval runs, in this order: messages sent to the thread's windows by
// other threads (their procedures run inside the get or peek, and the call goes on), posted
// messages in the order posted, the quit request, and timers that are due.
//
// Posting reaches threads and windows of other processes of the same user and QUILL_NAMESPACE
// too: a thread is named by its ThreadId and a window by its WindowHandle, both 32-bit values
// valid in every process. Such a post travels as a datagram to the receiving process's socket
// in the runtime directory (runtime_directory.h); the receiver accepts it only from a process
// of its own user, as the kernel reports it, and marks it with the sending process (as the
// kernel reports it too), so a receiver can tell who posted. Across processes wparam and lparam
// carry 32 bits (unsigned and signed); a post whose values do not fit is refused with
// kInvalidParameter.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/error.h"
#include "platform/process.h"
#include "platform/thread.h"

namespace platform {

// A window, in this process or another (0: none). Valid in every process.
using WindowHandle = std::uint32_t;

struct Message {
    WindowHandle window = 0;  // 0 for a thread message
    std::uint32_t id = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    ProcessId sender = 0;  // the posting process of a post from another process; 0 otherwise
};

// Message ids with the original's values.
namespace message {
inline constexpr std::uint32_t kCreate = 0x0001;           // WM_CREATE
inline constexpr std::uint32_t kDestroy = 0x0002;          // WM_DESTROY
inline constexpr std::uint32_t kPaint = 0x000F;            // WM_PAINT
inline constexpr std::uint32_t kClose = 0x0010;            // WM_CLOSE
inline constexpr std::uint32_t kQuit = 0x0012;             // WM_QUIT
inline constexpr std::uint32_t kSysColorChange = 0x0015;   // WM_SYSCOLORCHANGE
inline constexpr std::uint32_t kGetMinMaxInfo = 0x0024;    // WM_GETMINMAXINFO
inline constexpr std::uint32_t kInitDialog = 0x0110;       // WM_INITDIALOG
inline constexpr std::uint32_t kCommand = 0x0111;          // WM_COMMAND
inline constexpr std::uint32_t kTimer = 0x0113;            // WM_TIMER
inline constexpr std::uint32_t kUser = 0x0400;             // WM_USER
inline constexpr std::uint32_t kFirstRegistered = 0xC000;  // registered ids: 0xC000-0xFFFF
}  // namespace message

// The source of the kPaint messages the loop makes: asked by get_message and peek_message when
// the calling thread's queue holds nothing else, it answers a window of the calling thread to
// paint (0 when none). Set once by the layer that keeps update areas (window_paint.h).
using PaintSource = WindowHandle (*)();
void set_paint_source(PaintSource source);

// Waits for the next message of the calling thread and removes it. False when it is the quit
// request (`out` then holds kQuit with the exit code in wparam), true otherwise.
bool get_message(Message& out);

enum class PeekMode { kKeep, kRemove };

// Takes the next message of the calling thread without waiting; false when there is none.
// kKeep leaves it in the queue (a timer message is then made again at the next look).
bool peek_message(Message& out, PeekMode mode);

// Posts a thread message (window 0) to thread `thread`, of this or another process.
// kInvalidThreadId when the thread has no queue (or does not exist, or its process has no
// endpoint); kNotEnoughQuota when its queue holds 10,000 messages already.
Win32Error post_thread_message(ThreadId thread, std::uint32_t id, std::uintptr_t wparam,
                               std::intptr_t lparam);

// Asks the calling thread's message loop to end: get_message returns false with `exit_code`
// once the posted messages before it have been taken.
void post_quit_message(int exit_code);

// The id of the message name `name` (0xC000-0xFFFF), the same in every process of the user
// and QUILL_NAMESPACE for the same name compared case-blind. kInvalidParameter for an empty
// name or one holding a line break; kNoMoreItems once all 16,384 ids are given.
Result<std::uint32_t> register_message(std::string_view name);

// Makes the calling thread's queue deliver kTimer (wparam `id`, to `window` or as a thread
// message for window 0) every `period_ms` (at least 1) while no other message waits; a
// timer of the same window and id is replaced.
Win32Error set_timer(WindowHandle window, std::uint32_t id, std::uint32_t period_ms);

// Stops a timer of the calling thread; kInvalidParameter when there is no such timer.
Win32Error kill_timer(WindowHandle window, std::uint32_t id);

}  // namespace platform
