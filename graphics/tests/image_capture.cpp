// The capturing test device.
#include "graphics/tests/image_capture.h"

namespace zt_test {
namespace {

// Body shared by both image entries: Entry is only recorded in the result, while Pixel decides how
// a source row is stepped and read.
template <int Entry, class Pixel>
void capture_image(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                   const ZT_Point3D* top_left, const ZT_Point3D* bottom_right, int row_bytes,
                   const Pixel* pixels) {
    // The downcast holds because the constructor installs these functions with its own object as
    // the renderer; const is dropped so the call can be appended to images.
    auto* device = const_cast<CaptureDevice*>(static_cast<const CaptureDevice*>(renderer));
    // Both corners are inclusive and y grows upwards: corners 10 20 and 12 19 give 12 - 10 + 1 = 3
    // columns and 20 - 19 + 1 = 2 rows.
    CapturedImage image{Entry,
                        *top_left,
                        *bottom_right,
                        row_bytes,
                        static_cast<int>(bottom_right->x) - static_cast<int>(top_left->x) + 1,
                        static_cast<int>(top_left->y) - static_cast<int>(bottom_right->y) + 1,
                        {},
                        rendition->transform().depth_enabled,
                        rendition->line().color.index};
    for (int y = 0; y < image.height; ++y) {
        // The step is made in bytes because row_bytes includes any padding after the last pixel.
        const auto* row = reinterpret_cast<const Pixel*>(
            reinterpret_cast<const std::uint8_t*>(pixels) + y * row_bytes);
        for (int x = 0; x < image.width; ++x) {
            // A plain byte has no word(), so the branch must be discarded at compile time.
            if constexpr (sizeof(Pixel) == 1) {
                image.pixels.push_back(row[x]);
            } else {
                image.pixels.push_back(row[x].word());
            }
        }
    }
    device->images.push_back(std::move(image));
}

}  // namespace

std::string corners(const CapturedImage& image) {
    const auto text = [](float v) { return std::to_string(static_cast<int>(v)); };
    return text(image.top_left.x) + " " + text(image.top_left.y) + " " +
           text(image.bottom_right.x) + " " + text(image.bottom_right.y);
}

CaptureDevice::CaptureDevice(Recording& recording_) : RecordingDevice(recording_) {
    // The base is constructed first, so these assignments decide the two entries.
    actions[ZT_ACTION_DC_INDEX8_IMAGE].set<ZT_ACTION_DC_INDEX8_IMAGE>(
        this, &capture_image<ZT_ACTION_DC_INDEX8_IMAGE, std::uint8_t>);
    actions[ZT_ACTION_DC_RGB32_IMAGE].set<ZT_ACTION_DC_RGB32_IMAGE>(
        this, &capture_image<ZT_ACTION_DC_RGB32_IMAGE, ZT_RGB32>);
}

}  // namespace zt_test
