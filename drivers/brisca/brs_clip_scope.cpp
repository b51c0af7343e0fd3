// Setting and restoring a replay's clip region.
#include "drivers/brisca/brs_clip_scope.h"

#include "platform/draw/device_context.h"
#include "platform/draw/regions.h"

namespace brisca {

// Both regions must exist before the context is touched. If either cannot be made, the other is
// deleted and the members stay empty, so the destructor does nothing.
BrsClipScope::BrsClipScope(platform::DeviceContext dc, platform::Rect area) : dc_(dc) {
    const auto clip = platform::create_rect_region(area);
    const auto saved = platform::create_rect_region({});
    if (!clip.ok() || !saved.ok()) {
        if (clip.ok()) platform::delete_object(clip.value());
        if (saved.ok()) platform::delete_object(saved.value());
        return;
    }
    clip_ = clip.value();
    saved_ = saved.value();
    // saved_ must already be a region here, because the current clip is copied into it.
    const auto had = platform::get_clip_region(dc, saved_);
    had_clip_ = had.ok() && had.value();
    (void)platform::select_clip_region(dc, clip_);
}

// Puts back the saved clip, or removes clipping if there was none, before deleting both regions.
BrsClipScope::~BrsClipScope() {
    if (!ok()) return;
    (void)platform::select_clip_region(dc_, had_clip_ ? saved_ : platform::GdiObject{});
    platform::delete_object(clip_);
    platform::delete_object(saved_);
}

}  // namespace brisca
