// Both sides of the link on one thread: a wake-up whose host session serves each hand-over at
// once, and a fixture that opens the test binary's messages, attaches the link to the session
// and can start it with qel_init. The program's end comes back as a ProgramEnded exception.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hostlink/qel.h"
#include "hostlink/qlk_link.h"
#include "msgfile/xmf.h"
#include "platform/module_path.h"
#include "standins/host/link/host_session.h"

namespace quillhost::testing {

struct ProgramEnded {
    int exit_code;
};

class InProcessWakeup : public qlk::Wakeup {
  public:
    explicit InProcessWakeup(HostSession& session) : session_(session) {}
    bool signal_host() override {
        if (lost_) return false;
        session_.serve(qlk::current_area());
        return true;
    }
    bool wait_host() override { return !lost_; }
    void close_buffer() override {}
    [[noreturn]] void end_process(int exit_code) override { throw ProgramEnded{exit_code}; }

    // From now on every hand-over fails, as with a host that has gone.
    void lose_host() { lost_ = true; }

  private:
    HostSession& session_;
    bool lost_ = false;
};

class InProcessLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qlk::reset_link();
        const auto self = platform::executable_path();
        ASSERT_TRUE(self.ok());
        ASSERT_NE(xmf_open(self->c_str(), nullptr), -1);
        qlk::use_area(area_.data(), &wakeup_);
    }
    void TearDown() override {
        qlk::reset_link();
        xmf_close();
    }

    // The start-up handshake, as a program's main does it first.
    void start_link() {
        char path[] = "qeltest";
        char* argv[] = {path, nullptr};
        ASSERT_EQ(qel_init(1, argv), RTNORM);
    }

    static HostSession::Options options() {
        HostSession::Options options;
        options.program_path = "C:\\QUILL\\QELTEST.EXE";
        options.char_table = host_char_table();
        return options;
    }

    // Answers request `code` with `reply`, keeping the area and the list it came with.
    void answer(int code, HostReply reply) {
        session_.set_answer(code, [this, reply](const HostRequest& request) {
            std::copy(request.area.begin(), request.area.end(), sent_.begin());
            sent_values_ = request.values;
            return reply;
        });
    }

    // True when a printed text holds `part`.
    bool printed(const std::string& part) const {
        for (const std::string& text : session_.printed()) {
            if (text.find(part) != std::string::npos) return true;
        }
        return false;
    }

    HostSession session_{options()};
    InProcessWakeup wakeup_{session_};
    qlk::AreaBytes area_{};
    qlk::AreaBytes sent_{};  // the area of the request answered last by answer()
    HostList sent_values_;   // and the list it carried
};

}  // namespace quillhost::testing
