// The program against the host model in one process: calvex's main runs on the test's thread
// behind the link, served by a host session whose answers come from the model. Its names and
// loads, the fall-back dispatch, and the registry's refusals, which no expression can reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "hostlink/apu.h"
#include "hostlink/qlk_link.h"
#include "hostlink/tests/program_host.h"
#include "programs/calvex/cal_builtins.h"
#include "programs/calvex/cal_language.h"
#include "programs/calvex/cal_program.h"
#include "standins/host/link/tests/in_process_host.h"
#include "standins/host/quillhost/applications.h"
#include "standins/host/quillhost/model_answers.h"

namespace calvex::testing {
namespace {

using quillhost::HostAction;
using quillhost::HostList;
using quillhost::HostSession;
using quillhost::HostValue;

// This process as a program linked in-process to `session`, started with qel_init and with its
// message file open.
struct LinkedProgram {
    explicit LinkedProgram(HostSession& session) : wakeup(session) {
        qlk::reset_link();
        qlk::use_area(area.data(), &wakeup);
        char name[] = "client";
        char* argv[] = {name, nullptr};
        started = qel_init(1, argv) == RTNORM && xmf_open(qel_program_path(), nullptr) != -1;
    }
    ~LinkedProgram() {
        xmf_close();
        qlk::reset_link();
    }

    quillhost::testing::InProcessWakeup wakeup;
    qlk::AreaBytes area{};
    bool started = false;
};

class ProgramTest : public ::testing::Test, public qlk::testing::ProgramHost {
  protected:
    ProgramTest() : ProgramHost(cal_main, "calvex") {}
};

TEST_F(ProgramTest, EveryLoadDefinesTheNamesAndTheBuiltInsAreRegisteredOnce) {
    session_.add_action(HostAction::load());
    session_.add_action(HostAction::unload());
    session_.add_action(HostAction::load());
    call(0, {HostValue::make_string("1+2")});    // the English name
    call(2, {HostValue::make_string("[1,2]")});  // the localised name, after a reload
    call(1, {HostValue::make_string("1.0+2")});
    run_program();

    const auto& functions = session_.functions();
    ASSERT_EQ(functions.size(), 8u);
    const std::pair<const char*, int> expected[] = {
        {"CAL", 0}, {"CALCULA", 2}, {"C:CAL", 1}, {"C:CALCULA", 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(functions[i].name, expected[i].first);
        EXPECT_EQ(functions[i].code, expected[i].second);
        EXPECT_EQ(functions[i + 4].name, expected[i].first) << "the second load defines again";
    }
    EXPECT_FALSE(printed("already registered"));
    const std::vector<HostList>& results = session_.results();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], HostList{HostValue::make_short(3)});
    EXPECT_EQ(results[1], HostList{HostValue::make_point(1, 2, 0)});
    EXPECT_EQ(results[2], HostList{HostValue::make_real(3.0)});
}

TEST_F(ProgramTest, AnArgumentOtherThanOneStringIsRefusedWithoutAValue) {
    session_.add_action(HostAction::load());
    call(0, {HostValue::make_string("1"), HostValue::make_string("2")});
    call(0, {HostValue::make_short(5)});
    call(0, {HostValue::make_string("4/2")});
    run_program();
    ASSERT_EQ(session_.results().size(), 1u) << "only the last call answers";
    EXPECT_EQ(session_.results()[0], HostList{HostValue::make_real(2.0)});
    int refusals = 0;
    for (const std::string& text : session_.printed()) {
        refusals += text.find("The calculator expression must be a string.") == 0;
    }
    EXPECT_EQ(refusals, 2);
}

TEST_F(ProgramTest, ACodeWithoutAHandlerFailsAndTheProgramGoesOn) {
    session_.add_action(HostAction::load());
    call(7, {HostValue::make_string("1")});
    call(0, {HostValue::make_string("2*3")});
    run_program();
    ASSERT_EQ(session_.results().size(), 1u);
    EXPECT_EQ(session_.results()[0], HostList{HostValue::make_short(6)});
    EXPECT_NE(std::find(session_.outcomes().begin(), session_.outcomes().end(), 3),
              session_.outcomes().end())
        << "the unserved call's turn reports a failure";
}

TEST_F(ProgramTest, ALostLinkIsReportedOnTheStandardOutputAndEndsTheProgram) {
    session_.add_action(HostAction::load());
    call(0, {HostValue::make_string("getvar(aperture)")});
    // The host goes while it answers the variable.
    session_.set_answer(6, [this](const quillhost::HostRequest&) {
        wakeup_.lose_host();
        return quillhost::HostReply{4, {HostValue::make_real(10.0)}};
    });
    ::testing::internal::CaptureStdout();
    const int exit_code = run_program();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("calvex: the link to Quillmark was lost (code -"), std::string::npos) << out;
    EXPECT_EQ(exit_code, 1);
}

