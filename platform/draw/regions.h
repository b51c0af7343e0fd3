// Rectangular regions and clipping (CreateRectRgn, SetRectRgn, GetRgnBox, SelectClipRgn,
// GetClipRgn, GetClipBox).
//
// A region here is one rectangle (half-open, gdi_types.h); the callers clip to rectangles only.
// A context's clip region is a copy: changing or deleting the region after selecting it leaves
// the context's clip alone. Every drawing call paints only dots inside the surface and the clip.
#pragma once

#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace platform {

// Region kinds, as the region calls answer them.
enum class RegionKind : int {
    kError = 0,   // ERROR
    kNull = 1,    // NULLREGION: covers nothing
    kSimple = 2,  // SIMPLEREGION: one rectangle
};

// CreateRectRgn: corners are put in order.
Result<GdiObject> create_rect_region(Rect area);

// SetRectRgn: the region becomes `area`.
Win32Error set_rect_region(GdiObject region, Rect area);

// GetRgnBox.
Result<Rect> region_box(GdiObject region);

// SelectClipRgn: the context's clip becomes a copy of `region`, or none for GdiObject{}.
Result<RegionKind> select_clip_region(DeviceContext dc, GdiObject region);

// GetClipRgn: copies the context's clip into `region`; false when the context has none (the
// region is left alone).
Result<bool> get_clip_region(DeviceContext dc, GdiObject region);

// GetClipBox: the part of the surface the context may paint.
struct ClipBox {
    Rect box;
    RegionKind kind = RegionKind::kNull;
};
Result<ClipBox> clip_box(DeviceContext dc);

}  // namespace platform
