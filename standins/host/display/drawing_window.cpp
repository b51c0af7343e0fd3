// The drawing window's windows and GDI objects, made in order and released in reverse.
#include "standins/host/display/drawing_window.h"

#include "platform/draw/device_context.h"
#include "platform/draw/palettes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/png_file.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "platform/window_state.h"
#include "standins/host/display/host_palette.h"

namespace quillhost {
namespace {

// Builds the host's side of a display driver's world: three nested windows, a device context,
// palettes and brushes, and the state record that describes them. create makes the windows, then
// the GDI objects, then the context, which needs both. resize and take_new_dc keep the state's
// size and context in step with the window afterwards. The destructor releases the context before
// the objects and the objects before the windows.
constexpr const char* kFrameClass = "QuillhostFrame";
constexpr const char* kClientClass = "QuillhostClient";
constexpr const char* kDrawingClass = "QuillhostDrawing";
// The control ids of the client window in the frame and of the drawing window in the client.
constexpr int kClientId = 1;
// Both ids can be 1, because an id need only differ among children of the same parent.
constexpr int kDrawingId = 1;

platform::Win32Error register_class(const char* name) {
    const platform::Win32Error error =
        platform::register_window_class({name, &platform::default_window_procedure, 0});
    // Further drawing windows in the same process register the same classes again, so an existing
    // class counts as success.
    return error == platform::Win32Error::kClassAlreadyExists ? platform::Win32Error::kSuccess
                                                              : error;
}

}  // namespace

platform::Result<std::unique_ptr<DrawingWindow>> DrawingWindow::create(
    const DrawingWindowOptions& options) {
    using platform::Win32Error;
    for (const char* name : {kFrameClass, kClientClass, kDrawingClass}) {
        if (const Win32Error error = register_class(name); error != Win32Error::kSuccess) {
            return error;
        }
    }
    // Made before the windows, so each early return below lets the destructor release what has
    // been stored so far.
    std::unique_ptr<DrawingWindow> window(new DrawingWindow);
    const platform::Rect area{0, 0, options.width, options.height};
    auto frame = platform::create_placed_window(
        kFrameClass, "Quillmark", platform::window_style::kOverlappedWindow, {0, 0, area, {}});
    if (!frame) return frame.error();
    window->frame_ = *frame;
    auto client = platform::create_placed_window(
        kClientClass, "", platform::family_style::kChild | platform::family_style::kVisible,
        {window->frame_, kClientId, area, {}});
    if (!client) return client.error();
    window->client_ = *client;
    auto drawing = platform::create_placed_window(
        kDrawingClass, "", platform::family_style::kChild | platform::family_style::kVisible,
        {window->client_, kDrawingId, area, {}});
    if (!drawing) return drawing.error();
    window->drawing_ = *drawing;
    // window_dc_ is still empty here, so this sets the sizes and takes no context; the palette the
    // context needs does not exist yet.
    if (const Win32Error error = window->resize(options.width, options.height);
        error != Win32Error::kSuccess) {
        return error;
    }
    const auto entries = host_palette_entries();
    auto palette = platform::create_palette(entries);
    // A second palette object with the same entries, so the state's host_palette and
    // initial_palette are separate handles and each is deleted once.
    auto initial_palette = platform::create_palette(entries);
    auto background = platform::create_solid_brush(platform::rgb(0, 0, 0));
    auto text_area = platform::create_solid_brush(platform::rgb(48, 48, 48));
    if (!palette || !initial_palette || !background || !text_area) {
        return Win32Error::kGenFailure;
    }
    window->palette_ = *palette;
    window->initial_palette_ = *initial_palette;
    window->background_brush_ = *background;
    window->text_area_brush_ = *text_area;
    // Must follow the storing of palette_, which take_new_dc selects. On this first call the
    // state's context and window_dc_ are both empty, hence equal, so the state receives the new
    // one.
    if (const Win32Error error = window->take_new_dc(); error != Win32Error::kSuccess) {
        return error;
    }
    (void)platform::set_active_window(window->frame_);

    // The size and the context are in the state already, from resize and take_new_dc. The module
    // is looked up by the address of kFrameClass, a constant lying inside the program itself.
    OrbelDisplayState& state = window->state_;
    // The host's module: the program the stand-in runs in.
    if (const auto host = platform::module_of(&kFrameClass); host.ok()) state.host_module = *host;
    state.frame_window = window->frame_;
    state.drawing_window = window->drawing_;
    state.host_font = platform::stock_object(platform::StockObject::kAnsiFixedFont);
    state.host_palette = window->palette_;
    state.background_color = platform::rgb(0, 0, 0);
    state.background_brush = window->background_brush_;
    state.text_color = platform::rgb(255, 255, 255);
    state.text_background = platform::rgb(0, 0, 0);
    state.text_area_brush = window->text_area_brush_;
    state.text_area_mode = options.no_text_area ? 1 : 0;
    state.flags = options.backing_store ? kOrbelBackingStore : 0;
    state.initial_palette = window->initial_palette_;
    state.xor_color = platform::rgb(255, 255, 255);
    state.erase_color = platform::rgb(255, 255, 255);
    return window;
}

void DrawingWindow::release_dc(platform::DeviceContext dc) {
    // An empty context is the case of the first take_new_dc and of a window whose creation stopped
    // early. Otherwise the default palette is selected before the release, so that palette_ is
    // free of this context when it is deleted.
    if (dc == platform::DeviceContext{}) return;
    (void)platform::select_palette(
        dc, platform::stock_object(platform::StockObject::kDefaultPalette), false);
    (void)platform::release_dc(drawing_, dc);
}

platform::Win32Error DrawingWindow::take_new_dc() {
    auto dc = platform::get_dc(drawing_);
    // On failure the old context stays in use, in the state as well as in window_dc_.
    if (!dc) return dc.error();
    (void)platform::select_palette(*dc, palette_, false);
    (void)platform::realize_palette(*dc);
    // A driver that drew into its backing store through this field keeps it.
    if (state_.window_dc == window_dc_) state_.window_dc = *dc;
    // The old context goes only after the new one is in hand. window_dc_ must keep its old value
    // until the comparison above is done, since that tells whether the driver has put its own
    // context in the state.
    release_dc(window_dc_);
    window_dc_ = *dc;
    return platform::Win32Error::kSuccess;
}

DrawingWindow::~DrawingWindow() {
    // The context goes first because it has palette_ selected.
    release_dc(window_dc_);
    for (platform::GdiObject object :
         {palette_, initial_palette_, background_brush_, text_area_brush_}) {
        if (object != platform::GdiObject{}) (void)platform::delete_object(object);
    }
    // Destroying the frame destroys the client and the drawing window.
    if (frame_ != 0) (void)platform::destroy_window(frame_);
}

platform::Win32Error DrawingWindow::resize(int width, int height) {
    const platform::Rect area{0, 0, width, height};
    // Works from the frame inwards and stops at the first failure; windows already moved keep the
    // new size, while the state keeps the old one.
    for (const platform::WindowHandle window : {frame_, client_, drawing_}) {
        if (const platform::Win32Error error = platform::move_window(window, area);
            error != platform::Win32Error::kSuccess) {
            return error;
        }
    }
    const platform::Win32Error error = platform::set_client_size(drawing_, {width, height});
    if (error != platform::Win32Error::kSuccess) return error;
    // The state holds 16-bit sizes, so width and height must not exceed 32767.
    state_.screen_width = static_cast<std::int16_t>(width);
    state_.screen_height = static_cast<std::int16_t>(height);
    // A context keeps the surface it was made on: the window's new surface needs a new one.
    return window_dc_ != platform::DeviceContext{} ? take_new_dc() : error;
}

void DrawingWindow::set_minimised(bool minimised) {
    (void)platform::set_iconic(frame_, minimised);
}

platform::Win32Error DrawingWindow::write_png(std::string_view path) const {
    // Reads the window's own context, not the state's, which a driver may have pointed at its
    // backing store.
    return platform::write_png(window_dc_, path);
}

}  // namespace quillhost
