// The frame: its creation and end, its layout, toolbar, status strip, menu and commands.
#include "render/output/rwin_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cursors.h"
#include "platform/dialog_controls.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/bitmaps.h"
#include "platform/bitmap_resources.h"
#include "platform/dropped_files.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/palette_messages.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/system_metrics.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "platform/window_paint.h"
#include "platform/window_state.h"
#include "render/output/rout.h"
#include "render/output/rwin.h"
#include "render/output/rwin_dialogs.h"
#include "render/output/rwin_metafile.h"
#include "render/output/rwin_palette_messages.h"
#include "render/output/rwin_print.h"
#include "render/output/rwin_settings.h"

namespace {

constexpr std::string_view kFrameClass = "QmrkRenderFrame";
// The toolbar takes rows 0 to 23 and the dividing line row 24, so the MDI client starts at
// kStripHeight + 1 = 25.
constexpr int kStripHeight = kRwinToolbarSize;  // the line below the toolbar is at y = 24
// A position counted from 0, so the third submenu; the MDI client adds its list of children to it.
constexpr int kWindowMenu = 2;
constexpr platform::ColorRef kButtonFace = 0xC0C0C0, kButtonShadow = 0x808080;
constexpr platform::ColorRef kWhite = 0xFFFFFF, kWindowFrame = 0x000000;

// Holds the procedure the frame had before frame_procedure was installed. It is null until
// rwin_create fills it, right after the exchange.
platform::WindowProcedure& replaced_procedure() {
    static platform::WindowProcedure procedure = nullptr;
    return procedure;
}

// Makes and deletes a brush for each call, so callers own nothing; if no brush can be had, the
// area is left unpainted.
void fill(platform::DeviceContext dc, platform::Rect area, platform::ColorRef colour) {
    auto brush = platform::create_solid_brush(colour);
    if (!brush) return;
    (void)platform::fill_rect(dc, area, *brush);
    platform::delete_object(*brush);
}

// "Screen": the frame's rectangle, written while it is not minimised.
void write_screen_key() {
    auto rect = platform::window_rect(rwin_frame().frame);
    if (!rect) return;
    // Four numbers of at most 11 characters, three spaces and the final zero need 48 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", rect->left, rect->top, rect->right,
                  rect->bottom);
    platform::write_private_profile_string(rwin_ini_section(), "Screen", text, rwin_ini_file());
}

// The frame's rectangle from "Screen", kept on the screen.
void place_from_screen_key() {
    char text[64];
    platform::get_private_profile_string(rwin_ini_section(), "Screen", "", text, sizeof text,
                                         rwin_ini_file());
    short left = 0, top = 0, right = 0, bottom = 0;
    // A missing or malformed key leaves the frame at the size and place it was created with.
    if (std::sscanf(text, "%hd %hd %hd %hd", &left, &top, &right, &bottom) != 4) return;
    const int screen_width = platform::system_metrics(platform::system_metric::kScreenWidth);
    const int screen_height = platform::system_metrics(platform::system_metric::kScreenHeight);
    // The size is limited to the screen first, so that the upper bound of each clamp below cannot
    // fall under 0.
    const int width = std::min(std::abs(right - left), screen_width);
    const int height = std::min(std::abs(bottom - top), screen_height);
    // For example, "700 500 1500 1100" on a 1024 by 768 screen is 800 by 600; left is pulled back
    // to 224 and top to 168, so the whole frame shows.
    const int x = std::clamp<int>(left, 0, screen_width - width);
    const int y = std::clamp<int>(top, 0, screen_height - height);
    (void)platform::move_window(rwin_frame().frame, {x, y, x + width, y + height});
}

// Gives the MDI client all the room below the toolbar and its line. In a frame lower than that the
// bottom is held at 25, which makes the height 0 instead of negative.
void place_client() {
    auto rect = platform::client_rect(rwin_frame().frame);
    if (!rect) return;
    (void)platform::move_window(rwin_frame().client,
                                {0, kStripHeight + 1, rect->right, std::max(rect->bottom, kStripHeight + 1)});
}

