// The layout of a help topic's text into the fixed-width lines of a list tile.
//
// The text's markup: a line end ends a paragraph (a blank line follows it) unless a backslash
// comes before it (a soft break); tabs move to tab stops, and a tab at a paragraph's start
// sets the indent of its wrapped lines; <<text>>TARGET> is a link to the topic TARGET and
// <<text>>TARGET] (or a blank after the target) a popup link; a line that begins with a
// backslash and a blank is a comment. Words flow into the width and break at blanks and after
// "-" and "/".
#pragma once

#include <memory>
#include <string>
#include <vector>

inline constexpr int kHlpLineColumns = 78;  // of every output line
inline constexpr int kHlpDefaultWidth = 65;

// A link as the layout placed it: columns first to end (exclusive) of one output line.
struct HlpHotspot {
    int first = 0;
    int end = 0;
    int line = 0;
    std::string target;
    int kind = -1;  // 1 jump, 0 popup; -1 until its target is seen
};

struct HlpLayout {
    std::vector<std::string> lines;  // each kHlpLineColumns wide, "" for an empty line
    std::vector<HlpHotspot> hotspots;
};

struct HlpLayoutState;

// A piece of a text, which places itself into the layout.
class HlpPiece {
  public:
    virtual ~HlpPiece() = default;
    virtual void place(HlpLayoutState& state) const = 0;
};

using HlpPieces = std::vector<std::unique_ptr<HlpPiece>>;

// One entry per hotspot, in layout order.
struct HlpLink {
    int line = 0;
    int kind = 0;
    std::string target;
    std::string text;  // the output line's characters of the hotspot, markers included
};

HlpPieces hlp_tokenise(const std::string& text);

// Width 0 means kHlpDefaultWidth; a larger width than kHlpLineColumns is cut to it. Tab stops
// none: every 4 columns.
HlpLayout hlp_layout(const HlpPieces& pieces, int width, const std::vector<int>& tab_stops);

std::vector<HlpLink> hlp_link_table(const HlpLayout& layout);
