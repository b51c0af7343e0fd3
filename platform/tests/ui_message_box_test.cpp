// Message boxes: every button set answered by script and by default, the failures a script
// reports, refused owners and styles, and what the UI log records of boxes, beeps and help.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/draw/device_context.h"
#include "platform/draw/text.h"
#include "platform/help.h"
#include "platform/message_box.h"
#include "platform/tests/netpbm_picture.h"
#include "platform/ui_script.h"
#include "platform/window.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

// Drives message_box through scripted steps and checks what it returns, the failures handed out by
// take_ui_failures and the lines in ui_log. A test installs its steps with script(), calls
// message_box and then compares. The script and the log outlive a single call, so the fixture
// clears the log before a test and removes the script after it. Failures are taken right after the
// boxes that cause them, which keeps older entries out of the next exact comparison. The picture
// test reads back a PNG written by a step and probes single pixels.
class MessageBox : public ::testing::Test {
  protected:
    void SetUp() override { clear_ui_log(); }
    void TearDown() override { remove_ui_script(); }
    // The ASSERT returns from this helper only: a refused script marks the test as failed, but the
    // test body carries on.
    void script(std::vector<std::string> steps) {
        ASSERT_EQ(install_ui_script(steps), Win32Error::kSuccess);
    }
};

// The order of `buttons` is also used by the default-button test, which takes index i as the
// answer for kDefaultButton i + 1.
struct ButtonSet {
    std::uint32_t type;
    std::vector<std::string> buttons;  // left to right
    std::string escape;                // what a box answers when the script does not fit
};

const std::vector<ButtonSet> kButtonSets = {
    {box_type::kOk, {"IDOK"}, "IDOK"},
    {box_type::kOkCancel, {"IDOK", "IDCANCEL"}, "IDCANCEL"},
    {box_type::kAbortRetryIgnore, {"IDABORT", "IDRETRY", "IDIGNORE"}, "IDABORT"},
    {box_type::kYesNoCancel, {"IDYES", "IDNO", "IDCANCEL"}, "IDCANCEL"},
    {box_type::kYesNo, {"IDYES", "IDNO"}, "IDNO"},
    {box_type::kRetryCancel, {"IDRETRY", "IDCANCEL"}, "IDCANCEL"},
};

TEST_F(MessageBox, EveryButtonSetAnswersEachOfItsButtonsAndRefusesOthers) {
    for (const ButtonSet& set : kButtonSets) {
        SCOPED_TRACE(set.type);
        for (const std::string& button : set.buttons) {
            script({"answer " + button});
            EXPECT_EQ(answer_name(message_box(0, "t", "c", set.type)), button);
        }
        // The foreign button must be missing from the set under test. IDIGNORE belongs to
        // kAbortRetryIgnore alone, so that set gets IDYES instead.
        const std::string foreign = set.type == box_type::kAbortRetryIgnore ? "IDYES" : "IDIGNORE";
        script({"answer " + foreign});
        EXPECT_EQ(answer_name(message_box(0, "t", "c", set.type)), set.escape);
        EXPECT_EQ(take_ui_failures(),
                  (std::vector<std::string>{"box \"c\": it has no button " + foreign}));
    }
}

TEST_F(MessageBox, WithoutScriptTheDefaultButtonAnswers) {
    for (const ButtonSet& set : kButtonSets) {
        const std::uint32_t defaults[] = {box_type::kDefaultButton1, box_type::kDefaultButton2,
                                          box_type::kDefaultButton3};
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(set.type | defaults[i]);
            // A default beyond the last button falls back to the first: kYesNo with
            // kDefaultButton3 has no index 2 and answers IDYES.
            const std::string expected = i < set.buttons.size() ? set.buttons[i] : set.buttons[0];
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(answer_name(message_box(0, "text", "caption", set.type | defaults[i])),
                      expected);
            // With no script installed the box leaves its caption and text on stderr, and the
            // check after the loops shows that this does not count as a failure.
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "caption: text\n");
        }
    }
    EXPECT_TRUE(take_ui_failures().empty());
}

TEST_F(MessageBox, ScriptFailuresAreReportedAndTheBoxEscapes) {
    struct Case {
        std::vector<std::string> steps;
        std::string failure;
    };
    // An installed script without steps is not the same as no script: it reports a failure and
    // gives the escape, IDNO here, where an unscripted box would answer its default, IDYES.
    const std::vector<Case> cases = {
        {{}, "box \"Aviso\": no step left for it"},
        {{"answer IDYES Otro texto"}, "box \"Aviso\": its text is not \"Otro texto\""},
    };
    for (const Case& c : cases) {
        script(c.steps);
        EXPECT_EQ(message_box(0, "¿Seguir?", "Aviso", box_type::kYesNo | box_type::kIconQuestion),
                  answer::kNo);
        EXPECT_EQ(take_ui_failures(), (std::vector<std::string>{c.failure}));
    }
    script({"answer IDYES ¿Seguir?"});
    EXPECT_EQ(message_box(0, "¿Seguir?", "Aviso", box_type::kYesNo), answer::kYes);
    EXPECT_TRUE(take_ui_failures().empty());
    // Malformed steps are refused when they are added, before a box could meet them.
    EXPECT_EQ(add_ui_step("answer IDMAYBE"), Win32Error::kInvalidParameter);
    EXPECT_EQ(add_ui_step("press 1"), Win32Error::kInvalidParameter);
    EXPECT_EQ(add_ui_step("expect_check 5"), Win32Error::kInvalidParameter);
    // The first step is valid and the second lacks its button; one bad step is enough to make the
    // whole install call fail.
    const std::vector<std::string> bad = {"answer IDOK", "answer"};
    EXPECT_EQ(install_ui_script(bad), Win32Error::kInvalidParameter);
}

