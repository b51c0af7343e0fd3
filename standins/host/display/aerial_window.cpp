// The aerial view window and the context a driver draws into.
#include "standins/host/display/aerial_window.h"

#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/palettes.h"
#include "platform/window.h"
#include "platform/window_family.h"

namespace quillhost {
namespace {

// Gives a driver a small window of its own to draw an aerial view into. create makes a top-level
// window, a child filling it and the child's context, in that order, since each needs the one
// before. prepare must run before each drawing, because the window is reused and still shows the
// last view. The destructor undoes the steps in reverse.
constexpr const char* kAerialClass = "QuillhostAerial";

}  // namespace

platform::Result<std::unique_ptr<AerialWindow>> AerialWindow::create(
    platform::ModuleHandle instance, std::string_view title) {
    const platform::Win32Error registered =
        platform::register_window_class({kAerialClass, &platform::default_window_procedure, 0});
    // A second aerial window in the same process finds the class registered already, which is no
    // failure.
    if (registered != platform::Win32Error::kSuccess &&
        registered != platform::Win32Error::kClassAlreadyExists) {
        return registered;
    }
    // The object exists before its windows, so an early return below runs the destructor, which
    // skips what was not made yet.
    std::unique_ptr<AerialWindow> aerial(new AerialWindow);
    const platform::Rect area{0, 0, kWidth, kHeight};
    auto window = platform::create_placed_window(
        kAerialClass, title, platform::window_style::kOverlappedWindow, {0, 0, area, instance});
    if (!window) return window.error();
    aerial->window_ = *window;
    auto child = platform::create_placed_window(
        kAerialClass, "", platform::family_style::kChild | platform::family_style::kVisible,
        {aerial->window_, kDrawingAreaId, area, instance});
    if (!child) return child.error();
    aerial->area_ = *child;
    auto dc = platform::get_dc(aerial->area_);
    if (!dc) return dc.error();
    aerial->dc_ = *dc;
    return aerial;
}

AerialWindow::~AerialWindow() {
    // The default palette goes in first, so the caller's palette is no longer selected here when
    // its owner deletes it.
    if (dc_ != platform::DeviceContext{}) {
        (void)platform::select_palette(
            dc_, platform::stock_object(platform::StockObject::kDefaultPalette), false);
        (void)platform::release_dc(area_, dc_);
    }
    // Destroying the top-level window takes the child with it.
    if (window_ != 0) (void)platform::destroy_window(window_);
}

void AerialWindow::prepare(platform::GdiObject palette, platform::GdiObject background) {
    (void)platform::select_palette(dc_, palette, false);
    (void)platform::realize_palette(dc_);
    (void)platform::fill_rect(dc_, {0, 0, kWidth, kHeight}, background);
}

}  // namespace quillhost
