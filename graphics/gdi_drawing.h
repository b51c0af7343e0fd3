// The GDI device's drawing entries and the state they share: the cache of what is selected in
// the context and the polyline batch.
//
//   entry                 drawn as
//   10 2D Polytriangle    Polygon per triangle with the hard clip selected, when every point lies
//                         within the hard clip widened by 500; else the standard routine
//   11 2D Polyline        batched, the hard clip selected, within the hard clip widened by 1000;
//                         else the standard routine
//   23 DC Polyline        batched, no clip region
//   26 DC Polytriangle    Polygon per triangle i, i + 1, i + 2, no clip region
//   37 DC Rectangle       Rectangle(left, bottom_row - top, right + 1, bottom_row - bottom + 1)
//                         with the brush and NULL_PEN
//   41 DC Text            the text rendition's font draws it (none: nothing)
//   44 / 45               SetDIBitsToDevice of 8-bit (DIB_PAL_COLORS, palette realised) or
//                         32-bit pixels, top-down; one call per row on Win32s
//
// Points become GDI points rounded half to even; images and rectangles are truncated.
//
// Colours (gdi_color): in XOR mode (drawing mode 7) RGB(colour ^ background) on a true-colour
// device, else PALETTEINDEX((index ^ background index) & 0xFFFF); otherwise RGB(colour) on
// Win32s or when the current colour system is 1, else PALETTEINDEX(index & 0xFFFF).
//
// Pens and brushes are made only when a rendition's look changes; a replaced one is deleted
// after the new one is selected. A pen: PS_DASH for pattern 1, PS_DOT for 2, else PS_SOLID,
// width = weight. A face of pattern 0 gets a solid brush, any other an HS_DIAGCROSS brush in the
// contrast colour with the background colour set to the face colour. Fills select NULL_PEN.
//
// Polylines of one kind, look (attribute key) and clip join one batch of up to 1000 polylines
// and 5000 points (a longer polyline replaces the array by one of exactly its size), drawn by
// one PolyPolyline (on Win32s one Polyline each) when a polyline does not fit, before any other
// entry, at update_area and at end_drawing.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "platform/draw/gdi_types.h"

class GDI_Device;
class ZT_Renderer;
class ZT_Rendition;

// Marks a cached attribute invalid; no rendition value equals it.
inline constexpr std::int32_t kGdiInvalid = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kGdiNoClip = -2;  // clip key: no clip region selected

struct GDI_Object_Cache {
    // Every attribute invalid; the pen and brush handles are kept.
    void invalidate();

    std::int32_t attribute_key = kGdiInvalid;  // line or face serial ^ (misc serial << 16)
    std::int32_t clip_key = kGdiInvalid;  // kGdiNoClip, or the transform serial of the hard clip
    std::int32_t pen_index = kGdiInvalid;
    ZT_RGB32 pen_color{0, 0, 0};
    std::int32_t pen_weight = kGdiInvalid;
    std::int32_t pen_pattern = kGdiInvalid;
    std::int32_t brush_index = kGdiInvalid;
    ZT_RGB32 brush_color{0, 0, 0};
    std::int32_t contrast_index = kGdiInvalid;
    ZT_RGB32 contrast_color{0, 0, 0};
    std::int32_t brush_pattern = kGdiInvalid;
    std::int32_t drawing_mode = kGdiInvalid;
    std::int32_t background_index = kGdiInvalid;
    ZT_RGB32 background_color{0, 0, 0};
    std::int32_t background_mode = kGdiInvalid;
    platform::GdiObject pen_made{}, pen_selected{};
    platform::GdiObject brush_made{}, brush_selected{};
};

struct GDI_Polyline_Batch {
    static constexpr std::size_t kCountSlots = 1000;
    static constexpr std::size_t kFirstPointRoom = 5000;

    // Empty, of kind 0, keys invalid; the point room is kept.
    void clear();

    int kind = 0;  // 0 empty, 1 DC polylines, 3 2D polylines
    std::int32_t attribute_key = kGdiInvalid;
    std::int32_t clip_key = kGdiInvalid;
    std::vector<std::uint32_t> counts;
    std::vector<platform::Point> points;  // its size is the room
    std::size_t used = 0;                 // points in the batch
};

// The colour table of a DIB_PAL_COLORS DIB: the 256 palette indices 0 to 255 in order.
std::vector<std::uint16_t> GDI_Palette_Indices();

// Sets the drawing entries of the table above (44 or 45 by the display) on the device.
void GDI_Set_Drawing_Entries(GDI_Device& device);

// Draws the batch and empties it.
void GDI_Flush_Batch(GDI_Device& device);

// The palette-index and 32-bit image routines (entries 44 and 45).
void GDI_Draw_Index8_Image(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                           const ZT_Point3D* top_left, const ZT_Point3D* bottom_right,
                           int row_bytes, const std::uint8_t* pixels);
void GDI_Draw_RGB32_Image(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                          const ZT_Point3D* top_left, const ZT_Point3D* bottom_right, int row_bytes,
                          const ZT_RGB32* pixels);
