// Internal to the platform layer: the process's endpoint for posts from other processes.
//
// The endpoint is a datagram socket "msg-<pid>.sock" in the runtime directory with a receiving
// thread. A post is one 20-byte datagram, little-endian:
//   offset 0   u32  target kind: 1 a thread, 2 a window
//   offset 4   u32  the target's ThreadId or WindowHandle
//   offset 8   u32  message id
//   offset 12  u32  wparam
//   offset 16  i32  lparam
// The receiver takes the sender's credentials from the kernel (SO_PASSCRED), drops datagrams of
// another user, of the wrong size or kind, and posts to targets it does not have, and delivers
// the others marked with the sender's process id.
#pragma once

#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/messages.h"
#include "platform/process.h"

namespace platform::detail {

enum class PostTarget : std::uint32_t { kThread = 1, kWindow = 2 };

// Makes the process reachable (once; later calls return the first outcome). On its first
// start it also removes the sockets and window entries of processes that are gone.
Win32Error start_endpoint();

// Sends a post to process `process`; kInvalidThreadId (kInvalidWindowHandle for a window) when
// it has no endpoint; kNotEnoughQuota when its endpoint is full (it has stopped reading);
// kInvalidParameter when wparam or lparam do not fit in 32 bits.
Win32Error post_to_process(ProcessId process, PostTarget kind, std::uint32_t target,
                           const Message& message);

// The path of the endpoint socket of process `process`.
Result<std::string> endpoint_path(ProcessId process);

// Removes the socket and the entries of the process's windows (when the process ends).
void remove_endpoint();

// The process of a thread of any process, from /proc; 0 when there is no such thread.
ProcessId process_of_thread(ThreadId thread);

}  // namespace platform::detail
