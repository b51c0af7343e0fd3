// brisca's settings on the host's ini file, through the platform's profile files.
#include "drivers/brisca/brs_settings.h"

#include <algorithm>
#include <string>

#include "platform/os_version.h"
#include "platform/profile_file.h"

namespace brisca {

namespace {

// Moves the settings between a BrsSettings value and one section of an ini file. Reading starts
// from the platform's defaults, which also stand in for missing keys, and writing uses the same
// keys, so what is written can be read back. Bypass touches the file on Win32s alone. An empty
// path means no file: reading gives the defaults and writing does nothing.
constexpr std::string_view kSection = "BRISCA";
constexpr const char* kDisplayListKey = "DisplayList";
constexpr const char* kBypassKey = "Bypass";
constexpr const char* kBlockSizeKey = "BlockSize";

bool on_win32s() {
    return platform::os_flavour() == platform::OsFlavour::kWin32s;
}

void write_int(const char* key, int value, std::string_view ini_path) {
    const std::string text = std::to_string(value);
    (void)platform::write_private_profile_string(kSection, key, text.c_str(), ini_path);
}

}  // namespace

BrsSettings brs_read_settings(std::string_view ini_path) {
    BrsSettings defaults;
    defaults.bypass = on_win32s() ? 1 : 0;
    if (ini_path.empty()) return defaults;
    BrsSettings settings;
    settings.display_list =
        platform::get_private_profile_int(kSection, kDisplayListKey, defaults.display_list, ini_path);
    // Off Win32s a Bypass key in the file is ignored and the value stays 0.
    settings.bypass = on_win32s() ? platform::get_private_profile_int(kSection, kBypassKey,
                                                                      defaults.bypass, ini_path)
                                  : defaults.bypass;
    // The smallest block is (7 + 5) * 4 = 48 bytes, so a BlockSize of 20, 0 or below becomes 48.
    settings.block_size = std::max(
        platform::get_private_profile_int(kSection, kBlockSizeKey, defaults.block_size, ini_path),
        kBrsSmallestBlockSize);
    return settings;
}

void brs_write_settings(const BrsSettings& settings, std::string_view ini_path) {
    if (ini_path.empty()) return;
    write_int(kDisplayListKey, settings.display_list, ini_path);
    if (on_win32s()) write_int(kBypassKey, settings.bypass, ini_path);
    write_int(kBlockSizeKey, settings.block_size, ini_path);
}

}  // namespace brisca
