// The frame's children: making and reusing them, their captions, their messages, a bitmap
// child's view with its scroll bars, its painting, and opening .bmp files into children.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/cursors.h"
#include "platform/dialog_controls.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/palettes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/text.h"
#include "platform/mdi.h"
#include "platform/module_handle.h"
#include "platform/palette_messages.h"
#include "platform/scroll_bars.h"
#include "platform/system_metrics.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "platform/window_paint.h"
#include "platform/window_state.h"
#include "render/frame/rnd.h"
#include "render/output/rwin.h"
#include "render/output/rwin_dialogs.h"
#include "render/output/rwin_frame.h"
#include "render/output/rwin_maths.h"
#include "render/output/rwin_metafile.h"
#include "render/output/rwin_settings.h"

namespace {

constexpr int kPaintBandBytes = 32768;
constexpr platform::ColorRef kWhiteColour = 0xFFFFFF;

// The format must hold one %x for the module handle: handle 0x400000 turns "QmrkRenderMDI%x" into
// "QmrkRenderMDI400000". Each loaded module thus registers class names of its own.
std::string instance_class(const char* format) {
    char name[64];
    std::snprintf(name, sizeof name, format, static_cast<unsigned>(rwin_module()));
    return name;
}

// The text after the last "\" or "/".
const char* last_component(const char* path) {
    // Starting at the path itself returns a bare name whole; "C:\art\cube.bmp" gives "cube.bmp",
    // and a path ending in a separator gives an empty string.
    const char* last = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') last = c + 1;
    }
    return last;
}

std::string drawing_name() {
    QelItem value{};
    std::string name;
    if (qel_getvar("DWGNAME", &value) == RTNORM && value.type == RV_STRING &&
        value.value.string != nullptr) {
        // The name is copied before the string is freed. Without a usable variable the result is
        // an empty name.
        name = last_component(value.value.string);
        qel_free(value.value.string);
    }
    return name;
}

// Gives up what the child owns but leaves its main window and the record itself alone, so reuse
// can go on with both. The handles are zeroed, so a second call finds no windows to destroy.
void release_content(RenderChild& child) {
    rwin_release_pixels(child);
    rwin_release_metafile(child);  // also the palette object and the backing bitmap
    for (platform::WindowHandle* window :
         {&child.windows.view, &child.windows.horizontal_bar, &child.windows.vertical_bar}) {
        if (*window != 0) platform::destroy_window(*window);
        *window = 0;
    }
}

// Creates the three windows as 1 by 1 placeholders; rwin_layout_bitmap gives them their real
// places. The bars start hidden. A window that could not be made leaves 0, and the layout does
// nothing without a view.
void make_view_windows(RenderChild& child) {
    const platform::WindowHandle window = child.windows.window;
    const platform::ModuleHandle module = rwin_module();
    auto view = platform::create_placed_window(
        rwin_view_class(), "", platform::family_style::kChild | platform::family_style::kVisible,
        {window, 0, {0, 0, 1, 1}, module});
    auto horizontal = platform::create_placed_window(
        "SCROLLBAR", "", platform::family_style::kChild, {window, 0, {0, 0, 1, 1}, module});
    auto vertical = platform::create_placed_window(
        "SCROLLBAR", "", platform::family_style::kChild | platform::control_style::kVertical,
        {window, 0, {0, 0, 1, 1}, module});
    child.windows.view = view ? *view : 0;
    child.windows.horizontal_bar = horizontal ? *horizontal : 0;
    child.windows.vertical_bar = vertical ? *vertical : 0;
}

platform::Size client_size(platform::WindowHandle window) {
    // A client area starts at 0, 0, so its right and bottom edges are its width and height. An
    // unknown area counts as 0 by 0.
    auto rect = platform::client_rect(window);
    return rect ? platform::Size{rect->right, rect->bottom} : platform::Size{};
}

