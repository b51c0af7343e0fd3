// Placing a text's pieces: words flowed into the width, tab stops and hanging indents, the
// hotspots of links, and the line sink; the link table of a layout.
#include <algorithm>

#include "programs/tavrel/hlp_layout.h"
#include "programs/tavrel/hlp_layout_state.h"

// Lays a text out by letting each piece move a shared cursor, the column and line of
// HlpLayoutState, and write at it. The sink fills one line at a time and stores it when a write
// names a later one, so pieces have to be placed in text order. Words of a link are recorded as
// hotspots without a target, which link_target fills in afterwards. hlp_link_table cuts the link
// texts out of the stored lines.
HlpLineSink::HlpLineSink() : buffer_(kHlpLineColumns, ' ') {}

void HlpLineSink::write(const std::string& text, int x, int y) {
    if (y != line_) {
        lines_.push_back(buffer_);
        buffer_.assign(kHlpLineColumns, ' ');
        for (++line_; line_ < y; ++line_) lines_.emplace_back();
    }
    for (std::size_t i = 0; i < text.size() && x + static_cast<int>(i) < kHlpLineColumns; ++i) {
        buffer_[static_cast<std::size_t>(x) + i] = text[i];
    }
}

void HlpLineSink::finish() {
    lines_.push_back(buffer_);
}

void HlpLayoutState::word(const std::string& text, bool in_link) {
    const int length = static_cast<int>(text.size());
    // At width 65 and column 60 a word of 5 still fits and one of 6 wraps. The test is made once,
    // so a word longer than the width is placed anyway.
    if (column + length > width) {
        line += kLineHeight;
        column = indent;
        paragraph_start = false;
    }
    sink.write(text, column, line);
    if (in_link) hotspots.push_back({column, column + length, line, "", -1});
    column += length;
}

void HlpLayoutState::space(int count) {
    column += count * kSpaceWidth;
}

void HlpLayoutState::tab() {
    // The first stop beyond the column, so the stops must be in ascending order.
    const auto stop = std::upper_bound(tab_stops.begin(), tab_stops.end(), column);
    if (stop == tab_stops.end()) return;
    column = *stop;
    // word() clears paragraph_start only when it wraps, so a tab after words on the first line
    // counts too, and wrapped lines begin under the text that follows the tab.
    if (paragraph_start) indent = column;
}

void HlpLayoutState::line_end(bool soft) {
    line += kLineHeight;
    if (!soft) line += kParagraphGap;
    column = indent = kLeftMargin;
    paragraph_start = true;
}

void HlpLayoutState::link_target(const std::string& target, int kind) {
    std::size_t first = hotspots.size();
    while (first > 0 && hotspots[first - 1].kind == -1) --first;
    for (std::size_t i = first; i < hotspots.size(); ++i) {
        hotspots[i].target = target;
        hotspots[i].kind = kind;
    }
    // The words of one link on one line make one hotspot.
    std::size_t kept = first;
    for (std::size_t i = first; i < hotspots.size(); ++i) {
        if (i > first && hotspots[i].line == hotspots[kept - 1].line) {
            hotspots[kept - 1].end = hotspots[i].end;
        } else {
            hotspots[kept++] = hotspots[i];
        }
    }
    hotspots.resize(kept);
}

HlpLayout hlp_layout(const HlpPieces& pieces, int width, const std::vector<int>& tab_stops) {
    HlpLayoutState state;
    state.width = width == 0 ? kHlpDefaultWidth : std::clamp(width, 1, kHlpLineColumns);
    state.tab_stops = tab_stops;
    if (state.tab_stops.empty()) {
        for (int i = 1; i <= state.width / 4; ++i) state.tab_stops.push_back(4 * i);
    }
    for (const auto& piece : pieces) piece->place(state);
    return {state.sink.take_lines(), std::move(state.hotspots)};
}

std::vector<HlpLink> hlp_link_table(const HlpLayout& layout) {
    std::vector<HlpLink> links;
    for (const HlpHotspot& spot : layout.hotspots) {
        std::string text;
        if (spot.line >= 0 && spot.line < static_cast<int>(layout.lines.size())) {
            const std::string& line = layout.lines[static_cast<std::size_t>(spot.line)];
            // word() records a hotspot's full length though the sink cuts at column 78: one from
            // 70 to 82 gives the 8 characters from 70 on.
            const int end = std::min(spot.end, static_cast<int>(line.size()));
            if (spot.first < end) {
                text = line.substr(static_cast<std::size_t>(spot.first),
                                   static_cast<std::size_t>(end - spot.first));
            }
        }
        links.push_back({spot.line, spot.kind, spot.target, std::move(text)});
    }
    return links;
}
