// BrsContext: brisca's request dispatch, its viewport records and the hooks of the shared
// request handling.
#include "drivers/brisca/brs_context.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "drivers/brisca/brs_config_dialog.h"
#include "drivers/brisca/brs_strings.h"
#include "drivers/brisca/brs_window_covered.h"
#include "drivers/common/orbel_fields.h"
#include "drivers/common/orbel_requests.h"
#include "platform/draw/device_context.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/regions.h"
#include "platform/message_box.h"

namespace brisca {

namespace {

// Settings by which the shared GdiDriver base is adapted to this driver; the constructor hands
// them on.
constexpr drivers::GdiDriverProfile kBriscaProfile{
    .layout_capabilities = 513111,
    .text_row_offset = 1,
    .dot_from_bottom = false,
    .clear_whole_backing_bitmap = false,
    .device_info = drivers::GdiDriverProfile::DeviceInfo::kAccelerated,
};

// Accepts 0 up to kOrbelViewportCount - 1. The number comes from the host's packet, so it is
// checked before a record is looked up or made.
bool valid_viewport(int number) {
    return number >= 0 && number < kOrbelViewportCount;
}

// The corners are inclusive: x0 = 0 and x1 = 99 give a width of 100. Must run again whenever the
// corners change.
void set_extents(BrsViewportGeometry& g) {
    g.width = g.x1 - g.x0 + 1;
    g.height = g.y1 - g.y0 + 1;
}

// A new viewport's window: from (0, 0), of the size that F's fields give (38 in shorts, 102 in
// ints).
template <typename F>
void set_window_size(BrsViewportGeometry& g, const OrbelPacket& packet) {
    g.wx0 = g.wy0 = 0;
    g.wx1 = g.window_width = packet.get(F::kWindowWidth);
    g.wy1 = g.window_height = packet.get(F::kWindowHeight);
}

// A viewport's window, from F's corners (40 in shorts, 103 in ints).
template <typename F>
void set_window(BrsViewportGeometry& g, const OrbelPacket& packet) {
    g.wx0 = packet.get(F::kX0);
    g.wy0 = packet.get(F::kY0);
    g.wx1 = packet.get(F::kX1);
    g.wy1 = packet.get(F::kY1);
    // Worked out in 64 bits, because corners far apart would overflow a 32-bit subtraction. The
    // corners are inclusive, so 10 and 109 give 100.
    g.window_width = static_cast<std::int32_t>(static_cast<std::int64_t>(g.wx1) - g.wx0 + 1);
    g.window_height = static_cast<std::int32_t>(static_cast<std::int64_t>(g.wy1) - g.wy0 + 1);
}

}  // namespace

// The context keeps its own copy of the settings, which the settings dialog later changes in
// place.
BrsContext::BrsContext(const drivers::GdiScreenColors& screen, const BrsSettings& settings,
                       BrsHost host)
    : GdiDriver(kBriscaProfile, screen), settings_(settings), host_(std::move(host)) {}

BrsContext::~BrsContext() {
    delete_regions();
    delete_palette_objects();
}

BrsViewport* BrsContext::find_viewport(int number) {
    const auto it = std::find_if(viewports_.begin(), viewports_.end(),
                                 [number](const BrsViewport& v) { return v.number == number; });
    return it == viewports_.end() ? nullptr : &*it;
}

// Returns the existing record if there is one, so creating a viewport twice keeps its display
// list. The caller fills in the geometry.
BrsViewport& BrsContext::add_viewport(const OrbelDisplayState& state, int number) {
    if (BrsViewport* found = find_viewport(number)) return *found;
    BrsViewport& viewport = viewports_.emplace_back();
    viewport.number = number;
    // Viewport 0 gets no display list, which is why users of a record test its list before using
    // it.
    if (number > 0) {
        viewport.list = std::make_unique<BrsDisplayList>(settings_.block_size);
        report_allocation_failure(state, *viewport.list);
    }
    return viewport;
}

// Sorts requests three ways: those answered here or by a member, those deliberately ignored, and
// the rest, which go to viewport_request and then to the shared handle().
void BrsContext::request(OrbelDisplayState& state, OrbelPacket& packet) {
    switch (packet.code()) {
        case OREQ_VIEWPORT_EVENT: {
            using F = OrbelViewportEventFields;
            const int number = packet.get(F::kViewport);
            if (!valid_viewport(number)) return;
            // A valid number without a record, or a record without a list, has nothing to compact,
            // but the number can still become current below.
            if (BrsViewport* viewport = find_viewport(number); viewport && viewport->list) {
                viewport->list->compact();
            }
            // The viewport the host makes current is the one request 75 describes.
            if (std::abs(packet.get(F::kSubCode)) < 100) {
                state.current_viewport = static_cast<std::int16_t>(number);
            }
            return;
        }
        case OREQ_REGEN_VIEWPORT:
            regenerate(state, packet);
            return;
        case OREQ_DRIVER_COMMAND:
            driver_command(state, packet);
            return;
        case OREQ_SAVE_SCREEN:
            // The shared handling saves the screen only if the drawing window is not reported as
            // covered; otherwise the request is dropped.
            if (!brs_window_covered(state.frame_window, state.drawing_window)) {
                handle(state, packet);
            }
            return;
        // Listed so that they end here; the default branch would pass them on to handle().
        case OREQ_VIEW_MARGINS:
        case OREQ_VIEWPORT_VIEW:
        case OREQ_NOTIFY_47:
        case OREQ_NOTIFY_105:
        case OREQ_VIEWPORT_3D_VIEW:
            return;
        case OREQ_GRID:
            grid(state, packet);
            return;
        case OREQ_WIDE_VECTOR:
            wide_vector(state, packet);
            return;
        case OREQ_VECTOR_BATCH:
            record_vectors(state, packet);
            return;
        case OREQ_WIDE_FILL_POLYGON:
            record_polygon(state, packet);
            return;
        default:
            if (!viewport_request(state, packet)) handle(state, packet);
            return;
    }
}

// True means the request is finished with, even if its viewport number was invalid or unknown;
// false sends it on to handle(). Requests that create make a missing record, while move and window
// requests need an existing one.
bool BrsContext::viewport_request(const OrbelDisplayState& state, OrbelPacket& packet) {
    const int code = packet.code();
    if (code != OREQ_SET_VIEWPORT && code != OREQ_CREATE_VIEWPORT && code != OREQ_MOVE_VIEWPORT &&
        code != OREQ_FREE_VIEWPORT && code != OREQ_VIEWPORT_WINDOW_SHORTS &&
        code != OREQ_VIEWPORT_WINDOW) {
        return false;
    }
    const int number = packet.get(OrbelViewportFields::kViewport);
    if (!valid_viewport(number)) return true;
    if (code == OREQ_FREE_VIEWPORT) {
        // Removing the record also frees the display list it owns.
        viewports_.remove_if([number](const BrsViewport& v) { return v.number == number; });
        return true;
    }
    const bool creates = code == OREQ_SET_VIEWPORT || code == OREQ_CREATE_VIEWPORT;
    BrsViewport* viewport = creates ? &add_viewport(state, number) : find_viewport(number);
    if (viewport == nullptr) return true;
    BrsViewportGeometry& g = viewport->geometry;
    if (creates || code == OREQ_MOVE_VIEWPORT) {
        using F = OrbelViewportRectFields;
        g.x0 = packet.get(F::kX0);
        g.y0 = packet.get(F::kY0);
        g.x1 = packet.get(F::kX1);
        g.y1 = packet.get(F::kY1);
        set_extents(g);
    }
    if (code == OREQ_SET_VIEWPORT) {
        set_window_size<OrbelSetViewportFields>(g, packet);
    } else if (code == OREQ_CREATE_VIEWPORT) {
        set_window_size<OrbelCreateViewportFields>(g, packet);
    } else if (code == OREQ_VIEWPORT_WINDOW_SHORTS) {
        set_window<OrbelViewportWindowShortsFields>(g, packet);
    } else if (code == OREQ_VIEWPORT_WINDOW) {
        set_window<OrbelViewportWindowFields>(g, packet);
    }
    // A reused record may still hold a list from before, whose marks are reset for the new
    // geometry.
    if (creates && viewport->list) viewport->list->reset_marks();
    return true;
}

void BrsContext::driver_command(const OrbelDisplayState& state, OrbelPacket& packet) {
    constexpr std::size_t kText = OrbelDriverCommandFields::kText.offset;
    // The command may start with an apostrophe, which is skipped: 'BRISCA_STATUS and BRISCA_STATUS
    // compare equal.
    const std::size_t start = packet.byte_at(kText) == '\'' ? kText + 1 : kText;
    // The length shrinks with the start, so the search for the closing zero stays inside the
    // packet.
    const auto rest = packet.bytes(start, kOrbelPacketCapacity - start);
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(rest.data(), 0, rest.size()));
    if (end == nullptr) return;  // a text that does not end in the packet: left unchanged
    const std::string_view text(reinterpret_cast<const char*>(rest.data()),
                                static_cast<std::size_t>(end - rest.data()));
    if (text == "BRISCA_STATUS") {
        show_statistics(state.frame_window);
        packet.set(kOrbelReply, 1);
    } else if (text == "BRISCA_CONFIG") {
        config_dialog();
        packet.set(kOrbelReply, 1);
    } else {
        // A reply of 0 tells that the command was not one of this driver's.
        packet.set(kOrbelReply, 0);
    }
}