// A toolbar button: raised or pressed edges on the button face, its face bitmap centred.
void draw_button(const platform::DrawItem& item) {
    const platform::Rect r = item.rect;
    const bool pressed = (item.state & platform::DrawItem::kSelected) != 0;
    fill(item.dc, r, kButtonFace);
    if (pressed) {
        // Pressed: one shadow line along the top and the left, with the other two sides left flat.
        fill(item.dc, {r.left, r.top, r.right, r.top + 1}, kButtonShadow);
        fill(item.dc, {r.left, r.top, r.left + 1, r.bottom}, kButtonShadow);
    } else {
        // Raised: a dark line at the far right, two pixels of shadow inside it and along the
        // bottom, two of white at the left and top. The white stops two pixels short of the bottom
        // and right so as not to cover the shadow.
        fill(item.dc, {r.right - 1, r.top, r.right, r.bottom}, kWindowFrame);
        fill(item.dc, {r.left, r.bottom - 2, r.right - 1, r.bottom}, kButtonShadow);
        fill(item.dc, {r.right - 2, r.top, r.right - 1, r.bottom}, kButtonShadow);
        fill(item.dc, {r.left, r.top, r.left + 2, r.bottom - 2}, kWhite);
        fill(item.dc, {r.left, r.top, r.right - 2, r.top + 2}, kWhite);
    }
    // The button's control id doubles as the number of its bitmap, so a new button needs a bitmap
    // resource with the same number; without one the face stays blank.
    auto face = platform::load_bitmap(rwin_module(), static_cast<std::uint32_t>(item.control_id));
    if (!face) return;
    auto size = platform::bitmap_description(*face);
    auto memory = platform::create_compatible_dc(item.dc);
    if (size && memory) {
        auto displaced = platform::select_object(*memory, *face);
        // Centres the bitmap and moves it by 2 pixels right and down while pressed: 16 pixels in a
        // 24-pixel button start at 4, or at 6 when pressed.
        const int shift = pressed ? 2 : 0;
        const platform::Point at{r.left + (r.right - r.left - size->width) / 2 + shift,
                                 r.top + (r.bottom - r.top - size->height) / 2 + shift};
        (void)platform::bit_blt(item.dc, at, {size->width, size->height}, *memory, {0, 0},
                                platform::raster_op::kSourceCopy);
        // The bitmap must be out of the memory context before it is deleted below, as GDI does not
        // delete a selected bitmap.
        if (displaced) (void)platform::select_object(*memory, *displaced);
    }
    if (memory) platform::delete_dc(*memory);
    platform::delete_object(*face);
}

void paint_frame() {
    // begin_paint also marks the area as painted; without it and its end_paint the system would
    // keep sending paint messages.
    auto paint = platform::begin_paint(rwin_frame().frame);
    if (!paint) return;
    auto rect = platform::client_rect(rwin_frame().frame);
    const int right = rect ? rect->right : 0;
    fill(paint->dc, {kRwinStatusLeft, 0, right, kStripHeight}, kWhite);
    fill(paint->dc, {0, kStripHeight, right, kStripHeight + 1}, kWindowFrame);
    // The text comes last, since the white fill of the strip would wipe it out.
    rwin_status_text(paint->dc, rwin_frame().active, {kRwinStatusLeft, 0, right, kStripHeight});
    platform::end_paint(rwin_frame().frame, *paint);
}

// Tells whether there is something to save, print or copy: pixels or a finished metafile. A null
// child counts as empty.
bool has_content(const RenderChild* child) {
    return child != nullptr &&
           (child->pixels != nullptr || child->metafile != platform::Metafile{});
}

// Runs whenever the menu is about to open, so the item states are worked out from the active child
// then and need no updating elsewhere.
void init_menu(platform::MenuHandle menu) {
    const std::uint32_t enabling =
        has_content(rwin_frame().active) ? platform::menu_flag::kEnabled : platform::menu_flag::kGrayed;
    for (const int command : {rwin_command::kSave, rwin_command::kPrint, rwin_command::kCopy}) {
        platform::enable_menu_item(menu, static_cast<std::uint32_t>(command), enabling);
    }
    platform::check_menu_item(menu, rwin_command::kReuse,
                              rwin_settings().reuse != 0 ? platform::menu_flag::kChecked
                                                         : platform::menu_flag::kUnchecked);
}

void options() {
    bool changed_fit = false, changed_aspect = false;
    // Only a result of 1 goes on; the dialog reports through the two flags which settings changed,
    // so that just the children concerned are laid out or replayed again.
    if (rwin_options_dialog(rwin_frame().frame, changed_fit, changed_aspect) != 1) return;
    for (RenderChild* child : rwin_frame().children) {
        if (changed_fit && child->kind == kRwinBitmapChild) rwin_layout_bitmap(*child);
        if (changed_aspect && child->kind == kRwinMetafileChild) rwin_replay_anew(*child);
    }
}

void drop_files(platform::GlobalHandle drop) {
    // Asked with the special index, the query returns the number of files instead of a name.
    const std::uint32_t count = platform::drag_query_file(drop, platform::kDropFileCount, nullptr, 0);
    for (std::uint32_t at = 0; at < count; ++at) {
        char name[90];
        if (platform::drag_query_file(drop, at, name, sizeof name) > 0) {
            // A running replay is stopped before a file is opened, as for the Open command.
            rwin_stop_replay();
            rwin_open_file(name);
        }
    }
    // Releases the memory of the drop, so it has to follow the last query.
    platform::drag_finish(drop);
}

