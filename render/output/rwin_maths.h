// The maths of the render window's own windows, apart from the windows: a bitmap child's
// layout and scrolling, the replay order, captions and status lines, the options' sizes.
#pragma once

#include <string>
#include <vector>

#include "render/output/rwin_child.h"

struct RwinRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const RwinRect&) const = default;
};

// A bitmap child's view window and scroll bars in its client area.
struct RwinBitmapLayout {
    RwinRect view;
    bool horizontal_bar = false, vertical_bar = false;
    RwinRect horizontal_rect, vertical_rect;  // along the bottom and the right of the space left
    int horizontal_range = 0, vertical_range = 0;
};
// Bitmap `width` x `height` in a client area, with the system's vertical bar width and
// horizontal bar height; `fit` is "FitBits".
RwinBitmapLayout rwin_bitmap_layout(int width, int height, int client_width, int client_height,
                                    bool fit, int vertical_bar_width, int horizontal_bar_height);

// Scroll codes of the scroll messages.
namespace rwin_scroll_code {
inline constexpr int kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3;
inline constexpr int kThumbPosition = 4, kThumbTrack = 5;
}  // namespace rwin_scroll_code
// The new position of a bar after scroll `code`; `view_size` is the view's client size in the
// bar's direction, `thumb` the dragged position.
int rwin_scroll_position(int position, int range, int view_size, bool horizontal, int code,
                         int thumb);

// The child a replay step takes among those waiting: the lowest rank (never ranked counts as
// 0, a rank above `child_count` never wins), the later one between equals; -1 for none.
struct RwinReplayCandidate {
    bool waiting = false;
    int rank = 0;
};
int rwin_replay_choice(const std::vector<RwinReplayCandidate>& children, int child_count);

// The caption: "%s - %d" with an instance number, else the name; a metafile child being
// replayed or waiting shows "%s (%d%%)" of that text once its record total is known.
std::string rwin_caption(const char* name, int instance, bool replay_shown, long played,
                         long total);
// The status line of a child (none: empty), or string 503 while rendering.
std::string rwin_status_line(const RenderChild* child, bool rendering);

// The instance numbers of a new rendering named `name` among children of the given names and
// numbers (in list order): children of equal name with number 0 get 1 (their indices are
// added to `renumbered`); the result is the last equal child's number plus 1, else 0.
struct RwinNamedChild {
    std::string name;
    int instance = 0;
};
int rwin_next_instance(std::vector<RwinNamedChild>& children, const std::string& name,
                       std::vector<int>& renumbered);

// The bitmap size table by "iBitmap": 640 x 480, 1024 x 768, the user's, 500 x 500.
void rwin_bitmap_size(int choice, int user_width, int user_height, int& width, int& height);
// An options edit's text as a bitmap side: a whole number from 1 to 4096, else false.
bool rwin_parse_bitmap_side(const char* text, int& side);

// Where a window of `width` x `height` goes when centred over `over` (screen pixels): never left
// of or above the screen's origin, then pulled back so that its right and bottom edges stay on
// a screen of `screen_width` x `screen_height`.
struct RwinPlace {
    int x = 0, y = 0;
    bool operator==(const RwinPlace&) const = default;
};
RwinPlace rwin_centred_place(const RwinRect& over, int width, int height, int screen_width,
                             int screen_height);

// The directory of a module file name: the name, cut to 67 characters, up to and with its last
// "\", "/" or ":"; empty when it has none.
std::string rwin_module_dir_of(const std::string& module_file);

// The logical size of a metafile image for a viewport of `width` x `height` pixels: 32500 on
// the longer side.
void mdidev_metafile_size(int width, int height, int& logical_width, int& logical_height);
