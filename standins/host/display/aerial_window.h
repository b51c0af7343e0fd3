// The host's aerial view window: a top-level window of the host's module titled "Vista aérea",
// whose child of id 0xe900 is the area a driver draws a viewport into (DlAv_Draw), with a
// context of its own that lives as long as the window (a driver keeps what it built for it).
#pragma once

#include <memory>
#include <string_view>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/module_handle.h"

namespace quillhost {

class AerialWindow {
  public:
    static constexpr int kDrawingAreaId = 0xe900;
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    // The window of `instance` titled `title` and its drawing area of kWidth x kHeight.
    static platform::Result<std::unique_ptr<AerialWindow>> create(
        platform::ModuleHandle instance, std::string_view title = "Vista aérea");
    ~AerialWindow();
    AerialWindow(const AerialWindow&) = delete;
    AerialWindow& operator=(const AerialWindow&) = delete;

    platform::WindowHandle window() const { return window_; }
    platform::WindowHandle drawing_area() const { return area_; }
    platform::DeviceContext dc() const { return dc_; }
    // The drawing area's context with `palette` selected and realised, the area filled with
    // `background`.
    void prepare(platform::GdiObject palette, platform::GdiObject background);

  private:
    AerialWindow() = default;

    platform::WindowHandle window_ = 0;
    platform::WindowHandle area_ = 0;
    platform::DeviceContext dc_{};
};

}  // namespace quillhost
