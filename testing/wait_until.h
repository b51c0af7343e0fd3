// Waiting, in a test, for what other threads or processes do: `done` is asked every 2 ms until
// it holds or `limit` has passed, so a test waits no longer than it has to and never sleeps a
// fixed time on a guess. Returns `done`'s last answer.
//
//   EXPECT_TRUE(quill::testing::wait_until([&] { return service.ended(); }));
//
// It sleeps through the C++ library, never through the platform's call table.
#pragma once

#include <chrono>
#include <thread>

namespace quill::testing {

template <class Done>
bool wait_until(Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace quill::testing