// Describes one band, not the whole image: the height is the number of rows passed in the same
// drawing call.
platform::BitmapInfo dib_info(const RenderChild& child, int rows) {
    platform::BitmapInfo info;
    info.width = child.width;
    info.height = rows;
    info.bit_count = static_cast<std::uint16_t>(child.bits_per_pixel);
    // Up to 8 bits, the colour table is a list of palette indices instead of colours, matching
    // kPalColors in paint_bitmap. 24-bit pixels need no table.
    if (child.bits_per_pixel != 24) {
        info.indices.assign(child.colour_slots, child.colour_slots + child.palette.count);
    }
    return info;
}

// Draws the bitmap into `dc`: stretched into `client` (fit or minimised), else the damaged
// area 1:1 shifted by the scroll positions; in bands of at most 32 KB of pixels.
bool paint_bitmap(const RenderChild& child, platform::DeviceContext dc, platform::Size client,
                  platform::Rect damaged, bool stretch) {
    // Nothing to draw is not a failure, so no refusal text appears. A new child can be painted
    // before rwin_open_file has handed over its pixels.
    if (child.pixels == nullptr || child.bytes_per_row <= 0 || child.height <= 0) return true;
    // The palette has to be selected and realized before drawing, because the indices in the
    // bitmap's table refer to the palette of this context.
    if (child.palette_object != platform::GdiObject{}) {
        (void)platform::select_palette(dc, child.palette_object, false);
        (void)platform::realize_palette(dc);
    }
    // A 24-bit row of 1000 pixels takes 3000 bytes, giving 10 rows a band. A row longer than the
    // band size still goes one at a time.
    const int band_rows = std::max(1, kPaintBandBytes / child.bytes_per_row);
    const auto use = child.bits_per_pixel == 24 ? platform::ColorUse::kRgbColors
                                                : platform::ColorUse::kPalColors;
    for (int top = 0; top < child.height; top += band_rows) {
        const int rows = std::min(band_rows, child.height - top);
        // The rows are stored bottom-up, so the top of the picture lies at the end of the buffer.
        // With height 100 and bands of 10, the first band starts at stored row 90 and the last at
        // row 0.
        const std::size_t lowest = static_cast<std::size_t>(child.height - top - rows);
        const std::span<const std::uint8_t> bits(child.pixels + lowest * child.bytes_per_row,
                                                 static_cast<std::size_t>(rows) * child.bytes_per_row);
        const platform::BitmapInfo info = dib_info(child, rows);
        if (stretch) {
            // Both edges are scaled from the image top, so each band begins where the previous one
            // ended and rounding leaves no gap. Height 100 shown in 55 with 10-row bands gives 0
            // to 5, then 5 to 11.
            const int from = static_cast<int>(static_cast<long long>(top) * client.height / child.height);
            const int to = static_cast<int>(static_cast<long long>(top + rows) * client.height /
                                            child.height);
            auto drawn = platform::stretch_dib_bits(dc, {0, from, client.width, to},
                                                    {0, 0, child.width, rows}, info, bits, use,
                                                    platform::raster_op::kSourceCopy);
            if (!drawn) return false;
            continue;
        }
        // Image rows top .. top + rows shown at view rows top - scroll_y ...
        const int view_top = top - child.windows.scroll_y;
        // Bands wholly above or below the damaged area are skipped. With scroll_y 30, a band from
        // image row 40 lands at view row 10.
        if (view_top + rows <= damaged.top || view_top >= damaged.bottom) continue;
        // Sideways only the damaged columns are drawn, their source shifted by scroll_x; up and
        // down the whole band goes out.
        auto drawn = platform::set_dib_bits_to_device(
            dc, {damaged.left, view_top}, {damaged.right - damaged.left, rows},
            {damaged.left + child.windows.scroll_x, 0}, info, bits, use);
        if (!drawn) return false;
    }
    return true;
}

