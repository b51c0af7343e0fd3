// Pens and fills of the GDI drivers, made per colour change in each context drawn into.
#include "drivers/common/gdi_pens.h"

#include "drivers/common/colour_numbers.h"
#include "drivers/common/gdi_drawing.h"
#include "platform/draw/device_context.h"
#include "platform/draw/palettes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/raster_ops.h"

namespace drivers {

namespace {

// Creates pens and brushes and selects them into the contexts being drawn into. set_pen and
// set_fill turn a colour and flags into styles, return early when both match the remembered ones,
// and otherwise pass through select, which visits the GdiTargets. The objects made for a context
// are kept in a slot with it until they are replaced, the slot moves to another context, or
// release or the destructor deletes them. Code that changes a context's pen, brush or mode
// elsewhere has to restore them, or the early return leaves the wrong ones selected.
constexpr int kDottedFlag = 0x1;
constexpr int kTransparentDotsFlag = 0x8;
constexpr int kPenStyleFlags = kDottedFlag | kTransparentDotsFlag;
// Lies outside the pen style bits, so a fill and a plain pen of the same colour and style do not
// compare equal.
constexpr int kFillKey = 0x10;

// The RGB colour of entry `index` of the host palette; PALETTEINDEX when there is none.
platform::ColorRef palette_rgb(const OrbelDisplayState& state, int index) {
    const auto entries = platform::palette_entries(state.host_palette, index, 1);
    if (!entries.ok() || entries.value().empty()) return platform::palette_index(index);
    const platform::PaletteEntry entry = entries.value().front();
    return platform::rgb(entry.red, entry.green, entry.blue);
}

void delete_unless_none(platform::GdiObject object) {
    if (object != platform::GdiObject{}) platform::delete_object(object);
}

// Deletes the pen and brush made for `dc`, first selecting stock objects in their place where
// `dc` still holds them (a context the driver no longer draws into, or one already gone).
void let_go(platform::DeviceContext dc, platform::GdiObject pen, platform::GdiObject brush) {
    const struct {
        platform::GdiObject object;
        platform::ObjectType type;
        platform::StockObject stock;
    } kObjects[] = {{pen, platform::ObjectType::kPen, platform::StockObject::kBlackPen},
                    {brush, platform::ObjectType::kBrush, platform::StockObject::kWhiteBrush}};
    for (const auto& [object, type, stock] : kObjects) {
        // A slot not yet used has neither object, so the context is not even queried for it.
        if (object == platform::GdiObject{}) continue;
        const auto selected = platform::current_object(dc, type);
        // GDI does not delete an object that is still selected, and a context that now holds
        // something else should keep it.
        if (selected.ok() && selected.value() == object) {
            (void)platform::select_object(dc, platform::stock_object(stock));
        }
        platform::delete_object(object);
    }
}

}  // namespace

GdiPens::~GdiPens() {
    for (const Objects& objects : {window_, backing_}) {
        delete_unless_none(objects.pen);
        delete_unless_none(objects.brush);
    }
}

platform::ColorRef gdi_color_ref(const OrbelDisplayState& state, int color) {
    return color == kXorColour ? state.xor_color
                               : platform::palette_index(static_cast<std::uint16_t>(color));
}

void GdiPens::select(const OrbelDisplayState& state, int color, int pen_style, int background_mode,
                     platform::ColorRef pen_color, platform::ColorRef background, bool with_brush,
                     bool hatched, platform::ColorRef brush_color) {
    int target = 0;  // the first target is the window context, the second the backing store
    for (const platform::DeviceContext dc : GdiTargets(state)) {
        Objects& objects = target++ == 0 ? window_ : backing_;
        // The host can hand over another context between requests; objects made for the old one
        // are let go and the slot starts empty.
        if (objects.dc != dc) {
            let_go(objects.dc, objects.pen, objects.brush);
            objects = {dc, {}, {}};
        }
        (void)platform::set_rop2(
            dc, color == kXorColour ? platform::rop2::kXorPen : platform::rop2::kCopyPen);
        // Mode 0 means the caller has no wish, and the context keeps its background mode.
        if (background_mode != 0) (void)platform::set_background_mode(dc, background_mode);
        if (background_mode == platform::kOpaque)
            (void)platform::set_background_color(dc, background);
        const auto pen = platform::create_pen(pen_style, 1, pen_color);
        if (pen.ok()) {
            (void)platform::select_object(dc, pen.value());
            // The old pen is deleted after the new one has taken its place in the context. If
            // creation failed, the old pen stays selected and owned.
            delete_unless_none(objects.pen);
            objects.pen = pen.value();
        }
        // set_pen ends here for this context and leaves the brush as it is.
        if (!with_brush) continue;
        const auto brush = hatched ? platform::create_hatch_brush(
                                         platform::hatch_style::kDiagonalCross, brush_color)
                                   : platform::create_solid_brush(brush_color);
        if (brush.ok()) {
            (void)platform::select_object(dc, brush.value());
            delete_unless_none(objects.brush);
            objects.brush = brush.value();
        }
    }
}

void GdiPens::set_pen(const OrbelDisplayState& state, int color, int flags) {
    const int style_flags = flags & kPenStyleFlags;
    if (color == color_ && style_flags == flags_) return;
    color_ = color;
    flags_ = style_flags;
    platform::ColorRef pen_color = gdi_color_ref(state, color);
    int style = platform::pen_style::kSolid;
    int background_mode = 0;
    platform::ColorRef background = 0;
    // This bit wins when both style bits are set. Gaps take the state's background colour, or for
    // the XOR colour that same colour when it is a palette index; otherwise they stay transparent.
    if ((flags & kDottedFlag) != 0) {
        style = platform::pen_style::kDot;
        if (color == kXorColour) {
            background_mode = platform::is_palette_index(state.xor_color) ? platform::kOpaque
                                                                          : platform::kTransparent;
            background = state.xor_color;
        } else {
            background_mode = platform::kOpaque;
            background = state.background_color;
            pen_color = palette_rgb(state, color);
        }
    } else if (style_flags == kTransparentDotsFlag) {
        style = platform::pen_style::kDot;
        background_mode = platform::kTransparent;
    }
    select(state, color, style, background_mode, pen_color, background, false, false, 0);
}

void GdiPens::set_fill(const OrbelDisplayState& state, int color, int flags) {
    // Dotted flags 0x1 become key 0x11, so a later set_pen with the same colour and flags finds no
    // match and makes its own pen.
    const int key = (flags & kPenStyleFlags) | kFillKey;
    if (color == color_ && key == flags_) return;
    color_ = color;
    flags_ = key;
    const platform::ColorRef color_ref = gdi_color_ref(state, color);
    if ((flags & kDottedFlag) != 0) {
        // The gaps of the dotted outline and of the hatch take the fill colour, so the result is
        // the colour crossed by diagonal lines of palette entry 0.
        select(state, color, platform::pen_style::kDot, platform::kOpaque, color_ref, color_ref,
               true, true, platform::palette_index(0));
    } else {
        select(state, color, platform::pen_style::kSolid, 0, color_ref, 0, true, false, color_ref);
    }
}

void GdiPens::release(platform::DeviceContext dc) {
    if (dc == platform::DeviceContext{}) return;
    (void)platform::select_object(dc, platform::stock_object(platform::StockObject::kBlackPen));
    (void)platform::select_object(dc, platform::stock_object(platform::StockObject::kWhiteBrush));
    for (Objects* objects : {&window_, &backing_}) {
        // A slot belonging to another context keeps its objects.
        if (objects->dc != dc) continue;
        delete_unless_none(objects->pen);
        delete_unless_none(objects->brush);
        *objects = {};
    }
    // The slot may be empty now, so an equal colour in the next request must not count as already
    // selected.
    forget();
}

}  // namespace drivers
