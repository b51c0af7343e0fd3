// The replay readers' common steps: the device's pixel form, where the image goes, and rows
// handed to the device in pieces that fit the request block.
#include "render/output/replay_rows.h"

#include <algorithm>

#include "render/output/device_layer.h"

int replay_pixel_bytes(const DeviceInfo* info) {
    return info != nullptr ? rdev_pixel_bytes(info->flags) : 0;
}

std::string replay_path(const char* name, const char* extension) {
    return std::string(name != nullptr ? name : "") + extension;
}

ReplayPlacement replay_place(int image_width, int image_height, int window_x, int window_y,
                             int window_width, int window_height) {
    const ReplayRequest& request = replay_request();
    ReplayPlacement p;
    p.window_x = window_x;
    p.window_y = window_y;
    p.window_width = std::min(window_width, image_width);
    p.window_height = std::min(window_height, image_height);
    const bool whole = request.source_x == -1 && request.source_y == -1 &&
                       request.source_width == -1 && request.source_height == -1;
    if (whole) {
        p.source_width = image_width;
        p.source_height = image_height;
    } else {
        // The dialog's rectangle, kept within the image.
        p.source_x = std::clamp<std::int32_t>(request.source_x, 0, image_width);
        p.source_y = std::clamp<std::int32_t>(request.source_y, 0, image_height);
        p.source_width =
            std::clamp<std::int32_t>(request.source_width, 0, image_width - p.source_x);
        p.source_height =
            std::clamp<std::int32_t>(request.source_height, 0, image_height - p.source_y);
    }
    return p;
}

void replay_begin_rows() {
    rdev_release_viewport();
}

void replay_send_row(int x, int row, const unsigned char* pixels, int count, int bytes,
                     bool translate) {
    const DeviceInfo* info = rdev_current_info();
    if (info == nullptr || count <= 0 || row < 0) {
        return;
    }
    const int top = rdev_viewport_output() ? rdev_layer().viewport.top_offset : 0;
    if (row >= info->height + top) {
        return;
    }
    // Only palette indices pass through the viewport palette; pixels of colour go as they are.
    rdev_write_row(x, row, 1, count * bytes, pixels, translate && bytes == 1);
}
