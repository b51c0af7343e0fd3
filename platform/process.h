// Processes: starting a program detached (CreateProcess), opening a process by id
// (OpenProcess), asking whether it is alive, waiting for its end, ending it (TerminateProcess)
// and ending the calling process (ExitProcess), or the program as the C library's exit does.
//
// A process is followed through a pidfd, so a handle keeps naming the same process even after
// its id is used again. A program started here is this process's child: a handle that is
// closed while the child still runs leaves it to a reaping thread, so no ended child lingers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform {

class Waitable;

// The system's number for a process.
using ProcessId = std::uint32_t;

// The calling process's id.
ProcessId current_process_id();

// The id of the process that started the calling one (while it lives; once it has ended, the
// process that took its children over).
ProcessId parent_process_id();

// One handle to a process. Move-only; the destructor closes the handle (the process runs on).
class Process {
  public:
    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // Starts the program `path` ("/" or "\" separators, found case-blind) with `arguments`
    // after its own path, in a session of its own (detached from the terminal), with the
    // caller's environment and directory, standard input and output on /dev/null and standard
    // error shared, and none of the caller's other descriptors. Failures, as the callers map
    // them:
    //   no such file                          kFileNotFound
    //   no such directory on the way          kPathNotFound
    //   too many open files                   kTooManyOpenFiles
    //   not executable, a directory           kAccessDenied
    //   not enough memory                     kNotEnoughMemory
    //   environment too large                 kBadEnvironment
    //   not a program the system can run      kBadFormat
    //   anything else                         another error
    static Result<Process> start(std::string_view path,
                                 std::span<const std::string> arguments = {});

    // Opens the process `id`; kInvalidParameter when there is none (or it has ended and been
    // reaped).
    static Result<Process> open(ProcessId id);

    bool is_open() const { return pidfd_ >= 0; }
    ProcessId id() const { return id_; }

    // True while the process runs; false once it has ended (or the handle is not open).
    bool alive() const;

    // Waits up to `timeout_ms` (0: only test; kInfinite: no limit) for the end of the process.
    // kSuccess once it has ended, kWaitTimeout, or a failure.
    Win32Error wait(std::uint32_t timeout_ms) const;

    // Ends the process at once (through its pidfd, so never another process that took its id).
    // kSuccess, also when it had already ended; kInvalidHandle when the handle is not open.
    // Its end is seen through wait() as any other.
    Win32Error terminate() const;

  private:
    friend class Waitable;
    void close();

    int pidfd_ = -1;
    ProcessId id_ = 0;
    bool child_ = false;  // started here: reaped when it ends
};

// Ends the calling process at once with `exit_code` (the layer's endpoint is removed and
// standard streams are flushed first; other threads do not run on, destructors do not run).
[[noreturn]] void exit_process(std::uint32_t exit_code);

// Ends the program with `status` as the C library's exit does (the functions registered with
// atexit and the destructors of static objects run, streams are flushed), through the call
// table's exit entry. A replacement entry that returns makes it abort.
[[noreturn]] void end_program(int status);

}  // namespace platform
