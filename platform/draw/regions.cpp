// Rectangular regions and the clip region of contexts.
#include "platform/draw/regions.h"

#include "platform/draw/canvas.h"
#include "platform/draw/gdi_log.h"
#include "platform/draw/gdi_table.h"

namespace platform {
namespace {

// Regions here are single rectangles, so empty and simple are the only kinds to tell apart.
RegionKind kind_of(const Rect& area) {
    return area.empty() ? RegionKind::kNull : RegionKind::kSimple;
}

}  // namespace

Result<GdiObject> create_rect_region(Rect area) {
    detail::GdiLock state;
    // The region stores the result of ordered(), while the log keeps the corners as the caller
    // gave them.
    const GdiObject region = detail::add_object(*state, detail::RegionData{ordered(area)});
    log_gdi_call("CreateRectRgn",
                 {area.left, area.top, area.right, area.bottom, handle_number(region)});
    return region;
}

Win32Error set_rect_region(GdiObject handle, Rect area) {
    // Logged before the lookup, so a call with a bad handle appears in the log too.
    log_gdi_call("SetRectRgn",
                 {handle_number(handle), area.left, area.top, area.right, area.bottom});
    detail::GdiLock state;
    auto* region = detail::find_object<detail::RegionData>(*state, handle);
    if (region == nullptr) return detail::invalid_handle("SetRectRgn");
    region->box = ordered(area);
    return Win32Error::kSuccess;
}

Result<Rect> region_box(GdiObject handle) {
    detail::GdiLock state;
    auto* region = detail::find_object<detail::RegionData>(*state, handle);
    if (region == nullptr) return detail::invalid_handle("GetRgnBox");
    return region->box;
}

// Copies the region's box into the context instead of keeping the handle. Changing the region
// afterwards therefore has no effect on the clip until it is selected again. A bad handle leaves
// the present clip as it was.
Result<RegionKind> select_clip_region(DeviceContext handle, GdiObject region_handle) {
    log_gdi_call("SelectClipRgn", {handle_number(handle), handle_number(region_handle)});
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("SelectClipRgn");
    // The zero handle means no clip region, so it has to be tested before the lookup, which would
    // treat it as an object to find.
    if (region_handle == GdiObject{}) {
        dc->has_clip = false;
        return kind_of(detail::clip_box_of(*dc));
    }
    auto* region = detail::find_object<detail::RegionData>(*state, region_handle);
    if (region == nullptr) return detail::invalid_handle("SelectClipRgn");
    dc->has_clip = true;
    dc->clip = region->box;
    // The kind describes the context's resulting clip box, not the region alone, so a region that
    // is not empty can still answer kNull.
    return kind_of(detail::clip_box_of(*dc));
}

Result<bool> get_clip_region(DeviceContext handle, GdiObject region_handle) {
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    auto* region = detail::find_object<detail::RegionData>(*state, region_handle);
    // Both handles are checked first, so a bad region handle is an error even when the context has
    // no clip.
    if (dc == nullptr || region == nullptr) return detail::invalid_handle("GetClipRgn");
    // The region keeps its old box in this case; callers must look at the answer before using it.
    if (!dc->has_clip) return false;
    region->box = dc->clip;
    return true;
}

Result<ClipBox> clip_box(DeviceContext handle) {
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("GetClipBox");
    const Rect box = detail::clip_box_of(*dc);
    // An empty box can have other corners, so it is reported as all zeros to give callers one form
    // of empty.
    if (box.empty()) return ClipBox{{0, 0, 0, 0}, RegionKind::kNull};
    return ClipBox{box, RegionKind::kSimple};
}

}  // namespace platform
