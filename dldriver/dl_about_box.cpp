// The about box (132): the driver's name, its version, two credit lines and an animation of
// eight bitmaps played in the frame 1017, one every 100 ms.
#include <array>
#include <string>

#include "dldriver/dl_messages.h"
#include "dldriver/dl_settings_dialog.h"
#include "dldriver/dl_settings_resources.h"
#include "platform/bitmap_resources.h"
#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/window_family.h"
#include "platform/window_paint.h"

namespace {

// Plays a short bitmap animation inside a modal dialog. The dialog procedure fills the shared
// animation state when the box opens, steps and redraws it on each timer tick, redraws it on
// paint, and frees it when the box is destroyed. The drawing helpers read that state rather than
// take a frame as an argument, so the bitmaps and their size must be loaded before the frame
// control is fitted or drawn.
constexpr std::uint32_t kAnimationTimer = 0;
constexpr std::uint32_t kFramePeriodMs = 100;

// The open box's frames; one box is open at a time.
struct DL_Animation {
    std::array<platform::GdiObject, kDL_Frames> frames{};
    int current = 0;
    // Taken from the first bitmap and used for every frame; it stays 0 x 0 when that bitmap cannot
    // be described.
    platform::Size size{};
};
DL_Animation animation;

// The current frame centred in the frame control.
void draw_frame(platform::WindowHandle dialog) {
    const platform::GdiObject bitmap = animation.frames[animation.current];
    const platform::WindowHandle control = platform::dialog_item(dialog, dl_item::kAnimation);
    // A frame that failed to load is a null handle: nothing is drawn for its tick, and the picture
    // before it stays on the screen.
    if (bitmap == platform::GdiObject{} || control == 0) return;
    const auto dc = platform::get_dc(control);
    if (!dc.ok()) return;
    const auto area = platform::client_rect(control);
    if (const auto memory = platform::create_compatible_dc(*dc); memory.ok() && area.ok()) {
        // A bitmap is copied to the screen through a memory context that has it selected. The
        // context's former bitmap goes back before the context is deleted, since GDI does not
        // delete a bitmap that is still selected, as close_box must later do.
        const auto old = platform::select_object(*memory, bitmap);
        // A client area 70 wide and a bitmap 64 wide give x = (70 - 64) / 2 = 3. A bitmap larger
        // than the control gives a negative position and is cut on both sides.
        const platform::Point at{(area->right - animation.size.width) / 2,
                                 (area->bottom - animation.size.height) / 2};
        (void)platform::bit_blt(*dc, at, animation.size, *memory, {0, 0},
                                platform::raster_op::kSourceCopy);
        if (old.ok()) (void)platform::select_object(*memory, *old);
        (void)platform::delete_dc(*memory);
    }
    (void)platform::release_dc(control, *dc);
}

// The frame control sized to the bitmaps and their borders, centred where it was.
void fit_frame(platform::WindowHandle dialog) {
    const platform::WindowHandle control = platform::dialog_item(dialog, dl_item::kAnimation);
    const auto placed = platform::window_rect(control);
    if (control == 0 || !placed.ok()) return;
    // window_rect answers in screen coordinates, while a child window is placed in its parent's
    // client coordinates, so the corner is converted first.
    const auto corner = platform::screen_to_client(dialog, {placed->left, placed->top});
    if (!corner.ok()) return;
    // The centre is kept while the size changes: a control at x = 100, 50 wide, has its centre at
    // 125; 64-pixel bitmaps make it 66 wide, from 92 to 158.
    const int centre_x = corner->x + (placed->right - placed->left) / 2;
    const int centre_y = corner->y + (placed->bottom - placed->top) / 2;
    // One pixel of border on each side.
    const int width = animation.size.width + 2;
    const int height = animation.size.height + 2;
    const int left = centre_x - width / 2;
    const int top = centre_y - height / 2;
    (void)platform::move_window(control, {left, top, left + width, top + height});
    platform::paint_control(control);
}

void open_box(platform::WindowHandle dialog, const DL_Settings_Dialog& run) {
    (void)platform::set_dlg_item_text(dialog, dl_item::kName, DL_Load_String(DL_STRING_ABOUT_NAME));
    (void)platform::set_dlg_item_text(
        dialog, dl_item::kVersion,
        DL_Load_String(DL_STRING_VERSION_LABEL) + "  " + run.version_text());
    (void)platform::set_dlg_item_text(dialog, dl_item::kCreditSecond,
                                      DL_Load_String(DL_STRING_CREDIT_SECOND));
    (void)platform::set_dlg_item_text(dialog, dl_item::kCreditFirst,
                                      DL_Load_String(DL_STRING_CREDIT_FIRST));
    DL_Centre_Dialog(dialog);
    // Starts again at frame 0. The handles are dropped here, not deleted: close_box has to have
    // freed those of the box before.
    animation = {};
    for (int n = 0; n < kDL_Frames; ++n) {
        // The bitmaps have consecutive resource numbers from kDL_First_Frame; one that fails to
        // load leaves its slot null and does not stop the others.
        const auto bitmap =
            platform::load_bitmap(run.module, kDL_First_Frame + static_cast<std::uint32_t>(n));
        if (bitmap.ok()) animation.frames[static_cast<std::size_t>(n)] = *bitmap;
    }
    if (const auto first = platform::bitmap_description(animation.frames[0]); first.ok())
        animation.size = {first->width, first->height};
    // Needs animation.size, and comes before the first draw because it moves the control.
    fit_frame(dialog);
    draw_frame(dialog);
    (void)platform::set_timer(dialog, kAnimationTimer, kFramePeriodMs);
}

// The timer stops before the bitmaps go, so that no new tick is raised for deleted frames.
void close_box(platform::WindowHandle dialog) {
    (void)platform::kill_timer(dialog, kAnimationTimer);
    for (platform::GdiObject& frame : animation.frames) {
        if (frame != platform::GdiObject{}) (void)platform::delete_object(frame);
        // A null handle makes draw_frame return early and keeps a second close from deleting the
        // bitmap twice.
        frame = {};
    }
}

}  // namespace

