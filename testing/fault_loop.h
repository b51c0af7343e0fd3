// The fault loop over the platform's call table: fail the Nth call for N = 1, 2, ... until a run
// of a scenario meets no fault, once only or from that call on, so every failure path of the
// scenario runs. What a run may not leave behind is read by os_resources.h; fault_loop_checks.h
// runs the loop with that check after every run.
//
//   FaultLoop loop(EIO);
//   for (int n = 1; loop.arm(n, FaultLoop::kOnce); ++n) { ...run...; loop.disarm(); ...check... }
//
// or, with the outcome checked after each run and the calls that were failed collected:
//
//   const FaultReport report = fail_every_call(EIO, [&] { return scenario(); },
//                                              [&](Win32Error outcome) { ...check... });
//   EXPECT_TRUE(report.failed("shm_open"));  // the service goes through the table for it
//
// Only the calls of the thread that armed the loop count and fail: the threads a scenario starts
// (a listener, a connection's thread) run on the real calls, so the count of a run does not
// depend on how they interleave with it. Every entry of the table that answers -1 or null and
// sets errno is wrapped, except the futex calls (their failures only make a waiter look again)
// and the calls of reaping and of the endpoint's receiving thread. The calls that release a
// resource (close, closedir, munmap) are made and then reported as failed, as an interrupted
// close on Linux releases the descriptor anyway; so an injected failure leaks nothing by itself.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quill::testing {

class FaultLoop {
  public:
    enum Persistence { kOnce, kFromThenOn };

    // Wraps the entries of the table but those `spared` (by name); they make the real calls
    // until the loop is armed.
    explicit FaultLoop(int errno_value, const std::set<std::string>& spared = {});
    ~FaultLoop();  // puts the call table back as it was
    FaultLoop(const FaultLoop&) = delete;
    FaultLoop& operator=(const FaultLoop&) = delete;

    // Makes call number `fail_at` (counted from 1) of the calling thread fail, and with
    // kFromThenOn every later one too. Returns false, without arming, once the previous run
    // ended before reaching its fault: the loop is done.
    bool arm(int fail_at, Persistence persistence);

    // Stops failing and counting; true when the run that just ended met its fault.
    bool disarm();

    // The entries (by their names in the table: "open", "mmap", ...) failed so far.
    const std::set<std::string>& failed_calls() const;
};

// What fail_every_call saw.
struct FaultReport {
    int faulted_runs = 0;                // the runs that met their fault, of both kinds
    std::set<std::string> failed_calls;  // the entries that were failed in any of them

    bool failed(const std::string& entry) const { return failed_calls.count(entry) != 0; }
};

// Runs `scenario` with each of its calls failing with `errno_value`, first once only and then
// from that call on, until a run meets no fault; after each run, with the real calls back,
// passes its outcome to `check` (under a trace naming the failed call).
template <class Scenario, class Check>
FaultReport fail_every_call(int errno_value, Scenario&& scenario, Check&& check) {
    FaultReport report;
    for (const auto persistence : {FaultLoop::kOnce, FaultLoop::kFromThenOn}) {
        FaultLoop loop(errno_value);
        for (int n = 1; loop.arm(n, persistence); ++n) {
            auto outcome = scenario();
            report.faulted_runs += loop.disarm() ? 1 : 0;
            SCOPED_TRACE(std::string(persistence == FaultLoop::kOnce ? "call " : "calls from ") +
                         std::to_string(n) + " failed");
            check(outcome);
        }
        report.failed_calls.insert(loop.failed_calls().begin(), loop.failed_calls().end());
    }
    return report;
}

}  // namespace quill::testing
