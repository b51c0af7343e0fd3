// Message boxes: every button set answered by script and by default, the failures a script
// reports, refused owners and styles, and what the UI log records of boxes, beeps and help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/help.h"
#include "platform/message_box.h"
#include "platform/ui_script.h"
#include "platform/window.h"

namespace platform {
namespace {

class MessageBox : public ::testing::Test {
  protected:
    void SetUp() override { clear_ui_log(); }
    void TearDown() override { remove_ui_script(); }
    void script(std::vector<std::string> steps) {
        ASSERT_EQ(install_ui_script(steps), Win32Error::kSuccess);
    }
};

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
            const std::string expected = i < set.buttons.size() ? set.buttons[i] : set.buttons[0];
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(answer_name(message_box(0, "text", "caption", set.type | defaults[i])),
                      expected);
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
    EXPECT_EQ(add_ui_step("answer IDMAYBE"), Win32Error::kInvalidParameter);
    EXPECT_EQ(add_ui_step("press 1"), Win32Error::kInvalidParameter);
    EXPECT_EQ(add_ui_step("expect_check 5"), Win32Error::kInvalidParameter);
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
    EXPECT_EQ(ui_log(), (std::vector<std::string>{
                            "box \"Error\" \"Imposible atribuir memoria\\nDLLMAIN.AllocBlock\\n\" "
                            "0x1010 -> IDOK",
                            "beep 0x30", "help \"BRISCA.HLP\" 0x1 0x82"}));
}

}  // namespace
}  // namespace platform
