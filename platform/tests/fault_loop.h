// The fault loop for the platform layer: fail the Nth system call for N = 1, 2, ... until a run
// of a scenario meets no fault, once only or from that call on, so every failure path of the
// scenario runs.
//
//   FaultLoop loop(EIO);
//   for (int n = 1; loop.arm(n, FaultLoop::kOnce); ++n) { ...run...; loop.disarm(); ...check... }
//
// Every entry of the call table that answers -1 or null and sets errno is wrapped, except the
// futex calls (their failures only make a waiter look again) and the calls of the endpoint's
// receiving thread and of reaping, which run beside the scenario. The calls
// that release a resource (close, closedir, munmap) are made and then reported as failed, as an
// interrupted close on Linux releases the descriptor anyway; so an injected failure leaks
// nothing by itself.
#pragma once

namespace platform::testing {

class FaultLoop {
  public:
    enum Persistence { kOnce, kFromThenOn };

    explicit FaultLoop(int errno_value);
    ~FaultLoop();  // restores the call table
    FaultLoop(const FaultLoop&) = delete;
    FaultLoop& operator=(const FaultLoop&) = delete;

    // Wraps the table so that call number `fail_at` (counted from 1) fails, and with
    // kFromThenOn every later one too. Returns false, without arming, once the previous run
    // ended before reaching its fault: the loop is done.
    bool arm(int fail_at, Persistence persistence);

    // Puts the real calls back; true when the run that just ended met its fault.
    bool disarm();
};

}  // namespace platform::testing
