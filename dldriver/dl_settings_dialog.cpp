// The settings dialog (130) and the module dialog (131): their procedures and what OK keeps.
#include "dldriver/dl_settings_dialog.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "dldriver/dl_messages.h"
#include "dldriver/dl_settings_resources.h"
#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/draw/display_settings.h"
#include "platform/file_dialog.h"
#include "platform/help.h"
#include "platform/module_path.h"
#include "platform/window_family.h"

namespace {

// Runs the settings dialog modally and hands its result to the caller's settings only when it ends
// with 1. run puts the object in open_run before the dialog opens, which is how the static dialog
// procedures find it. From then on clicks and edits change the object's own fields, and the module
// dialog, opened on top, changes the two module names there too. When the main dialog closes, run
// either copies the fields out and writes the ini file or leaves the settings alone.
constexpr std::uint32_t kHelpContext = 0x20003;
constexpr const char* kDefaultDevice = "paneldev.dll";
constexpr const char* kDefaultRenderer = "depthren.dll";
// The file dialog's filter, its '|' made separators.
constexpr char kModuleFilter[] = "DLL Files (*.dll)|*.dll|All files (*.*)|*.*||";

// The dialogs are modal on the host's one thread: one run is open at a time.
DL_Settings_Dialog* open_run = nullptr;

// A zero-ended copy of `text` cut to `size` - 1 bytes.
void copy_name(char* out, std::size_t size, const char* text) {
    // The size must be at least 1, since 0 would wrap round in size - 1. With size 4, "abcdef"
    // becomes "abc" and its end byte.
    const std::size_t length = strnlen(text, size - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

// The threshold a text gives: its leading decimal number when it is above 0 and fits.
std::optional<int> threshold_of(const char* text) {
    // from_chars skips no blanks and takes no plus sign, so " 12" gives nothing, while "12ab"
    // gives 12. "-5" parses but fails the sign test, and a number too large for int comes back as
    // an error.
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc{} || stop == text || value <= 0) return std::nullopt;
    return value;
}

std::uint32_t notification_of(std::uintptr_t wparam) {
    return static_cast<std::uint32_t>(wparam >> 16);
}

int item_of(std::uintptr_t wparam) {
    return static_cast<int>(wparam & 0xFFFF);
}

}  // namespace

void DL_Centre_Dialog(platform::WindowHandle dialog) {
    const auto own = platform::window_rect(dialog);
    if (!own.ok()) return;
    const int width = own->right - own->left;
    const int height = own->bottom - own->top;
    const platform::DisplaySettings screen = platform::display_settings();
    // A dialog 1000 wide on a screen of 800 would start at -100; the limit puts it at 1, so the
    // left and top edges stay in view.
    const int left = std::max(1, (screen.width - width) / 2);
    const int top = std::max(1, (screen.height - height) / 2);
    (void)platform::move_window(dialog, {left, top, left + width, top + height});
}

// Each failed step returns early and leaves the later fields empty. The help path is set before
// the version is read, so a library without version data still gets its help file.
DL_Settings_Dialog::DL_Settings_Dialog() : module(DL_Resource_Module()) {
    const auto library = platform::module_path_of(reinterpret_cast<const void*>(module));
    if (!library.ok()) return;
    help_path = help_path_for(*library);
    std::uint32_t handle = 0;
    const std::uint32_t size = platform::get_file_version_info_size(*library, &handle);
    if (size == 0) return;
    std::vector<std::uint8_t> block(size);
    if (!platform::get_file_version_info(*library, handle, block)) return;
    const auto fixed = platform::ver_query_value(block, "\\");
    if (fixed.ok()) version = *fixed;
}

std::optional<std::string> DL_Settings_Dialog::help_path_for(const std::string& library_path) {
    // Either kind of slash ends the folder part, and a bare name has none. The comparison is
    // exact, so "Vexlist.dll" finds no help file, while "/opt/vexlist.dll" gives
    // "/opt/vexlist.hlp".
    const std::size_t slash = library_path.find_last_of("/\\");
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name = std::string_view(library_path).substr(name_at);
    if (name != "vexlist.dll" && name != "VEXLIST.DLL" && name != "libvexlist.so")
        return std::nullopt;
    return library_path.substr(0, name_at) + "vexlist.hlp";
}

std::string DL_Settings_Dialog::version_text() const {
    if (!version) return {};
    char text[48];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", version->file_version_ms >> 16,
                  version->file_version_ms & 0xFFFF, version->file_version_ls >> 16,
                  version->file_version_ls & 0xFFFF);
    return text;
}

// For the two fixed choices the number also goes back to 3000, so the edit box holds a usable
// value if the user then picks kAbove.
void DL_Settings_Dialog::set_threshold(int value) {
    if (value == 0 || value == kNeverThreshold) {
        choice = value == 0 ? kAlways : kNever;
        std::snprintf(threshold_text, sizeof threshold_text, "%d", kDefaultThreshold);
        threshold = kDefaultThreshold;
    } else {
        choice = kAbove;
        std::snprintf(threshold_text, sizeof threshold_text, "%d", value);
        threshold = value;
    }
}

