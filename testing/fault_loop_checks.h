// The checks the fault loops share: that no run of a scenario left anything of the operating
// system behind, and that the calls a service makes were failed through the table.
//
//   const FaultReport report = fail_every_call_leaving_nothing(
//       EIO, [&] { return scenario(); }, [&](Win32Error outcome) { ...check, clean up... });
//   expect_failed(report, {"open", "close"});
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "testing/fault_loop.h"
#include "testing/os_resources.h"

namespace quill::testing {

// fail_every_call, with what the process holds taken before the first run and compared after
// `check` of each run: whatever a run made, `check` must have removed or the run released.
template <class Scenario, class Check>
FaultReport fail_every_call_leaving_nothing(int errno_value, Scenario&& scenario, Check&& check) {
    const OsResources before = OsResources::now();
    // Qualified: a test's own namespace may wrap this under the loop's name.
    return quill::testing::fail_every_call(errno_value, scenario, [&](auto& outcome) {
        check(outcome);
        EXPECT_EQ(leaked(before, OsResources::now()), "");
    });
}

// Whether each of `entries` was failed: a service that bypassed the table for one of them would
// never see its failure.
inline void expect_failed(const FaultReport& report, std::initializer_list<const char*> entries) {
    for (const char* entry : entries) EXPECT_TRUE(report.failed(entry)) << entry;
}

}  // namespace quill::testing
