// Print dialog 404: copies, the grid of pages in columns and rows, brightening, and the
// preview of the page area with the image rectangle and its eight handles.
#include <algorithm>
#include <cstdlib>

#include "platform/cursors.h"
#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/lines.h"
#include "platform/draw/palettes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/raster_ops.h"
#include "platform/message_box.h"
#include "platform/mouse_input.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "platform/window_paint.h"
#include "render/output/rwin.h"
#include "render/output/rwin_dialogs.h"
#include "render/output/rwin_print.h"
#include "render/output/rwin_settings.h"

namespace {

// These numbers are at once the index into the run's windows and the control id each window is
// created with.
constexpr int kHandles = 8;       // windows 0..7; window 8 is the image
constexpr int kImageWindow = 8;
constexpr int kHandleSize = 8;
// Cannot be 0, which is the top-left handle.
constexpr int kNotDragging = -1;
// Loaded from this module's resources, unlike the system cursors in the table below.
constexpr std::uint32_t kMoveCursor = 405;

// The sizing cursor of each handle, from the top-left corner clockwise.
constexpr std::uint32_t kHandleCursors[] = {
    platform::system_cursor::kSizeNwse, platform::system_cursor::kSizeNs,
    platform::system_cursor::kSizeNesw, platform::system_cursor::kSizeWe,
    platform::system_cursor::kSizeNwse, platform::system_cursor::kSizeNs,
    platform::system_cursor::kSizeNesw, platform::system_cursor::kSizeWe};

// The dialog is modal on the host's one thread: one run is open at a time.
struct PrintDialogRun {
    // Belongs to the caller of rwin_print_dialog and must outlive the dialog.
    RenderChild* child = nullptr;
    // One printed page in printer pixels; every other measure in the run is in screen pixels.
    int page_width = 0, page_height = 0;
    platform::WindowHandle area = 0;
    platform::Rect area_place;      // the preview area's place in the dialog on opening
    // The room available, fixed on opening. The page area is fitted into it again after each
    // scroll.
    int area_width = 0, area_height = 0;
    int columns = 1, rows = 1;
    int page_area_width = 0, page_area_height = 0;  // P x Q
    // Holds the image box in the preview area's client coordinates and the proportions of the
    // child.
    RwinDrag drag;
    int dragging = kNotDragging;  // the handle or image window being dragged
    int grip_x = 0, grip_y = 0;   // where the image window was taken, within it
    platform::WindowHandle windows[kHandles + 1] = {};
    platform::WindowProcedure area_procedure = nullptr;
    // One field is enough for all nine windows, as they are of the same class and share its
    // procedure.
    platform::WindowProcedure button_procedure = nullptr;
};
// The window procedures reach the run through this. While it is null they neither drag nor paint,
// and pass messages on.
PrintDialogRun* open_print = nullptr;

// The handles' rectangles round the image box, from the top-left corner clockwise.
platform::Rect handle_rect(const RwinBox& b, int handle) {
    // The handles lie inside the box: for edges at 10 and 110 the left handle starts at 10, the
    // middle one at 56 and the right one at 102.
    const int mx = (b.left + b.right) / 2 - kHandleSize / 2;
    const int my = (b.top + b.bottom) / 2 - kHandleSize / 2;
    const int right = b.right - kHandleSize, bottom = b.bottom - kHandleSize;
    const int xs[] = {b.left, mx, right, right, right, mx, b.left, b.left};
    const int ys[] = {b.top, b.top, b.top, my, bottom, bottom, bottom, my};
    return {xs[handle], ys[handle], xs[handle] + kHandleSize, ys[handle] + kHandleSize};
}

void place_handles(PrintDialogRun& run) {
    // The windows follow the box and never the reverse, so this has to run after the box has been
    // changed.
    const RwinBox& b = run.drag.box;
    (void)platform::move_window(run.windows[kImageWindow], {b.left, b.top, b.right, b.bottom});
    for (int i = 0; i < kHandles; ++i) (void)platform::move_window(run.windows[i], handle_rect(b, i));
    // All nine are repainted, since moving one can uncover or overlap another.
    for (const platform::WindowHandle window : run.windows) {
        (void)platform::invalidate_rect(window, nullptr, true);
    }
}

// The page area fitted into the preview's place, the image box at its largest, the handles.
void layout_preview(PrintDialogRun& run) {
    int width = 0, height = 0;
    // The fit depends on the whole grid, so changing the columns alone can alter the height as
    // well.
    rwin_preview_fit(run.columns, run.rows, run.page_width, run.page_height, run.area_width,
                     run.area_height, width, height);
    run.page_area_width = width;
    run.page_area_height = height;
    const platform::Rect& place = run.area_place;
    // Centres the area in its original place: in a place from 20 to 220, a width of 150 starts at
    // 45. Using the saved place rather than the current one keeps repeated layouts from drifting.
    const int left = place.left + (place.right - place.left - width) / 2;
    const int top = place.top + (place.bottom - place.top - height) / 2;
    (void)platform::move_window(run.area, {left, top, left + width, top + height});
    // The sign is dropped because only the size matters for the box and its proportions.
    const int image_width = std::abs(run.child->width), image_height = std::abs(run.child->height);
    // The box starts afresh here, so an earlier drag is lost whenever the grid is scrolled.
    run.drag.box = rwin_preview_image(width, height, image_width, image_height);
    // A size of 0 becomes 1, so that the proportions handed to the drag never contain a zero.
    run.drag.aspect_width = image_width > 0 ? image_width : 1;
    run.drag.aspect_height = image_height > 0 ? image_height : 1;
    place_handles(run);
    (void)platform::invalidate_rect(run.area, nullptr, true);
    (void)platform::update_window(run.area);
    // Painted at once, after the area behind them, so the preview keeps up while a scroll bar is
    // held.
    for (const platform::WindowHandle window : run.windows) (void)platform::update_window(window);
}

void show_count(platform::WindowHandle dialog, int id, int value) {
    (void)platform::set_dlg_item_int(dialog, id, value);
}

// The child drawn inside the image window's frame.
void draw_preview_image(const PrintDialogRun& run, platform::DeviceContext dc, platform::Rect all) {
    (void)platform::select_object(dc, platform::stock_object(platform::StockObject::kBlackPen));
    (void)platform::select_object(dc, platform::stock_object(platform::StockObject::kNullBrush));
    (void)platform::rectangle(dc, all);
    const RenderChild& child = *run.child;
    // Leaves the one-pixel frame free. The windows are created 1 x 1, which gives an empty
    // rectangle here and ends the drawing after the frame.
    const platform::Rect inside{1, 1, all.right - 1, all.bottom - 1};
    if (inside.empty()) return;
    // The stock palette is selected again at the end, so the child's palette does not stay
    // selected in the paint context.
    if (child.palette_object != platform::GdiObject{}) {
        (void)platform::select_palette(dc, child.palette_object, false);
        (void)platform::realize_palette(dc);
    }
    if (child.kind == kRwinMetafileChild && child.metafile != platform::Metafile{}) {
        // Built anew for each paint from the stored brightening setting, which the check box
        // changes only on OK.
        RwinPrintFilter filter = rwin_print_filter(child);
        rwin_play_mapped(dc, child.metafile, child.frame, inside, filter);
    } else if (child.kind == kRwinBitmapChild && child.pixels != nullptr &&
               child.bits_per_pixel >= 8) {
        // Bitmaps of fewer than 8 bits do not get here and show just the frame.
        platform::BitmapInfo info;
        info.width = child.width;
        info.height = child.height;
        info.bit_count = static_cast<std::uint16_t>(child.bits_per_pixel);
        const bool palette_image = child.bits_per_pixel != 24;
        // Index i stands for entry i of the palette selected above; a 24-bit image carries its
        // colours itself and needs no table.
        for (int i = 0; palette_image && i < child.palette.count; ++i) {
            info.indices.push_back(static_cast<std::uint16_t>(i));
        }
        (void)platform::stretch_dib_bits(
            dc, inside, {0, 0, child.width, child.height}, info,
            {child.pixels, static_cast<std::size_t>(child.bytes_per_row) * child.height},
            palette_image ? platform::ColorUse::kPalColors : platform::ColorUse::kRgbColors,
            platform::raster_op::kSourceCopy);
    }
    (void)platform::select_palette(dc, platform::stock_object(platform::StockObject::kDefaultPalette),
                                   false);
}

// A replaced procedure: paints with `draw` (the context and the client rectangle) and passes
// every other message to the procedure it replaced (none: the default).
template <class Draw>
std::intptr_t painting_procedure(platform::WindowProcedure replaced, platform::WindowHandle window,
                                 std::uint32_t message, std::uintptr_t wparam,
                                 std::intptr_t lparam, Draw draw) {
    // Without an open run there is nothing to paint from, so even a paint message goes to the
    // replaced procedure.
    if (message != platform::message::kPaint || open_print == nullptr) {
        return replaced != nullptr
                   ? replaced(window, message, wparam, lparam)
                   : platform::default_window_procedure(window, message, wparam, lparam);
    }
    // Starting the paint also marks the window as up to date; without that the system would go on
    // sending paint messages.
    auto paint = platform::begin_paint(window);
    if (!paint.ok()) return 0;
    draw(paint.value().dc, platform::client_rect(window).value());
    (void)platform::end_paint(window, paint.value());
    return 0;
}

// An empty module stands for the system's own cursors.
void show_cursor(platform::ModuleHandle module, std::uint32_t id) {
    const auto cursor = platform::load_cursor(module, id);
    if (cursor) (void)platform::set_cursor(*cursor);
}

// The frame of the image rectangle, inverted, one pixel wide, on the preview area.
void invert_frame(const PrintDialogRun& run) {
    // Inverting the same pixels twice restores them, so calls come in pairs: one shows the frame
    // and the next removes it. The box must not change between the two, or the first frame would
    // stay on the screen.
    const auto dc = platform::get_dc(run.area);
    if (!dc) return;
    const RwinBox& b = run.drag.box;
    (void)platform::set_rop2(*dc, platform::rop2::kNot);
    (void)platform::select_object(*dc, platform::stock_object(platform::StockObject::kBlackPen));
    (void)platform::select_object(*dc, platform::stock_object(platform::StockObject::kNullBrush));
    (void)platform::rectangle(*dc, {b.left, b.top, b.right, b.bottom});
    (void)platform::release_dc(run.area, *dc);
}

// The button pressed on handle or image window `which` at `at` of its client area: the preview
// area takes the mouse.
void start_drag(PrintDialogRun& run, int which, platform::Point at) {
    // Set first, because area_procedure acts on mouse messages only while this names a window.
    run.dragging = which;
    // Measured within the pressed window, whereas the later positions in drag_to are measured
    // within the preview area.
    run.grip_x = at.x;
    run.grip_y = at.y;
    (void)platform::set_capture(run.area);
    // A handle already shows its sizing cursor from the hover; the image window has to be given
    // one here.
    if (which == kImageWindow) show_cursor(rwin_module(), kMoveCursor);
    invert_frame(run);
}

// The mouse at `at` of the preview area while dragging; released with `done`.
void drag_to(PrintDialogRun& run, platform::Point at, bool done) {
    // Takes away the frame at the old box before rwin_drag changes it. While the button is down
    // the frame alone moves, and the windows stay where they were.
    invert_frame(run);
    rwin_drag(run.drag, run.dragging, at.x, at.y, run.page_area_width, run.page_area_height,
              run.grip_x, run.grip_y);
    if (!done) {
        invert_frame(run);
        return;
    }
    // From here on mouse moves are ordinary messages again. The frame was removed above and is not
    // redrawn, since the windows themselves now move to the box.
    run.dragging = kNotDragging;
    platform::release_capture();
    show_cursor({}, platform::system_cursor::kArrow);
    place_handles(run);
    for (const platform::WindowHandle window : run.windows) (void)platform::update_window(window);
}

// The handles (red) and the image window.
std::intptr_t handle_procedure(platform::WindowHandle window, std::uint32_t message,
                               std::uintptr_t wparam, std::intptr_t lparam) {
    // The control id is the window's number, so the same procedure serves the handles and the
    // image.
    if (open_print != nullptr && message == platform::message::kLeftButtonDown) {
        start_drag(*open_print, platform::control_id(window), platform::mouse_point(lparam));
        return 0;
    }
    // During a drag the cursor is left as it is. The image window, number 8, falls through to the
    // button's own handling.
    if (open_print != nullptr && message == platform::message::kSetCursor &&
        open_print->dragging == kNotDragging) {
        const int which = platform::control_id(window);
        if (which >= 0 && which < kHandles) {
            show_cursor({}, kHandleCursors[which]);
            // Answering 1 tells the system that the cursor is set; otherwise the class cursor
            // would replace it.
            return 1;
        }
    }
    return painting_procedure(
        open_print != nullptr ? open_print->button_procedure : nullptr, window, message, wparam,
        lparam, [&](platform::DeviceContext dc, platform::Rect all) {
            if (platform::control_id(window) == kImageWindow) {
                draw_preview_image(*open_print, dc, all);
                return;
            }
            // Made for each paint and deleted straight after; if it cannot be made the handle
            // stays unpainted.
            const auto red = platform::create_solid_brush(platform::rgb(255, 0, 0));
            if (!red.ok()) return;
            (void)platform::fill_rect(dc, all, red.value());
            (void)platform::delete_object(red.value());
        });
}

// The preview area: its frame and the page grid; the mouse while a handle is dragged.
std::intptr_t area_procedure(platform::WindowHandle window, std::uint32_t message,
                             std::uintptr_t wparam, std::intptr_t lparam) {
    // The area holds the mouse capture during a drag, so moves and the release arrive here even
    // outside the window, with positions that may be negative or beyond its size.
    const bool dragging = open_print != nullptr && open_print->dragging != kNotDragging;
    if (dragging && (message == platform::message::kMouseMove ||
                     message == platform::message::kLeftButtonUp)) {
        drag_to(*open_print, platform::mouse_point(lparam),
                message == platform::message::kLeftButtonUp);
        return 0;
    }
    return painting_procedure(
        open_print != nullptr ? open_print->area_procedure : nullptr, window, message, wparam,
        lparam, [](platform::DeviceContext dc, platform::Rect all) {
            (void)platform::fill_rect(dc, all,
                                      platform::stock_object(platform::StockObject::kWhiteBrush));
            (void)platform::select_object(dc, platform::stock_object(platform::StockObject::kBlackPen));
            (void)platform::select_object(dc,
                                          platform::stock_object(platform::StockObject::kNullBrush));
            (void)platform::rectangle(dc, all);
            const PrintDialogRun& run = *open_print;
            // Draws only the inner borders: 3 columns on a width of 300 give lines at 100 and 200,
            // and a single column gives none. Multiplying before dividing keeps rounding errors
            // from adding up.
            for (int i = 1; i < run.columns; ++i) {
                const int x = i * all.right / run.columns;
                (void)platform::move_to(dc, {x, 0});
                (void)platform::line_to(dc, {x, all.bottom});
            }
            for (int i = 1; i < run.rows; ++i) {
                const int y = i * all.bottom / run.rows;
                (void)platform::move_to(dc, {0, y});
                (void)platform::line_to(dc, {all.right, y});
            }
        });
}

bool open_dialog(platform::WindowHandle dialog, PrintDialogRun& run) {
    rwin_place_window(dialog, 0);
    // Opened only to learn the page size and deleted again; rwin_print opens its own.
    const platform::DeviceContext printer = rwin_printer_dc();
    if (printer == platform::DeviceContext{}) return false;
    run.page_width = platform::device_caps(printer, platform::device_cap::kHorizontalResolution)
                         .value();
    run.page_height = platform::device_caps(printer, platform::device_cap::kVerticalResolution)
                          .value();
    (void)platform::delete_dc(printer);
    // The grid limits and the preview are computed from the page sides, so a page without size
    // ends the dialog.
    if (run.page_width <= 0 || run.page_height <= 0) return false;
    run.area = platform::dialog_item(dialog, rwin_item::kPreview);
    const auto place = platform::window_rect(run.area);
    // The window rectangle is in screen coordinates, but a child is moved in those of its parent,
    // so the corner is converted.
    const auto origin = platform::screen_to_client(dialog, {place.value().left, place.value().top});
    const platform::Rect client = platform::client_rect(run.area).value();
    // The size comes from the client rectangle, which leaves out a border of the control.
    run.area_place = {origin.value().x, origin.value().y, origin.value().x + client.right,
                      origin.value().y + client.bottom};
    run.area_width = client.right;
    run.area_height = client.bottom;
    const auto replaced = platform::set_window_procedure(run.area, area_procedure);
    // Kept so that other messages can be passed on and the procedure can be put back at the end.
    run.area_procedure = replaced.ok() ? replaced.value() : nullptr;
    const RwinPrintSettings& s = rwin_print_settings();
    // The stored grid may come from another printer. With a page side of 3000 the limit is 32767 /
    // 3000 = 10, so a stored 12 is shown as 10.
    run.columns = std::clamp(s.columns, 1, rwin_print_tiles_limit(run.page_width));
    run.rows = std::clamp(s.rows, 1, rwin_print_tiles_limit(run.page_height));
    show_count(dialog, rwin_item::kColumnsValue, run.columns);
    show_count(dialog, rwin_item::kRowsValue, run.rows);
    (void)platform::set_focus(platform::dialog_item(dialog, platform::answer::kOk));
    show_count(dialog, rwin_item::kCopies, s.copies);
    (void)platform::check_dlg_button(dialog, rwin_item::kBrighten, rwin_settings().print_light != 0);
    using platform::family_style::kChild;
    using platform::family_style::kVisible;
    // Runs to 8 inclusive to make the image window too. The 1 x 1 size is provisional;
    // layout_preview gives each window its place.
    for (int i = 0; i <= kHandles; ++i) {
        const auto made = platform::create_placed_window(
            "BUTTON", "", kChild | kVisible | platform::control_style::kOwnerDraw,
            {run.area, i, {0, 0, 1, 1}, {}});
        // Windows already made are children of the preview area and are destroyed together with
        // the dialog.
        if (!made.ok()) return false;
        run.windows[i] = made.value();
        const auto old = platform::set_window_procedure(made.value(), handle_procedure);
        if (old.ok()) run.button_procedure = old.value();
    }
    // Has to come last, since it needs the page size, the grid and all nine windows.
    layout_preview(run);
    return true;
}

// A scroll of the columns or rows bar; at its end the preview is laid out again.
void scroll_grid(platform::WindowHandle dialog, PrintDialogRun& run, bool columns,
                 std::uintptr_t wparam) {
    // The scroll message packs the code into the low word and the thumb position into the high
    // word.
    const int code = static_cast<int>(wparam & 0xFFFF);
    const int thumb = static_cast<int>((wparam >> 16) & 0xFFFF);
    // A reference, so the new value goes straight into the run that layout_preview reads.
    int& value = columns ? run.columns : run.rows;
    const int limit = rwin_print_tiles_limit(columns ? run.page_width : run.page_height);
    value = rwin_print_scroll(value, 1, limit, code, thumb);
    show_count(dialog, columns ? rwin_item::kColumnsValue : rwin_item::kRowsValue, value);
    layout_preview(run);
}

bool take_print_settings(platform::WindowHandle dialog, PrintDialogRun& run) {
    bool number = false;
    const int copies = platform::get_dlg_item_int(dialog, rwin_item::kCopies, number);
    // The check precedes all storing, so a refused OK leaves the settings and the profile as they
    // were.
    if (!number || copies == 0) {
        platform::message_beep(0);
        (void)platform::set_focus(platform::dialog_item(dialog, rwin_item::kCopies));
        return false;
    }
    // Has to be set before rwin_write_ini, which writes the settings out.
    rwin_settings().print_light = platform::is_dlg_button_checked(dialog, rwin_item::kBrighten) ? 1 : 0;
    rwin_write_ini();
    RwinPrintSettings& s = rwin_print_settings();
    s.copies = copies;
    s.columns = run.columns;
    s.rows = run.rows;
    // Converts the box from preview pixels to printer pixels over the whole grid, the units
    // print_pages cuts its tiles in.
    s.image = rwin_surface_rect(run.drag.box, run.columns, run.rows, run.page_width,
                                run.page_height, run.page_area_width, run.page_area_height);
    return true;
}

std::intptr_t print_dialog_procedure(platform::WindowHandle dialog, std::uint32_t message,
                                     std::uintptr_t wparam, std::intptr_t lparam) {
    // Valid because rwin_print_dialog sets the pointer before the dialog is created and clears it
    // after the dialog has closed.
    PrintDialogRun& run = *open_print;
    if (message == platform::message::kInitDialog) {
        // The result 0 reaches the caller as "no usable printer", whichever step of the opening
        // failed.
        if (!open_dialog(dialog, run)) platform::end_dialog(dialog, 0);
        // Answering 0 keeps the focus that open_dialog put on OK; a nonzero answer would let the
        // system choose the control.
        return 0;
    }
    if (message == platform::message::kHScroll || message == platform::message::kVScroll) {
        // For a scroll bar control the last parameter is its window handle, which tells the two
        // bars apart.
        const auto bar = static_cast<platform::WindowHandle>(lparam);
        // A bar other than the columns one is taken as the rows bar.
        scroll_grid(dialog, run, platform::control_id(bar) == rwin_item::kColumns, wparam);
        return 1;
    }
    if (message != platform::message::kCommand) return 0;
    const int id = static_cast<int>(wparam & 0xFFFF);
    if (id == platform::answer::kOk) {
        // When the copies are refused the dialog stays open, but the command still counts as
        // handled.
        if (take_print_settings(dialog, run)) platform::end_dialog(dialog, 1);
        return 1;
    }
    if (id == platform::answer::kCancel) {
        // The grid and the box live in the run alone, so leaving here discards them without
        // anything to restore.
        platform::end_dialog(dialog, 2);
        return 1;
    }
    return 0;
}

}  // namespace

int rwin_print_dialog(platform::WindowHandle owner, RenderChild& child) {
    // Lives on the stack for as long as the modal call below lasts.
    PrintDialogRun run;
    run.child = &child;
    open_print = &run;
    const std::intptr_t result = platform::dialog_box_param(
        rwin_module(), {static_cast<std::uint32_t>(kRwinPrintDialog), {}}, owner,
        print_dialog_procedure, 0);
    // The area is normally gone with the dialog by now; its procedure is put back only if the
    // window still exists.
    if (run.area != 0 && run.area_procedure != nullptr && platform::is_window(run.area)) {
        (void)platform::set_window_procedure(run.area, run.area_procedure);
    }
    // Cleared before the run goes out of scope, so that a late message cannot reach it.
    open_print = nullptr;
    // Another result, such as a failure code from the dialog call, is reported as 0 too.
    return result == 1 ? 1 : result == 2 ? 2 : 0;
}
