// The script language: statements, expected output and the failures a script reports.
#include <gtest/gtest.h>

#include "platform/menus.h"
#include "platform/window.h"
#include "standins/host/quillhost/script.h"

namespace quillhost {
namespace {

// Each script line is echoed under its own prefix, its output follows, and a failure adds a line
// starting with "***". The runner carries on after a failure, so one script can hold several and
// the exact transcript shows where each arose.
TEST(ScriptTest, ExpectationsAndFailures) {
    model::HostModel model;
    ScriptRunner runner(model);
    // The "=" lines check the output of the expression before them, in order. "(+ a 1)" gives 3,
    // so "= 4" fails, while the error text of "(car 1)" counts as ordinary output and can be
    // expected like a value.
    runner.run(R"(# a comment, then a blank line

(setq a 2)
= 2
(+ a 1)
= 4
(car 1)
= ; error: bad argument type: consp
= nothing more
answer sideways 3
answer pick FFFF 1,2
answer event 0 1,2
LINE 0,0 !a ""
LINE 0,0 !nosymbol ""
)");
    // The comment, the blank line and an expectation that holds leave no entry: "= 2" is absent
    // here, and only the failed "= 4" and "= nothing more" show up.
    const std::vector<std::string> expected = {
        "Command: (setq a 2)",
        "2",
        "Command: (+ a 1)",
        "3",
        "*** expected 4, got 3",
        "Command: (car 1)",
        "; error: bad argument type: consp",
        "*** expected nothing more, got nothing",
        "Answer: sideways 3",
        "*** bad answer: sideways 3",
        "Answer: pick FFFF 1,2",
        "*** a pick needs an entity's handle and a point",
        "Answer: event 0 1,2",
        "*** an event needs a type and a value",
        "Command: LINE 0,0 !a \"\"",
        "Command: LINE 0,0 !nosymbol \"\"",
        "*** no value for !nosymbol",
    };
    EXPECT_EQ(runner.transcript(), expected);
    // One failure for each "***" entry above; the evaluation error of "(car 1)" is not among them
    // because the script expected it.
    EXPECT_EQ(runner.failures(), 6);
    // Fatal on a mismatch, because the next check indexes the first command. The expressions add
    // no commands.
    ASSERT_EQ(model.commands().size(), 2u);
    // The words arrive evaluated: 0,0 gains a zero z, !a becomes the 2 set by the earlier setq,
    // and text keeps its quotes.
    EXPECT_EQ(model.commands()[0].words,
              (std::vector<std::string>{"\"LINE\"", "0,0,0", "2", "\"\""}));
}

TEST(ScriptTest, AnswersReachThePrompts) {
    model::HostModel model;
    model.make_entity({{0, std::string("POINT")}, {10, model::Point{1, 1, 0}}});
    // The handle is read back from the drawing, so the script does not depend on how the model
    // numbers its entities.
    const std::string handle = model.drawing().entity(model.drawing().last())->handle;
    ScriptRunner runner(model);
    runner.run(
        "answer point 1,2\nanswer int 7\nanswer keyword Yes\nanswer empty\nanswer cancel\n"
        "answer pick " +
        handle + " 1,1\nanswer event 2 97\n");
    EXPECT_EQ(runner.failures(), 0);
    // Each ask takes the next queued answer, so these checks must stay in the order of the script
    // lines. The point 1,2 gets z 0.
    EXPECT_EQ(model.ask({}).value, model::GroupValue(model::Point{1, 2, 0}));
    EXPECT_EQ(model.ask({}).value, model::GroupValue(std::int32_t{7}));
    EXPECT_EQ(model.ask({}).keyword, "Yes");
    EXPECT_EQ(model.ask({}).kind, model::PromptAnswer::Kind::kEmpty);
    EXPECT_EQ(model.ask({}).kind, model::PromptAnswer::Kind::kCancel);
    const model::PromptAnswer pick = model.ask({});
    // The script names the entity by its handle, but the prompt receives the entity itself.
    EXPECT_EQ(pick.value, model::GroupValue(model.drawing().last()));
    EXPECT_EQ(pick.pick, (model::Point{1, 1, 0}));
    EXPECT_EQ(model.ask({}).event, 2);
    EXPECT_EQ(model.answers_left(), 0u);
}

// A display that answers every step with its words reversed, and refuses "bad".
class ReversingDisplay : public ScriptDisplay {
  public:
    // An empty result means success; any other text becomes the "***" line and counts as a
    // failure. Replies are added to the transcript and can be checked by "=" lines.
    std::string send(const std::string& step, std::vector<std::string>& replies) override {
        if (step == "bad") return "bad display request: bad";
        replies.push_back(std::string(step.rbegin(), step.rend()));
        return {};
    }
};

TEST(ScriptTest, DisplayLinesPrintTheirRepliesOrFail) {
    model::HostModel model;
    ScriptRunner runner(model);
    // Without a step a dialog or display line is refused, not run as a host command.
    runner.run("display 67\ndisplay\ndialog\ndialog run main\n");
    EXPECT_EQ(runner.transcript(),
              (std::vector<std::string>{"Display: 67", "*** no display driver (--display)",
                                        "Display: ", "*** a display line needs a request",
                                        "Dialog: ", "*** a dialog line needs a step",
                                        "Dialog: run main", "*** no dialog service"}));
    EXPECT_TRUE(model.commands().empty());

    // Declared before the runner that is given its address, so it is destroyed after it.
    ReversingDisplay display;
    ScriptRunner with_display(model);
    with_display.set_display(&display);
    // The spaces after "display" are dropped, so the step is "5 s2=1" and its reversal "1=2s 5"
    // matches. The two failures are the refused "bad" and 75, which comes back as 57.
    with_display.run("display   5 s2=1\n= 1=2s 5\ndisplay bad\ndisplay 75\n= 75\n");
    const std::vector<std::string> expected = {
        "Display: 5 s2=1",
        "1=2s 5",
        "Display: bad",
        "*** bad display request: bad",
        "Display: 75",
        "57",
        "*** expected 75, got 57",
    };
    EXPECT_EQ(with_display.transcript(), expected);
    EXPECT_EQ(with_display.failures(), 2);
}

// The window procedure is a plain function with no test state of its own, so it records commands
// in this shared list.
std::vector<std::uintptr_t>& menu_commands() {
    static std::vector<std::uintptr_t> commands;
    return commands;
}

std::intptr_t menu_window_procedure(platform::WindowHandle window, std::uint32_t id,
                                    std::uintptr_t wparam, std::intptr_t lparam) {
    // The whole wparam is kept, so the comparison with 7 also fails if any higher bits are set.
    if (id == platform::message::kCommand) menu_commands().push_back(wparam);
    return platform::default_window_procedure(window, id, wparam, lparam);
}

TEST(ScriptTest, MenuLinesChooseAnEnabledCommandOfTheWindowOfAClass) {
    ASSERT_EQ(platform::register_window_class({"ScriptMenuWindow", &menu_window_procedure, 0}),
              platform::Win32Error::kSuccess);
    const auto window = platform::create_window("ScriptMenuWindow", "", 0);
    // Stops the test here on failure, since the window is dereferenced below.
    ASSERT_TRUE(window.ok());
    const platform::MenuHandle menu = platform::create_popup_menu();
    ASSERT_EQ(platform::append_menu(menu, 0, 7, "&Guardar"), platform::Win32Error::kSuccess);
    ASSERT_EQ(platform::append_menu(menu, platform::menu_flag::kGrayed, 8, "&Imprimir"),
              platform::Win32Error::kSuccess);
    ASSERT_EQ(platform::set_menu(*window, menu), platform::Win32Error::kSuccess);
    model::HostModel model;
    ScriptRunner runner(model);
    // "menu x -7" is refused for its form before any window is looked up, as its message shows.
    // The class alone lists the items, the grayed 8 included, though choosing 8 fails.
    runner.run(
        "menu ScriptMenuWindow 7\nmenu ScriptMenuWindow 8\nmenu NoSuchWindow 7\nmenu x -7\n"
        "menu ScriptMenuWindow\n= 7 &Guardar\n= 8 &Imprimir\n");
    const std::vector<std::string> expected = {
        "Menu: ScriptMenuWindow 7",
        "Menu: ScriptMenuWindow 8",
        "*** menu: the window's menu has no enabled command 8",
        "Menu: NoSuchWindow 7",
        "*** menu: no window of the class NoSuchWindow",
        "Menu: x -7",
        "*** a menu line needs a window class and a command number, or the class alone",
        "Menu: ScriptMenuWindow",
        "7 &Guardar",
        "8 &Imprimir",
    };
    EXPECT_EQ(runner.transcript(), expected);
    // Only the enabled item reached the window procedure; the refused lines and the listing sent
    // no command.
    EXPECT_EQ(menu_commands(), std::vector<std::uintptr_t>{7});
    (void)platform::destroy_window(*window);
}

}  // namespace
}  // namespace quillhost