// Runs the box modally and returns once it is closed. The object travels as the dialog's
// parameter, because the dialog procedure has no other way to reach it.
void DL_Settings_Dialog::run_about(platform::WindowHandle owner) {
    (void)platform::dialog_box_param(module, {kDL_About_Dialog, {}}, owner, &about_dlgproc,
                                     reinterpret_cast<std::intptr_t>(this));
    about_window = 0;
}

std::intptr_t DL_Settings_Dialog::about_dlgproc(platform::WindowHandle dialog,
                                                std::uint32_t message, std::uintptr_t wparam,
                                                std::intptr_t lparam) {
    switch (message) {
        case platform::message::kInitDialog: {
            auto* run = reinterpret_cast<DL_Settings_Dialog*>(lparam);
            run->about_window = dialog;
            open_box(dialog, *run);
            return 1;
        }
        case platform::message::kTimer:
            // Wraps from the last frame to the first: with eight frames, (7 + 1) % 8 = 0.
            animation.current = (animation.current + 1) % kDL_Frames;
            draw_frame(dialog);
            return 1;
        case platform::message::kPaint:
            // Begin and end only validate the dialog's update region, without which paint messages
            // would keep coming; the picture is then drawn through the control's own context.
            if (const auto paint = platform::begin_paint(dialog); paint.ok())
                (void)platform::end_paint(dialog, *paint);
            draw_frame(dialog);
            return 1;
        case platform::message::kCommand: {
            // The low 16 bits hold the control's number, the high ones the notification code.
            const int item = static_cast<int>(wparam & 0xFFFF);
            if (item == dl_item::kAccept || item == dl_item::kCancel)
                (void)platform::end_dialog(dialog, item);
            return 1;
        }
        case platform::message::kDestroy:
            close_box(dialog);
            return 0;
        default:
            return 0;
    }
}
