// GdiDriver: the request handling that the two GDI display drivers share. brisca and plainda
// draw every request straight into the host's window with GDI (and a second time into the
// backing store); they differ in a few replies and rules, given by a GdiDriverProfile, and in
// their viewport records, reached through the virtual functions.
//
// handle() answers the codes the two share:
//   1, 57        lay the screen out, make the backing store, clear, reply the layout
//   2            release pens, brushes and the backing store
//   3            clear a viewport (or the graphics area) with the background brush
//   4, 5, 32, 6, 133, 2010, 2013   dot, vectors, polygons, polylines
//   7, 8, 98, 99, 67               fixed replies
//   9, 10, 11, 12, 13, 31          text
//   75           device information
//   77, 2001, 2005, 2008, 2009, 2014, 2015, 2016, 2057   palette and screen transfer
//   135, 136     window to backing store, backing store to a context
// Every count, length, viewport number, row and column is checked against the packet's
// capacity and the surface first; a packet that fails is left unchanged, as an unknown code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "drivers/common/gdi_pens.h"
#include "drivers/common/gdi_screen_colors.h"
#include "drivers/common/orbel_display_state.h"
#include "drivers/common/orbel_packet.h"
#include "platform/draw/gdi_types.h"

namespace drivers {

// The eight-character sample whose pixel width the text area takes (reply +20 is its length).
inline constexpr std::string_view kGdiTextSample = "Comando:";
// Device name of the 2001 and 2005 replies (OrbelRenderOpenFields::kDeviceName).
inline constexpr std::string_view kGdiDeviceName = "Gestor WIN Orbel combinado Pantalla/Modelizado";
inline constexpr std::size_t kGdiLineBufferSize = 100;

// What a driver answers where the two differ.
struct GdiDriverProfile {
    std::int32_t layout_capabilities;  // reply +4 of 1 and 57
    int text_row_offset;               // request 13 selects row +2 + this
    bool dot_from_bottom;              // request 4 counts y from the bottom
    bool clear_whole_backing_bitmap;   // 57 clears {0, 0, width, height} of the backing bitmap
                                       // (else the drawing window's client area)
    enum class DeviceInfo { kAccelerated, kPlain } device_info;
};

// A viewport's screen rectangle, pixels with y up.
struct GdiViewportRect {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class GdiDriver {
  public:
    GdiDriver(const GdiDriverProfile& profile, const GdiScreenColors& screen);
    virtual ~GdiDriver();
    GdiDriver(const GdiDriver&) = delete;
    GdiDriver& operator=(const GdiDriver&) = delete;

    // Answers a code the two drivers share; false when `packet`'s code is not one of them.
    bool handle(OrbelDisplayState& state, OrbelPacket& packet);

    // The graphics area: right edge and top pixel (y up), as request 1 or 57 laid them out.
    std::int32_t right_edge() const { return right_edge_; }
    std::int32_t top() const { return top_; }

  protected:
    // The device name of the 2001 and 2005 replies.
    virtual std::string_view device_name() const { return kGdiDeviceName; }
    // The screen rectangle of viewport `number` (1 .. 63) for requests 3 and 75; none when it
    // has no record. plainda makes an empty record for request 3 (`for_clear`).
    virtual std::optional<GdiViewportRect> viewport_rect(int number, bool for_clear) = 0;
    // Request 75 asked about viewport `number`, which has a record; brisca keeps the
    // scan-line width there.
    virtual void device_info_asked(int /*number*/) {}
    // After 57 has laid out, cleared and replied (brisca makes its pens and clip regions);
    // before 2 releases anything (brisca deletes its regions).
    virtual void after_layout(OrbelDisplayState& /*state*/) {}
    virtual void before_terminate(OrbelDisplayState& /*state*/) {}

    // Window pixel (y down) of screen pixel (x, y up); a y so far off that top - y leaves the
    // 32-bit range is held at its edge (the platform draws nothing that far out).
    platform::Point to_window(std::int32_t x, std::int32_t y) const;
    // The window rectangle of a viewport rectangle: {x0, top - y1, x1 + 1, top - y0 + 1}.
    platform::Rect window_rect(const GdiViewportRect& rect) const;
    // A colour number of a packet resolved (special colours; outside -18..255 is 1).
    static int colour(std::int16_t number);

    GdiPens& pens() { return pens_; }
    const GdiScreenColors& screen() const { return screen_; }
    OrbelDisplayState* state() const { return state_; }

    // The backing store's context, made when missing; its bitmap replaced by one of the
    // screen size; filled with the background brush.
    void create_backing_store(OrbelDisplayState& state);
    void release_backing_store(OrbelDisplayState& state);
    // Realises the host palette (window and backing store when the frame window or its last
    // active pop-up is active, else in a context of the pop-up).
    void realize_host_palette(const OrbelDisplayState& state);
    // Fills the drawing window's client area with the background brush (unless the frame
    // window is minimised) and the backing store's `backing_area`.
    void clear_window(const OrbelDisplayState& state, std::optional<platform::Rect> backing_area);
    platform::Rect client_area(const OrbelDisplayState& state) const;

  private:
    void layout(OrbelDisplayState& state, OrbelPacket& packet);
    void terminate(OrbelDisplayState& state);
    bool clear_viewport(OrbelDisplayState& state, OrbelPacket& packet);
    bool device_info(OrbelDisplayState& state, OrbelPacket& packet);

    bool draw_request(OrbelDisplayState& state, OrbelPacket& packet);
    // Requests 2010 and 2013: a polygon with a solid brush and no outline, copied.
    void solid_polygon(const OrbelDisplayState& state, std::span<const platform::Point> points,
                       platform::ColorRef color);
    bool text_request(OrbelDisplayState& state, OrbelPacket& packet);
    void text_out(const OrbelDisplayState& state, platform::Point at, std::string_view text);
    bool screen_transfer(OrbelDisplayState& state, OrbelPacket& packet);
    bool palette_save(OrbelDisplayState& state, OrbelPacket& packet);
    bool write_scan_line(OrbelDisplayState& state, OrbelPacket& packet);
    bool read_scan_line(OrbelDisplayState& state, OrbelPacket& packet);
    bool save_screen(OrbelDisplayState& state, OrbelPacket& packet);
    bool repaint(OrbelDisplayState& state, OrbelPacket& packet);

    GdiDriverProfile profile_;
    GdiScreenColors screen_;
    OrbelDisplayState* state_ = nullptr;  // the display state of request 1
    GdiPens pens_;

    // The graphics area.
    std::int32_t right_edge_ = 0;
    std::int32_t top_ = 0;
    // The text area.
    std::int32_t text_area_x_ = 0;
    int current_row_ = 0;
    int row_count_ = 0;
    std::int32_t text_x_ = 0;
    std::int32_t text_y_ = -1;  // -1: no row
    std::array<char, kGdiLineBufferSize> line_{};
    std::size_t line_length_ = 0;
    int last_width_ = -1;
    int last_height_ = -1;
    // The bitmap the backing-store context held before the driver's.
    platform::GdiObject previous_bitmap_{};
    // The palettes request 77 saved (sub-code 1): the only ones its sub-code 0 deletes, so a
    // packet naming another palette, the host's own among them, deletes nothing.
    std::vector<platform::GdiObject> saved_palettes_;
};

}  // namespace drivers
