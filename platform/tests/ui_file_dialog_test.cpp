// The file dialogs by script: the flags' refusals (must exist, overwrite prompt), the default
// extension, a buffer too small, a hook keeping the dialog open, a caller's template, cancel,
// wildcards and the current directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog_controls.h"
#include "platform/endian.h"
#include "platform/file_dialog.h"
#include "platform/ui_script.h"
#include "platform/window_family.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

using namespace file_dialog_flag;

// The id 1200 is what the script clicks and checks; it has to match the steps in the template
// test.
constexpr DialogItemResource kExtraItems[] = {
    {1200, "BUTTON", control_style::kAutoCheckBox, "Sólo lectura", {8, 44, 80, 10}},
};
// The name is in capitals while the test asks for "AbrirPlano", so the template is found only if
// case is ignored.
constexpr DialogResource kTemplates[] = {
    {0, "ABRIRPLANO", "Abrir plano", family_style::kPopup, {0, 0, 180, 60}, "", 8, kExtraItems},
};

// At namespace scope because the hook is a plain function and gets no fixture pointer; SetUp
// empties it for each test.
std::vector<std::uint32_t> hooked;
// How many more IDOK commands the hook is to refuse.
int keep_open = 0;

// A command is recorded by its whole wparam, so that notification code and control id can both be
// compared; other messages are recorded by id. Returning 1 claims the command, and the dialog
// stays open.
std::uintptr_t test_hook(WindowHandle, std::uint32_t id, std::uintptr_t wparam, std::intptr_t) {
    hooked.push_back(id == message::kCommand ? static_cast<std::uint32_t>(wparam) : id);
    // The mask leaves the control id, 1 being IDOK. With keep_open at 1, the first IDOK returns 1
    // and the second falls through to 0.
    if (id == message::kCommand && (wparam & 0xFFFF) == 1 && keep_open > 0) {
        --keep_open;
        return 1;
    }
    return 0;
}

class FileDialog : public ::testing::Test {
  protected:
    // The current directory is saved before a dialog can change it, for TearDown to go back to.
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        cwd_ = cwd;
        // The one file that exists: the must-exist and overwrite cases turn on it being there and
        // the other names not.
        dir_.write("plano.dwg", "x");
        hooked.clear();
        keep_open = 0;
        clear_ui_log();
    }
    // A dialog without kNoChangeDir moves the whole process into dir_, so the directory is
    // restored before the members are destroyed and the next test starts.
    void TearDown() override {
        remove_ui_script();
        ASSERT_EQ(chdir(cwd_.c_str()), 0);
    }
    // Plays the steps against one dialog whose result lands in buffer_. It uses EXPECT throughout,
    // since a fatal assertion cannot stand in a function that returns a value.
    bool run(OpenFileName& request, std::vector<std::string> steps, bool save = false) {
        EXPECT_EQ(install_ui_script(steps), Win32Error::kSuccess);
        request.file = buffer_;
        // Only a size of 0 is filled in, which lets a test ask for a smaller buffer.
        if (request.file_size == 0) request.file_size = sizeof buffer_;
        const bool chosen = save ? get_save_file_name(request) : get_open_file_name(request);
        // A step left over means the dialog closed earlier than the script expected.
        EXPECT_TRUE(ui_steps_left().empty());
        return chosen;
    }
    quill::testing::TempDir dir_;
    std::string cwd_;
    char buffer_[256] = "";
    DialogTableRegistration registration_{kTemplates};
};

TEST_F(FileDialog, RefusalsKeepTheDialogOpenUntilANameIsAccepted) {
    struct Case {
        std::uint32_t flags;
        bool save;
        std::vector<std::string> steps;
        std::string chosen;  // "" for none
        std::string box;     // a part of the box's text, "" for no box
    };
    const std::string d = dir_.path();
    // After a box is answered the dialog takes the next step, and a bare name is joined to the
    // initial directory. "nuevo" has no extension and becomes nuevo.dwg, "otro.txt" keeps its own,
    // and "*.dwg" chooses nothing, so a cancel must follow.
    const std::vector<Case> cases = {
        {kFileMustExist,
         false,
         {"file " + d + "/falta.dwg", "answer IDOK", "file plano.dwg"},
         d + "/plano.dwg",
         "File not found"},
        {kPathMustExist,
         false,
         {"file " + d + "/no/x.dwg", "answer IDOK", "file cancel"},
         "",
         "Path does not exist"},
        {kOverwritePrompt,
         true,
         {"file plano.dwg", "answer IDNO", "file nuevo"},
         d + "/nuevo.dwg",
         "already exists"},
        {kOverwritePrompt,
         true,
         {"file plano.dwg", "answer IDYES"},
         d + "/plano.dwg",
         "already exists"},
        {0, false, {"file *.dwg", "file cancel"}, "", ""},
        {0, true, {"file otro.txt"}, d + "/otro.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.front());
        // Emptied for each case, so that log.front() below belongs to this case.
        clear_ui_log();
        OpenFileName request;
        request.flags = c.flags | kNoChangeDir;
        request.initial_dir = d.c_str();
        request.default_extension = "dwg";
        const bool chosen = run(request, c.steps, c.save);
        EXPECT_EQ(chosen, !c.chosen.empty());
        // Checked only after a choice: run() does not clear the buffer, which may still hold an
        // earlier case's path.
        if (chosen) {
            EXPECT_EQ(std::string(buffer_), c.chosen);
        }
        EXPECT_EQ(comm_dlg_extended_error(), 0u);
        EXPECT_TRUE(take_ui_failures().empty());
        const auto log = ui_log();
        // An empty c.box is found in every text, so for the cases without a box it is the "box "
        // prefix that makes this false.
        const bool boxed = !log.empty() && log.front().find(c.box) != std::string::npos &&
                           log.front().starts_with("box ");
        EXPECT_EQ(boxed, !c.box.empty()) << (log.empty() ? "" : log.front());
    }
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), cwd_);  // kNoChangeDir kept it
}

