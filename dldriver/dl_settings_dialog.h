// The settings dialog of the configure entry (dialog 130) with its module dialog (131) and its
// about box (132): one run's state, on the configure entry's stack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dldriver/dl_driver.h"
#include "platform/version_resources.h"

class DL_Settings_Dialog {
  public:
    static constexpr int kThresholdTextSize = 64;
    static constexpr int kDefaultThreshold = 3000;
    static constexpr int kNeverThreshold = 0x40000000;

    // Finds the help file beside the driver's library and reads the library's version.
    DL_Settings_Dialog();

    // Code 60: the dialog opens on the defaults (always the frame buffer, erase repair on, the
    // default module names). OK puts what it shows into `settings`, writes the module names
    // to section "DLL Names" of `ini_path` and answers 1; otherwise the settings stay as they
    // were and the answer is the dialog's (2 for Cancel).
    int run_configure(DL_Settings& settings, const char* ini_path);
    // Code 61: the same, opening on `settings`.
    int run_advanced(DL_Settings& settings, const char* ini_path);

    // The dialog's choice for a threshold: 0 always, 0x40000000 never (both with the text
    // "3000"), anything else above that number.
    void set_threshold(int threshold);
    // The threshold the choice means.
    int threshold_setting() const;
    // The library's fixed file version as "a.b.c.d"; empty without one.
    std::string version_text() const;
    // "vexlist.hlp" beside the driver's library (named "vexlist.dll", "VEXLIST.DLL" or
    // "libvexlist.so"); none when the library has another name.
    static std::optional<std::string> help_path_for(const std::string& library_path);

    // The dialog's state.
    enum Choice : int { kAlways = 0, kNever = 1, kAbove = 2 };
    std::optional<std::string> help_path;
    int erase_check = 1;
    int choice = kAlways;
    char threshold_text[kThresholdTextSize] = "3000";
    int threshold = kDefaultThreshold;
    char device_module[DL_Settings::kNameSize] = "paneldev.dll";
    char renderer_module[DL_Settings::kNameSize] = "depthren.dll";
    platform::WindowHandle main_window = 0;
    platform::WindowHandle modules_window = 0;
    platform::WindowHandle about_window = 0;
    platform::ModuleHandle module{};
    std::optional<platform::FixedFileInfo> version;

  private:
    // Shows dialog 130; on OK the settings take the state and the ini file the names.
    int run(DL_Settings& settings, const char* ini_path);
    void show_choice(platform::WindowHandle dialog);
    // The threshold edit changed: its number, or "3000" written back when it is none.
    void threshold_changed(platform::WindowHandle dialog);
    void browse_module(platform::WindowHandle dialog, int edit, int title);
    void run_modules(platform::WindowHandle owner);
    void run_about(platform::WindowHandle owner);
    void main_command(platform::WindowHandle dialog, int item, std::uint32_t notification);
    void modules_command(platform::WindowHandle dialog, int item);

    static std::intptr_t main_dlgproc(platform::WindowHandle dialog, std::uint32_t message,
                                      std::uintptr_t wparam, std::intptr_t lparam);
    static std::intptr_t modules_dlgproc(platform::WindowHandle dialog, std::uint32_t message,
                                         std::uintptr_t wparam, std::intptr_t lparam);
    static std::intptr_t about_dlgproc(platform::WindowHandle dialog, std::uint32_t message,
                                       std::uintptr_t wparam, std::intptr_t lparam);
};

// Centres a dialog on the desktop, its corner kept at 1 or more.
void DL_Centre_Dialog(platform::WindowHandle dialog);
