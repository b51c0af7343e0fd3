// QMRK_COLORDLG through the host's dialog service: its arguments, the tiles the dialog is
// prepared with, what the user's picks and typing choose, and a call from another program
// through the host (qel_invoke) with tavrel running in a process of its own.
#include <gtest/gtest.h>

#include <string>

#include "hostlink/qel.h"
#include "programs/tavrel/tests/tavrel_host.h"
#include "standins/host/link/tests/in_process_host.h"
#include "standins/host/quillhost/applications.h"
#include "standins/host/quillhost/model_answers.h"

namespace tavrel::testing {
namespace {

using quillhost::HostAction;
using quillhost::HostList;
using quillhost::HostValue;

const HostList kNil{};
const HostList kQuiet{HostValue::make_marker(RV_QUIET)};

HostList colour(int number) {
    return {HostValue::make_short(number)};
}

class ColourDialogTest : public TavrelTest {
  protected:
    // Runs the calls queued after a load, with `steps` as the dialog script, and unloads the
    // program, which lets go of the dialog file.
    void run_with(const std::string& steps) {
        script(steps);
        session_.add_action(HostAction::unload());
        run_program();
        for (const std::string& failure : dialogs_.failures()) ADD_FAILURE() << failure;
    }
};

TEST_F(ColourDialogTest, AColourOutsideZeroTo257IsReportedAndAnsweredQuietly) {
    session_.add_action(HostAction::load());
    call(kColourDialog, {HostValue::make_short(258)});
    call(kColourDialog, {HostValue::make_short(-1)});
    call(kColourDialog, {});
    call(kColourDialog, {HostValue::make_short(256), HostValue::make_marker(RV_NIL)});
    // By layer is no colour when the specials are refused: crossed out, and not to be chosen.
    run_with(
        "run rq_chroma\n"
        "expect_pixel color_image 0 0 -18\n"
        "expect_pixel color_image 19 2 -15\n"
        "expect_mode 256 1\n"
        "press cancel\n"
        "done 0\n");
    EXPECT_EQ(session_.results(), (std::vector<HostList>{kQuiet, kQuiet, kQuiet, kNil}));
    int reported = 0;
    for (const std::string& text : session_.printed()) {
        reported += text.find("ERROR: QMRK_COLORDLG: the colour must be") != std::string::npos;
    }
    EXPECT_EQ(reported, 3);
}

TEST_F(ColourDialogTest, TheDialogIsPreparedWithFramesPalettesAndTheSwatch) {
    session_.add_action(HostAction::load());
    call(kColourDialog, {HostValue::make_short(7)});
    call(kColourDialog + kLocalised, {HostValue::make_short(0)});
    call(kColourDialog,
         {HostValue::make_short(256), HostValue::make_short(1), HostValue::make_short(-3)});
    call(kColourDialog,
         {HostValue::make_short(256), HostValue::make_short(1), HostValue::make_short(0)});
    call(kColourDialog, {HostValue::make_short(257)});
    run_with(
        "run rq_chroma 1\n"
        "expect color_edit white\n"
        "expect_mode color_edit 2\n"
        "expect_mode color_edit 3\n"
        // The swatch: filled (0..38 x 0..22 of 40 x 24) and framed at 39 and 23.
        "expect_pixel color_image 20 10 7\n"
        "expect_pixel color_image 39 10 -18\n"
        "expect_pixel color_image 20 23 -18\n"
        // A one-pixel frame inside the buttons (16 x 16) but 000 and 256.
        "expect_pixel 001 1 1 -18\n"
        "expect_pixel 001 14 14 -18\n"
        "expect_pixel 001 1 8 -18\n"
        "expect_pixel 001 0 0 -15\n"
        "expect_pixel 001 8 8 -15\n"
        "expect_pixel 255 14 1 -18\n"
        "expect_pixel 000 1 1 -15\n"
        "expect_pixel 256 1 1 -15\n"
        // Palette cells of 10 x 10 with a pixel of gap: column i, row r from (10i, 10r).
        "expect_pixel hiside 0 0 18\n"
        "expect_pixel hiside 28 18 36\n"
        "expect_pixel hiside 29 18 -15\n"
        "expect_pixel hiside 28 19 -15\n"
        "expect_pixel hiside 230 40 240\n"
        "expect_pixel loside 0 0 11\n"
        "expect_pixel loside 38 25 45\n"
        "expect_pixel loside 238 48 249\n"
        "press accept\n"
        "done 1\n"
        "run rq_chroma 2\n"
        "expect color_edit BYBLOCK\n"
        "expect_pixel color_image 20 10 7\n"
        "press accept\n"
        "done 1\n"
        "run rq_chroma 3\n"
        "expect color_edit BYLAYER\n"
        "expect_pixel color_image 20 10 3\n"
        "press cancel\n"
        "done 0\n"
        "run rq_chroma 4\n"
        "expect_pixel color_image 20 10 0\n"
        "press cancel\n"
        "done 0\n"
        // No colour: crossed out on the background.
        "run rq_chroma 5\n"
        "expect_pixel color_image 0 0 -18\n"
        "expect_pixel color_image 19 11 -18\n"
        "expect_pixel color_image 19 2 -15\n"
        "press cancel\n"
        "done 0\n");
    EXPECT_EQ(session_.results(), (std::vector<HostList>{colour(7), colour(0), kNil, kNil, kNil}));
}

TEST_F(ColourDialogTest, PicksAndTypingChooseTheColour) {
    session_.add_action(HostAction::load());
    call(kColourDialog, {HostValue::make_short(1)});
    call(kColourDialog, {HostValue::make_short(1)});
    call(kColourDialog, {HostValue::make_short(1)});
    call(kColourDialog, {HostValue::make_short(5), HostValue::make_marker(RV_NIL)});
    call(kColourDialog, {HostValue::make_short(1)});
    run_with(
        "run rq_chroma 1\n"
        "pick hiside 0 0\n"
        "expect color_edit 18\n"
        "expect_pixel color_image 20 10 18\n"
        "pick loside 0 0\n"
        "expect color_edit 11\n"
        "pick hiside 239 49\n"
        "expect color_edit 240\n"
        "press accept\n"
        "done 1\n"
        "run rq_chroma 2\n"
        "press 003\n"
        "expect color_edit green\n"
        "expect_pixel color_image 20 10 3\n"
        "press 256\n"
        "expect color_edit BYLAYER\n"
        "press accept\n"
        "done 1\n"
        "run rq_chroma 3\n"
        "set color_edit \" ROJO \"\n"
        "expect color_edit red\n"
        "expect error \"\"\n"
        "set color_edit 12x\n"
        "expect error \"Not a colour: give a colour name or number.\"\n"
        "set color_edit 77\n"
        "expect error \"\"\n"
        "press accept\n"
        "done 1\n"
        // By block and by layer refused: disabled, and not taken when typed.
        "run rq_chroma 4\n"
        "expect_mode 000 1\n"
        "expect_mode 256 1\n"
        "set color_edit 256\n"
        "expect error \"Not a colour: give a colour name or number.\"\n"
        "press accept\n"
        "expect_mode color_edit 2\n"
        "expect_mode color_edit 3\n"
        "set color_edit blue\n"
        "press accept\n"
        "done 1\n"
        "run rq_chroma 5\n"
        "press help\n"
        "press cancel\n"
        "done 0\n");
    EXPECT_EQ(session_.results(),
              (std::vector<HostList>{colour(240), colour(256), colour(77), colour(5), kNil}));
    int helped = 0;
    for (const std::string& text : model_.output())
        helped += text.find("\"ddcolor\" 0]") != std::string::npos;
    EXPECT_EQ(helped, 1) << "help on the topic ddcolor";
}

// Another program calls QMRK_COLORDLG through the host; quillhost's program runner starts the
// real tavrel, whose dialog the host's service runs.
class InvokeTest : public quillhost::testing::InProcessLinkTest {
  protected:
    quillhost::model::HostModel model_;
    quillhost::model::LispEvaluator lisp_{model_};
    quillhost::ModelAnswers answers_{model_, lisp_};
    quillhost::dialogs::DialogService dialogs_{TAVREL_DIALOGS};
    quillhost::dialogs::DialogLink door_{dialogs_};
};

TEST_F(InvokeTest, AnotherProgramGetsTheChosenColour) {
    answers_.install(session_);
    const quillhost::Applications programs(model_, lisp_, {{TAVREL_DIR}, 30000, &door_});
    std::string error;
    auto steps = quillhost::dialogs::parse_script(
        "run rq_chroma\npress 004\npress accept\ndone 1\nrun rq_chroma 2\npress cancel\n", error);
    ASSERT_TRUE(steps) << error;
    dialogs_.set_script(std::move(*steps));
    start_link();
    ASSERT_EQ(qel_appload("tavrel"), RTNORM);

    QelItem* request = qel_buildlist(RV_STRING, "QMRK_COLORDLG", RV_SHORT, 7, 0);
    QelItem* result = nullptr;
    ASSERT_EQ(qel_invoke(request, &result), RTNORM);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type, RV_SHORT);
    EXPECT_EQ(result->value.int16, 4);
    qel_freelist(result);
    result = nullptr;
    ASSERT_EQ(qel_invoke(request, &result), RTNORM);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type, RV_NIL) << "a cancel answers nil";
    qel_freelist(result);
    qel_freelist(request);
    EXPECT_TRUE(dialogs_.failures().empty());
}

}  // namespace
}  // namespace tavrel::testing