TEST_F(MessageBox, RefusesABadOwnerAndAnUnknownButtonSet) {
    EXPECT_EQ(message_box(0x7777, "t", "c", box_type::kOk), 0);
    EXPECT_EQ(last_error(), Win32Error::kInvalidWindowHandle);
    EXPECT_EQ(message_box(0, "t", "c", 0x6), 0);
    EXPECT_EQ(last_error(), Win32Error::kInvalidMessageBoxStyle);
    EXPECT_TRUE(ui_log().empty());  // a refused box is never shown
}

TEST_F(MessageBox, TheLogRecordsBoxesBeepsAndHelp) {
    script({"answer IDOK"});
    message_box(0, "Imposible atribuir memoria\nDLLMAIN.AllocBlock\n", "Error",
                box_type::kIconError | box_type::kSystemModal);
    message_beep(box_type::kIconWarning);
    EXPECT_TRUE(win_help(0, "BRISCA.HLP", help_command::kContext, 130));
    EXPECT_FALSE(win_help(0x7777, "BRISCA.HLP", help_command::kQuit, 0));
    // The newlines in the text are logged as \n, so each box stays on one line. Numbers are in
    // hexadecimal: the help context 130 appears as 0x82. The win_help call with the bad owner adds
    // no entry.
    EXPECT_EQ(ui_log(), (std::vector<std::string>{
                            "box \"Error\" \"Imposible atribuir memoria\\nDLLMAIN.AllocBlock\\n\" "
                            "0x1010 -> IDOK",
                            "beep 0x30", "help \"BRISCA.HLP\" 0x1 0x82"}));
}

// The system font's height, which the box's layout is measured in.
int font_height() {
    auto screen = get_dc(0);
    const int height = text_extent(*screen, "X")->height;
    release_dc(0, *screen);
    return height;
}

TEST_F(MessageBox, APngStepDrawsTheBoxAsTheHeaderSays) {
    quill::testing::TempDir dir;
    const std::string png = dir.path("box.png");
    // One box consumes both steps: it writes the picture, then goes on to the answer. The check
    // that no steps are left relies on this.
    script({"png " + png, "answer IDNO"});
    EXPECT_EQ(message_box(0, "¿Seguir?\nSegunda línea", "Pregunta",
                          box_type::kYesNo | box_type::kIconQuestion | box_type::kDefaultButton2),
              answer::kNo);
    EXPECT_TRUE(take_ui_failures().empty());
    EXPECT_TRUE(ui_steps_left().empty());
    dir.leave("box.png");
    const auto box = testing::read_with_netpbm("pngtopnm", png);
    ASSERT_TRUE(box.read);
    const int h = font_height();
    using Rgb = std::array<int, 3>;
    const Rgb navy{0, 0, 128}, grey{192, 192, 192}, black{0, 0, 0}, blue{0, 0, 255};
    // The caption bar covers the rows down to h + 3 and reaches the right edge; row h + 4 is the
    // first grey one.
    EXPECT_EQ(box.at(1, 1), navy);
    EXPECT_EQ(box.at(box.width - 1, h + 3), navy);
    EXPECT_EQ(box.at(1, h + 4), grey);
    // The question icon: its frame's corner and its blue inside.
    EXPECT_EQ(box.at(8, h + 12), black);
    EXPECT_EQ(box.at(9, h + 13), blue);
    // The text's first line is black ink from x = 32 on the grey.
    int ink = 0;
    // Only the rows of the first line are scanned, from 8 below the caption bar and for one font
    // height, stopping 8 short of the right edge.
    for (int y = h + 12; y < h + 12 + h; ++y) {
        for (int x = 32; x < box.width - 8; ++x) ink += box.at(x, y) == black;
    }
    EXPECT_GT(ink, 0);
    // Yes and No, 50 wide and 6 apart, centred 8 above the bottom: only No, the default, has
    // the second frame.
    const int top = box.height - 8 - (h + 8);
    // 106 is two buttons of 50 plus the gap of 6, so No starts 56 right of Yes. In a box 206 wide,
    // Yes would start at 50 and No at 106.
    const int left = (box.width - 106) / 2;
    EXPECT_EQ(box.at(left, top), black);
    EXPECT_EQ(box.at(left + 1, top + 1), grey);
    EXPECT_EQ(box.at(left + 56, top), black);
    EXPECT_EQ(box.at(left + 57, top + 1), black);
    EXPECT_EQ(box.at(left + 58, top + 2), grey);
}

TEST_F(MessageBox, AFailedOutputStepIsReportedAndTheAnswerStillTaken) {
    script({"png /nonexistent-folder/box.png", "clipboard CF_DIB /nonexistent-folder/c.bmp",
            "answer IDOK"});
    // A failed output step does not end the script: both failures are listed in step order and the
    // answer step still decides the result.
    EXPECT_EQ(message_box(0, "t", "c", box_type::kOkCancel), answer::kOk);
    EXPECT_EQ(take_ui_failures(),
              (std::vector<std::string>{"box \"c\": cannot write /nonexistent-folder/box.png",
                                        "box \"c\": the clipboard holds no CF_DIB"}));
    script({"png /nonexistent-folder/box.png"});
    EXPECT_EQ(message_box(0, "t", "c", box_type::kYesNo), answer::kNo);
    // The failed write is reported first, so the missing answer is the last entry.
    EXPECT_EQ(take_ui_failures().back(), "box \"c\": no step left for it");
}

}  // namespace
}  // namespace platform
