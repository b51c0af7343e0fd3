// The fake host of the frame's tests with render.xmx open, its text screen (entry 13) and the
// ending of dialogs (entry 49) recorded too, and the exchange's error state cleared.
#pragma once

#include <string>
#include <vector>

#include "render/frame/tests/fake_host.h"

class ExchangeHostTest : public MessageFileHostTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    static std::vector<std::string>& shown();          // entry 13's texts
    static std::vector<std::pair<int, int>>& ended();  // entry 49: dialog, status
};
