// A host played on the program's own thread: each hand-over of the request area runs the next
// scripted step, which checks what the program sent and writes the answer. Requests 4 (printed
// texts) are answered 4 and recorded without a step; requests 1000 (leaving) and 500 (fatal
// error), which get no answer, take no step either. Every hand-over's bytes are kept, so tests
// compare transcripts.
//
//   host.then([](qlk::Area area) { EXPECT_EQ(qlk::code(area), -1); answer_first(area); });
//   EXPECT_EQ(qel_init(1, argv), RTNORM);
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "hostlink/qlk_area.h"
#include "hostlink/qlk_link.h"

namespace qlk::testing {

// What end_process throws in place of ending the test binary.
struct ProcessEnded {
    int exit_code;
};

class ScriptedHost : public Wakeup {
  public:
    using Step = std::function<void(Area area)>;

    // Queues a step for the next hand-over that is not a request 4.
    ScriptedHost& then(Step step);
    // Queues a step that answers with `code` and leaves the rest of the area as it is.
    ScriptedHost& answer(int code);
    // After the queued steps, the host is gone: the next wait fails.
    ScriptedHost& vanish();

    bool signal_host() override;
    bool wait_host() override;
    void close_buffer() override { closed = true; }
    [[noreturn]] void end_process(int exit_code) override { throw ProcessEnded{exit_code}; }

    bool steps_left() const { return !steps_.empty(); }

    std::vector<AreaBytes> handed;     // the area at every hand-over, requests 4 included
    std::vector<std::string> printed;  // texts of requests 4
    bool closed = false;

  private:
    std::deque<Step> steps_;
    bool lost_ = false;
    bool vanish_after_steps_ = false;
};

// Test fixture: a fresh link on an area of its own with a scripted host, past its first answer
// (as after qel_init), the test binary's message file open (the link's texts), and a user-interface
// script installed, empty: a test that makes a box adds its answer, and the box is in the UI log.
class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    Area area() { return Area(area_.data(), kAreaSize); }

    AreaBytes area_{};
    ScriptedHost host;
};

// Writes a 0-terminated string slot.
void put_string_slot(Area area, int slot, const std::string& text);

// The first answer to request -1: host version 13 in slot 0 and `path` in slot 3.
void answer_first_contact(Area area, const std::string& path);

}  // namespace qlk::testing
