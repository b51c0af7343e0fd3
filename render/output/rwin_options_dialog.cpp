// Options dialog 403: the bitmap size and depth, fitting, and the metafile settings.
#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/window_family.h"
#include "render/output/rwin.h"
#include "render/output/rwin_dialogs.h"
#include "render/output/rwin_maths.h"
#include "render/output/rwin_settings.h"

namespace {

// What one run reports to its caller. The dialog procedure is a plain function that gets no
// pointer of its own, so it reaches this through `open_options`.
struct OptionsRun {
    bool changed_fit = false;
    bool changed_aspect = false;
};
// The dialog is modal on the host's one thread: one run is open at a time.
OptionsRun* open_options = nullptr;

// The size radios by "iBitmap": 0 640 x 480, 1 1024 x 768, 2 the user's, 3 the window's.
constexpr int kSizeRadios[] = {rwin_item::kSize640, rwin_item::kSize1024, rwin_item::kSizeUser,
                               rwin_item::kSizeWindow};

// The width and height edits can be used only while the user's size is the chosen radio.
void enable_user_size(platform::WindowHandle dialog) {
    const bool user = platform::is_dlg_button_checked(dialog, rwin_item::kSizeUser) != 0;
    for (const int id : {rwin_item::kUserWidth, rwin_item::kUserHeight}) {
        (void)platform::enable_window(platform::dialog_item(dialog, id), user);
    }
}

void show_settings(platform::WindowHandle dialog) {
    const RwinSettings& s = rwin_settings();
    // A stored choice outside 0 to 3 is shown as 0, which also keeps the index inside
    // `kSizeRadios`.
    const int choice = s.bitmap_choice >= 0 && s.bitmap_choice <= 3 ? s.bitmap_choice : 0;
    platform::check_radio_button(dialog, rwin_item::kSize640, rwin_item::kSizeWindow,
                                 kSizeRadios[choice]);
    platform::set_dlg_item_int(dialog, rwin_item::kUserWidth, s.x_size);
    platform::set_dlg_item_int(dialog, rwin_item::kUserHeight, s.y_size);
    // Must follow the radio's check above, because it reads the button's state and not the
    // setting.
    enable_user_size(dialog);
    // The setting holds the radio's own control id; any value other than `kColours24` is shown as
    // `kColours8`.
    platform::check_radio_button(dialog, rwin_item::kColours8, rwin_item::kColours24,
                                 s.colours == rwin_item::kColours24 ? rwin_item::kColours24
                                                                    : rwin_item::kColours8);
    platform::check_dlg_button(dialog, rwin_item::kFitBits, s.fit_bits != 0);
    platform::check_dlg_button(dialog, rwin_item::kWriteHeader, s.write_header != 0);
    platform::check_dlg_button(dialog, rwin_item::kKeepAspect, s.keep_aspect != 0);
    platform::check_radio_button(dialog, rwin_item::kUsePalette, rwin_item::kNoPalette,
                                 s.use_palette != 0 ? rwin_item::kUsePalette
                                                    : rwin_item::kNoPalette);
    platform::check_dlg_button(dialog, rwin_item::kBitRestore, s.bit_restore != 0);
}

// The side in edit `id`; a refused one shows string 507 and takes the focus there.
bool read_side(platform::WindowHandle dialog, int id, int& side) {
    char text[32];
    platform::get_dlg_item_text(dialog, id, text, sizeof text);
    if (rwin_parse_bitmap_side(text, side)) return true;
    // The text may be empty here because an id other than 0 makes the box take its text from the
    // string table. The dialog stays open for a correction.
    rwin_message_box(dialog, rwin_string_id::kBadBitmapSize, {});
    (void)platform::set_focus(platform::dialog_item(dialog, id));
    return false;
}

bool checked(platform::WindowHandle dialog, int id) {
    return platform::is_dlg_button_checked(dialog, id) != 0;
}

// OK: both sides must be good before anything is taken.
bool take_settings(platform::WindowHandle dialog, OptionsRun& run) {
    // Both sides go into locals first, so a refusal leaves the settings untouched. The test stops
    // at the first bad side, so the user gets one message at a time.
    int width = 0, height = 0;
    if (!read_side(dialog, rwin_item::kUserWidth, width) ||
        !read_side(dialog, rwin_item::kUserHeight, height)) {
        return false;
    }
    RwinSettings& s = rwin_settings();
    s.x_size = width;
    s.y_size = height;
    const int fit = checked(dialog, rwin_item::kFitBits) ? 1 : 0;
    const int aspect = checked(dialog, rwin_item::kKeepAspect) ? 1 : 0;
    // The comparisons must come before the assignments below; afterwards old and new would be
    // equal and no change would be reported.
    run.changed_fit = fit != s.fit_bits;
    run.changed_aspect = aspect != s.keep_aspect;
    s.fit_bits = fit;
    s.keep_aspect = aspect;
    s.write_header = checked(dialog, rwin_item::kWriteHeader) ? 1 : 0;
    // Stores the index of the checked radio, the reverse of the lookup in `show_settings`. With
    // none checked the old choice stays.
    for (int choice = 0; choice < 4; ++choice) {
        if (checked(dialog, kSizeRadios[choice])) s.bitmap_choice = choice;
    }
    s.colours = checked(dialog, rwin_item::kColours24) ? rwin_item::kColours24
                                                       : rwin_item::kColours8;
    s.use_palette = checked(dialog, rwin_item::kUsePalette) ? 1 : 0;
    s.bit_restore = checked(dialog, rwin_item::kBitRestore) ? 1 : 0;
    // Both calls come after the last assignment, so whatever they take from the settings is the
    // new state.
    rwin_take_bitmap_size();
    rwin_write_ini();
    return true;
}

// Returns 1 for messages it has handled and 0 to leave the rest to the system's dialog handling.
// The settings are shown once at the start and taken only on OK; cancelling changes none of them.
std::intptr_t options_procedure(platform::WindowHandle dialog, std::uint32_t message,
                                std::uintptr_t wparam, std::intptr_t) {
    if (message == platform::message::kInitDialog) {
        rwin_place_window(dialog, 0);
        show_settings(dialog);
        return 1;
    }
    if (message != platform::message::kCommand) return 0;
    // The low 16 bits of a command message hold the control's id; the high ones, the notification
    // code, are not needed here.
    const int id = static_cast<int>(wparam & 0xFFFF);
    // The size radios are recognised by range, so their ids must stay together, from `kSize640` to
    // `kSizeWindow`.
    if (id >= rwin_item::kSize640 && id <= rwin_item::kSizeWindow) {
        enable_user_size(dialog);
    } else if (id == platform::answer::kOk) {
        // Refused input skips the end of the dialog, so it stays open with the focus on the bad
        // edit.
        if (take_settings(dialog, *open_options)) platform::end_dialog(dialog, 1);
    } else if (id == platform::answer::kCancel) {
        platform::end_dialog(dialog, 2);
    } else {
        return 0;
    }
    return 1;
}

}  // namespace

// The run lives on this stack frame, so the pointer is set just before the dialog opens and
// cleared once it returns. Both flags are written in every case, and stay false unless OK was
// accepted.
int rwin_options_dialog(platform::WindowHandle owner, bool& changed_fit, bool& changed_aspect) {
    OptionsRun run;
    open_options = &run;
    const std::intptr_t result = platform::dialog_box_param(
        rwin_module(), {static_cast<std::uint32_t>(kRwinOptionsDialog), {}}, owner,
        options_procedure, 0);
    open_options = nullptr;
    changed_fit = run.changed_fit;
    changed_aspect = run.changed_aspect;
    // Only an accepted OK gives 1. Cancel, and a dialog that could not be opened, both give 2.
    return result == 1 ? 1 : 2;
}
