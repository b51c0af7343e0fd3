// The aerial view (DlAv_Draw): a viewport's long-term list replayed, scaled from a rectangle of
// its window onto a rectangle of the host's aerial window, through graphics objects of its own
// (never a frame buffer), one per context the host passes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "dldriver/dl_extent.h"
#include "dldriver/dl_graphics.h"
#include "platform/module_handle.h"

struct DL_Driver;
class DL_Viewport;

class DL_Aerial_View {
  public:
    // The aerial window's title: string 1100 of the driver's table ("Aerial View" without it).
    DL_Aerial_View();
    // Deletes both graphics objects.
    virtual ~DL_Aerial_View();
    DL_Aerial_View(const DL_Aerial_View&) = delete;
    DL_Aerial_View& operator=(const DL_Aerial_View&) = delete;

    // Draws `source` (a viewport of `driver`) from the world rectangle `window` onto the pixel
    // rectangle `target`, into each context that is not null. A slot keeps its graphics object
    // while the context and the target stay the same. False when a context's window cannot be
    // found or its graphics object cannot be made.
    bool draw(DL_Driver& driver, DL_Viewport& source, platform::DeviceContext dc1,
              platform::DeviceContext dc2, const DL_Extent& window, const DL_Extent& target);

    const std::string& title() const { return title_; }
    // The graphics object of the first context; null before it is made.
    DL_Graphics* first_graphics() const { return slots_[0].graphics.get(); }

  private:
    struct Slot {
        std::unique_ptr<DL_Graphics> graphics;
        DL_Viewport* viewport = nullptr;  // the one viewport, owned by the graphics object
        platform::DeviceContext dc{};
    };

    bool draw_slot(DL_Driver& driver, Slot& slot, DL_Viewport& source, platform::DeviceContext dc,
                   bool window_of_dc, const DL_Extent& window, const DL_Extent& target);
    bool build_slot(DL_Driver& driver, Slot& slot, platform::DeviceContext dc, bool window_of_dc,
                    const DL_Extent& target);
    // The child 0xe900 of the first top-level window of the host's module titled exactly as
    // the aerial view; 0 when there is none.
    platform::WindowHandle find_window(platform::ModuleHandle host) const;

    std::array<Slot, 2> slots_;
    platform::WindowHandle window_ = 0;
    std::string title_;
};

// DlAv_Draw: 0 without a context, before a successful request 1, for a viewport number outside
// 0..63, or when the aerial view fails (it is then deleted); 1 when drawn. A negative x0 or y0
// of the source moves both bounds of that axis to start at 0.
int DL_Aerial_Draw(DL_Driver& driver, int viewport, platform::DeviceContext dc1,
                   platform::DeviceContext dc2, const std::int32_t source[4],
                   const std::int32_t target[4]);
