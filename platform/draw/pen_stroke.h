// Internal to the drawing services: stroking figures with the context's pen (rules in
// pens_brushes.h and lines.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/draw/canvas.h"

namespace platform::detail {

// The dots of the line from `a` to `b`, `a` first and `b` left out (none when they are equal):
// max(|dx|, |dy|) steps along the major axis; at step k the minor coordinate is the exact one,
// k * minor distance / steps, rounded to the nearest with halves going on towards `b`. Calls
// `dot(x, y, k)` for the steps whose major coordinate lies within `window` only, so that a long
// line costs what its part near the window costs.
template <class Dot>
void for_each_line_dot(Point a, Point b, const Rect& window, Dot dot) {
    const std::int64_t dx = std::int64_t{b.x} - a.x;
    const std::int64_t dy = std::int64_t{b.y} - a.y;
    const std::int64_t run_x = dx < 0 ? -dx : dx;
    const std::int64_t run_y = dy < 0 ? -dy : dy;
    const std::int64_t steps = run_x > run_y ? run_x : run_y;
    if (steps == 0) return;
    const bool x_major = run_x >= run_y;
    const std::int64_t major_start = x_major ? a.x : a.y;
    const std::int64_t minor_start = x_major ? a.y : a.x;
    const std::int64_t major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t minor_run = x_major ? run_y : run_x;
    const std::int64_t low = x_major ? window.left : window.top;
    const std::int64_t high = x_major ? window.right : window.bottom;
    std::int64_t first = 0;
    std::int64_t last = steps;  // exclusive
    if (major_step > 0) {
        first = std::max<std::int64_t>(first, low - major_start);
        last = std::min<std::int64_t>(last, high - major_start);
    } else {
        first = std::max<std::int64_t>(first, major_start - high + 1);
        last = std::min<std::int64_t>(last, major_start - low + 1);
    }
    for (std::int64_t k = first; k < last; ++k) {
        const std::int64_t major = major_start + major_step * k;
        const std::int64_t minor =
            minor_start + minor_step * ((2 * k * minor_run + steps) / (2 * steps));
        if (x_major) {
            dot(static_cast<int>(major), static_cast<int>(minor), k);
        } else {
            dot(static_cast<int>(minor), static_cast<int>(major), k);
        }
    }
}

// Coordinates the figures accept: up to 2^24 from the origin either way, so that no line takes
// more than 2^25 steps.
inline constexpr std::int32_t kCoordinateLimit = 1 << 24;

template <class Points>
bool within_coordinate_limit(const Points& points) {
    for (const Point& p : points) {
        if (p.x < -kCoordinateLimit || p.x > kCoordinateLimit || p.y < -kCoordinateLimit ||
            p.y > kCoordinateLimit) {
            return false;
        }
    }
    return true;
}

class PenStroke {
  public:
    explicit PenStroke(Canvas& canvas);

    // False for a null pen: nothing would be painted.
    bool visible() const { return style_ != 5; }

    // A new figure: the style pattern starts again.
    void begin_figure();
    // The line a -> b of the figure, b left out (a wide pen covers both ends).
    void segment(Point a, Point b);
    // Ends the figure; a wide pen paints the dots it covered, each once.
    void end_figure();

  private:
    void thin_dot(int x, int y, int position);
    // Adds the disc of the pen's width round (x, y), row by row, to the covered spans.
    void cover_disc(int x, int y);

    Canvas& canvas_;
    int style_ = 0;
    int width_ = 1;
    std::uint32_t fore_ = 0;
    std::uint32_t back_ = 0;
    bool opaque_ = false;
    int rop_ = 13;
    int pattern_position_ = 0;
    struct Span {
        int y;
        int left;   // first covered dot
        int right;  // past the last
        bool operator<(const Span& other) const {
            return y != other.y ? y < other.y : left < other.left;
        }
    };
    std::vector<Span> covered_;  // wide pens: what the figure covers so far, clipped
};

}  // namespace platform::detail
