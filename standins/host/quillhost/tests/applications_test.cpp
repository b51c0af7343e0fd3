// Programs run by the host across processes: the test program (hostlink/tests) loaded by name
// or path, its functions called from LISP with their result lists, listed and unloaded; and,
// with this test as a program on the in-process link, qel_appload, qel_applist, qel_invoke
// reaching the other process's function through the host, and qel_appunload; expressions of the
// utilities evaluated by the calculator stand-in (hostlink/tests), run as "calvex", in a third
// process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "hostlink/qel.h"
#include "standins/host/link/tests/in_process_host.h"
#include "standins/host/quillhost/applications.h"
#include "standins/host/quillhost/model_answers.h"
#include "testing/temp_dir.h"

namespace quillhost {
namespace {

using model::LispError;

const std::string kProgram = QEL_TEST_PROGRAM;
const std::string kProgramName = kProgram.substr(kProgram.rfind('/') + 1);

Applications::Options program_folder() {
    return {{kProgram.substr(0, kProgram.rfind('/'))}};
}

class ApplicationsTest : public ::testing::Test {
  protected:
    std::string run(const std::string& form) {
        return model::print_lisp(lisp_.evaluate(model::read_lisp(form).at(0)));
    }

    model::HostModel model_;
    model::LispEvaluator lisp_{model_};
    Applications programs_{model_, lisp_, program_folder()};
};

TEST_F(ApplicationsTest, LoadsCallsListsAndUnloads) {
    EXPECT_EQ(run("(appload \"" + kProgramName + "\")"), "\"" + kProgramName + "\"");
    EXPECT_EQ(run("(appload \"" + kProgramName + "\")"), "nil") << "loaded already";
    EXPECT_EQ(run("(applist)"), "(\"" + kProgramName + "\")");

    // Each call's result list, with the arguments as the program received them.
    const struct {
        const char* form;
        const char* result;
    } kCalls[] = {
        {"(c:qelecho \"hello\" 2)", "\"hello\""},
        {"(C:QELECHO 2.5)", "2.5"},
        {"(c:qelecho)", "nil"},
        {"(c:qellist 1 2.5 \"x\")", "((3) (1 2.5 \"x\") \"done\")"},
        {"(c:listaqel)", "((0) nil \"done\")"},
    };
    for (const auto& call : kCalls) EXPECT_EQ(run(call.form), call.result) << call.form;
    EXPECT_THROW(run("(qelecho 1)"), LispError) << "registered as C:QELECHO only";

    model_.add_answer(model::PromptAnswer::of(std::int32_t{4}));
    EXPECT_EQ(run("(c:qelask)"), "(0 4 0 74 0)")
        << "the program's own requests are answered; ERRNO holds 74 from the refused load";
    ASSERT_FALSE(model_.commands().empty());
    EXPECT_EQ(model_.commands().back().words.front(), "\"_LINE\"");

    EXPECT_EQ(run("(appunload \"" + kProgramName + "\")"), "\"" + kProgramName + "\"");
    EXPECT_EQ(run("(applist)"), "nil");
    EXPECT_THROW(run("(c:qelecho 1)"), LispError) << "gone with its program";
    EXPECT_EQ(run("(appunload \"" + kProgramName + "\")"), "nil");
}

TEST_F(ApplicationsTest, RefusesProgramsItCannotFind) {
    EXPECT_EQ(run("(appload \"no_such_program\")"), "nil");
    EXPECT_EQ(run("(appload \"/no/such/folder/program\")"), "nil");
    EXPECT_EQ(run("(appload \"../" + kProgramName + "\")"), "nil")
        << "a relative path is not looked up in the search path";
    EXPECT_TRUE(model_.applications().empty());
    EXPECT_EQ(model_.output().front(), "Application not found: no_such_program");
}

// The utilities load the calculator by the name calvex, and the host finds a program by its file
// name in the search path: the stand-in is linked into the test's folder under that name. A hard
// link (a copy when the folder is on another file system) keeps the name the program sees as its
// own, which a symbolic one would not, so both sides register the same handshake message.
class CalculatorTest : public quill::testing::TempDirTest {
  protected:
    void SetUp() override {
        std::error_code not_linked;
        std::filesystem::create_hard_link(QEL_CALCULATOR_DOUBLE, dir_.path("calvex"), not_linked);
        if (not_linked) std::filesystem::copy_file(QEL_CALCULATOR_DOUBLE, dir_.path("calvex"));
        dir_.leave("calvex");
    }
};

TEST_F(CalculatorTest, TheUtilitiesEvaluateExpressionsThroughCalvex) {
    model::HostModel model;
    model::LispEvaluator lisp{model};
    Applications programs{model, lisp, {{dir_.path(), program_folder().search_path[0]}}};
    const auto run = [&](const std::string& form) {
        return model::print_lisp(lisp.evaluate(model::read_lisp(form).at(0)));
    };
    ASSERT_EQ(run("(appload \"" + kProgramName + "\")"), "\"" + kProgramName + "\"");
    // The user answers CAL and an expression; the utilities load the calculator and invoke CAL.
    model.add_answer(model::PromptAnswer::keyword_of("CAL"));
    model.add_answer(model::PromptAnswer::of(std::string("2 * (3 + 0.5)")));
    EXPECT_EQ(run("(c:qelreal)"), "7.0");
    EXPECT_EQ(run("(applist)"), "(\"" + kProgramName + "\" \"calvex\")");

    // Loaded already (ERRNO 74) it is invoked as it is. A point is not a real: asked again.
    model.add_answer(model::PromptAnswer::keyword_of("cal"));
    model.add_answer(model::PromptAnswer::of(std::string("[1,2,3]")));
    model.add_answer(model::PromptAnswer::of(std::string("9/4")));
    EXPECT_EQ(run("(c:qelreal)"), "2.25");
    EXPECT_EQ(model.answers_left(), 0u);
    const auto& output = model.output();
    EXPECT_NE(std::find_if(output.begin(), output.end(),
                           [](const std::string& line) {
                               return line.find("does not give a number") != std::string::npos;
                           }),
              output.end());

    // Plain numbers still work; a cancelled expression ends the prompt.
    model.add_answer(model::PromptAnswer::of(4.5));
    EXPECT_EQ(run("(c:qelreal)"), "4.5");
    model.add_answer(model::PromptAnswer::keyword_of("CAL"));
    model.add_answer(model::PromptAnswer::cancel());
    EXPECT_EQ(run("(c:qelreal)"), "nil");
}

TEST_F(ApplicationsTest, OneProgramCallsAnotherThroughTheHost) {
    ASSERT_EQ(run("(appload \"" + kProgramName + "\")"), "\"" + kProgramName + "\"");
    EXPECT_EQ(run("(c:qelcall)"), "nil") << "its own function cannot be reached while it runs";
    ASSERT_NE(run("(appload \"" + kProgram + "\")"), "nil");
    EXPECT_EQ(run("(c:qelcall)"), "7") << "the first program reaches the second";
    EXPECT_EQ(run("(appunload \"" + kProgramName + "\")"), "\"" + kProgramName + "\"");
    EXPECT_EQ(run("(c:qelcall)"), "nil");
}

// This test is a program on the in-process link; the host it talks to runs other programs.
class ProgramRequestsTest : public testing::InProcessLinkTest {
  protected:
    void SetUp() override {
        answers_.install(session_);
        InProcessLinkTest::SetUp();
        start_link();
    }

