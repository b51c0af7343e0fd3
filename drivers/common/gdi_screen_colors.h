// The screen's colour information that the GDI drivers record when their library is attached:
// pixel depth, bits per primary and intensity levels, read from a screen context.
#pragma once

namespace drivers {

struct GdiScreenColors {
    int depth = 24;            // 24 when the screen has more than 8 bits a pixel, else 8
    int bits_per_primary = 8;  // COLORRES / 3 on a palette device (8 when that is 0), else 8
    int levels = 256;          // 2 to the power bits_per_primary
    bool palette_device() const { return depth == 8; }
};

// Reads the screen's colour information now.
GdiScreenColors read_screen_colors();

}  // namespace drivers
