// The name of a named object (semaphore, event) that only the running test of this process
// meets: "<prefix>-<pid>-<test name><suffix>", so tests run in parallel, and one test after
// another in one process, never open each other's objects.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace platform {

inline std::string test_object_name(std::string_view prefix, std::string_view suffix = "") {
    std::string name(prefix);
    name += "-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    name += suffix;
    return name;
}

}  // namespace platform
