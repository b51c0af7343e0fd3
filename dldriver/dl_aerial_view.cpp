// The aerial view's slots, the search for its window and DlAv_Draw.
#include "dldriver/dl_aerial_view.h"

#include "dldriver/dl_driver.h"
#include "dldriver/dl_messages.h"
#include "dldriver/dl_settings_resources.h"
#include "dldriver/dl_viewport.h"
#include "platform/draw/device_context.h"
#include "platform/draw/palettes.h"
#include "platform/window_family.h"

namespace {

// Replays a viewport's drawing into one or two device contexts supplied by the caller.
// DL_Aerial_Draw checks the request, creates the view on first use and hands it both rectangles;
// each context then has its own slot, whose graphics object is built on demand and kept between
// calls. A failure in either slot discards the whole view, so the next call searches for the
// window and builds everything afresh.
constexpr int kAerialChildId = 0xe900;

DL_Extent extent_of(const std::int32_t r[4]) {
    return {r[0], r[1], r[2], r[3]};
}

}  // namespace

DL_Aerial_View::DL_Aerial_View() : title_(DL_Load_String(DL_STRING_AERIAL_TITLE)) {
    // find_window compares whole titles, so an empty one would match an untitled window of the
    // host.
    if (title_.empty()) title_ = "Aerial View";
}

DL_Aerial_View::~DL_Aerial_View() = default;

platform::WindowHandle DL_Aerial_View::find_window(platform::ModuleHandle host) const {
    platform::WindowHandle found = 0;
    platform::enum_windows([&](platform::WindowHandle window) {
        const auto instance = platform::window_instance(window);
        const auto title = platform::window_title(window);
        // Returning true goes on to the next window, false ends the search. A window whose module
        // or title cannot be read is passed over.
        if (!instance.ok() || *instance != host || !title.ok() || *title != title_) return true;
        found = window;
        return false;
    });
    return found != 0 ? platform::dialog_item(found, kAerialChildId) : 0;
}

// Fills the slot only after everything has succeeded, so a failure leaves it empty and draw_slot
// can tell from the null graphics pointer.
bool DL_Aerial_View::build_slot(DL_Driver& driver, Slot& slot, platform::DeviceContext dc,
                                bool window_of_dc, const DL_Extent& target) {
    const OrbelDisplayState& state = *driver.state;
    // A context that belongs to no window, such as a memory context, gives 0 here and falls back
    // to the search by title, as does a caller that passes false.
    window_ = window_of_dc ? platform::window_from_dc(dc) : 0;
    if (window_ == 0) window_ = find_window(state.host_module);
    if (window_ == 0) return false;
    // The host's screen objects serve as the base; only the windows and the context are replaced.
    DL_Screen_Objects screen = DL_Screen_Of(state);
    screen.window = window_;
    screen.frame_window = window_;
    screen.dc = dc;
    auto graphics = std::make_unique<DL_Graphics>();
    if (!graphics->initialize_graphics(screen, DL_Graphics_Settings_Of(driver.settings), target,
                                       true)) {
        return false;
    }
    slot.viewport = graphics->new_viewport();
    slot.graphics = std::move(graphics);
    slot.dc = dc;
    return true;
}

bool DL_Aerial_View::draw_slot(DL_Driver& driver, Slot& slot, DL_Viewport& source,
                               platform::DeviceContext dc, bool window_of_dc,
                               const DL_Extent& window, const DL_Extent& target) {
    // Only a new context or target forces a rebuild. A changed source rectangle, as when the user
    // pans, keeps the graphics object. The viewport pointer is valid whenever graphics is set, as
    // build_slot sets both.
    if (slot.graphics != nullptr && (slot.dc != dc || slot.viewport->screen_rect != target)) {
        slot.graphics.reset();
        // The pointer must not outlive the graphics object that owns the viewport.
        slot.viewport = nullptr;
    }
    (void)platform::select_object(dc, platform::stock_object(platform::StockObject::kNullPen));
    (void)platform::select_object(dc, platform::stock_object(platform::StockObject::kNullBrush));
    if (slot.graphics == nullptr && !build_slot(driver, slot, dc, window_of_dc, target))
        return false;
    slot.viewport->set_screen_rect(target);
    // Set on each call, since the source rectangle may have changed while the slot was kept.
    slot.viewport->set_window_rect(window);
    (void)platform::realize_palette(dc);
    slot.viewport->replay_into(source, window);
    return true;
}

bool DL_Aerial_View::draw(DL_Driver& driver, DL_Viewport& source, platform::DeviceContext dc1,
                          platform::DeviceContext dc2, const DL_Extent& window,
                          const DL_Extent& target) {
    // A null context is skipped and does not count as a failure. When the first context fails, the
    // second is not tried; when the second fails, the first has already been drawn.
    if (dc1 != platform::DeviceContext{} &&
        !draw_slot(driver, slots_[0], source, dc1, true, window, target))
        return false;
    return dc2 == platform::DeviceContext{} ||
           draw_slot(driver, slots_[1], source, dc2, false, window, target);
}

int DL_Aerial_Draw(DL_Driver& driver, int viewport, platform::DeviceContext dc1,
                   platform::DeviceContext dc2, const std::int32_t source[4],
                   const std::int32_t target[4]) {
    if (dc1 == platform::DeviceContext{} && dc2 == platform::DeviceContext{}) return 0;
    // The viewport is looked up only once the driver is drawing.
    DL_Viewport* v = driver.drawing() ? driver.viewport(viewport) : nullptr;
    if (v == nullptr || source == nullptr || target == nullptr) return 0;
    DL_Extent window = extent_of(source);
    // Shifts the rectangle without changing its size: x from -10 to 90 becomes 0 to 100. The upper
    // bound is moved first because it needs the old lower one.
    if (window.min_x < 0) {
        window.max_x -= window.min_x;
        window.min_x = 0;
    }
    if (window.min_y < 0) {
        window.max_y -= window.min_y;
        window.min_y = 0;
    }
    if (driver.aerial_view == nullptr) driver.aerial_view = std::make_unique<DL_Aerial_View>();
    if (!driver.aerial_view->draw(driver, *v, dc1, dc2, window, extent_of(target))) {
        driver.aerial_view.reset();
        return 0;
    }
    return 1;
}