// Print dialog 404, then on OK the child printed and a bitmap child's view repainted; no
// replay starts while the dialog is open.
void print_child(RenderChild& child) {
    rwin_frame().printing = true;
    if (rwin_print_dialog(rwin_frame().frame, child) == 1) {
        rwin_print(rwin_frame().frame, child);
        // Only a bitmap child with a view window is repainted; the handle is 0 when there is none.
        if (child.kind == kRwinBitmapChild && child.windows.view != 0) {
            (void)platform::invalidate_rect(child.windows.view, nullptr, false);
        }
    }
    // Reset after a cancelled dialog as well, or replays would stay blocked.
    rwin_frame().printing = false;
}

// Commands; false for those left to the default frame handling.
bool command(int id) {
    RenderChild* active = rwin_frame().active;
    switch (id) {
        case rwin_command::kOpen: {
            rwin_stop_replay();
            char path[260] = "";
            if (filedlg_open_bmp(rwin_frame().frame, path, sizeof path) != 0) rwin_open_file(path);
            return true;
        }
        case rwin_command::kSave:
        case rwin_command::kPrint:
        case rwin_command::kCopy:
            // The toolbar buttons send these commands even when no child is active, so this is
            // checked here as well as in the menu.
            if (active == nullptr) {
                platform::message_beep(0);
            } else if (id == rwin_command::kCopy) {
                rwin_copy(rwin_frame().frame, *active);
            } else if (id == rwin_command::kPrint) {
                print_child(*active);
            } else if (id == rwin_command::kSave) {
                char path[260];
                // Puts the proposed name into the buffer the dialog shows; the dialog replaces it
                // with the chosen path. Too long a name is cut to fit.
                std::snprintf(path, sizeof path, "%s", rwin_save_name(active->name).c_str());
                if (filedlg_save_bmp(rwin_frame().frame, path, sizeof path) != 0) {
                    rwin_save(rwin_frame().frame, *active, path);
                }
            }
            return true;
        case rwin_command::kOptions: options(); return true;
        case rwin_command::kReuse:
            // Flips between 0 and 1 and is written to the settings file at once, not at closing.
            rwin_settings().reuse = rwin_settings().reuse != 0 ? 0 : 1;
            rwin_write_ini();
            return true;
        case rwin_command::kTile:
            (void)platform::send_message(rwin_frame().client, platform::message::kMdiTile, 0, 0);
            return true;
        case rwin_command::kCascade:
            (void)platform::send_message(rwin_frame().client, platform::message::kMdiCascade, 0, 0);
            return true;
        case rwin_command::kArrangeIcons:
            (void)platform::send_message(rwin_frame().client, platform::message::kMdiIconArrange, 0, 0);
            return true;
        // Among the ids left over are those of the child list in the window menu, which the
        // default frame handling turns into activating a child.
        default: return false;
    }
}

std::intptr_t frame_procedure(platform::WindowHandle window, std::uint32_t id,
                              std::uintptr_t wparam, std::intptr_t lparam) {
    switch (id) {
        case platform::message::kSize:
            // A minimised frame is skipped, so that its icon-sized rectangle does not replace the
            // stored one.
            if (!platform::is_iconic(window)) {
                place_client();
                rwin_redraw_status();
                write_screen_key();
            }
            // The default frame handling must not see this message: it would stretch the MDI
            // client over the whole frame, toolbar included.
            return 0;
        case platform::message::kPaint: paint_frame(); return 0;
        case platform::message::kDrawItem:
            if (lparam != 0) draw_button(*reinterpret_cast<const platform::DrawItem*>(lparam));
            return 1;
        case platform::message::kInitMenu: init_menu(static_cast<platform::MenuHandle>(wparam)); return 0;
        case platform::message::kDropFiles: drop_files(static_cast<platform::GlobalHandle>(wparam)); return 0;
        case platform::message::kClose: return 0;  // the frame has no close command
        case platform::message::kTimer: rwin_replay_step(); return 0;
        case platform::message::kQueryNewPalette: return rwin_query_new_palette();
        case platform::message::kPaletteChanged:
            rwin_palette_changed(static_cast<platform::WindowHandle>(wparam));
            return 0;
        case platform::message::kCommand:
            // The low word of wparam is the command id; the high word tells where it came from and
            // is cut off.
            if (command(static_cast<int>(wparam & 0xFFFF))) return 0;
            break;
        case platform::message::kDestroy:
            // Destroying and the registered messages go to the procedure that was there before;
            // the other unhandled messages go to the MDI default, which needs the client's handle
            // too.
            return replaced_procedure()(window, id, wparam, lparam);
        default:
            if (id >= platform::message::kFirstRegistered) {
                return replaced_procedure()(window, id, wparam, lparam);
            }
            break;
    }
    return platform::default_frame_procedure(window, rwin_frame().client, id, wparam, lparam);
}

}  // namespace