    model::HostModel model_;
    model::LispEvaluator lisp_{model_};
    ModelAnswers answers_{model_, lisp_};
    Applications programs_{model_, lisp_, program_folder()};
};

TEST_F(ProgramRequestsTest, LoadsInvokesAndUnloadsAnotherProgram) {
    ASSERT_EQ(qel_appload(kProgramName.c_str()), RTNORM);
    EXPECT_EQ(qel_appload("no_such_program"), RTFAULT);
    QelItem* loaded = qel_applist();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::string(loaded->value.string), kProgramName);
    EXPECT_EQ(loaded->next, nullptr);
    qel_freelist(loaded);

    QelItem* arguments = qel_buildlist(RV_STRING, "C:QELLIST", RV_SHORT, 7, RV_STRING, "x", 0);
    QelItem* result = nullptr;
    ASSERT_EQ(qel_invoke(arguments, &result), RTNORM);
    qel_freelist(arguments);
    std::vector<int> types;
    for (const QelItem* item = result; item != nullptr; item = item->next)
        types.push_back(item->type);
    qel_freelist(result);
    EXPECT_EQ(types,
              (std::vector<int>{RV_LISTBEGIN, RV_LISTBEGIN, RV_SHORT, RV_LISTEND, RV_LISTBEGIN,
                                RV_SHORT, RV_STRING, RV_LISTEND, RV_STRING, RV_LISTEND}));

    EXPECT_EQ(qel_appunload(kProgramName.c_str()), RTNORM);
    EXPECT_EQ(qel_applist(), nullptr);
    arguments = qel_buildlist(RV_STRING, "C:QELECHO", RV_SHORT, 1, 0);
    EXPECT_EQ(qel_invoke(arguments, &result), RTFAULT) << "no program defines it any more";
    qel_freelist(arguments);
}

}  // namespace
}  // namespace quillhost
