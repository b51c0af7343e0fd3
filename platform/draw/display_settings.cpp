// The display settings: the environment read once, replaced by the test hook.
#include "platform/draw/display_settings.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace platform {
namespace {

// Turns three environment variables into the display settings and keeps one copy for the whole
// process. The copy is made on the first call of either public function, so later changes to the
// environment have no effect. Reading and replacing copy the whole struct under one mutex, so a
// reader never sees half of a change.
int parse_dimension(std::string_view text) {
    int value = 0;
    // Four digits keep the value at 9999 or less, so the sum cannot overflow. The result 0 marks a
    // refused text, such as "12a" or "9000".
    if (text.empty() || text.size() > 4) return 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 8192 ? value : 0;
}

DisplaySettings settings_from_environment() {
    DisplaySettings settings;
    if (const char* depth = std::getenv("QUILL_SCREEN_DEPTH")) {
        const std::string_view text(depth);
        if (text == "8") settings.bits_per_pixel = 8;
        if (text == "32") settings.bits_per_pixel = 32;
    }
    if (const char* size = std::getenv("QUILL_SCREEN_SIZE")) {
        const std::string_view text(size);
        const auto cross = text.find('x');
        if (cross != std::string_view::npos) {
            const int width = parse_dimension(text.substr(0, cross));
            const int height = parse_dimension(text.substr(cross + 1));
            // One bad half drops both: "800x" has an empty height, so the size stays 1024 by 768.
            if (width != 0 && height != 0) {
                settings.width = width;
                settings.height = height;
            }
        }
    }
    if (const char* dibs = std::getenv("QUILL_DIB_SECTIONS")) {
        settings.dib_sections = std::string_view(dibs) != "off";
    }
    return settings;
}

struct SettingsStore {
    std::mutex mutex;
    DisplaySettings settings = settings_from_environment();
};

SettingsStore& store() {
    static SettingsStore instance;
    return instance;
}

}  // namespace

DisplaySettings display_settings() {
    std::lock_guard lock(store().mutex);
    return store().settings;
}

void set_display_settings(const DisplaySettings& settings) {
    std::lock_guard lock(store().mutex);
    store().settings = settings;
}

}  // namespace platform