void paint_into(platform::WindowHandle window, const RenderChild& child, bool stretch) {
    auto paint = platform::begin_paint(window);
    // Without a paint context there is nothing to end, so end_paint is left out too.
    if (!paint) return;
    const platform::Size client = client_size(window);
    if (!paint_bitmap(child, paint->dc, client, paint->area, stretch)) {
        // Some bands may have been drawn before one failed, so the whole client area is whitened
        // before the message is centred on it.
        auto brush = platform::create_solid_brush(kWhiteColour);
        if (brush) {
            (void)platform::fill_rect(paint->dc, {0, 0, client.width, client.height}, *brush);
            platform::delete_object(*brush);
        }
        const std::string_view text = rwin_string(rwin_string_id::kBitmapRefused);
        auto extent = platform::text_extent(paint->dc, text);
        // If the text cannot be measured, it starts at the centre point instead of being centred.
        const int width = extent ? extent->width : 0, height = extent ? extent->height : 0;
        (void)platform::text_out(paint->dc, {(client.width - width) / 2, (client.height - height) / 2},
                                 text);
    }
    platform::end_paint(window, *paint);
}

void scroll(RenderChild& child, bool horizontal, int code, int thumb) {
    // A reference into the child, so the assignment below changes the position that painting
    // reads.
    int& position = horizontal ? child.windows.scroll_x : child.windows.scroll_y;
    const int range = horizontal ? child.windows.range_x : child.windows.range_y;
    const platform::Size view = client_size(child.windows.view);
    const int moved = rwin_scroll_position(position, range, horizontal ? view.width : view.height,
                                           horizontal, code, thumb);
    if (moved == position) return;
    const int change = moved - position;
    // Stored before the view is scrolled, so the uncovered strip is painted at the new position.
    // Going from 20 to 35 moves the contents by -15, that is, left or up.
    position = moved;
    (void)platform::scroll_window(child.windows.view, horizontal ? -change : 0,
                                  horizontal ? 0 : -change);
    const platform::WindowHandle bar = horizontal ? child.windows.horizontal_bar : child.windows.vertical_bar;
    platform::set_scroll_pos(bar, platform::scroll_bar::kControl, position);
}

// Ranks the children from `window` down the Z order: 1, 2, 3 ...
void rank_children(platform::WindowHandle window) {
    int rank = 1;
    for (platform::WindowHandle at = window; at != 0;
         at = platform::related_window(at, platform::WindowRelation::kNext)) {
        auto class_name = platform::window_class_name(at);
        // Siblings of other classes are passed over without using up a rank, so the children's
        // ranks have no gaps.
        if (!class_name || class_name->find("QmrkRender") == std::string::npos) continue;
        // The window given first gets rank 1. When called from activated, that is the newly active
        // child.
        if (RenderChild* child = rwin_child_of(at)) child->windows.rank = rank++;
    }
}

void activated(RenderChild& child, bool gaining) {
    RwinFrame& f = rwin_frame();
    if (gaining) {
        (void)platform::set_focus(child.windows.window);
        f.active = &child;
        rank_children(child.windows.window);
        // Each running replay becomes a pending one, the newly active child's included; the
        // pending flag keeps the wait cursor and the replay caption.
        for (RenderChild* other : f.children) {
            if (other->replaying) {
                other->replaying = false;
                other->replay_pending = true;
            }
        }
        // The off-screen copy is only asked for here, and only if the setting is on and the child
        // has none yet.
        if (rwin_settings().bit_restore != 0 && child.backing == platform::GdiObject{}) {
            child.backing_to_make = true;
        }
        (void)platform::send_message(f.frame, platform::message::kQueryNewPalette, 0, 0);
    } else if (f.active == &child) {
        f.active = nullptr;
    }
    rwin_redraw_status();
}

// The last step of a child's life. The list and the frame's pointers let go of it before the
// memory is freed, so a later lookup cannot return a deleted record.
void destroyed(RenderChild* child) {
    RwinFrame& f = rwin_frame();
    std::erase(f.children, child);
    if (f.active == child) f.active = nullptr;
    if (f.replaying == child) f.replaying = nullptr;
    mdidev_forget_child(child);
    // The view and bars go with their parent window, so their handles are zeroed first and
    // release_content does not destroy them itself.
    child->windows.view = child->windows.horizontal_bar = child->windows.vertical_bar = 0;
    release_content(*child);
    delete child;
}

