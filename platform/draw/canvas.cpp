// Canvases: clipped painting with raster operations and brush fills.
#include "platform/draw/canvas.h"

#include <algorithm>
#include <cstring>

#include "platform/draw/pens_brushes.h"
#include "platform/draw/pixel_colors.h"
#include "platform/draw/raster_ops.h"

namespace platform::detail {
namespace {

// Paints single dots and horizontal spans on a device context's surface, limited to its clip. The
// constructor works out the clip box and value mask once, so a later clip change in the context
// does not reach an existing Canvas. A fill built by brush_fill goes to fill_span, which clips it
// and either writes the row directly or sends each dot through paint.
bool hatch_dot(int hatch, int x, int y) {
    // The pattern repeats every 8 dots from the surface origin, so separately painted spans line
    // up. For the backward diagonal, dot (10, 5) gives u = 2 and v = 5, sum 7, and is set.
    const int u = x & 7;
    const int v = y & 7;
    switch (hatch) {
        case hatch_style::kHorizontal:
            return v == 7;
        case hatch_style::kVertical:
            return u == 0;
        case hatch_style::kForwardDiagonal:
            return u == v;
        case hatch_style::kBackwardDiagonal:
            return u + v == 7;
        case hatch_style::kCross:
            return v == 7 || u == 0;
        default:
            return u == v || u + v == 7;
    }
}

}  // namespace

// A clip region wholly off the surface yields left >= right or top >= bottom, which inside() and
// fill_span treat as nothing to paint.
Rect clip_box_of(const DcData& dc) {
    Rect box = dc.surface->bounds();
    if (dc.has_clip) {
        box.left = std::max(box.left, dc.clip.left);
        box.top = std::max(box.top, dc.clip.top);
        box.right = std::min(box.right, dc.clip.right);
        box.bottom = std::min(box.bottom, dc.clip.bottom);
    }
    return box;
}

Canvas::Canvas(GdiState& state, DcData& dc)
    : state_(state),
      dc_(dc),
      surface_(*dc.surface),
      clip_(clip_box_of(dc)),
      mask_(value_mask(*dc.surface)) {}

void Canvas::paint(int x, int y, std::uint32_t value, int rop) {
    if (!inside(x, y)) return;
    if (rop == rop2::kCopyPen) {
        surface_.set_pixel(x, y, value);
    } else if (rop != rop2::kNop) {
        surface_.set_pixel(x, y, combine_rop2(rop, value, surface_.pixel(x, y), mask_));
    }
}

void Canvas::fill_span(int y, int x0, int x1, const Fill& fill, int rop) {
    if (fill.kind == Fill::Kind::kNone || y < clip_.top || y >= clip_.bottom) return;
    x0 = std::max(x0, clip_.left);
    x1 = std::min(x1, clip_.right);
    if (x0 >= x1) return;
    // Only a solid copy ignores both the old pixels and the hatch, so only it can skip paint.
    if (fill.kind == Fill::Kind::kSolid && rop == rop2::kCopyPen) {
        fill_row(y, x0, x1, fill.fore);
        return;
    }
    for (int x = x0; x < x1; ++x) {
        if (fill.kind == Fill::Kind::kSolid || hatch_dot(fill.hatch, x, y)) {
            paint(x, y, fill.fore, rop);
        } else if (fill.opaque) {
            paint(x, y, fill.back, rop);
        }
    }
}

void Canvas::fill_row(int y, int x0, int x1, std::uint32_t value) {
    std::uint8_t* row = surface_.row(y);
    if (surface_.bits() == 8) {
        std::memset(row + x0, static_cast<int>(value), static_cast<std::size_t>(x1 - x0));
        return;
    }
    // Low byte first: 0x00123456 is stored as 56 34 12 00.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value),
                                   static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), 0};
    // The loop ends on equality, so it relies on fill_span having rejected x0 >= x1.
    for (std::uint8_t* p = row + x0 * 4; p != row + x1 * 4; p += 4) std::memcpy(p, bytes, 4);
}

Fill Canvas::brush_fill() {
    Fill fill;
    const BrushData* brush = find_object<BrushData>(state_, dc_.brush);
    // The default kind is kNone, which makes fill_span return without painting.
    if (brush == nullptr || brush->style == 1) return fill;
    fill.kind = brush->style == 2 ? Fill::Kind::kHatched : Fill::Kind::kSolid;
    fill.hatch = brush->hatch;
    fill.fore = value_of(brush->color);
    fill.back = value_of(dc_.background);
    fill.opaque = dc_.background_mode == kOpaque;
    return fill;
}

std::uint32_t Canvas::value_of(ColorRef color) {
    return color_value(state_, dc_, color);
}

}  // namespace platform::detail
