// Captions, status lines, instance numbers and sizes of the render window's children.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "render/output/rwin.h"
#include "render/output/rwin_maths.h"

namespace {
// One of the window's own format strings applied to its values.
template <class... Values>
std::string formatted(std::string_view format, Values... values) {
    // A string_view need not end in a null character, which snprintf needs, so the pattern is
    // copied first. The result is cut to 299 characters.
    const std::string pattern(format);
    char text[300];
    std::snprintf(text, sizeof text, pattern.c_str(), values...);
    return text;
}
}  // namespace

std::string rwin_caption(const char* name, int instance, bool replay_shown, long played,
                         long total) {
    const std::string plain = instance != 0 ? formatted("%s - %d", name, instance) : name;
    // A total of 0 would divide by zero below. With instance 2 and 30 of 120 played, "a" becomes
    // "a - 2 (25%)".
    if (!replay_shown || total == 0) return plain;
    return formatted("%s (%d%%)", plain.c_str(), static_cast<int>(played * 100 / total));
}

std::string rwin_status_line(const RenderChild* child, bool rendering) {
    if (rendering) return std::string(rwin_string(rwin_string_id::kRendering));
    if (child == nullptr) return {};
    if (child->kind == kRwinBitmapChild) {
        return formatted(rwin_string(rwin_string_id::kBitmapStatus), child->name, child->width,
                         child->height, child->bits_per_pixel);
    }
    if (child->polygon_count > 0) {
        return formatted(rwin_string(rwin_string_id::kMetafileStatus), child->name,
                         child->polygon_count);
    }
    return formatted(rwin_string(rwin_string_id::kPlainMetafileStatus), child->name);
}

// Returns 0 for a name not yet in use, which rwin_caption shows without a number. When a second
// child takes the name, the first changes from 0 to 1, its index goes into renumbered so that its
// caption can be refreshed, and the result is 2.
int rwin_next_instance(std::vector<RwinNamedChild>& children, const std::string& name,
                       std::vector<int>& renumbered) {
    int next = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i].name != name) continue;
        if (children[i].instance == 0) {
            children[i].instance = 1;
            renumbered.push_back(static_cast<int>(i));
        }
        // The last child of that name decides: after instances 1 and 3 the next is 4.
        next = children[i].instance + 1;
    }
    return next;
}

int rwin_replay_choice(const std::vector<RwinReplayCandidate>& children, int child_count) {
    int chosen = -1;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const RwinReplayCandidate& child = children[i];
        if (!child.waiting || child.rank > child_count) continue;
        // Of equal ranks the later child wins: waiting ranks 3, 1, 1 give index 2. The result is
        // -1 when none qualifies.
        if (chosen < 0 || child.rank <= children[static_cast<std::size_t>(chosen)].rank) {
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

void rwin_bitmap_size(int choice, int user_width, int user_height, int& width, int& height) {
    switch (choice) {
        case 0: width = 640, height = 480; break;
        case 1: width = 1024, height = 768; break;
        case 2: width = user_width, height = user_height; break;
        default: width = 500, height = 500; break;
    }
}

bool rwin_parse_bitmap_side(const char* text, int& side) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Refuses empty text and trailing characters such as "640px"; a number too large for long
    // comes back as its limit and fails the range test. The side is left unchanged on refusal.
    if (end == text || *end != '\0' || value < 1 || value > 4096) return false;
    side = static_cast<int>(value);
    return true;
}

void mdidev_metafile_size(int width, int height, int& logical_width, int& logical_height) {
    constexpr long kLongest = 32500;
    width = std::max(width, 1);
    height = std::max(height, 1);
    logical_width = static_cast<int>(kLongest);
    // The longer side becomes 32500 and the other keeps the proportion: 640 x 480 gives 32500 x
    // 24375. For 480 x 640 the height would be 43333, so the sides are worked out again from the
    // height as 24375 x 32500.
    logical_height = static_cast<int>(height * kLongest / width);
    if (logical_height > kLongest) {
        logical_height = static_cast<int>(kLongest);
        logical_width = static_cast<int>(width * kLongest / height);
    }
}
