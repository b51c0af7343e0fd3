// BrsContext: the accelerated driver brisca's driver object. It draws every request with the
// shared GDI request handling (drivers/common/gdi_driver.h) and keeps, per viewport, a record
// with its screen rectangle, its window in world coordinates and the display list of its
// long-term vectors and polygons (brs_display_list.h), which request 24 replays.
//
// Requests brisca answers beyond the shared ones:
//   23        compact a viewport's display list
//   24        replay (or discard) the display lists
//   38, 39, 40, 66, 102, 103   viewport records
//   42, 44, 47, 105, 113       accepted, no action
//   73        grid dots
//   96        a vector, only with flag bit 1
//   97        a batch of vectors, recorded and drawn
//   101       a filled polygon, recorded and drawn
//   25        driver commands: "BRISCA_STATUS" (the statistics) and "BRISCA_CONFIG" (the
//             settings dialog)
//   135       only when the drawing window is not covered (brs_window_covered.h)
// With a universal thunk registered (Win32s and the companion library there), request 57 gives
// the companion the context and palette instead of making pens, and request 24 replays through
// the companion: on the screen when Bypass is on and the window is not covered.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "drivers/brisca/brs_display_list.h"
#include "drivers/brisca/brs_geometry.h"
#include "drivers/brisca/brs_settings.h"
#include "drivers/brisca/brs_thunk.h"
#include "drivers/common/gdi_driver.h"
#include "drivers/common/orbel_host_services.h"

namespace brisca {

// What a context has of the host and the library: the host's service table (its yes/no
// question), the host's ini file and the library's thunk; each may be missing.
struct BrsHost {
    const OrbelHostServices* services = nullptr;
    std::string ini_path;
    const BrsThunk* thunk = nullptr;
};

// One viewport's record.
struct BrsViewport {
    int number = 0;
    int scan_line_width = 0;  // bytes of one of its scan lines (request 75)
    BrsViewportGeometry geometry;
    std::unique_ptr<BrsDisplayList> list;  // positive numbers only
};

class BrsContext : public drivers::GdiDriver {
  public:
    explicit BrsContext(const drivers::GdiScreenColors& screen = drivers::read_screen_colors(),
                        const BrsSettings& settings = {}, BrsHost host = {});
    ~BrsContext() override;

    // Answers one request; the request entry returns 1 whatever happens.
    void request(OrbelDisplayState& state, OrbelPacket& packet);

    // The configure entry: codes 60 and 61 ask string 4 through the host's yes/no question and
    // on yes run the settings dialog. Nothing is written into the packet.
    void configure(const OrbelPacket& packet);

    BrsViewport* find_viewport(int number);
    const BrsSettings& settings() const { return settings_; }

    // Replays `list`'s blocks from block `first` on, at most `max_blocks` of them, into `dc`
    // through the viewport geometry, with `top` as the graphics area's top: through the
    // companion when a thunk is registered, else through GDI. Returns the index of the block
    // after the last one drawn.
    std::size_t replay(platform::DeviceContext dc, const BrsViewportGeometry& geometry,
                       std::int32_t top, const BrsDisplayList& list, std::size_t first,
                       std::size_t max_blocks);

    // The aerial view's questions: whether viewport `number` can be drawn from its list (for
    // viewport 0: whether lists are kept at all), and drawing it from its list into `dc2` and
    // `dc1`, the window `source` {x0, y0, x1, y1} (world) onto `target` (pixels), two blocks at
    // a time, asking `keep_going` (with `data`) after each two until it answers 0. 1 when
    // drawn; 0 when both contexts are none or the viewport has no list.
    using ContinueCallback = int (*)(void* data);
    int can_draw(int number);
    int draw_aerial(int number, platform::DeviceContext dc1, platform::DeviceContext dc2,
                    const std::int32_t source[4], const std::int32_t target[4],
                    ContinueCallback keep_going, void* data);
    // The display lists' sizes, one line a record, the current viewport marked, in a message
    // box over `owner`; its answer, 0 without records.
    int show_statistics(platform::WindowHandle owner);

  protected:
    std::string_view device_name() const override;
    std::optional<drivers::GdiViewportRect> viewport_rect(int number, bool for_clear) override;
    void device_info_asked(int number) override;
    void after_layout(OrbelDisplayState& state) override;
    void before_terminate(OrbelDisplayState& state) override;

  private:
    bool viewport_request(const OrbelDisplayState& state, OrbelPacket& packet);
    void driver_command(const OrbelDisplayState& state, OrbelPacket& packet);
    void config_dialog();
    bool through_thunk() const { return host_.thunk != nullptr && host_.thunk->registered(); }
    std::size_t replay_gdi(platform::DeviceContext dc, const BrsViewportGeometry& geometry,
                           std::int32_t top, const BrsDisplayList& list, std::size_t first,
                           std::size_t max_blocks);
    // The replay through the companion into `dc`, or, given the drawing window `on_screen`, on
    // the screen (coordinates moved by the window's screen origin).
    std::size_t replay_bypass(platform::DeviceContext dc, const BrsViewportGeometry& geometry,
                              std::int32_t top, const BrsDisplayList& list, std::size_t first,
                              std::size_t max_blocks, platform::WindowHandle on_screen);
    // Message 1004: the window's context and the host palette.
    void send_palette(const OrbelDisplayState& state);
    bool record_vectors(OrbelDisplayState& state, const OrbelPacket& packet);
    bool record_polygon(OrbelDisplayState& state, const OrbelPacket& packet);
    bool wide_vector(OrbelDisplayState& state, const OrbelPacket& packet);
    bool grid(OrbelDisplayState& state, const OrbelPacket& packet);
    bool regenerate(OrbelDisplayState& state, OrbelPacket& packet);
    BrsViewport& add_viewport(const OrbelDisplayState& state, int number);
    // Draws the world segment a-b clipped to the viewport's window, with the pen of
    // `color` and `flags`.
    void draw_world_vector(const OrbelDisplayState& state, const BrsViewport& viewport, int color,
                           int flags, BrsWorldPoint a, BrsWorldPoint b);
    // Shows the message box of a block that could not be allocated, when `list` had one.
    void report_allocation_failure(const OrbelDisplayState& state, BrsDisplayList& list);
    void delete_regions();
    void delete_palette_objects();

    BrsSettings settings_;
    BrsHost host_;
    std::list<BrsViewport> viewports_;  // in creation order
    platform::GdiObject window_region_{};
    // Pens and brushes of PALETTEINDEX(0..255), made once at the first layout for the replay
    // through GDI (not with a thunk, whose companion draws the replay).
    std::array<platform::GdiObject, 256> palette_pens_{};
    std::array<platform::GdiObject, 256> palette_brushes_{};
};

// The request and configure entries of the descriptor: (BrsContext, display state, packet);
// always 1.
int brs_request(void* context, OrbelDisplayState* state, OrbelPacket* packet);
int brs_configure(void* context, OrbelDisplayState* state, OrbelPacket* packet);

}  // namespace brisca
