// The pen and brush state of a GDI driver: the pen of the last vector colour, the fill of the
// last polygon colour, created per change in the window context and in the backing-store
// context, each replacing (and deleting) the driver's previous one.
//
// Colours here are resolved colour numbers (colour_numbers.h): a palette index, or kXorColour,
// drawn with the exclusive-or raster operation in the display state's xor_color. Flags are the
// packet's drawing flags:
//   pen   bit 0   dotted, on an opaque background: the display state's background (its
//                 xor_color for colour -1 when that is a PALETTEINDEX, else transparent), the
//                 dots in the palette entry's RGB
//         bit 3   (alone) dotted on a transparent background
//   fill  bit 0   hatched (diagonal cross) in PALETTEINDEX(0) on the colour, dotted outline
//         else    solid brush and pen in the colour
// A pen is kept while colour and (flags & 9) are unchanged, a fill while colour and
// (flags & 9 | 0x10) are.
#pragma once

#include "drivers/common/orbel_display_state.h"
#include "platform/draw/gdi_types.h"

namespace drivers {

inline constexpr int kNoPenColor = 300;

class GdiPens {
  public:
    GdiPens() = default;
    // Deletes the driver's objects that no context holds any more.
    ~GdiPens();
    GdiPens(const GdiPens&) = delete;
    GdiPens& operator=(const GdiPens&) = delete;

    void set_pen(const OrbelDisplayState& state, int color, int flags);
    void set_fill(const OrbelDisplayState& state, int color, int flags);

    // Nothing is current: the next set_pen or set_fill makes its objects.
    void forget() {
        color_ = kNoPenColor;
        flags_ = -1;
    }

    // Selects the black pen and the white brush in the context and deletes the driver's objects
    // made for it (the window context's or the backing store's).
    void release(platform::DeviceContext dc);

  private:
    struct Objects {
        platform::DeviceContext dc{};
        platform::GdiObject pen{};
        platform::GdiObject brush{};
    };
    void select(const OrbelDisplayState& state, int color, int pen_style, int background_mode,
                platform::ColorRef pen_color, platform::ColorRef background, bool with_brush,
                bool hatched, platform::ColorRef brush_color);

    int color_ = kNoPenColor;
    int flags_ = -1;
    Objects window_;
    Objects backing_;
};

// The colour reference of a resolved colour: PALETTEINDEX(colour), or the xor_color for -1.
platform::ColorRef gdi_color_ref(const OrbelDisplayState& state, int color);

}  // namespace drivers