TEST_F(FileDialog, TheChosenFileSetsTheCurrentDirectoryAndItsOffsets) {
    OpenFileName request;
    ASSERT_TRUE(run(request, {"file " + dir_.path("plano.dwg")}));
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // getcwd gives a path free of symbolic links, so dir_.path() has to be one too for the texts
    // to match.
    EXPECT_EQ(std::string(cwd), dir_.path());
    // Both offsets count from the start of the buffer: in "/tmp/x/plano.dwg" they would be 7 and
    // 13.
    EXPECT_STREQ(buffer_ + request.file_offset, "plano.dwg");
    EXPECT_STREQ(buffer_ + request.file_extension, "dwg");
    EXPECT_EQ(ui_log().back(), "file \"Open\" -> \"" + dir_.path("plano.dwg") + "\"");
}

TEST_F(FileDialog, ABufferTooSmallGetsTheSizeNeededAndCancelNoError) {
    OpenFileName request;
    request.file_size = 8;
    const std::string path = dir_.path("plano.dwg");
    EXPECT_FALSE(run(request, {"file " + path}));
    EXPECT_EQ(comm_dlg_extended_error(), kFileNameBufferTooSmall);
    // The size needed replaces the path in the first two bytes, low byte first, and counts the
    // closing zero.
    EXPECT_EQ(load_le16(reinterpret_cast<const std::uint8_t*>(buffer_)), path.size() + 1);

    OpenFileName cancelled;
    EXPECT_FALSE(run(cancelled, {"file cancel"}));
    // The error of the call before must not linger: a cancel resets it to 0.
    EXPECT_EQ(comm_dlg_extended_error(), 0u);
    EXPECT_EQ(ui_log().back(), "file \"Open\" -> cancel");
}

TEST_F(FileDialog, TheHookSeesItsMessagesAndKeepsTheDialogOpenAndTheTemplateAddsItems) {
    OpenFileName request;
    request.flags = kEnableHook | kEnableTemplate | kNoChangeDir;
    request.hook = &test_hook;
    request.instance = *module_of(&kTemplates);
    request.template_name = {0, "AbrirPlano"};
    request.title = "Abrir plano";
    // The first IDOK is refused, which is why the script gives the same file step twice.
    keep_open = 1;
    const std::string path = dir_.path("plano.dwg");
    ASSERT_TRUE(
        run(request, {"click 1200", "expect_check 1200 1", "file " + path, "file " + path}));
    EXPECT_STREQ(buffer_, path.c_str());
    // Packed like a command's wparam, notification code in the high word and control id in the low
    // one, as the hook records it.
    const std::uint32_t change = (notification::kChange << 16) | kFileNameEdit;
    // kInitDialog, then per `file`: EN_CHANGE and IDOK (kept open the first time), and kDestroy.
    EXPECT_EQ(hooked, (std::vector<std::uint32_t>{message::kInitDialog, change, 1, change, 1,
                                                  message::kDestroy}));

    // The dialog fails before it opens, so the script is empty and run() finds no step left over.
    OpenFileName missing;
    missing.flags = kEnableTemplate;
    missing.instance = *module_of(&kTemplates);
    missing.template_name = {0, "NINGUNO"};
    EXPECT_FALSE(run(missing, {}));
    EXPECT_EQ(comm_dlg_extended_error(), kFindResourceFailure);
}

TEST_F(FileDialog, StepsRunningOutCancelItAndWithoutScriptItSaysSo) {
    OpenFileName request;
    request.flags = kFileMustExist;
    EXPECT_FALSE(run(request, {"file " + dir_.path("falta"), "answer IDOK"}));
    const auto failures = take_ui_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "file dialog \"Open\": the steps ran out while it was open");

    remove_ui_script();
    // Set up by hand, because run() would install a script again.
    OpenFileName unscripted;
    unscripted.file = buffer_;
    unscripted.file_size = sizeof buffer_;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(get_open_file_name(unscripted));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Open: cancelled, no user-interface script\n");
}

}  // namespace
}  // namespace platform
