// The program lock: one process-wide recursive critical section. A thread that holds it may
// enter again; it is free once every enter has its leave.
#pragma once

namespace platform {

void enter_program_lock();
void leave_program_lock();  // only by the thread that holds it

// Holds the program lock for its lifetime.
class ProgramLockGuard {
  public:
    ProgramLockGuard() { enter_program_lock(); }
    ~ProgramLockGuard() { leave_program_lock(); }
    ProgramLockGuard(const ProgramLockGuard&) = delete;
    ProgramLockGuard& operator=(const ProgramLockGuard&) = delete;
};

}  // namespace platform
