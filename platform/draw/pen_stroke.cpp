// Stroking with pens: styled one-dot lines and wide lines covered once.
#include "platform/draw/pen_stroke.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/draw/pens_brushes.h"

namespace platform::detail {
namespace {

// On and off runs of the styles, starting with an on run.
constexpr std::array<int, 2> kDash = {18, 6};
constexpr std::array<int, 2> kDot = {3, 3};
constexpr std::array<int, 4> kDashDot = {9, 6, 3, 6};
constexpr std::array<int, 6> kDashDotDot = {9, 3, 3, 3, 3, 3};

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
    int offset = position % period;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (offset < runs[i]) return i % 2 == 0;
        offset -= runs[i];
    }
    return true;
}

}  // namespace

PenStroke::PenStroke(Canvas& canvas) : canvas_(canvas) {
    const PenData* pen = find_object<PenData>(canvas.state(), canvas.dc().pen);
    if (pen == nullptr) {
        style_ = pen_style::kNull;
        return;
    }
    style_ = pen->style;
    width_ = std::max(pen->width, 1);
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

void PenStroke::segment(Point a, Point b) {
    if (!visible()) return;
    if (width_ == 1) {
        for_each_line_dot(a, b, [this](int x, int y) { thin_dot(x, y); });
        return;
    }
    for_each_line_dot(a, b, [this](int x, int y) { cover_disc(x, y); });
    cover_disc(b.x, b.y);
}

void PenStroke::end_figure() {
    if (covered_.empty()) return;
    std::sort(covered_.begin(), covered_.end());
    covered_.erase(std::unique(covered_.begin(), covered_.end()), covered_.end());
    for (const std::int64_t key : covered_) {
        canvas_.paint(static_cast<std::int32_t>(key & 0xFFFFFFFF), static_cast<int>(key >> 32),
                      fore_, rop_);
    }
    covered_.clear();
}

void PenStroke::thin_dot(int x, int y) {
    if (pattern_on(runs_of(style_), pattern_position_++)) {
        canvas_.paint(x, y, fore_, rop_);
    } else if (opaque_) {
        canvas_.paint(x, y, back_, rop_);
    }
}

void PenStroke::cover_disc(int x, int y) {
    // Dots whose centres lie within width / 2 of the centre dot's: 4 (dx^2 + dy^2) <= width^2.
    const int reach = width_ / 2;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            if (4 * (dx * dx + dy * dy) > width_ * width_) continue;
            if (!canvas_.inside(x + dx, y + dy)) continue;
            covered_.push_back((static_cast<std::int64_t>(y + dy) << 32) |
                               static_cast<std::uint32_t>(x + dx));
        }
    }
}

}  // namespace platform::detail
