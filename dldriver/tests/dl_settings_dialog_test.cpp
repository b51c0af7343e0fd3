// The settings dialog's rules that need no dialog: the help file beside the library, and the
// threshold a choice stands for and the choice a threshold opens with.
#include "dldriver/dl_settings_dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Both slash and backslash end the folder part, and only the last component is compared, so a
// folder called vexlist.dll does not count. The lib form and the all upper case name match, the
// mixed-case Vexlist.dll does not, and the help name comes out in lower case.
TEST(DlSettingsDialog, TheHelpFileIsFoundBesideTheLibraryByItsName) {
    struct Case {
        const char* library;
        std::optional<std::string> help;
    };
    for (const Case& c :
         {Case{"/opt/quill/libvexlist.so", "/opt/quill/vexlist.hlp"},
          Case{"C:\\QMRK\\DRV\\VEXLIST.DLL", "C:\\QMRK\\DRV\\vexlist.hlp"},
          Case{"C:\\QMRK/drv/vexlist.dll", "C:\\QMRK/drv/vexlist.hlp"},
          Case{"vexlist.dll", "vexlist.hlp"}, Case{"/opt/quill/Vexlist.dll", std::nullopt},
          Case{"/opt/quill/libplainda.so", std::nullopt},
          Case{"/opt/vexlist.dll/libother.so", std::nullopt}}) {
        EXPECT_EQ(DL_Settings_Dialog::help_path_for(c.library), c.help) << c.library;
    }
}

// Zero and 0x40000000 are the two fixed choices, and the edit field then holds 3000. One below the
// upper value, 0x3fffffff, is still an ordinary threshold and must come back unchanged from its
// decimal text.
TEST(DlSettingsDialog, AThresholdOpensAsItsChoiceAndComesBackTheSame) {
    struct Case {
        int threshold;
        int choice;
        const char* text;
    };
    for (const Case& c : {Case{0, DL_Settings_Dialog::kAlways, "3000"},
                          Case{0x40000000, DL_Settings_Dialog::kNever, "3000"},
                          Case{5000, DL_Settings_Dialog::kAbove, "5000"},
                          Case{0x3fffffff, DL_Settings_Dialog::kAbove, "1073741823"}}) {
        DL_Settings_Dialog dialog;
        dialog.set_threshold(c.threshold);
        EXPECT_EQ(dialog.choice, c.choice) << c.threshold;
        EXPECT_STREQ(dialog.threshold_text, c.text);
        EXPECT_EQ(dialog.threshold_setting(), c.threshold);
    }
}

}  // namespace