std::intptr_t child_procedure(platform::WindowHandle window, std::uint32_t id,
                              std::uintptr_t wparam, std::intptr_t lparam) {
    RwinFrame& f = rwin_frame();
    // The create message arrives while create_mdi_child is still running, when the record has no
    // window handle and rwin_child_of cannot find it. f.creating bridges that gap, and the handle
    // must be stored before the view is made inside it.
    if (id == platform::message::kCreate && f.creating != nullptr) {
        f.creating->windows.window = window;
        if (f.creating->kind == kRwinBitmapChild) make_view_windows(*f.creating);
        return 0;
    }
    RenderChild* child = rwin_child_of(window);
    // Messages outside the record's life, such as those after destroyed, get the default
    // treatment.
    if (child == nullptr) return platform::default_mdi_child_procedure(window, id, wparam, lparam);
    switch (id) {
        // The record is deleted by this call, so child must not be used afterwards.
        case platform::message::kDestroy: destroyed(child); return 0;
        case platform::message::kSize:
            // A new size ends a running replay before the kind's own resizing is done.
            child->replaying = false;
            if (child->kind == kRwinBitmapChild) rwin_layout_bitmap(*child);
            if (child->kind == kRwinMetafileChild) rwin_metafile_child_resized(*child);
            return 0;
        case platform::message::kPaint:
            // A minimised bitmap is painted stretched into the main window itself.
            if (child->kind == kRwinBitmapChild && platform::is_iconic(window)) {
                paint_into(window, *child, true);
            } else if (child->kind == kRwinMetafileChild) {
                rwin_paint_metafile_child(*child);
            } else {
                // An open bitmap child is drawn by its view. The area is still marked as painted,
                // or the system would go on sending paint messages.
                platform::validate_rect(window);
            }
            return 0;
        case platform::message::kClose:
            // A running replay is only told to stop, and the close is posted again. The child is
            // therefore not destroyed in the message that interrupts the replay; the next close
            // finds the flag clear and goes through.
            if (child->replaying) {
                child->replaying = false;
                (void)platform::post_message(window, platform::message::kClose, 0, 0);
                return 0;
            }
            (void)platform::send_message(f.client, platform::message::kMdiDestroy, window, 0);
            return 0;
        case platform::message::kSetCursor:
            if (f.rendering || child->replaying || child->replay_pending) {
                auto wait = platform::load_cursor(platform::ModuleHandle{}, platform::system_cursor::kWait);
                if (wait) platform::set_cursor(*wait);
                // A result of 1 ends the cursor handling, so the default procedure does not put
                // the arrow back.
                return 1;
            }
            break;
        case platform::message::kHScroll:
        case platform::message::kVScroll:
            // The low 16 bits hold the scroll code and the next 16 the thumb position, which thus
            // reaches at most 65535.
            scroll(*child, id == platform::message::kHScroll, static_cast<int>(wparam & 0xFFFF),
                   static_cast<int>((wparam >> 16) & 0xFFFF));
            return 0;
        case platform::message::kMdiActivate:
            // lparam names the window being activated, so a different handle means this child is
            // losing its place.
            activated(*child, static_cast<platform::WindowHandle>(lparam) == window);
            return 0;
        default: break;
    }
    return platform::default_mdi_child_procedure(window, id, wparam, lparam);
}

std::intptr_t view_procedure(platform::WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                             std::intptr_t lparam) {
    if (id == platform::message::kPaint) {
        // The lookup accepts view handles as well, so the view needs no record of its own.
        RenderChild* child = rwin_child_of(window);
        if (child == nullptr) {
            platform::validate_rect(window);
            return 0;
        }
        paint_into(window, *child, rwin_settings().fit_bits != 0);
        return 0;
    }
    return platform::default_window_procedure(window, id, wparam, lparam);
}

