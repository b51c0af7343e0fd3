// The invocation and the dispatcher against the fake host and the handler doubles: which
// handler each code reaches, the undo group around it, the variables saved and restored, the
// LISP answer, the display gate, and what an unwind from inside a handler leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgfile/xmf.h"
#include "render/frame/tests/fake_host.h"
#include "render/frame/tests/handler_doubles.h"

namespace {

// Fixture for the dispatcher tests. The handler doubles and the dispatch state outlive a single
// test, so SetUp replaces both with fresh values; otherwise call counts or remembered ENTMODS
// totals would carry into the next test.
class DispatcherTest : public FakeHostTest {
  protected:
    void SetUp() override {
        // The base comes first: it empties the fake host and binds its function table, and the
        // variables written below would be lost if it ran after them.
        FakeHostTest::SetUp();
        handler_doubles() = HandlerDoubles{};
        rnd_dispatch_state() = RndDispatchState{};
        ASSERT_NE(xmf_open(RENDER_XMX, nullptr), -1);
        for (const char* name :
             {"CMDECHO", "CMDDIA", "MENUCTL", "REGENMODE", "BLIPMODE", "HIGHLIGHT", "TILEMODE"}) {
            host().variables[name] = {RV_SHORT, 1, {}};
        }
        // REGENMODE starts at 0, unlike the six other variables of the loop, so that its change to
        // 1 during a command and its return to 0 can both be seen.
        host().variables["REGENMODE"].value = 0;
        host().variables["CMDACTIVE"] = {RV_SHORT, 0, {}};
        host().variables["CVPORT"] = {RV_SHORT, 2, {}};
        // With UNDOCTL at 5 the dispatcher sends no command to turn undo on, so a plain invocation
        // yields just the _GROUP and _END words.
        host().variables["UNDOCTL"] = {RV_SHORT, 5, {}};
        host().variables["ENTMODS"] = {RV_LONG, 0, {}};
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the message file is closed while the host table is still bound
        // and before the base counts the blocks still held.
        xmf_close();
        FakeHostTest::TearDown();
    }
    // Invokes `code` as the host does; typed, or from LISP with one argument.
    int invoke(int code, bool from_lisp = false) {
        host().function_code = code;
        QelItem* arguments = nullptr;
        // A non-null argument list is what marks a call as coming from LISP; a typed call leaves
        // the pointer null.
        if (from_lisp) {
            arguments = qel_newitem(RV_SHORT);
        }
        host().call_arguments = arguments;
        // The guard answers 0 when rnd_invoke returns normally and 3 when rnd_fatal unwinds out of
        // it, so tests can tell the two apart.
        const int answer = rnd_guard([] { rnd_invoke(); });
        // Freed after the guard, so the list is given back even when the handler unwound;
        // otherwise TearDown would report a held block. For a typed call the list is null and the
        // fake's loop does nothing.
        qel_freelist(arguments);
        return answer;
    }
    // Indexing creates a missing entry, and host_getvar would then find it, so ask just for names
    // that a test or SetUp has filled in.
    int variable(const char* name) { return host().variables[name].value; }
    std::vector<std::string> undo_words() {
        std::vector<std::string> words;
        for (const auto& command : host().commands) {
            // rfind with position 0 matches at the start of the text only, which makes this a
            // prefix test; other commands sent to the host are dropped.
            if (command.rfind("_.UNDO", 0) == 0) words.push_back(command);
        }
        return words;
    }
};

TEST_F(DispatcherTest, EveryCodeReachesItsHandlerOnceInsideAnUndoGroup) {
    const std::pair<int, const char*> codes[] = {
        {101, "cmd_rconfig"},       {104, "replay_command"},
        {1004, "rnd_render_run"},   {113, "saveimg_command"},
        {121, "cmd_light"},         {123, "cmd_scene"},
        {124, "rprefdlg_run"},      {125, "stats_command"},
        {127, "cmd_finish"},        {131, "rdev_show_last_image"},
        {136, "cmd_rmat"},          {137, "kbmin_run"},
        {138, "kbmout_run"},        {140, "fbconv_run"},
        {139, "matlibdlg_command"}, {143, "cmd_showmat"},
        {144, "cmd_rfileopt_args"}, {120, "cmd_convert_old_blocks"},
        {141, "geodlg_run"},        {1003, "rdev_toggle_option"},
    };
    for (const auto& [code, name] : codes) {
        // The records are emptied for each code, so a count of 1 belongs to this code alone and
        // not to an earlier one in the table.
        handler_doubles().calls.clear();
        host().commands.clear();
        host().answers.clear();
        ASSERT_EQ(invoke(code), 0) << code;
        EXPECT_EQ(handler_doubles().calls[name], 1) << code;
        EXPECT_EQ(undo_words(), (std::vector<std::string>{"_.UNDO _GROUP", "_.UNDO _END"})) << code;
        // The end mark must also be the last command of all, so that whatever else was sent falls
        // inside the group.
        EXPECT_EQ(host().commands.back(), "_.UNDO _END") << code;
        EXPECT_EQ(host().answers.size(), 1u) << code;
    }
    // These two codes are checked for their answer alone: one quiet return and no unwind.
    for (int code : {130, 132}) {
        host().answers.clear();
        ASSERT_EQ(invoke(code), 0);
        EXPECT_EQ(host().answers, std::vector<std::string>{"quiet"});
    }
}

TEST_F(DispatcherTest, UnknownCodeIsRefused) {
    // A refusal is an ordinary return: the guard still answers 0, and the caller gets a quiet
    // value besides the message.
    ASSERT_EQ(invoke(999), 0);
    EXPECT_EQ(host().printed_text(), "Talvo_RENDER: unknown function code 999.");
    EXPECT_EQ(host().answers, std::vector<std::string>{"quiet"});
}

TEST_F(DispatcherTest, UndoControlDecidesHowUndoIsTurnedOn) {
    // Each case gives UNDOCTL and the undo commands expected. Value 0 needs _ALL first; 3, which
    // is 1 + 2, needs _CONTROL _ALL; 5, which is 1 + 4, behaves like 1, so the 4 makes no
    // difference here.
    const std::pair<int, std::vector<std::string>> cases[] = {
        {0, {"_.UNDO _ALL", "_.UNDO _GROUP", "_.UNDO _END"}},
        {1, {"_.UNDO _GROUP", "_.UNDO _END"}},
        {3, {"_.UNDO _CONTROL _ALL", "_.UNDO _GROUP", "_.UNDO _END"}},
        {5, {"_.UNDO _GROUP", "_.UNDO _END"}},
    };
    for (const auto& [undoctl, words] : cases) {
        host().commands.clear();
        host().variables["UNDOCTL"].value = undoctl;
        ASSERT_EQ(invoke(101), 0);
        EXPECT_EQ(undo_words(), words) << undoctl;
    }
}

TEST_F(DispatcherTest, ActiveCommandStateLeavesTheCallUnanswered) {
    // Pairs of CMDACTIVE and whether the command runs. Values 1, 2 and 8 stop it, while 4 does
    // not. A stopped call gives no answer at all, not even the quiet one.
    const std::pair<int, bool> cases[] = {{1, false}, {2, false}, {8, false}, {4, true}, {0, true}};
    for (const auto& [active, runs] : cases) {
        handler_doubles().calls.clear();
        host().answers.clear();
        host().variables["CMDACTIVE"].value = active;
        ASSERT_EQ(invoke(101), 0);
        EXPECT_EQ(handler_doubles().calls["cmd_rconfig"], runs ? 1 : 0) << active;
        EXPECT_EQ(host().answers.size(), runs ? 1u : 0u) << active;
    }
}

TEST_F(DispatcherTest, VariablesAreAdjustedDuringTheCommandAndSetBack) {
    // One row gives the starting CMDDIA and MENUCTL, the kind of call, and what the handler should
    // see. A menu command is expected only for a typed call with MENUCTL at 1, and BLIPMODE drops
    // to 0 only for a call from LISP.
    struct Case {
        int cmddia, menuctl;
        bool from_lisp;
        int cmddia_during, blipmode_during;
        std::size_t menus;
    } cases[] = {
        {1, 1, false, 0, 1, 1},
        {0, 1, false, 0, 1, 1},
        {1, 0, false, 0, 1, 0},
        {1, 1, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        host().variables["CMDDIA"].value = c.cmddia;
        host().variables["MENUCTL"].value = c.menuctl;
        host().menus.clear();
        // The value -1 matches none of the expected values, so a handler that was not reached
        // fails the checks below.
        int cmddia = -1, cmdecho = -1, regenmode = -1, blipmode = -1;
        // The values are read from inside the handler, the one moment when the adjusted settings
        // are visible. The lambda refers to locals of this pass, so it must be replaced before a
        // later invocation; the next pass does that, and SetUp does it for the next test.
        handler_doubles().during = [&] {
            cmddia = variable("CMDDIA");
            cmdecho = variable("CMDECHO");
            regenmode = variable("REGENMODE");
            blipmode = variable("BLIPMODE");
        };
        ASSERT_EQ(invoke(101, c.from_lisp), 0);
        EXPECT_EQ(cmddia, c.cmddia_during);
        EXPECT_EQ(cmdecho, 0);
        EXPECT_EQ(regenmode, 1);
        EXPECT_EQ(blipmode, c.blipmode_during);
        EXPECT_EQ(host().menus.size(), c.menus);
        // Compared with the starting value of the row, not with a fixed 1: the second row starts
        // at 0 and must end at 0.
        EXPECT_EQ(variable("CMDDIA"), c.cmddia);
        EXPECT_EQ(variable("CMDECHO"), 1);
        EXPECT_EQ(variable("REGENMODE"), 0);
        EXPECT_EQ(variable("BLIPMODE"), 1);
    }
}

TEST_F(DispatcherTest, ResultBecomesTheLispValue) {
    // Pairs of handler result and recorded answers. RTFAULT is answered quietly just like RTNORM,
    // and RTCANCEL leaves the call without an answer.
    const std::pair<int, std::vector<std::string>> cases[] = {
        {RTNORM, {"quiet"}}, {RTFAULT, {"quiet"}}, {RV_NIL, {"nil"}},
        {RV_TRUE, {"true"}}, {RTCANCEL, {}},
    };
    for (const auto& [result, answers] : cases) {
        host().answers.clear();
        handler_doubles().result = result;
        ASSERT_EQ(invoke(121, true), 0);
        EXPECT_EQ(host().answers, answers) << result;
    }
}

TEST_F(DispatcherTest, ModelCommandsAndRenderAreRefusedInPaperSpace) {
    // TILEMODE 0 together with CVPORT 1 is the paper space state; SetUp leaves 1 and 2, which is
    // model space.
    host().variables["TILEMODE"].value = 0;
    host().variables["CVPORT"].value = 1;
    const std::pair<int, const char*> codes[] = {
        {137, "kbmin_command"}, {138, "kbmout_command"}, {1004, "rnd_render_run"}};
    for (const auto& [code, name] : codes) {
        // The refusal depends on the caller: LISP receives nil, which an expression can test, and
        // a typed command ends quietly.
        for (bool from_lisp : {true, false}) {
            host().answers.clear();
            ASSERT_EQ(invoke(code, from_lisp), 0);
            EXPECT_EQ(host().answers, std::vector<std::string>{from_lisp ? "nil" : "quiet"})
                << code;
        }
        EXPECT_EQ(handler_doubles().calls[name], 0) << code;
    }
}

TEST_F(DispatcherTest, BusyDisplaySkipsTheGatedCommand) {
    host().capability = 0x60;
    rst_init();
    ASSERT_EQ(rst_begin(), 0);  // the display is taken already: the next begin answers 8
    handler_doubles().display_gated = true;
    // Emptied after rst_begin, so that a call recorded from here on can come only from the skipped
    // command. None may appear, since the display state belongs to the earlier holder.
    host().render_state_calls.clear();
    ASSERT_EQ(invoke(104), 0);
    EXPECT_EQ(handler_doubles().calls["replay_command"], 0);
    EXPECT_EQ(host().printed_text(), "The display is busy: replay skipped.\n");
    EXPECT_TRUE(host().render_state_calls.empty());
}

TEST_F(DispatcherTest, EntmodsSeparatesTheLibrarysChangesFromOthers) {
    // The double stands for a handler that changes the drawing twice, by raising ENTMODS while it
    // runs.
    handler_doubles().during = [this] { host().variables["ENTMODS"].value += 2; };
    ASSERT_EQ(invoke(101), 0);
    EXPECT_EQ(rnd_dispatch_state().entmods_own, 2);
    EXPECT_FALSE(rnd_dispatch_state().outside_change);
    ASSERT_EQ(invoke(101), 0);
    EXPECT_EQ(rnd_dispatch_state().entmods_own, 4);
    EXPECT_FALSE(rnd_dispatch_state().outside_change);
    host().variables["ENTMODS"].value += 5;  // someone else changed the drawing
    // The foreign change is noticed on the next invocation. ENTMODS went 0, 2, 4, then 9 from
    // outside, then 11 after this command: 6 are the library's own and 5 are others'.
    ASSERT_EQ(invoke(101), 0);
    EXPECT_TRUE(rnd_dispatch_state().outside_change);
    EXPECT_EQ(rnd_dispatch_state().entmods_own, 6);
    EXPECT_EQ(rnd_dispatch_state().entmods_others, 5);
}

TEST_F(DispatcherTest, FirstCommandInADrawingInitialisesTheRenderData) {
    // With no preferences known, the invocation runs the conversion of old blocks before the
    // command asked for. Each has its own undo group, hence four undo words.
    handler_doubles().preferences_known = false;
    ASSERT_EQ(invoke(121), 0);
    EXPECT_EQ(handler_doubles().calls["cmd_convert_old_blocks"], 1);
    EXPECT_EQ(handler_doubles().calls["cmd_light"], 1);
    EXPECT_EQ(handler_doubles().calls["rnd_reset_lists"], 0);  // nothing was remembered
    EXPECT_EQ(undo_words().size(), 4u);                        // a group for each
}

TEST_F(DispatcherTest, UnwindFromAHandlerLeavesTheHostAsItWas) {
    handler_doubles().during = [] { rnd_fatal("deep in the handler"); };
    host().variables["CMDDIA"].value = 1;
    // The guard returns 3 for the fatal error. The variables must be back and the group closed
    // although the normal end of the command was not reached, and no LISP value is given.
    EXPECT_EQ(invoke(121, true), 3);
    EXPECT_EQ(variable("CMDECHO"), 1);
    EXPECT_EQ(variable("CMDDIA"), 1);
    EXPECT_EQ(variable("REGENMODE"), 0);
    EXPECT_EQ(variable("BLIPMODE"), 1);
    EXPECT_EQ(undo_words(), (std::vector<std::string>{"_.UNDO _GROUP", "_.UNDO _END"}));
    EXPECT_TRUE(host().answers.empty());
}

TEST_F(DispatcherTest, NegativeFunctionCodeIsAnsweredQuietly) {
    ASSERT_EQ(invoke(-1), 0);
    EXPECT_EQ(host().printed_text(), "Talvo_RENDER: the host gave no function code.");
    EXPECT_EQ(host().answers, std::vector<std::string>{"quiet"});
    // The refusal comes before any undo group is opened, so the host receives no command.
    EXPECT_TRUE(host().commands.empty());
}

}  // namespace
