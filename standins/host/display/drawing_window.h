// The host's drawing window as display drivers see it: a frame window, its client window and
// in that the drawing window (each the size of the drawing area, at the frame's corner of the
// screen), the drawing window's device context, the host's 256-entry palette, font and brushes, and
// the OrbelDisplayState that describes them to a driver (the host's module that of the program).
//
// Colours of the host: graphics background black, text white on black, exclusive-or and
// erase colours white, a dark grey text area (48, 48, 48); the palette is the host's
// standard one (host_palette.h).
#pragma once

#include <memory>
#include <string_view>

#include "drivers/common/orbel_display_state.h"
#include "platform/draw/gdi_types.h"
#include "platform/error.h"

namespace quillhost {

struct DrawingWindowOptions {
    int width = 640;
    int height = 480;
    bool backing_store = false;  // display-state flag bit 0: drivers draw twice
    bool no_text_area = false;   // text-area mode 1
};

class DrawingWindow {
  public:
    // Makes the windows and objects; kGenFailure (with the platform's last error text) when
    // the platform refuses one of them.
    static platform::Result<std::unique_ptr<DrawingWindow>> create(
        const DrawingWindowOptions& options);
    ~DrawingWindow();
    DrawingWindow(const DrawingWindow&) = delete;
    DrawingWindow& operator=(const DrawingWindow&) = delete;

    OrbelDisplayState& state() { return state_; }
    platform::DeviceContext window_dc() const { return window_dc_; }
    platform::WindowHandle frame_window() const { return frame_; }
    platform::WindowHandle drawing_window() const { return drawing_; }

    // Gives the three windows a new size (the drawing window's surface starts black) and the
    // drawing window a new context, and enters both in the display state; the host then sends
    // request 57.
    platform::Win32Error resize(int width, int height);

    // Minimises or restores the frame window.
    void set_minimised(bool minimised);

    // The window's surface as a PNG file.
    platform::Win32Error write_png(std::string_view path) const;

  private:
    DrawingWindow() = default;
    // Gets a context on the window's surface with the host palette realised, enters it in the
    // display state and releases the one before.
    platform::Win32Error take_new_dc();
    void release_dc(platform::DeviceContext dc);

    OrbelDisplayState state_{};
    platform::WindowHandle frame_ = 0;
    platform::WindowHandle client_ = 0;
    platform::WindowHandle drawing_ = 0;
    platform::DeviceContext window_dc_{};
    platform::GdiObject palette_{};
    platform::GdiObject initial_palette_{};
    platform::GdiObject background_brush_{};
    platform::GdiObject text_area_brush_{};
};

}  // namespace quillhost
