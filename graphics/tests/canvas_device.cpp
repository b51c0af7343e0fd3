// The painting test device.
#include "graphics/tests/canvas_device.h"

namespace zt_test {
namespace {

// Copies an image into the canvas. `pixels` starts with the top row, and y grows upwards, so each
// further source row lands one y lower.
template <int Entry, class Pixel>
void paint(const ZT_Renderer* renderer, const ZT_Rendition*, const ZT_Point3D* top_left,
           const ZT_Point3D* bottom_right, int row_bytes, const Pixel* pixels) {
    // The downcast is unchecked, so this routine may be installed only on a CanvasDevice.
    auto& canvas = const_cast<CanvasDevice&>(static_cast<const CanvasDevice&>(*renderer->device));
    const int x0 = static_cast<int>(top_left->x), y0 = static_cast<int>(top_left->y);
    // Both corners are inclusive, hence the + 1: x from 2 to 5 is 4 columns, and y from 7 down to
    // 5 is 3 rows. Swapped corners give a size of zero or less, and the loops paint nothing.
    const int width = static_cast<int>(bottom_right->x) - x0 + 1;
    const int height = y0 - static_cast<int>(bottom_right->y) + 1;
    for (int row = 0; row < height; ++row) {
        // `row_bytes` is a distance in bytes, not pixels, so the offset is added to a byte
        // pointer. Padding at the end of a row is stepped over.
        const auto* source = reinterpret_cast<const Pixel*>(
            reinterpret_cast<const std::uint8_t*>(pixels) + row * row_bytes);
        for (int column = 0; column < width; ++column) {
            const int x = x0 + column, y = y0 - row;
            // A pixel off the grid is counted instead of stored, which also keeps the index below
            // within `pixels`.
            if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) {
                ++canvas.outside_writes;
                continue;
            }
            CanvasPixel& pixel = canvas.pixels[y * canvas.width + x];
            if constexpr (sizeof(Pixel) == 1) {
                pixel.colour = source[column];
            } else {
                pixel.colour = source[column].word();
            }
            ++pixel.writes;
            pixel.depth = top_left->z;
        }
    }
}

}  // namespace

CanvasDevice::CanvasDevice(int width_, int height_)
    : width(width_), height(height_), pixels(static_cast<std::size_t>(width_ * height_)) {
    actions[ZT_ACTION_DC_INDEX8_IMAGE].set<ZT_ACTION_DC_INDEX8_IMAGE>(
        this, &paint<ZT_ACTION_DC_INDEX8_IMAGE, std::uint8_t>);
    actions[ZT_ACTION_DC_RGB32_IMAGE].set<ZT_ACTION_DC_RGB32_IMAGE>(
        this, &paint<ZT_ACTION_DC_RGB32_IMAGE, ZT_RGB32>);
    // The extent names the last pixel, the size below the number of pixels: a width of 10 gives 0
    // to 9 here and 10 there. establish() comes after all these settings.
    physical.set_window_extent({0, width - 1, 0, height - 1});
    physical.set_buffer_depth(16);
    requested.set_window_origin({0, 0});
    requested.set_window_size({width, height});
    establish();
}

std::vector<std::string> CanvasDevice::covered() const {
    std::vector<std::string> result;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (at(x, y).writes > 0) result.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    }
    return result;
}

std::vector<EntryCall> CanvasDevice::calls_of(int entry) const {
    std::vector<EntryCall> result;
    for (const EntryCall& call : calls) {
        if (call.entry == entry) result.push_back(call);
    }
    return result;
}

std::string picture(const CanvasDevice& canvas) {
    std::string text;
    // Starts at the highest y so that the text reads the same way up as the image.
    for (int y = canvas.height - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.width; ++x) {
            const int writes = canvas.at(x, y).writes;
            text += writes == 0 ? '.' : writes == 1 ? '1' : '2';
        }
        text += '\n';
    }
    return text;
}

// Each int is taken as a possible count, so the one nearest before a point array decides how many
// points are read from it.
void record_argument(EntryCall& call, int& count, bool, int value) {
    call.values.push_back(value);
    count = value;
}

void record_argument(EntryCall& call, int&, bool, float value) {
    call.values.push_back(value);
}

// With no int before it, the count is still 1, which logs a single dot. A count of zero or less
// logs no points.
void record_argument(EntryCall& call, int& count, bool, const ZT_Point3D* points) {
    call.points.insert(call.points.end(), points, points + (count > 0 ? count : 0));
    count = 1;  // a following point argument (the radii) is one point
}

// The per-point number comes from the points already logged, so the points must precede the
// colours in the argument list.
void record_argument(EntryCall& call, int&, bool per_point, const ZT_RGB32* colours) {
    const std::size_t n = per_point ? call.points.size() : 1;
    call.colours.insert(call.colours.end(), colours, colours + n);
}

}  // namespace zt_test
