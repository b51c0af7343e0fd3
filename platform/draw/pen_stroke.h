// Internal to the drawing services: stroking figures with the context's pen (rules in
// pens_brushes.h and lines.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/canvas.h"

namespace platform::detail {

// Calls `dot` for each dot of the line from `a` to `b`, `a` first, `b` left out (none when they
// are equal): the classic integer line, each step moving along the major axis and along the
// minor one when the error term says so.
template <class Dot>
void for_each_line_dot(Point a, Point b, Dot dot) {
    const int dx = b.x > a.x ? b.x - a.x : a.x - b.x;
    const int dy = b.y > a.y ? a.y - b.y : b.y - a.y;  // minus the vertical distance
    const int step_x = a.x < b.x ? 1 : -1;
    const int step_y = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    int x = a.x;
    int y = a.y;
    while (x != b.x || y != b.y) {
        dot(x, y);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += step_x;
        }
        if (twice <= dx) {
            error += dx;
            y += step_y;
        }
    }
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
    void thin_dot(int x, int y);
    void cover_disc(int x, int y);

    Canvas& canvas_;
    int style_ = 0;
    int width_ = 1;
    std::uint32_t fore_ = 0;
    std::uint32_t back_ = 0;
    bool opaque_ = false;
    int rop_ = 13;
    int pattern_position_ = 0;
    std::vector<std::int64_t> covered_;  // wide pens: (y << 32) | x of each covered dot
};

}  // namespace platform::detail