// Numbers the new child among the children of its name; renews the renumbered captions.
int instance_for(const std::string& name) {
    std::vector<RwinNamedChild> named;
    // Built in the order of the children list, so an index in `renumbered` fits both lists. The
    // new child must not be in the list yet.
    for (const RenderChild* child : rwin_frame().children) named.push_back({child->name, child->instance});
    std::vector<int> renumbered;
    const int instance = rwin_next_instance(named, name, renumbered);
    for (const int at : renumbered) {
        RenderChild* child = rwin_frame().children[static_cast<std::size_t>(at)];
        // The changed number is read back from `named` and must be stored before the caption is
        // made from it.
        child->instance = named[static_cast<std::size_t>(at)].instance;
        rwin_child_title(*child);
    }
    return instance;
}

// Reuses the active child for a new content: its window kept, the rest renewed.
RenderChild* reuse(RenderChild& child, int kind, const char* name, int instance) {
    // Saved first, because the record is overwritten below. The release must also come before
    // that, or the old pixels and window handles would be lost.
    const platform::WindowHandle window = child.windows.window;
    release_content(child);
    // Resets everything else to its defaults, including scrolling, rank and replay state.
    child = RenderChild{};
    child.windows.window = window;
    std::snprintf(child.name, sizeof child.name, "%s", name);
    child.kind = kind;
    child.instance = instance;
    if (kind == kRwinBitmapChild) make_view_windows(child);
    rwin_child_title(child);
    platform::invalidate_rect(window, nullptr, true);
    // The window keeps its size, so no size message would come by itself; one is sent to lay out
    // the new content. Width goes in the low 16 bits and height above it: 300 by 200 is 200 *
    // 65536 + 300 = 13107500.
    const platform::Size size = client_size(window);
    (void)platform::send_message(
        window, platform::message::kSize,
        platform::is_zoomed(window) ? platform::size_kind::kMaximized : platform::size_kind::kRestored,
        static_cast<std::intptr_t>(static_cast<std::uint16_t>(size.width) |
                                   (static_cast<std::uint32_t>(static_cast<std::uint16_t>(size.height)) << 16)));
    return &child;
}

}  // namespace

// This and the view class both contain "QmrkRender", the part rank_children searches for.
std::string rwin_child_class() {
    return instance_class("QmrkRenderMDI%x");
}

std::string rwin_view_class() {
    return instance_class("QmrkRenderBitmap%x");
}

// Must run before the first child is made, since windows are created by these class names.
void rwin_register_child_classes() {
    (void)platform::register_window_class({rwin_child_class(), &child_procedure, 0});
    (void)platform::register_window_class({rwin_view_class(), &view_procedure, 0});
    auto arrow = platform::load_cursor(platform::ModuleHandle{}, platform::system_cursor::kArrow);
    if (arrow) platform::set_class_cursor(rwin_child_class(), *arrow);
}

void rwin_unregister_child_classes() {
    (void)platform::unregister_window_class(rwin_child_class());
    (void)platform::unregister_window_class(rwin_view_class());
}

RenderChild* rwin_child_of(platform::WindowHandle window) {
    // A child without a view has a view handle of 0, so a search for 0 would otherwise match it.
    if (window == 0) return nullptr;
    for (RenderChild* child : rwin_frame().children) {
        if (child->windows.window == window || child->windows.view == window) return child;
    }
    return nullptr;
}

void rwin_stop_replay() {
    // Only clears the flag; the child stays recorded as the frame's replaying one.
    if (rwin_frame().replaying != nullptr) rwin_frame().replaying->replaying = false;
}

