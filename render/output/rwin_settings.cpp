/*
 * Keeps the render window's settings in one shared object and moves them between it and an ini
 * file. One table pairs each ini key with a member, and both loading and storing walk it, so an
 * entry added there is handled both ways. The bitmap's width and height are not stored: loading
 * derives them last, and code that changes the choice or the user's sizes must derive them again.
 */
#include "render/output/rwin_settings.h"

#include <cstdio>

#include "platform/profile_file.h"
#include "render/output/rwin.h"
#include "render/output/rwin_maths.h"

namespace {

struct SettingKey {
    const char* key;
    int RwinSettings::*value;
};
// The reading (and writing) order.
constexpr SettingKey kSettingKeys[] = {
    {"UsePal", &RwinSettings::use_palette},     {"KeepAspect", &RwinSettings::keep_aspect},
    {"FitBits", &RwinSettings::fit_bits},       {"WrtHdr", &RwinSettings::write_header},
    {"iBitmap", &RwinSettings::bitmap_choice},  {"iColors", &RwinSettings::colours},
    {"ReUse", &RwinSettings::reuse},            {"PrtLght", &RwinSettings::print_light},
    {"BitRestore", &RwinSettings::bit_restore}, {"xSize", &RwinSettings::x_size},
    {"ySize", &RwinSettings::y_size},
};

}  // namespace

RwinSettings& rwin_settings() {
    static RwinSettings settings;
    return settings;
}

std::string rwin_ini_section() {
    return std::string(rwin_string(rwin_string_id::kSettings));
}

std::string rwin_ini_file() {
    return rwin_ini_section() + ".ini";
}

void rwin_take_bitmap_size() {
    RwinSettings& s = rwin_settings();
    rwin_bitmap_size(s.bitmap_choice, s.x_size, s.y_size, s.bitmap_width, s.bitmap_height);
}

void rwin_read_ini() {
    RwinSettings& settings = rwin_settings();
    const std::string section = rwin_ini_section(), file = rwin_ini_file();
    for (const SettingKey& key : kSettingKeys) {
        settings.*key.value =
            platform::get_private_profile_int(section, key.key, settings.*key.value, file);
    }
    rwin_take_bitmap_size();
}

void rwin_write_ini() {
    const RwinSettings& settings = rwin_settings();
    const std::string section = rwin_ini_section(), file = rwin_ini_file();
    for (const SettingKey& key : kSettingKeys) {
        const int value = settings.*key.value;
        // A missing key reads as -1, so a setting of 1 differs from it and is written; an equal
        // value leaves the file untouched.
        if (platform::get_private_profile_int(section, key.key, -1, file) == value) continue;
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        platform::write_private_profile_string(section, key.key, text, file);
    }
}