int DL_Settings_Dialog::threshold_setting() const {
    switch (choice) {
        case kAlways:
            return 0;
        case kNever:
            return kNeverThreshold;
        default:
            return threshold;
    }
}

// Nothing is loaded here: the defaults are the members' initial values, so the object must be
// fresh. After an earlier run it would open on that run's state.
int DL_Settings_Dialog::run_configure(DL_Settings& settings, const char* ini_path) {
    return run(settings, ini_path);
}

int DL_Settings_Dialog::run_advanced(DL_Settings& settings, const char* ini_path) {
    set_threshold(settings.threshold);
    erase_check = settings.erase_repair != 0 ? 1 : 0;
    copy_name(device_module, sizeof device_module, settings.device_module);
    copy_name(renderer_module, sizeof renderer_module, settings.renderer_module);
    return run(settings, ini_path);
}

int DL_Settings_Dialog::run(DL_Settings& settings, const char* ini_path) {
    // A second run while one is open would take over open_run and leave the first dialog's
    // procedure on the wrong object, so it is refused with 0 and nothing changes.
    if (open_run != nullptr) return 0;
    open_run = this;
    const std::intptr_t result = platform::dialog_box_param(
        module, {kDL_Settings_Dialog, {}}, platform::foreground_window(), &main_dlgproc, 0);
    open_run = nullptr;
    main_window = 0;
    // Cancel arrives here as 2, and names accepted in the module dialog then miss the settings
    // too, since they reached only this object.
    if (result != 1) return static_cast<int>(result);
    settings.threshold = threshold_setting();
    settings.erase_repair = erase_check;
    copy_name(settings.device_module, sizeof settings.device_module, device_module);
    copy_name(settings.renderer_module, sizeof settings.renderer_module, renderer_module);
    DL_Write_Settings(settings, ini_path);
    return 1;
}

// The radio buttons' ids must run in the order of Choice without gaps: choice 2 checks kAlways +
// 2, which has to be kAbove. The edit box is enabled only with that choice.
void DL_Settings_Dialog::show_choice(platform::WindowHandle dialog) {
    (void)platform::check_radio_button(dialog, dl_item::kAlways, dl_item::kAbove,
                                       dl_item::kAlways + choice);
    (void)platform::enable_window(platform::dialog_item(dialog, dl_item::kThreshold),
                                  choice == kAbove);
}

// Runs on each change of the text, so a keystroke is judged at once. Typing "12" into an empty box
// stores 1 and then 12; emptying the box brings "3000" back immediately.
void DL_Settings_Dialog::threshold_changed(platform::WindowHandle dialog) {
    (void)platform::get_dlg_item_text(dialog, dl_item::kThreshold, threshold_text,
                                      sizeof threshold_text);
    if (const auto value = threshold_of(threshold_text)) {
        threshold = *value;
        return;
    }
    // Writing the text back notifies again, and "3000" parses.
    (void)platform::set_dlg_item_text(dialog, dl_item::kThreshold,
                                      std::to_string(kDefaultThreshold));
}

void DL_Settings_Dialog::main_command(platform::WindowHandle dialog, int item,
                                      std::uint32_t notification) {
    // The edit box is handled first because it reports changes, not clicks, and would be lost at
    // the click test below.
    if (item == dl_item::kThreshold) {
        if (notification == platform::notification::kChange) threshold_changed(dialog);
        return;
    }
    if (notification != platform::notification::kClicked) return;
    switch (item) {
        // The fields are already up to date, so OK only has to end the dialog with the value run
        // tests for.
        case dl_item::kAccept:
            (void)platform::end_dialog(dialog, 1);
            return;
        case dl_item::kCancel:
            (void)platform::end_dialog(dialog, 2);
            return;
        case dl_item::kHelp:
            (void)platform::win_help(dialog, help_path.value_or(""),
                                     platform::help_command::kContext, kHelpContext);
            return;
        case dl_item::kAlways:
        case dl_item::kNever:
        case dl_item::kAbove:
            choice = item - dl_item::kAlways;
            show_choice(dialog);
            return;
        case dl_item::kEraseRepair:
            // A kCheckBox button doesn't tick itself, so the state is flipped here and then drawn.
            erase_check = erase_check != 0 ? 0 : 1;
            (void)platform::check_dlg_button(dialog, dl_item::kEraseRepair, erase_check);
            return;
        case dl_item::kAdvanced:
            run_modules(dialog);
            return;
        case dl_item::kAbout:
            run_about(dialog);
            return;
        default:
            return;
    }
}