// Gives a child ready for its content, either new or the active one renewed, or null when there is
// no client window or the window cannot be made. Pointers into the active child's old content are
// invalid afterwards if it was reused.
RenderChild* rwin_new_child(int kind, const char* file) {
    RwinFrame& f = rwin_frame();
    if (f.client == 0) return nullptr;
    const std::string full = file != nullptr ? last_component(file) : drawing_name();
    // Files get no number. Drawings are numbered among the children already listed, before this
    // one joins them.
    const int instance = file != nullptr ? 0 : instance_for(full);
    char name[kRwinNameSize];
    // Cuts the name to 19 characters and the closing zero.
    std::snprintf(name, sizeof name, "%s", full.c_str());

    // The first child opens maximised.
    bool maximised = f.children.empty();
    if (rwin_settings().reuse != 0 && f.active != nullptr) {
        RenderChild& active = *f.active;
        // A child in the middle of a replay is not emptied in place. It is stopped and asked to
        // close by a posted message, and a new child takes over its maximised state.
        if (!active.replaying) return reuse(active, kind, name, instance);
        active.replaying = false;
        maximised = platform::is_zoomed(active.windows.window);
        (void)platform::post_message(active.windows.window, platform::message::kClose, 0, 0);
    }
    auto* child = new RenderChild{};
    std::memcpy(child->name, name, sizeof name);
    child->kind = kind;
    child->instance = instance;
    // Both the list and f.creating must be set before the window is made, because its create
    // message arrives inside that call.
    f.children.push_back(child);
    f.creating = child;
    auto window = platform::create_mdi_child(
        f.client, {rwin_child_class(), "",
                   platform::mdi_style::kClipChildren | (maximised ? platform::mdi_style::kMaximize : 0u),
                   {0, 0, 0, 0}, rwin_module()});
    // Cleared at once, so a later create message is not taken for this child's.
    f.creating = nullptr;
    if (!window) {
        std::erase(f.children, child);
        release_content(*child);
        delete child;
        return nullptr;
    }
    rwin_child_title(*child);
    return child;
}

void rwin_child_title(RenderChild& child) {
    // A pending replay is shown in the caption just like a running one.
    const bool replay_shown = child.replaying || child.replay_pending;
    const std::string caption = rwin_caption(child.name, child.instance, replay_shown,
                                             child.records_played, child.records_total);
    // The client window lists its children by caption, so its menu is refreshed after each change.
    platform::set_window_title(child.windows.window, caption);
    (void)platform::send_message(rwin_frame().client, platform::message::kMdiRefreshMenu, 0, 0);
}

// Brings the view, the bars and the stored ranges in line with the current window and image size.
// It has to run again after either changes.
void rwin_layout_bitmap(RenderChild& child) {
    if (child.windows.view == 0) return;
    const platform::Size client = client_size(child.windows.window);
    const RwinBitmapLayout layout = rwin_bitmap_layout(
        child.width, child.height, client.width, client.height, rwin_settings().fit_bits != 0,
        platform::system_metrics(platform::system_metric::kVerticalScrollWidth),
        platform::system_metrics(platform::system_metric::kHorizontalScrollHeight));
    // The layout gives left, top, width and height, while the window calls take edges: left 10 and
    // width 200 become 10 and 210.
    const auto rect = [](const RwinRect& r) {
        return platform::Rect{r.left, r.top, r.left + r.width, r.top + r.height};
    };
    (void)platform::move_window(child.windows.view, rect(layout.view));
    (void)platform::move_window(child.windows.horizontal_bar, rect(layout.horizontal_rect));
    (void)platform::move_window(child.windows.vertical_bar, rect(layout.vertical_rect));
    // With fitting on, any new size changes the scale of the whole picture, so the view is always
    // redrawn.
    bool repaint = rwin_settings().fit_bits != 0;
    const struct {
        platform::WindowHandle bar;
        bool shown;
        int range;
        int* position;
        int* kept_range;
    } bars[] = {{child.windows.horizontal_bar, layout.horizontal_bar, layout.horizontal_range,
                 &child.windows.scroll_x, &child.windows.range_x},
                {child.windows.vertical_bar, layout.vertical_bar, layout.vertical_range,
                 &child.windows.scroll_y, &child.windows.range_y}};
    for (const auto& bar : bars) {
        *bar.kept_range = bar.range;
        // A larger window can shrink the range below the position: position 250 with a new range
        // of 100 becomes 100, and the picture must be redrawn there. A range of 0 brings it back
        // to 0.
        if (*bar.position > bar.range) {
            *bar.position = bar.range;
            repaint = true;
        }
        // A bar with nothing to scroll is hidden even if the layout has a place for it.
        if (bar.shown && bar.range > 0) {
            platform::set_scroll_range(bar.bar, platform::scroll_bar::kControl, 0, bar.range);
            platform::set_scroll_pos(bar.bar, platform::scroll_bar::kControl, *bar.position);
            (void)platform::show_window(bar.bar, platform::show_command::kShowNa);
        } else {
            (void)platform::show_window(bar.bar, platform::show_command::kHide);
        }
    }
    if (repaint) platform::invalidate_rect(child.windows.view, nullptr, false);
}