// One frame for the whole program; a frame handle of 0 means that it is not open.
RwinFrame& rwin_frame() {
    static RwinFrame frame;
    return frame;
}

void rwin_create() {
    RwinFrame& f = rwin_frame();
    // A second call while the frame is open changes nothing.
    if (f.frame != 0) return;
    rwin_read_ini();
    const platform::MenuHandle menu = rwin_load_frame_menu();
    (void)platform::register_window_class({std::string(kFrameClass), &platform::default_window_procedure, 0});
    auto arrow = platform::load_cursor(platform::ModuleHandle{}, platform::system_cursor::kArrow);
    if (arrow) platform::set_class_cursor(kFrameClass, *arrow);
    const int screen_width = platform::system_metrics(platform::system_metric::kScreenWidth);
    const int screen_height = platform::system_metrics(platform::system_metric::kScreenHeight);
    auto frame = platform::create_placed_window(
        kFrameClass, "Render", platform::window_style::kOverlappedWindow | platform::mdi_style::kClipChildren,
        {0, 0, {0, 0, screen_width * 3 / 4, screen_height * 3 / 4}, rwin_module()});
    if (!frame) {
        // A menu not yet attached to a window has to be destroyed by hand; after set_menu it goes
        // with the frame.
        if (menu != 0) platform::destroy_menu(menu);
        return;
    }
    // The handle is stored before frame_procedure is installed, because its handlers find the
    // window through rwin_frame().
    f = RwinFrame{};
    f.frame = *frame;
    if (menu != 0) platform::set_menu(f.frame, menu);
    auto replaced = platform::set_window_procedure(f.frame, &frame_procedure);
    replaced_procedure() = replaced ? *replaced : &platform::default_window_procedure;
    platform::set_window_title(f.frame, rwin_string(rwin_string_id::kCaption));
    rwin_register_child_classes();
    // Placed before the client area is measured below, so that the MDI client is created at the
    // final size.
    place_from_screen_key();

    auto area = platform::client_rect(f.frame);
    const platform::Rect client_area{0, kStripHeight + 1, area ? area->right : 0,
                                     area ? area->bottom : kStripHeight + 1};
    auto client = platform::create_mdi_client(
        f.frame, client_area,
        platform::mdi_style::kClipChildren | platform::mdi_style::kHorizontalScroll |
            platform::mdi_style::kVerticalScroll,
        {platform::sub_menu(menu, kWindowMenu), rwin_command::kFirstChild});
    if (client) f.client = *client;

    // The BUTTON class must be registered before the loop creates windows of it.
    platform::register_control_classes();
    for (int at = 0; at < kRwinToolbarButtons; ++at) {
        // Buttons stand side by side at x = 0, 24, 48 and so on. Their ids count up from kOpen, so
        // a press arrives as the menu command of the same number, and the order of the command ids
        // fixes the order of the buttons.
        const int x = at * kRwinToolbarSize;
        auto button = platform::create_placed_window(
            "BUTTON", "",
            platform::control_style::kOwnerDraw | platform::family_style::kChild |
                platform::family_style::kVisible,
            {f.frame, rwin_command::kOpen + at, {x, 0, x + kRwinToolbarSize, kRwinToolbarSize},
             rwin_module()});
        if (button) f.buttons[at] = *button;
    }
    // Without this the frame gets no drop messages, and drop_files would not run.
    platform::drag_accept_files(f.frame, true);
    (void)platform::show_window(f.frame, platform::show_command::kShowMinNoActive);
}

void rwin_close_all() {
    RwinFrame& f = rwin_frame();
    if (f.frame == 0) return;
    // Walks a copy of the list, so a child that leaves the list while it closes does not upset the
    // loop.
    for (RenderChild* child : std::vector<RenderChild*>(f.children)) {
        (void)platform::send_message(child->windows.window, platform::message::kClose, 0, 0);
    }
    // Set before the frame is destroyed, so that code run during the destruction can tell this
    // from normal use.
    f.closing = true;
    (void)platform::destroy_window(f.frame);
    // Classes can be unregistered only once their windows are gone, hence after destroy_window.
    rwin_unregister_child_classes();
    (void)platform::unregister_window_class(kFrameClass);
    // Back to the empty state, with a handle of 0, so that rwin_create can open the frame again.
    f = RwinFrame{};
}

void rwin_redraw_status() {
    // Passes no device context and no area, unlike paint_frame, since it is called outside a paint
    // message.
    rwin_status_text(platform::DeviceContext{}, rwin_frame().active, {});
}
