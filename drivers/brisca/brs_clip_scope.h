// A context's clip region set to a rectangle for a replay, and given back afterwards.
#pragma once

#include "platform/draw/gdi_types.h"

namespace brisca {

class BrsClipScope {
  public:
    // Clips `dc` to `area`; ok() is false (and nothing changed) when no region can be made.
    BrsClipScope(platform::DeviceContext dc, platform::Rect area);
    ~BrsClipScope();
    BrsClipScope(const BrsClipScope&) = delete;
    BrsClipScope& operator=(const BrsClipScope&) = delete;

    bool ok() const { return clip_ != platform::GdiObject{}; }

  private:
    platform::DeviceContext dc_;
    platform::GdiObject clip_{};
    platform::GdiObject saved_{};
    bool had_clip_ = false;
};

}  // namespace brisca