// Without an open run there is no object to serve and the message goes unhandled. Once there is
// one, a command counts as handled even when main_command ignores it.
std::intptr_t DL_Settings_Dialog::main_dlgproc(platform::WindowHandle dialog, std::uint32_t message,
                                               std::uintptr_t wparam, std::intptr_t) {
    DL_Settings_Dialog* run = open_run;
    if (run == nullptr) return 0;
    if (message == platform::message::kInitDialog) {
        run->main_window = dialog;
        (void)platform::set_dlg_item_text(dialog, dl_item::kThreshold, run->threshold_text);
        DL_Centre_Dialog(dialog);
        run->show_choice(dialog);
        (void)platform::check_dlg_button(dialog, dl_item::kEraseRepair, run->erase_check);
        return 1;
    }
    if (message == platform::message::kCommand) {
        run->main_command(dialog, item_of(wparam), notification_of(wparam));
        return 1;
    }
    return 0;
}

void DL_Settings_Dialog::run_modules(platform::WindowHandle owner) {
    (void)platform::dialog_box_param(module, {kDL_Modules_Dialog, {}}, owner, &modules_dlgproc, 0);
    modules_window = 0;
}

void DL_Settings_Dialog::browse_module(platform::WindowHandle dialog, int edit, int title) {
    char file[DL_Settings::kNameSize] = {};
    (void)platform::get_dlg_item_text(dialog, edit, file, sizeof file);
    char filter[sizeof kModuleFilter];
    // The filter is a row of zero-ended strings, description then pattern, closed by an empty one.
    // Copying the whole array takes the literal's own end byte along, and the final "||" supplies
    // the closing zeros.
    std::replace_copy(std::begin(kModuleFilter), std::end(kModuleFilter), filter, '|', '\0');
    const std::string caption = DL_Load_String(title);
    platform::OpenFileName request;
    request.owner = dialog;
    request.instance = module;
    request.filter = filter;
    request.file = file;
    request.file_size = sizeof file;
    request.title = caption.c_str();
    request.default_extension = "dll";
    using namespace platform::file_dialog_flag;
    request.flags = kFileMustExist | kPathMustExist | kNoChangeDir | kHideReadOnly;
    if (!platform::get_open_file_name(request)) return;
    char* name = edit == dl_item::kDeviceModule ? device_module : renderer_module;
    copy_name(name, DL_Settings::kNameSize, file);
    (void)platform::set_dlg_item_text(dialog, edit, file);
}

void DL_Settings_Dialog::modules_command(platform::WindowHandle dialog, int item) {
    switch (item) {
        case dl_item::kAccept: {
            (void)platform::get_dlg_item_text(dialog, dl_item::kRendererModule, renderer_module,
                                              sizeof renderer_module);
            (void)platform::get_dlg_item_text(dialog, dl_item::kDeviceModule, device_module,
                                              sizeof device_module);
            // A cleared box falls back to the default name, so OK does not keep an empty one.
            if (renderer_module[0] == '\0')
                copy_name(renderer_module, sizeof renderer_module, kDefaultRenderer);
            if (device_module[0] == '\0')
                copy_name(device_module, sizeof device_module, kDefaultDevice);
            (void)platform::end_dialog(dialog, 1);
            return;
        }
        case dl_item::kCancel:
            (void)platform::end_dialog(dialog, 2);
            return;
        case dl_item::kBrowseRenderer:
            browse_module(dialog, dl_item::kRendererModule, DL_STRING_RENDERER_TITLE);
            return;
        case dl_item::kBrowseDevice:
            browse_module(dialog, dl_item::kDeviceModule, DL_STRING_DEVICE_TITLE);
            return;
        default:
            return;
    }
}

std::intptr_t DL_Settings_Dialog::modules_dlgproc(platform::WindowHandle dialog,
                                                  std::uint32_t message, std::uintptr_t wparam,
                                                  std::intptr_t) {
    DL_Settings_Dialog* run = open_run;
    if (run == nullptr) return 0;
    if (message == platform::message::kInitDialog) {
        run->modules_window = dialog;
        // The limit leaves room for the end byte, so a typed name fits the kNameSize buffers
        // uncut.
        for (const int edit : {dl_item::kRendererModule, dl_item::kDeviceModule}) {
            (void)platform::send_dlg_item_message(dialog, edit, platform::message::kLimitText,
                                                  DL_Settings::kNameSize - 1, 0);
        }
        (void)platform::set_dlg_item_text(dialog, dl_item::kRendererModule, run->renderer_module);
        (void)platform::set_dlg_item_text(dialog, dl_item::kDeviceModule, run->device_module);
        DL_Centre_Dialog(dialog);
        return 1;
    }
    // Only clicks matter here. Changes in the edit boxes go unhandled because their text is read
    // when OK is pressed.
    if (message == platform::message::kCommand &&
        notification_of(wparam) == platform::notification::kClicked) {
        run->modules_command(dialog, item_of(wparam));
        return 1;
    }
    return 0;
}
