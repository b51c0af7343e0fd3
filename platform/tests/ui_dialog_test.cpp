// Dialogs from a test template, run modal and modeless by script: radios clearing each other,
// EN_CHANGE on each set, a disabled control refusing a click, timers during a wait, Enter and
// Escape, the failures a script reports, and the picture read back by netpbm.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/ui_script.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

using namespace control_style;
constexpr std::uint32_t kTab = family_style::kTabStop;

// The order matters. kGroup on 20 opens a group that ends where 30 opens the next, so radios 20
// and 21 clear each other and leave the check box alone. Item 1 comes first among the tab stops
// and so gets the initial focus. Each rectangle is x, y, width and height in dialog units.
constexpr DialogItemResource kTestItems[] = {
    {1, "BUTTON", kDefPushButton | kTab, "Aceptar", {8, 70, 40, 14}},
    {2, "BUTTON", kPushButton | kTab, "Cancelar", {56, 70, 40, 14}},
    {10, "EDIT", kTab, "", {8, 8, 80, 12}},
    {20, "BUTTON", kAutoRadioButton | family_style::kGroup, "&Uno", {8, 24, 40, 10}},
    {21, "BUTTON", kAutoRadioButton, "Dos", {56, 24, 40, 10}},
    {30, "BUTTON", kAutoCheckBox | family_style::kGroup, "Marca", {8, 38, 60, 10}},
    {40, "BUTTON", kPushButton | family_style::kDisabled, "No", {100, 38, 30, 14}},
    {50, "SCROLLBAR", 0, "", {8, 54, 80, 8}},
};
// The one template can be asked for by its number, 900, or by its name; the modeless test finds it
// as "prueba", so case does not count.
constexpr DialogResource kTestDialogs[] = {
    {900, "PRUEBA", "Configuración", family_style::kPopup, {0, 0, 140, 90}, "Helv", 8, kTestItems},
};

// What test_procedure saw. A scrolled of -1 means no scroll message came, which a position of 0
// could not tell apart.
struct Seen {
    int changes = 0;
    int ticks = 0;
    int scrolled = -1;
    std::vector<int> clicked;
};
// Global because a dialog procedure is a plain function with no object of its own. It outlives a
// dialog, so it has to be reset before a run whose counts matter.
Seen seen;

std::intptr_t test_procedure(WindowHandle dialog, std::uint32_t id, std::uintptr_t wparam,
                             std::intptr_t lparam) {
    switch (id) {
        case message::kInitDialog:
            // Setting the text raises EN_CHANGE like a script's set does, so changes is already 1
            // before the first step acts.
            set_dlg_item_text(dialog, 10, "hola");
            // The short period lets at least one tick fall inside the script's "wait 40".
            set_timer(dialog, 7, 5);
            // A nonzero answer leaves the initial focus to the dialog manager, which gives it to
            // the first tab stop.
            return 1;
        case message::kTimer:
            ++seen.ticks;
            return 1;
        case message::kHScroll:
            // The new position travels in the high word of wparam, so "scroll 50 40" arrives here
            // as 40.
            seen.scrolled = static_cast<int>(wparam >> 16);
            return 1;
        case message::kCommand: {
            // The low word of wparam is the control's id, the high word its notification code.
            const int item = static_cast<int>(wparam & 0xFFFF);
            if ((wparam >> 16) == notification::kChange) ++seen.changes;
            // Codes other than a click stop here, after changes has been counted, so the edit's
            // EN_CHANGE does not put 10 into clicked.
            if ((wparam >> 16) != notification::kClicked) return 1;
            seen.clicked.push_back(item);
            // The button's id becomes the dialog's result, which is why "click 1" makes the modal
            // call return 1.
            if (item == 1 || item == 2) end_dialog(dialog, item);
            return 1;
        }
        default:
            return 0;
    }
    (void)lparam;
}

class Dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        module_ = *module_of(&kTestDialogs);
        // SetUp runs for each test, but seen is shared by them, so counts left by the previous
        // test go here.
        seen = {};
        clear_ui_log();
    }
    // A script left installed could drive a dialog opened by the next test.
    void TearDown() override { remove_ui_script(); }
    // Installs the steps first, since dialog_box_param returns only when the dialog has ended. The
    // empty name means that the template is looked up by number.
    std::intptr_t run(std::vector<std::string> steps) {
        EXPECT_EQ(install_ui_script(steps), Win32Error::kSuccess);
        return dialog_box_param(module_, {900, ""}, 0, &test_procedure, 0);
    }
    ModuleHandle module_{};
    // Constructed with the fixture and so before SetUp, which means the templates are registered
    // before a test opens one.
    DialogTableRegistration registration_{kTestDialogs};
};