// Passes the context's own settings, so accepted values are seen by this context as well as
// written to the ini file.
void BrsContext::config_dialog() {
    brs_config_dialog(settings_, host_.ini_path);
}

void BrsContext::configure(const OrbelPacket& packet) {
    const int code = packet.code();
    if (code != OREQ_CONFIGURE && code != OREQ_CONFIGURE_ADVANCED) return;
    // Without the host's yes/no callback the question cannot be put, and the dialog is not opened.
    if (host_.services == nullptr || host_.services->ask_yes_no == nullptr) return;
    // Copied into a std::string because the callback needs zero-terminated text.
    const std::string question(brs_string(brs_string_id::kConfigureQuestion));
    if (host_.services->ask_yes_no(question.c_str(), 0) != 0) config_dialog();
}

std::string_view BrsContext::device_name() const {
    return brs_string(brs_string_id::kDeviceName);
}

// An empty result means that the number has no record.
std::optional<drivers::GdiViewportRect> BrsContext::viewport_rect(int number, bool) {
    const BrsViewport* viewport = find_viewport(number);
    if (viewport == nullptr) return std::nullopt;
    const BrsViewportGeometry& g = viewport->geometry;
    return drivers::GdiViewportRect{g.x0, g.y0, g.x1, g.y1};
}

