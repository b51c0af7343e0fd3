// Runs a test's code on a thread of its own and waits for it: for what a fresh thread sees
// (no handler frames yet, null thread words) and for code that must run outside any frame.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/thread.h"

inline void on_new_thread(std::function<void()> body) {
    auto thread = platform::Thread::start(
        [](void* argument) -> std::uint32_t {
            (*static_cast<std::function<void()>*>(argument))();
            return 0;
        },
        &body);
    ASSERT_TRUE(thread);
    ASSERT_TRUE(thread->join());
}