TEST_F(Dialogs, AModalRunActsAsItsStepsSay) {
    const std::intptr_t result =
        run({"run 900", "expect 10 hola", "set 10 adiós", "set 10 adiós!", "expect 10 adiós!",
             "click 20", "click 21", "expect_check 20 0", "expect_check 21 1", "click 30",
             "expect_check 30 1", "expect_enabled 40 0", "scroll 50 40", "wait 40", "click 1",
             "done 1"});
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(take_ui_failures().empty());
    EXPECT_EQ(seen.changes, 3);  // the one of kInitDialog and one a set
    EXPECT_GT(seen.ticks, 0);
    EXPECT_EQ(seen.scrolled, 40);
    EXPECT_EQ(seen.clicked, (std::vector<int>{20, 21, 30, 1}));
    // One line for the dialog run, with its number, title and result; SetUp cleared the log, so
    // nothing earlier shows.
    EXPECT_EQ(ui_log(), (std::vector<std::string>{"dialog 900 \"Configuración\" -> 1"}));
}

// A failed step ends the dialog with 2, the same value Cancel gives, so only the failure list
// tells the two apart. In the last case the dialog had already ended with 1, and the wrong "done
// 2" still turns the result into 2.
TEST_F(Dialogs, FailuresAreReportedAndEndTheRunWithCancel) {
    struct Case {
        std::vector<std::string> steps;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {{"run 900", "click 40"}, "item 40 refuses a click"},
        {{"run 900", "expect 10 adiós"}, "item 10 shows \"hola\""},
        {{"run 900", "click 77"}, "no item 77"},
        {{"run 900", "set 10 x"}, "the steps ran out while it was open"},
        {{"run 901"}, "the next step is \"run 901\""},
        {{"run PRUEBA 2"}, "the next step is \"run PRUEBA 2\""},
        {{"run 900", "click 1", "done 2"}, "it ended with 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        // SetUp ran once for the whole loop, so the clicks of the previous case are dropped here.
        seen = {};
        EXPECT_EQ(run(c.steps), 2);
        const auto failures = take_ui_failures();
        // Exactly one failure per case also shows that taking the list empties it.
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(c.failure), std::string::npos) << failures[0];
        // A refused click must not reach the procedure either.
        EXPECT_TRUE(std::ranges::find(seen.clicked, 40) == seen.clicked.end());
    }
    EXPECT_EQ(run({"run PRUEBA"}), 2);  // by name, and the steps ran out
    take_ui_failures();
}

TEST_F(Dialogs, WithoutScriptTheDialogIsCancelledAndAMissingTemplateGivesMinusOne) {
    remove_ui_script();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dialog_box_param(module_, {900, ""}, 0, &test_procedure, 0), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Configuración: cancelled, no user-interface script\n");
    // A dialog that cannot be opened gives -1, distinct from the 2 of a cancelled one; the call
    // below gets it for an owner that is no window.
    EXPECT_EQ(dialog_box_param(module_, {0, "NINGUNO"}, 0, &test_procedure, 0), -1);
    EXPECT_EQ(last_error(), Win32Error::kResourceNameNotFound);
    EXPECT_EQ(dialog_box_param(module_, {900, ""}, 0x7777, &test_procedure, 0), -1);
}