void BrsContext::device_info_asked(int number) {
    BrsViewport* viewport = find_viewport(number);
    if (viewport == nullptr) return;
    const int pixels = viewport->geometry.x1 - viewport->geometry.x0;
    const int bytes = screen().depth == 24 ? pixels * 3 : pixels;
    // Rounds up to a multiple of 4 bytes: at 24 bits, 101 pixels take 303 bytes, and (303 + 3) &
    // ~3 is 304. At other depths one byte per pixel is counted, so 101 becomes 104.
    viewport->scan_line_width = (bytes + 3) & ~3;
}

// Prepares what drawing needs after each layout: the companion's palette or the local pens and
// brushes, then a clip region for the client area. The first pen stands for the whole set, so a
// later layout does not make the objects again.
void BrsContext::after_layout(OrbelDisplayState& state) {
    if (through_thunk()) {
        send_palette(state);
    } else if (palette_pens_[0] == platform::GdiObject{}) {
        for (int i = 0; i < 256; ++i) {
            // The colour names a palette entry and not an RGB value, so pen and brush i draw with
            // entry i of the palette.
            const platform::ColorRef color = platform::palette_index(static_cast<std::uint16_t>(i));
            const auto pen = platform::create_pen(platform::pen_style::kSolid, 1, color);
            const auto brush = platform::create_solid_brush(color);
            if (pen.ok()) palette_pens_[i] = pen.value();
            if (brush.ok()) palette_brushes_[i] = brush.value();
        }
    }
    // The client area may have changed, so the old region is deleted before its handle is
    // overwritten.
    delete_regions();
    const auto window = platform::create_rect_region(client_area(state));
    if (window.ok()) {
        window_region_ = window.value();
        (void)platform::select_clip_region(state.window_dc, window_region_);
    }
}

void BrsContext::before_terminate(OrbelDisplayState&) {
    delete_regions();
}

// Clears the handle after deleting, so the calls from after_layout, before_terminate and the
// destructor can follow one another without deleting twice.
void BrsContext::delete_regions() {
    if (window_region_ != platform::GdiObject{}) platform::delete_object(window_region_);
    window_region_ = {};
}

// Entries whose creation failed are still empty and are skipped.
void BrsContext::delete_palette_objects() {
    for (auto* objects : {&palette_pens_, &palette_brushes_}) {
        for (platform::GdiObject& object : *objects) {
            if (object != platform::GdiObject{}) platform::delete_object(object);
            object = {};
        }
    }
}

// The context must be the pointer that init_plainda returned, since it is cast back unchecked. The
// answer is 1 even when a null argument means nothing was done.
int brs_request(void* context, OrbelDisplayState* state, OrbelPacket* packet) {
    if (context != nullptr && state != nullptr && packet != nullptr) {
        static_cast<BrsContext*>(context)->request(*state, *packet);
    }
    return 1;
}

// Answers 1 whether or not the question was asked or the dialog accepted.
int brs_configure(void* context, OrbelDisplayState*, OrbelPacket* packet) {
    if (context != nullptr && packet != nullptr) {
        static_cast<BrsContext*>(context)->configure(*packet);
    }
    return 1;
}

}  // namespace brisca
