// DrawText: lines of text placed in a rectangle.
#include <algorithm>
#include <vector>

#include "platform/draw/device_context.h"
#include "platform/draw/text.h"

namespace platform {
namespace {

// Splits text into lines, measures each one and draws it at a place computed from the area and the
// format. The line height comes from the context's font metrics, fetched first, which also reports
// a bad context before any work. Measuring and drawing share one loop, so a measure-only call
// skips just the placing and painting.
std::vector<std::string_view> text_lines(std::string_view text, bool single) {
    std::vector<std::string_view> lines;
    if (single) return {text};
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    // The rest after the last break is always a line: "a\n" gives two lines, and an empty text
    // gives one.
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

Result<int> draw_text_in(DeviceContext dc, std::string_view text, Rect& area,
                         std::uint32_t format) {
    namespace f = draw_text_format;
    const auto metrics = text_metrics(dc);
    if (!metrics.ok()) return metrics.error();
    const bool single = (format & f::kSingleLine) != 0;
    const std::vector<std::string_view> lines = text_lines(text, single);
    const int line_height = metrics.value().height;
    const int height = line_height * static_cast<int>(lines.size());
    int top = area.top;
    // In an area of height 50, a line of height 20 starts 15 down. A taller line starts above the
    // area.
    if (single && (format & f::kVCenter) != 0) top = area.top + (area.bottom - area.top - height) / 2;
    if (single && (format & f::kBottom) != 0) top = area.bottom - height;
    int widest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int width = text_extent(dc, lines[i]).value().width;
        widest = std::max(widest, width);
        if ((format & f::kCalcRect) != 0) continue;
        int left = area.left;
        if ((format & f::kCenter) != 0) left = area.left + (area.right - area.left - width) / 2;
        if ((format & f::kRight) != 0) left = area.right - width;
        // The position computed is the line's top left corner, so the caller's alignment is set
        // aside and then restored.
        const auto align = set_text_align(dc, text_align::kLeft | text_align::kTop);
        (void)text_out(dc, {left, top + line_height * static_cast<int>(i)}, lines[i]);
        if (align.ok()) (void)set_text_align(dc, align.value());
    }
    if ((format & f::kCalcRect) != 0) {
        area.right = area.left + widest;
        area.bottom = area.top + height;
    }
    return height;
}

}  // namespace platform
