// Test support for an extension program against the host model in one process: the program's
// main runs on the test's thread behind the link, served by a host session whose answers come
// from the model (drawing, system variables, prompts, commands, LISP). The session gives the
// test binary's path as the program's, so the program finds its messages appended to the test
// binary, and sends the host's ASCII character table at start-up, as quillhost does.
//
// A program's test fixture derives from its test base and from ProgramHost:
//   class ProgramTest : public ::testing::Test, public qlk::testing::ProgramHost {
//     protected:
//       ProgramTest() : ProgramHost(cal_main, "calvex") {}
//   };
//   session_.add_action(HostAction::load());
//   call(0, {HostValue::make_string("1+2")});
//   run_program();
#pragma once

#include <string>

#include "hostlink/qlk_area.h"
#include "hostlink/qlk_setup.h"
#include "standins/host/link/host_session.h"
#include "standins/host/link/tests/in_process_host.h"
#include "standins/host/model/host_model.h"
#include "standins/host/model/lisp.h"
#include "standins/host/quillhost/model_answers.h"

namespace qlk::testing {

class ProgramHost {
  public:
    // The session's options: the test binary's path and the ASCII character table.
    static quillhost::HostSession::Options session_options();

  protected:
    // Installs the model's answers and attaches a fresh link to the session; the program is
    // `main`, started under the name `name`.
    ProgramHost(QelMain main, const char* name);
    // Puts the link back as at process start.
    ~ProgramHost();

    // Queues a call of function `code` with `arguments` for the program's next turn.
    void call(int code, quillhost::HostList arguments = {});

    // Runs the program until it ends (the session ends it when it has no more actions); its
    // exit code.
    int run_program();

    // True when a text the program printed holds `part`.
    bool printed(const std::string& part) const;

    quillhost::model::HostModel model_;
    quillhost::model::LispEvaluator lisp_{model_};
    quillhost::ModelAnswers answers_{model_, lisp_};
    quillhost::HostSession session_{session_options()};
    quillhost::testing::InProcessWakeup wakeup_{session_};
    AreaBytes area_{};

  private:
    QelMain main_;
    std::string name_;
};

}  // namespace qlk::testing
