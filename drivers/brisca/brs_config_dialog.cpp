// brisca's settings dialog: its template and its procedure.
#include "drivers/brisca/brs_config_dialog.h"

#include <string>

#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/dialog_resources.h"
#include "platform/draw/display_settings.h"
#include "platform/help.h"
#include "platform/os_version.h"
#include "platform/window_family.h"

namespace brisca {

namespace {

using namespace platform::control_style;
using platform::family_style::kGroup;
using platform::family_style::kTabStop;

// For the group box, which the procedure never handles or looks up.
constexpr int kNoId = -1;

// The group box comes last, below the check boxes it frames (a group box here is drawn opaque).
constexpr platform::DialogItemResource kConfigItems[] = {
    {brs_config_item::kBypass, "BUTTON", kCheckBox | kGroup | kTabStop, "&Ignorar GDI",
     {14, 18, 96, 10}},
    {brs_config_item::kDisplayList, "BUTTON", kCheckBox | kTabStop, "&Lista de presentación",
     {14, 32, 96, 10}},
    {brs_config_item::kAccept, "BUTTON", kDefPushButton | kGroup | kTabStop, "Aceptar",
     {124, 6, 50, 14}},
    {brs_config_item::kCancel, "BUTTON", kPushButton | kTabStop, "Cancelar", {124, 23, 50, 14}},
    {brs_config_item::kHelp, "BUTTON", kPushButton | kTabStop, "Ay&uda", {124, 40, 50, 14}},
    {kNoId, "BUTTON", kGroupBox, "Opciones del gestor", {7, 4, 110, 46}},
};
constexpr platform::DialogResource kConfigDialogs[] = {
    {0, "BRISCACONFIG", "Configuración BRISCA", platform::family_style::kPopup, {0, 0, 181, 58},
     "Helv", 8, kConfigItems},
};
// Ties the table to this library; brs_config_dialog later finds the module by the same table's
// address.
const platform::DialogTableRegistration kConfigDialogTable(kConfigDialogs);

constexpr std::string_view kHelpFile = "BRISCA.HLP";

// The open dialog's values: the settings it changes, the ini file and the working copies of
// the two check boxes. The dialog is modal on the one user-interface thread, so one is open
// at a time.
struct ConfigRun {
    // Refers to the caller's own settings, which are written in the accept case alone, so
    // cancelling leaves them as they were.
    BrsSettings& settings;
    std::string ini_path;
    platform::WindowHandle owner;
    int bypass;
    int display_list;
};
// Set for the length of the modal call in brs_config_dialog. The procedure reaches the run through
// it, and a non-null value refuses a second dialog.
ConfigRun* open_run = nullptr;

// Centres the dialog on `owner`, or on the screen without one.
void centre(platform::WindowHandle dialog, platform::WindowHandle owner) {
    const auto own = platform::window_rect(dialog);
    if (!own.ok()) return;
    // The screen stays the frame both without an owner and when the owner's rectangle cannot be
    // read.
    platform::Rect around{0, 0, platform::display_settings().width,
                          platform::display_settings().height};
    if (owner != 0) {
        const auto rect = platform::window_rect(owner);
        if (rect.ok()) around = rect.value();
    }
    const int width = own.value().right - own.value().left;
    const int height = own.value().bottom - own.value().top;
    // An owner from 100 to 740 and a dialog 200 wide give 100 + (640 - 200) / 2 = 320. A dialog
    // wider than its owner gets a negative offset and sticks out on both sides.
    const int left = around.left + (around.right - around.left - width) / 2;
    const int top = around.top + (around.bottom - around.top - height) / 2;
    (void)platform::move_window(dialog, {left, top, left + width, top + height});
}

// Outside Win32s the Bypass box is shown unchecked and disabled, but run.bypass keeps the stored
// value, so accepting writes that value back unchanged.
void initialise(platform::WindowHandle dialog, ConfigRun& run) {
    centre(dialog, run.owner);
    if (platform::os_flavour() == platform::OsFlavour::kWin32s) {
        (void)platform::check_dlg_button(dialog, brs_config_item::kBypass, run.bypass != 0);
    } else {
        (void)platform::check_dlg_button(dialog, brs_config_item::kBypass, 0);
        (void)platform::enable_window(platform::dialog_item(dialog, brs_config_item::kBypass),
                                      false);
    }
    (void)platform::check_dlg_button(dialog, brs_config_item::kDisplayList,
                                     run.display_list != 0);
}

// The boxes have the plain check box style, which does not change its own mark on a click, so the
// value and the mark are changed together here. Any nonzero value becomes 0.
void toggle(platform::WindowHandle dialog, int item, int& value) {
    value = value != 0 ? 0 : 1;
    (void)platform::check_dlg_button(dialog, item, value);
}

void command(platform::WindowHandle dialog, int item, ConfigRun& run) {
    switch (item) {
        case brs_config_item::kBypass:
            toggle(dialog, item, run.bypass);
            return;
        case brs_config_item::kDisplayList:
            toggle(dialog, item, run.display_list);
            return;
        case brs_config_item::kAccept:
            // The settings take the working copies first, because brs_write_settings is given the
            // settings and not the run.
            run.settings.bypass = run.bypass;
            run.settings.display_list = run.display_list;
            brs_write_settings(run.settings, run.ini_path);
            (void)platform::end_dialog(dialog, 1);
            return;
        case brs_config_item::kCancel:
            (void)platform::end_dialog(dialog, 0);
            return;
        case brs_config_item::kHelp:
            (void)platform::win_help(dialog, kHelpFile, platform::help_command::kContents, 0);
            return;
        default:
            return;
    }
}

std::intptr_t config_procedure(platform::WindowHandle dialog, std::uint32_t message,
                               std::uintptr_t wparam, std::intptr_t) {
    // The run is needed by all the handling below; without one the message is reported as not
    // handled.
    if (open_run == nullptr) return 0;
    if (message == platform::message::kInitDialog) {
        initialise(dialog, *open_run);
        return 1;
    }
    if (message == platform::message::kCommand &&
        (wparam >> 16) == platform::notification::kClicked) {
        // The low word of wparam is the item's id; the high word, tested above, is the
        // notification.
        command(dialog, static_cast<int>(wparam & 0xFFFF), *open_run);
        return 1;
    }
    return 0;
}

}  // namespace

int brs_config_dialog(BrsSettings& settings, std::string_view ini_path) {
    const auto module = platform::module_of(&kConfigDialogs);
    // A missing module or a dialog already open gives the same answer as cancelling.
    if (!module.ok() || open_run != nullptr) return 0;
    const platform::WindowHandle focus = platform::focus_window();
    ConfigRun run{settings, std::string(ini_path), focus, settings.bypass, settings.display_list};
    open_run = &run;
    const std::intptr_t result = platform::dialog_box_param(
        module.value(), {0, "BRISCACONFIG"}, focus, &config_procedure, 0);
    // The run is a local of this function, so the pointer to it must be cleared before returning.
    open_run = nullptr;
    if (focus != 0) (void)platform::set_focus(focus);
    // Accepting is the one case that ends the dialog with 1; any other result, a failed start
    // included, answers 0.
    return result == 1 ? 1 : 0;
}

}  // namespace brisca
