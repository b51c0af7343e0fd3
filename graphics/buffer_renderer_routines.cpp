// The built-in renderer's own drawing routines: lines, flat triangle strips, rectangles, dots
// and 8-bit images written straight into its frame buffer, clipped to it.
#include "graphics/buffer_renderer_routines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "graphics/buffer_renderer.h"
#include "graphics/dc_polylines.h"
#include "graphics/rendition.h"

namespace {

// 16.16 fixed point, in 64 bits so that far coordinates cannot overflow.
using Fixed = long long;
constexpr Fixed kOne = 65536;
constexpr Fixed kHalf = 32768;

int floor_of(Fixed value) {
    return static_cast<int>(value >> 16);
}

// [v]: the nearest integer, halves to even; kept within +-2^30 so that every sum below fits.
int nearest(float value) {
    constexpr float kLimit = 1073741824.0f;
    if (!(value > -kLimit)) return -static_cast<int>(kLimit);
    if (value > kLimit) return static_cast<int>(kLimit);
    return static_cast<int>(std::nearbyint(value));
}

struct Pixel {
    int x, y;
};

Pixel nearest(const ZT_Point3D& point) {
    return {nearest(point.x), nearest(point.y)};
}

// The frame buffer of the renderer as the routines write it: every store is clipped to it, and
// a renderer without a buffer has an empty one.
class Target {
  public:
    explicit Target(const ZT_Renderer* renderer) {
        const ZT_Frame_Buffer* buffer =
            static_cast<const ZT_Buffer_Renderer*>(renderer)->frame_buffer.get();
        if (buffer == nullptr || buffer->pixels == nullptr) return;
        y_rows_ = buffer->y_rows;
        width_ = buffer->width;
        height_ = buffer->height;
        row_bytes_ = buffer->row_bytes;
    }

    int width() const { return width_; }
    int row_bytes() const { return row_bytes_; }
    int height() const { return height_; }
    bool has_row(int y) const { return y >= 0 && y < height_; }
    std::uint8_t* row(int y) const { return y_rows_[y]; }

    // The rows k in [0, rows) of a shape whose row k is y0 + k that lie in the buffer.
    std::pair<int, int> visible_rows(int y0, long long rows) const {
        const long long first = std::max<long long>(0, -static_cast<long long>(y0));
        const long long end = std::min<long long>(rows, static_cast<long long>(height_) - y0);
        return {static_cast<int>(first), static_cast<int>(std::max(first, end))};
    }

    // Columns x0 up to, not including, x1 of row y.
    void fill(int y, int x0, int x1, std::uint8_t index) const {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, width_);
        if (has_row(y) && x0 < x1)
            std::memset(row(y) + x0, index, static_cast<std::size_t>(x1 - x0));
    }
    void store(int x, int y, std::uint8_t index) const {
        if (has_row(y) && x >= 0 && x < width_) row(y)[x] = index;
    }

  private:
    std::uint8_t** y_rows_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int row_bytes_ = 0;
};

std::uint8_t low_byte(int index) {
    return static_cast<std::uint8_t>(index & 0xFF);
}

// One edge of a triangle or line: x in 16.16 at row k of the edge is start + k x step.
struct Edge {
    Fixed start, step;

    Fixed at(long long k) const { return start + k * step; }
};

// An edge from x at its lower end across `rows` rows by `dx` columns; the step is truncated.
Edge edge_from(int x, long long dx, long long rows) {
    return {x * kOne + kHalf, rows > 1 ? dx * kOne / rows : dx * kOne};
}

void draw_segment(const Target& target, Pixel a, Pixel b, std::uint8_t index) {
    const Pixel low = b.y < a.y ? b : a;
    const Pixel high = b.y < a.y ? a : b;
    const long long dy = static_cast<long long>(high.y) - low.y;
    const long long dx = static_cast<long long>(high.x) - low.x;
    const Edge x = edge_from(low.x, dx, dy);
    if (std::llabs(dx) > dy) {
        // Flat: a run of columns on each row, from this row's x to the next row's.
        const auto [first, end] = target.visible_rows(low.y, std::max<long long>(dy, 1));
        for (int k = first; k < end; ++k) {
            const int from = floor_of(x.at(k)), to = floor_of(x.at(k + 1));
            if (dx > 0) {
                target.fill(low.y + k, from, to, index);
            } else {
                target.fill(low.y + k, to, from, index);
            }
        }
    } else {
        // Steep: one pixel per row, the top end left to the next segment.
        const auto [first, end] = target.visible_rows(low.y, dy);
        for (int k = first; k < end; ++k) target.store(floor_of(x.at(k)), low.y + k, index);
    }
}

// Rows y0 + k for k in [0, rows) between two edges, from the left edge's column up to, not
// including, the right edge's.
void fill_between(const Target& target, int y0, int rows, const Edge& left, const Edge& right,
                  std::uint8_t index) {
    const auto [first, end] = target.visible_rows(y0, rows);
    for (int k = first; k < end; ++k) {
        target.fill(y0 + k, floor_of(left.at(k)), floor_of(right.at(k)), index);
    }
}