TEST_F(Dialogs, AModelessDialogTakesEnterEscapeAndItsScript) {
    auto dialog = create_dialog_param(module_, {0, "prueba"}, 0, &test_procedure, 0);
    ASSERT_TRUE(dialog.ok());
    const WindowHandle edit = dialog_item(*dialog, 10);
    EXPECT_EQ(focus_window(), dialog_item(*dialog, 1));  // the first tab stop
    EXPECT_TRUE(is_dialog_message(*dialog, {edit, message::kKeyDown, kKeyReturn, 0}));
    EXPECT_TRUE(is_dialog_message(*dialog, {edit, message::kKeyDown, kKeyEscape, 0}));
    // A message for a window outside the dialog is not consumed, so the caller's loop would still
    // have to dispatch it.
    EXPECT_FALSE(is_dialog_message(*dialog, {0x7777, message::kKeyDown, kKeyReturn, 0}));
    EXPECT_EQ(seen.clicked, (std::vector<int>{1, 2}));  // IDOK (the default button), IDCANCEL
    seen.clicked.clear();
    // The script names 900 although the dialog was created by name; drive_dialog runs the steps on
    // the window that is already open.
    ASSERT_EQ(install_ui_script(std::vector<std::string>{"run 900", "click 21", "done 0"}),
              Win32Error::kSuccess);
    EXPECT_EQ(drive_dialog(*dialog), Win32Error::kSuccess);
    EXPECT_EQ(seen.clicked, (std::vector<int>{21}));
    EXPECT_EQ(is_dlg_button_checked(*dialog, 21), 1);
    char buffer[4];
    EXPECT_EQ(get_dlg_item_text(*dialog, 10, buffer, sizeof buffer), 3u);  // cut with its zero
    EXPECT_STREQ(buffer, "hol");
    EXPECT_EQ(send_dlg_item_message(*dialog, 10, message::kLimitText, 2, 0).error(),
              Win32Error::kSuccess);
    set_dlg_item_int(*dialog, 10, -45);
    bool translated = true;
    // With a limit of 2 characters "-45" is stored as "-4", which still reads as a number, so
    // translated stays true.
    EXPECT_EQ(get_dlg_item_int(*dialog, 10, translated), -4);  // cut to the limit
    EXPECT_TRUE(translated);
    EXPECT_EQ(check_radio_button(*dialog, 20, 21, 20), Win32Error::kSuccess);
    EXPECT_EQ(is_dlg_button_checked(*dialog, 21), 0);
    destroy_window(*dialog);
    EXPECT_FALSE(is_window(edit));
}

TEST_F(Dialogs, ThePictureShowsTheCheckMarkAndTheGreyOfADisabledLabel) {
    quill::testing::TempDir dir;
    const std::string png = dir.path("dialog.png");
    // No button is clicked, so the result 1 comes from the done step itself.
    EXPECT_EQ(run({"run 900", "click 30", "png " + png, "done 1"}), 1);
    EXPECT_TRUE(take_ui_failures().empty());
    dir.leave("dialog.png");
    const auto pnm = quill::testing::run_command("pngtopnm -plain '" + png + "'");
    ASSERT_EQ(pnm.status, 0);
    std::istringstream in(pnm.output);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    in >> magic >> width >> height >> depth;
    std::vector<int> values;
    for (int v; in >> v;) values.push_back(v);
    // Three samples a pixel; the check also keeps the indexing in colour() inside the vector.
    ASSERT_EQ(values.size(), static_cast<std::size_t>(width * height * 3));
    const auto colour = [&](int x, int y) {
        // Rows follow one another from the top: in a picture 200 wide, pixel (2, 1) starts at (1 *
        // 200 + 2) * 3 = 606.
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return std::vector<int>{values[at], values[at + 1], values[at + 2]};
    };
    // The check box's box: its top-left pixel at (0, top) of the item, the cross's first dot at
    // (2, top + 2) and the box's middle (4, top + 4), white at (1, top + 2).
    const Rect check = map_dialog_rect({8, 38, 60, 10});
    // The box is 9 pixels high and centred in the item: in an item 16 high it would start (16 - 9)
    // / 2 = 3 rows down.
    const int top = check.top + (check.bottom - check.top - 9) / 2;
    EXPECT_EQ(colour(check.left, top), (std::vector{0, 0, 0}));
    EXPECT_EQ(colour(check.left + 2, top + 2), (std::vector{0, 0, 0}));
    EXPECT_EQ(colour(check.left + 4, top + 4), (std::vector{0, 0, 0}));
    EXPECT_EQ(colour(check.left + 1, top + 2), (std::vector{255, 255, 255}));
    // The disabled button's label is grey, and only grey, black (its frame) and the background.
    const Rect disabled = map_dialog_rect({100, 38, 30, 14});
    int grey = 0;
    // Both loops leave out the outermost pixel on each side, where the black frame is.
    for (int y = disabled.top + 1; y < disabled.bottom - 1; ++y) {
        for (int x = disabled.left + 1; x < disabled.right - 1; ++x) {
            const auto c = colour(x, y);
            const std::vector<int> kGrey{128, 128, 128};
            const std::vector<int> kBackground{192, 192, 192};
            if (c == kGrey) ++grey;
            EXPECT_TRUE(c == kGrey || c == kBackground) << x << "," << y;
        }
    }
    // Without this a button drawn with no label would pass the loop above.
    EXPECT_GT(grey, 0);
}

}  // namespace
}  // namespace platform
