// RecordedSleeps: the platform's sleeps recorded instead of slept while the object lives. The
// platform sleeps through the nanosleep entry of its call table (platform/syscalls.h), so code
// that waits and tries again (a lock with retries, a store waiting for a lock) makes a series of
// sleeps that come here: a test checks how long the code meant to wait, and no time passes.
//
//   RecordedSleeps pauses([&](const std::vector<std::uint32_t>& so_far) {
//       if (so_far.size() == 2) release_the_lock();  // during the second pause
//   });
//   EXPECT_EQ(lock_with_retry(...), kGranted);
//   EXPECT_EQ(pauses.count(), 2u);
//
// One object at a time; like any swap of the table, only while no other thread sleeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

namespace quill::testing {

class RecordedSleeps {
  public:
    // Runs at each sleep, once it is recorded, with the sleeps so far.
    using OnSleep = std::function<void(const std::vector<std::uint32_t>& so_far)>;

    explicit RecordedSleeps(OnSleep on_sleep = {});
    ~RecordedSleeps();  // restores the call table: the platform sleeps again
    RecordedSleeps(const RecordedSleeps&) = delete;
    RecordedSleeps& operator=(const RecordedSleeps&) = delete;

    const std::vector<std::uint32_t>& ms() const { return ms_; }  // each sleep, in milliseconds
    std::size_t count() const { return ms_.size(); }
    std::uint32_t total_ms() const;

  private:
    static int record(const struct timespec* duration, struct timespec* remaining);

    OnSleep on_sleep_;
    std::vector<std::uint32_t> ms_;
};

}  // namespace quill::testing
