// The simulated display: its size and depth, whether DIB sections are offered, and how the
// system palette keeps its static colours. Production code reads them; tests choose them.
//
// Environment settings, read once on first use:
//   QUILL_SCREEN_DEPTH   "8": an 8-bit palette display; "24" or "32": true colour (default 24)
//   QUILL_SCREEN_SIZE    "<width>x<height>", each 1 to 8192 (default "1024x768")
//   QUILL_DIB_SECTIONS   "off": creating a DIB section fails, as on systems without them
// Other values count as unset.
#pragma once

#include <cstdint>

namespace platform {

struct DisplaySettings {
    int width = 1024;
    int height = 768;
    int bits_per_pixel = 24;  // 8: palette display (RC_PALETTE); 24 or 32: true colour
    bool dib_sections = true;
};

// The settings in force.
DisplaySettings display_settings();

// Test hook: replaces the settings for the whole process. The screen and every window surface
// made afterwards follow them; surfaces already made keep their size and depth. Production code
// never calls it.
void set_display_settings(const DisplaySettings& settings);

// True for an 8-bit palette display.
inline bool is_palette_display(const DisplaySettings& settings) {
    return settings.bits_per_pixel == 8;
}

}  // namespace platform
