// Stroking with pens: styled one-dot lines and wide lines covered once.
#include "platform/draw/pen_stroke.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>

#include "platform/draw/pens_brushes.h"

namespace platform::detail {
namespace {

// On and off runs of the styles, starting with an on run.
constexpr std::array<int, 2> kDash = {18, 6};
constexpr std::array<int, 2> kDot = {3, 3};
constexpr std::array<int, 4> kDashDot = {9, 6, 3, 6};
constexpr std::array<int, 6> kDashDotDot = {9, 3, 3, 3, 3, 3};

// An empty result means no pattern, which pattern_on treats as on everywhere.
std::span<const int> runs_of(int style) {
    switch (style) {
        case pen_style::kDash:
            return kDash;
        case pen_style::kDot:
            return kDot;
        case pen_style::kDashDot:
            return kDashDot;
        case pen_style::kDashDotDot:
            return kDashDotDot;
        default:
            return {};
    }
}

// Whether dot `position` of a pattern is on.
bool pattern_on(std::span<const int> runs, int position) {
    if (runs.empty()) return true;
    int period = 0;
    for (const int run : runs) period += run;
    // The runs are walked until the offset falls into one, and runs with an even index are on. For
    // kDashDot (period 24), position 16 leaves 7 after the 9 and 1 after the 6, which lies in the
    // third run, so the dot is on.
    int offset = position % period;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (offset < runs[i]) return i % 2 == 0;
        offset -= runs[i];
    }
    return true;
}

}  // namespace

// Pen, colours and raster operation are read once here, so later changes to the context do not
// affect this stroke.
PenStroke::PenStroke(Canvas& canvas) : canvas_(canvas) {
    const PenData* pen = find_object<PenData>(canvas.state(), canvas.dc().pen);
    if (pen == nullptr) {
        style_ = pen_style::kNull;
        return;
    }
    style_ = pen->style;
    // A width of 0 or less draws as one dot.
    width_ = std::max(pen->width, 1);
    // Patterns exist only for one-dot lines; a wider pen draws solid, and a null pen stays null.
    if (width_ > 1 && style_ != pen_style::kNull) style_ = pen_style::kSolid;
    fore_ = canvas.value_of(pen->color);
    back_ = canvas.value_of(canvas.dc().background);
    opaque_ = canvas.dc().background_mode == kOpaque;
    rop_ = canvas.dc().rop2;
}

void PenStroke::begin_figure() {
    pattern_position_ = 0;
    covered_.clear();
}

// Belongs between begin_figure and end_figure: a thin line is painted at once, while a wide one
// only gathers spans that end_figure paints.
void PenStroke::segment(Point a, Point b) {
    if (!visible()) return;
    // The window is wider than the clip so that a centre outside it is still visited when its disc
    // reaches in; width 5 gives a reach of 3.
    const int reach = width_ == 1 ? 0 : width_ / 2 + 1;
    const Rect& clip = canvas_.clip();
    const Rect window{clip.left - reach, clip.top - reach, clip.right + reach, clip.bottom + reach};
    const int start = pattern_position_;
    if (width_ == 1) {
        for_each_line_dot(a, b, window, [this, start](int x, int y, std::int64_t k) {
            thin_dot(x, y, static_cast<int>((start + k) % 72));
        });
    } else {
        for_each_line_dot(a, b, window, [this](int x, int y, std::int64_t) { cover_disc(x, y); });
        cover_disc(b.x, b.y);
    }
    // Every style's period divides 72.
    const std::int64_t steps =
        std::max(std::abs(std::int64_t{b.x} - a.x), std::abs(std::int64_t{b.y} - a.y));
    // The whole length counts, clipped parts included, so the pattern does not shift with the
    // clip. From 70, a segment of 5 steps leaves 75 % 72 = 3 for the next one.
    pattern_position_ = static_cast<int>((start + steps) % 72);
}

void PenStroke::end_figure() {
    if (covered_.empty()) return;
    // The merge below needs the spans of a row together, with their left ends rising.
    std::sort(covered_.begin(), covered_.end());
    // Paints the union of the spans of each row, each dot once.
    std::size_t i = 0;
    while (i < covered_.size()) {
        Span run = covered_[i++];
        // Right ends are exclusive, so 2-5 and 5-8 touch and join into 2-8. Painting a dot twice
        // would show with an operation such as XOR, where the second undoes the first.
        while (i < covered_.size() && covered_[i].y == run.y && covered_[i].left <= run.right) {
            run.right = std::max(run.right, covered_[i++].right);
        }
        for (int x = run.left; x < run.right; ++x) canvas_.paint(x, run.y, fore_, rop_);
    }
    covered_.clear();
}

void PenStroke::thin_dot(int x, int y, int position) {
    if (pattern_on(runs_of(style_), position)) {
        canvas_.paint(x, y, fore_, rop_);
    } else if (opaque_) {
        canvas_.paint(x, y, back_, rop_);
    }
}

void PenStroke::cover_disc(int x, int y) {
    // The dots whose centres lie within width / 2 of (x, y): 4 (dx^2 + dy^2) <= width^2.
    const int reach = width_ / 2;
    const Rect& clip = canvas_.clip();
    if (x + reach < clip.left || x - reach >= clip.right) return;
    const int first = std::max(-reach, clip.top - y);
    const int last = std::min(reach, clip.bottom - 1 - y);
    for (int dy = first; dy <= last; ++dy) {
        const int row = y + dy;
        // For width 5 and dy 2 this is 25 - 16 = 9, so half is 1 and the row covers 3 dots; at dy
        // 0 half is 2 and it covers 5.
        const int budget = width_ * width_ - 4 * dy * dy;  // 4 dx^2 may be up to this
        if (budget < 0) continue;
        // The root is only a first guess; the integer loops after it settle the exact value,
        // whatever the rounding.
        int half = static_cast<int>(std::sqrt(budget / 4.0));
        while (4 * half * half > budget) --half;
        while (4 * (half + 1) * (half + 1) <= budget) ++half;
        const int left = std::max(x - half, clip.left);
        const int right = std::min(x + half + 1, clip.right);
        if (left < right) covered_.push_back({row, left, right});
    }
}

}  // namespace platform::detail
