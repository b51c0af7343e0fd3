// The user-interface script of one test: installed empty with the UI log cleared, steps added as
// the test goes, and at its end checked to have been taken whole without a failure, then
// removed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui_script.h"

namespace platform::testing {

class ScriptedUi {
  public:
    ScriptedUi() {
        clear_ui_log();
        EXPECT_EQ(install_ui_script({}), Win32Error::kSuccess);
    }
    ~ScriptedUi() {
        EXPECT_TRUE(take_ui_failures().empty());
        EXPECT_TRUE(ui_steps_left().empty());
        remove_ui_script();
    }
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    void steps(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            ASSERT_EQ(add_ui_step(line), Win32Error::kSuccess) << line;
        }
    }
};

}  // namespace platform::testing
