// The state a text's pieces place themselves into, and the line sink it writes to.
#pragma once

#include <string>
#include <vector>

#include "programs/tavrel/hlp_layout.h"

// Collects output lines: the current line's buffer and the lines before it.
class HlpLineSink {
  public:
    HlpLineSink();
    // Writes `text` at column `x` of line `y` (not before the current line); what would fall
    // past the line's end is cut.
    void write(const std::string& text, int x, int y);
    // Appends the current line: the output is complete.
    void finish();
    std::vector<std::string> take_lines() { return std::move(lines_); }

  private:
    int line_ = 0;
    std::string buffer_;
    std::vector<std::string> lines_;
};

struct HlpLayoutState {
    int column = 0;
    int line = 0;
    int width = kHlpDefaultWidth;
    int indent = 0;
    bool paragraph_start = true;
    std::vector<int> tab_stops;
    std::vector<HlpHotspot> hotspots;
    HlpLineSink sink;

    static constexpr int kLeftMargin = 0;
    static constexpr int kSpaceWidth = 1;
    static constexpr int kLineHeight = 1;
    static constexpr int kParagraphGap = 1;

    void word(const std::string& text, bool in_link);
    void space(int count);
    void tab();
    void line_end(bool soft);
    void link_target(const std::string& target, int kind);
};