void rwin_status_text(platform::DeviceContext dc, const RenderChild* child, platform::Rect area) {
    const std::string text = rwin_status_line(child, rwin_frame().rendering);
    const platform::WindowHandle frame = rwin_frame().frame;
    // An empty context means the caller is not painting: the frame's own context is fetched and
    // must be released at the end. Otherwise the caller's context and area are used, and the
    // caller keeps the context.
    const bool own_context = dc == platform::DeviceContext{};
    if (own_context) {
        if (frame == 0) return;
        auto got = platform::get_dc(frame);
        if (!got) return;
        dc = *got;
        auto client = platform::client_rect(frame);
        area = {kRwinStatusLeft, 0, client ? client->right : kRwinStatusLeft, 24};
        // The text is drawn with a transparent background, so the old text has to be covered
        // first.
        auto brush = platform::create_solid_brush(kWhiteColour);
        if (brush) {
            (void)platform::fill_rect(dc, area, *brush);
            platform::delete_object(*brush);
        }
    } else {
        area.left += 1;
        area.right += 1;
    }
    auto extent = platform::text_extent(dc, text);
    // Centres the text vertically: in an area 24 high, a text 16 high starts at 4. An unmeasured
    // text counts as height 0 and starts at the middle.
    const int height = extent ? extent->height : 0;
    (void)platform::set_background_mode(dc, 1);  // TRANSPARENT
    (void)platform::text_out(dc, {area.left, area.top + (area.bottom - area.top - height) / 2}, text);
    if (own_context) platform::release_dc(frame, dc);
}

platform::WindowHandle rwin_open_file(const char* path) {
    // The file is loaded into a separate record first, so a refused file leaves the active child
    // untouched even when children are reused.
    auto* loaded = new RenderChild{};
    platform::WindowHandle opened = 0;
    if (rwin_load_bmp(rwin_frame().frame, *loaded, path, false) == 1) {
        if (RenderChild* child = rwin_new_child(kRwinBitmapChild, path)) {
            // Ownership moves with the pointer. The temporary record is left with null, so its
            // release below cannot free pixels now belonging to the child.
            child->pixels = std::exchange(loaded->pixels, nullptr);
            child->width = loaded->width;
            child->height = loaded->height;
            child->bytes_per_row = loaded->bytes_per_row;
            child->bits_per_pixel = loaded->bits_per_pixel;
            child->header = loaded->header;
            std::memcpy(child->colour_slots, loaded->colour_slots, sizeof child->colour_slots);
            child->palette = loaded->palette;
            child->windows.scroll_x = child->windows.scroll_y = 0;
            if (child->bits_per_pixel != 24) {
                // Made from the child's copy of the palette; 24-bit images have no table and go
                // without.
                child->palette_object = rwin_palette_object(child->palette);
            }
            // The layout made when the window appeared knew an image of 0 by 0, so it is repeated
            // now that the real size is known.
            rwin_layout_bitmap(*child);
            platform::invalidate_rect(child->windows.view, nullptr, false);
            opened = child->windows.window;
        }
    }
    rwin_redraw_status();
    // Reached on failure as well: if no child could be made, the loaded pixels are freed here.
    release_content(*loaded);
    delete loaded;
    return opened;
}