void draw_triangle(const Target& target, Pixel a, Pixel b, Pixel c, std::uint8_t index) {
    // Bottom, middle and top by y; points of one row keep their order.
    if (b.y < a.y) std::swap(a, b);
    if (c.y < b.y) std::swap(b, c);
    if (b.y < a.y) std::swap(a, b);
    if (c.y == a.y) return;
    const int lower_rows = b.y - a.y, upper_rows = c.y - b.y;
    const Edge long_edge = edge_from(a.x, static_cast<long long>(c.x) - a.x, c.y - a.y);
    if (lower_rows > 0) {
        const Edge lower = edge_from(a.x, static_cast<long long>(b.x) - a.x, lower_rows);
        // Both edges leave the bottom vertex: the one that steps further right is right.
        const bool short_left = lower.step <= long_edge.step;
        fill_between(target, a.y, lower_rows, short_left ? lower : long_edge,
                     short_left ? long_edge : lower, index);
    }
    if (upper_rows > 0) {
        const Edge upper = edge_from(b.x, static_cast<long long>(c.x) - b.x, upper_rows);
        const Edge long_rest = {long_edge.at(lower_rows), long_edge.step};
        const bool short_left = upper.start < long_rest.start;
        fill_between(target, b.y, upper_rows, short_left ? upper : long_rest,
                     short_left ? long_rest : upper, index);
    }
}

}  // namespace

void ZD_Buffer_Draw_DC_Polyline(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                int count, const ZT_Point3D* points) {
    const ZT_Line_Rendition& line = rendition->line();
    if (line.weight >= 2 || line.pattern != 0) {
        ZD_Standard_Draw_DC_Polyline(renderer, rendition, count, points);
        return;
    }
    const Target target(renderer);
    const std::uint8_t index = low_byte(rendition->line().color.index);
    for (int i = 0; i + 1 < count; ++i) {
        draw_segment(target, nearest(points[i]), nearest(points[i + 1]), index);
    }
}

void ZD_Buffer_Draw_DC_Polytriangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                    int count, const ZT_Point3D* points) {
    const Target target(renderer);
    const std::uint8_t index = low_byte(rendition->face().color.index);
    for (int k = 0; k + 2 < count; ++k) {
        draw_triangle(target, nearest(points[k]), nearest(points[k + 1]), nearest(points[k + 2]),
                      index);
    }
}

void ZD_Buffer_Draw_DC_Rectangle(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                                 int left, int right, int bottom, int top) {
    const Target target(renderer);
    const ZT_Int_Rectangle& clip = rendition->transform().hard_clip;
    left = std::max({left, clip.left, 0});
    bottom = std::max({bottom, clip.bottom, 0});
    right = std::min({right, clip.right, target.width() - 1});
    top = std::min({top, clip.top, target.height() - 1});
    if (left > right || bottom > top) return;
    const std::uint8_t index = low_byte(rendition->face().color.index);
    if (left == 0 && right == target.width() - 1) {
        // Whole rows lie one after the other in memory, the top row first: one block.
        std::memset(target.row(top), index,
                    static_cast<std::size_t>(top - bottom + 1) * target.row_bytes());
        return;
    }
    for (int y = bottom; y <= top; ++y) target.fill(y, left, right + 1, index);
}

void ZD_Buffer_Draw_DC_Dot(const ZT_Renderer* renderer, const ZT_Rendition* rendition,
                           const ZT_Point3D* point) {
    const Pixel p = nearest(*point);
    Target(renderer).store(p.x, p.y, low_byte(rendition->line().color.index));
}

void ZD_Buffer_Draw_DC_Index8_Image(const ZT_Renderer* renderer, const ZT_Rendition*,
                                    const ZT_Point3D* top_left, const ZT_Point3D* bottom_right,
                                    int row_bytes, const std::uint8_t* pixels) {
    const Target target(renderer);
    const Pixel first = nearest(*top_left), last = nearest(*bottom_right);
    const int x0 = std::max(first.x, 0), x1 = std::min(last.x, target.width() - 1);
    if (x0 > x1) return;
    const int top = std::min(first.y, target.height() - 1), bottom = std::max(last.y, 0);
    for (int y = top; y >= bottom; --y) {
        const std::uint8_t* source =
            pixels + static_cast<std::ptrdiff_t>(first.y - y) * row_bytes + (x0 - first.x);
        std::memcpy(target.row(y) + x0, source, static_cast<std::size_t>(x1 - x0 + 1));
    }
}

void ZD_Buffer_Draw_DC_Read_Image(const ZT_Renderer* renderer, const ZT_Rendition*,
                                  const ZT_Point3D* top_left, const ZT_Point3D* bottom_right,
                                  ZT_Image** result) {
    *result = nullptr;
    const int left = static_cast<int>(top_left->x), top = static_cast<int>(top_left->y);
    const long long width = static_cast<long long>(bottom_right->x) - left + 1;
    const long long height = top - static_cast<long long>(bottom_right->y) + 1;
    if (width < 1 || height < 1 || width * height > 0x7FFFFFFF) return;
    auto* image = new ZT_Image(*top_left, static_cast<int>(width), static_cast<int>(height),
                               ZT_Image::FORMAT_INDEX8, static_cast<int>(width), nullptr, 0);
    if (image == nullptr) return;
    if (image->pixels == nullptr) {
        delete image;
        return;
    }
    const Target target(renderer);
    const int x0 = std::max(left, 0);
    const int x1 = static_cast<int>(std::min<long long>(left + width, target.width()));
    for (int i = 0; i < image->height; ++i) {
        std::uint8_t* out = image->rows[i];
        std::memset(out, 0, static_cast<std::size_t>(image->width));
        const int y = top - i;
        if (target.has_row(y) && x0 < x1) {
            std::memcpy(out + (x0 - left), target.row(y) + x0, static_cast<std::size_t>(x1 - x0));
        }
    }
    *result = image;
}