// Another program has an expression evaluated: the utility library loads calvex through the host
// and invokes its CAL; quillhost's program runner starts the real calvex. An expression that
// fails there answers nil, and the utility asks again.
TEST(ThroughTheHostTest, AnotherProgramEvaluatesAnExpressionWithCalvex) {
    quillhost::model::HostModel model;
    quillhost::model::LispEvaluator lisp{model};
    quillhost::ModelAnswers answers{model, lisp};
    quillhost::Applications programs(model, lisp, {{CALVEX_DIR}});
    HostSession session(qlk::testing::ProgramHost::session_options());
    answers.install(session);
    const LinkedProgram client(session);
    ASSERT_TRUE(client.started);

    model.add_answer(quillhost::model::PromptAnswer::of(std::string("1/0")));
    model.add_answer(quillhost::model::PromptAnswer::of(std::string("2*[1,2,3]")));
    double point[3] = {};
    EXPECT_EQ(apu_eval_expression(RV_POINT3D, point), RTNORM);
    EXPECT_EQ(point[0], 2.0);
    EXPECT_EQ(point[1], 4.0);
    EXPECT_EQ(point[2], 6.0);
    bool division_reported = false;
    for (const std::string& text : model.output()) {
        division_reported = division_reported || text.find("Division by 0") != std::string::npos;
    }
    EXPECT_TRUE(division_reported);
    EXPECT_EQ(model.answers_left(), 0u);
}

// The registry's refusals, each printed with its message. The registry lives for the process, so
// each scenario runs in a child of its own.
void register_and_exit(int expected_error, void (*scenario)()) {
    HostSession session(qlk::testing::ProgramHost::session_options());
    const LinkedProgram program(session);
    scenario();
    const bool shown = !session.printed().empty() &&
                       session.printed().front().find("Calculator error") != std::string::npos;
    std::_Exit(program.started && cal_error_number() == expected_error && shown ? 0 : 1);
}

void noop() {}

TEST(RegistryDeathTest, RefusesBadNamesDuplicatesAndAFullRegistry) {
    using ::testing::ExitedWithCode;
    EXPECT_EXIT(register_and_exit(46, [] { cal_register_function(nullptr, noop); }),
                ExitedWithCode(0), "");
    EXPECT_EXIT(register_and_exit(46, [] { cal_register_function("F", nullptr); }),
                ExitedWithCode(0), "");
    EXPECT_EXIT(register_and_exit(
                    47, [] { cal_register_function("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFG", noop); }),
                ExitedWithCode(0), "");
    EXPECT_EXIT(register_and_exit(42, [] { cal_register_function("1ABC", noop); }),
                ExitedWithCode(0), "");
    EXPECT_EXIT(register_and_exit(42, [] { cal_register_function("AB-C", noop); }),
                ExitedWithCode(0), "");
    EXPECT_EXIT(register_and_exit(60,
                                  [] {
                                      cal_register_function("twice", noop);
                                      cal_register_function("TWICE", noop);
                                  }),
                ExitedWithCode(0), "");
    // The built-ins take 61 entries; 139 more fill the registry, and one more is refused.
    EXPECT_EXIT(register_and_exit(44,
                                  [] {
                                      cal_register_builtins();
                                      for (int i = 0; i < 139; ++i) {
                                          const std::string name = "F" + std::to_string(i);
                                          cal_register_function(name.c_str(), noop);
                                      }
                                      if (cal_error_number() != 0) std::_Exit(2);
                                      cal_register_function("ONE_MORE", noop);
                                  }),
                ExitedWithCode(0), "");
}

}  // namespace
}  // namespace calvex::testing
