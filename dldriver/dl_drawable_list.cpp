// The drawable list: renditions, transform, storing, erasing and drawing.
#include "dldriver/dl_drawable_list.h"

#include <cmath>

#include "dldriver/dl_polygon.h"
#include "dldriver/dl_polyline.h"

namespace {

// The lowest 32-bit value is written as a difference because the literal 2147483648 does not fit
// an int.
constexpr DL_Extent kWholePlane{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};

constexpr int kLinePatternDotted = 2;
constexpr int kFacePatternHatched = 2;
constexpr int kBackgroundOpaque = 2;

bool colour_in_range(int colour) {
    return colour >= DL_Graphics::kFirstColour &&
           colour < DL_Graphics::kFirstColour + DL_Graphics::kColours;
}

bool is_set(const DL_Extent& rect) {
    return rect.max_x >= 0;
}

// The fewest erasing points that can still match: a polyline needs one vector, a polygon a
// triangle; other kinds end the search at their first match.
int least_remaining(int kind) {
    // The search goes on while more points remain than this number. A polyline with 2 points left
    // still has a vector (2 > 1), with 1 left it is used up; a polygon needs 3 left. With -1 the
    // first match ends the erasure.
    return kind == DL_KIND_POLYLINE ? 1 : kind == DL_KIND_POLYGON ? 2 : -1;
}

}  // namespace

DL_Drawable_List::DL_Drawable_List(int index, DL_Graphics& graphics, bool twin)
    : index_(index), graphics_(&graphics), root_(0, kWholePlane, 0), renderer_(graphics.target) {
    // Entry 0 has to be the root, since erase_matching climbs the path down to index 0 and
    // settle_after_match takes path_[i - 1] as the parent.
    for (DL_Region_Node*& entry : path_) entry = &root_;
    // The twin is made with false, so it has no twin of its own and the recursion ends there.
    if (twin) twin_ = std::make_unique<DL_Drawable_List>(index, graphics, false);
    // The base comes before colour 0, because refresh_colour_rendition makes nothing while there
    // is no base.
    make_base_rendition();
    ensure_colour(0);
}

DL_Drawable_List::~DL_Drawable_List() {
    root_.delete_all();
}

bool DL_Drawable_List::colour_is_base(int colour) const {
    return colour == -1 && (index_ == 1 || index_ >= 5);
}

const ZT_Rendition* DL_Drawable_List::rendition(int colour) const {
    if (!colour_in_range(colour)) return nullptr;
    if (colour_is_base(colour)) return base_.get();
    // Colours start below zero, so the first colour number is subtracted to get the array index.
    // An entry that ensure_colour has not filled gives null.
    return colours_[colour - DL_Graphics::kFirstColour].get();
}

void DL_Drawable_List::make_base_rendition() {
    const std::optional<ZT_Rendition>& source =
        index_ <= 4 ? graphics_->background : graphics_->erase;
    // Without a source rendition an earlier base, if there is one, stays in use.
    if (!source) return;
    base_ = std::make_unique<ZT_Rendition>(*source);
    if (index_ == 3 || index_ == 5) {
        if (ZT_Line_Rendition* line = base_->w_line_rendition()) {
            line->pattern = kLinePatternDotted;
            if (index_ == 3) line->background_mode = kBackgroundOpaque;
        }
        if (ZT_Face_Rendition* face = base_->w_face_rendition())
            face->pattern = kFacePatternHatched;
    }
    // The fresh base has lost the hard clip, and the colours already made are copies of the old
    // base; this puts both right.
    apply_clip();
}

void DL_Drawable_List::refresh_colour_rendition(int colour) {
    std::unique_ptr<ZT_Rendition>& entry = colours_[colour - DL_Graphics::kFirstColour];
    if (base_ == nullptr) return;
    const int index = graphics_->palette_index(colour);
    if (entry == nullptr) {
        // Only a missing entry is allocated. An existing one is overwritten in place, so a pointer
        // to it from rendition() outlives a refresh, while the base itself is a new object each
        // time it is made.
        entry = std::make_unique<ZT_Rendition>(*base_);
    } else {
        *entry = *base_;
    }
    entry->set_line_color_index(index);
    entry->set_face_color_index(index);
    // The device's text routine draws in the text colour: a text drawable shows its own.
    if (renderer_ != nullptr && index >= 0 && index < 256) {
        // This local hides the parameter: from here on `colour` is the palette's RGB value, not
        // the colour number.
        ZT_RGB32 colour = renderer_->current.palette().entry(index).color;
        colour.alpha = 255;
        entry->set_text_color(colour);
    }
}

void DL_Drawable_List::ensure_colour(int colour) {
    if (!colour_in_range(colour)) return;
    if (!colour_is_base(colour) && colours_[colour - DL_Graphics::kFirstColour] == nullptr) {
        refresh_colour_rendition(colour);
    }
    // The twin is asked even when this list already has the colour, since it draws the same
    // drawables with renditions of its own.
    if (twin_ != nullptr) twin_->ensure_colour(colour);
}

void DL_Drawable_List::apply_clip() {
    if (base_ == nullptr) return;
    // The renderer's order is both x limits, then both y limits, unlike the corner order of
    // DL_Extent.
    if (is_set(clip_)) base_->set_hard_clip(clip_.min_x, clip_.max_x, clip_.min_y, clip_.max_y);
    for (int c = 0; c < DL_Graphics::kColours; ++c) {
        // Each colour's rendition is a full copy of the base, so the clip reaches it only by
        // copying the base again. Colours never asked for stay unmade.
        if (colours_[c] != nullptr) refresh_colour_rendition(c + DL_Graphics::kFirstColour);
    }
}

void DL_Drawable_List::set_renderer(ZT_Renderer* renderer) {
    if (twin_ != nullptr) twin_->set_renderer(renderer);
    renderer_ = renderer;
    // Text colours come from the renderer's palette, so the renditions are made again. Before both
    // rectangles are known this can wait: update_transform refreshes the colours when the second
    // one arrives.
    if (is_set(screen_) && is_set(window_)) make_base_rendition();
}

void DL_Drawable_List::set_window_rect(const DL_Extent& window) {
    if (window == window_) return;
    if (twin_ != nullptr) twin_->set_window_rect(window);
    window_ = window;
    if (is_set(screen_)) update_transform();
}

void DL_Drawable_List::set_screen_rect(const DL_Extent& screen) {
    if (screen == screen_) return;
    // A new screen rectangle also resets the clip to the whole screen, dropping a narrower one set
    // before.
    screen_ = clip_ = screen;
    if (twin_ != nullptr) twin_->set_screen_rect(screen);
    if (is_set(window_)) update_transform();
}

void DL_Drawable_List::set_clip_rect(const DL_Extent& clip) {
    if (clip == clip_) return;
    clip_ = clip;
    apply_clip();
}

void DL_Drawable_List::update_transform() {
    // The fractions keep rounded results within the screen, and keep the divisor above zero for a
    // window whose edges coincide. With window and screen both 0..99 the scale is 99.98 / 99.97,
    // about 1.0001, and the offset -0.49: world 99 maps to about 98.52, which world_to_screen_rect
    // rounds to 99.
    scale_x_ = (screen_.max_x - screen_.min_x + 0.98) / (window_.max_x - window_.min_x + 0.97);
    scale_y_ = (screen_.max_y - screen_.min_y + 0.98) / (window_.max_y - window_.min_y + 0.97);
    offset_x_ = screen_.min_x - window_.min_x * scale_x_ - 0.49;
    offset_y_ = screen_.min_y - window_.min_y * scale_y_ - 0.49;
    apply_clip();
}

ZT_Point3D DL_Drawable_List::to_screen(const DL_Point& world) const {
    return {static_cast<float>(world.x * scale_x_ + offset_x_),
            static_cast<float>(world.y * scale_y_ + offset_y_), 0.0f};
}

DL_Point DL_Drawable_List::screen_to_world(const DL_Point& screen) const {
    return {static_cast<std::int32_t>((screen.x - (offset_x_ + 0.5)) / scale_x_),
            static_cast<std::int32_t>((screen.y - (offset_y_ + 0.5)) / scale_y_)};
}

DL_Extent DL_Drawable_List::screen_to_world_rect(const DL_Extent& screen) const {
    if (DL_Extent_Is_Empty(screen)) return kDL_Empty_Extent;
    const DL_Point low = screen_to_world({screen.min_x, screen.min_y});
    // The corner one pixel further is mapped, because the division is cut to a whole number. With
    // window and screen both 0..99, pixel 99 alone would give about 98.98, cut to 98; pixel 100
    // gives about 99.98, cut to 99.
    const DL_Point high = screen_to_world({screen.max_x + 1, screen.max_y + 1});
    return DL_Extent_Intersection({low.x, low.y, high.x, high.y}, window_);
}

DL_Extent DL_Drawable_List::world_to_screen_rect(const DL_Extent& world) const {
    if (DL_Extent_Is_Empty(world)) return world;
    const auto map = [](std::int32_t v, double scale, double offset) {
        return static_cast<std::int32_t>(v * scale + offset + 0.5);
    };
    return {map(world.min_x, scale_x_, offset_x_), map(world.min_y, scale_y_, offset_y_),
            map(world.max_x, scale_x_, offset_x_), map(world.max_y, scale_y_, offset_y_)};
}

void DL_Drawable_List::add(DL_Drawable* drawable, const DL_Extent& extent) {
    if (drawable == nullptr) return;
    // The rendition is made when the drawable is stored, as drawing is const and rendition() only
    // looks entries up.
    ensure_colour(drawable->colour);
    root_.insert(drawable, extent, *this);
}

void DL_Drawable_List::draw_one(const DL_Drawable& drawable, const DL_Extent& extent) const {
    // Only an extent wholly inside the window may skip clipping; one that is partly inside goes
    // through the clipping entries, and one outside is not drawn.
    if (DL_Extent_Inside(extent, window_)) {
        drawable.draw_dc(*this);
    } else if (DL_Extents_Overlap(extent, window_)) {
        drawable.draw_2d(*this);
    }
}

void DL_Drawable_List::draw_all() const {
    if (root_.count != 0) root_.draw_range(*this, window_);
}

void DL_Drawable_List::draw_in_screen_rect(const DL_Extent& screen) const {
    if (root_.count == 0) return;
    if (DL_Extent_Inside(screen_, screen)) {
        root_.draw_range(*this, window_);
        return;
    }
    if (!DL_Extents_Overlap(screen, screen_) || twin_ == nullptr) return;
    const DL_Extent part = DL_Extent_Intersection(screen, screen_);
    // The twin takes the narrower clip, so this list's own clip and renditions stay as they are.
    // Without a twin a partial redraw draws nothing.
    twin_->set_clip_rect(part);
    root_.draw_range(*twin_, screen_to_world_rect(part));
}

void DL_Drawable_List::draw_list_through(const DL_Drawable_List& other, const DL_Extent& world) {
    for (int c = 0; c < DL_Graphics::kColours; ++c) {
        // The other list's drawables are drawn with this list's renditions, so every colour made
        // there must exist here first.
        if (other.colours_[c] != nullptr) ensure_colour(c + DL_Graphics::kFirstColour);
    }
    const DL_Extent screen = world_to_screen_rect(world);
    if (DL_Extent_Inside(screen_, screen)) {
        other.root_.draw_range(*this, window_);
    } else if (DL_Extents_Overlap(screen, screen_) && twin_ != nullptr) {
        twin_->set_clip_rect(screen);
        other.root_.draw_range(*twin_, world);
    }
}

void DL_Drawable_List::forget_node(const DL_Region_Node* node) {
    // The root at index 0 is never looked for, as it does not go away. Cutting the depth is
    // enough: the next search starts at search_depth_, so it does not reach the stale entries
    // beyond it.
    for (int i = 1; i <= search_depth_; ++i) {
        if (path_[i] == node) {
            search_depth_ = i - 1;
            return;
        }
    }
}

void DL_Drawable_List::settle_after_match(int start, int delta, DL_Match_Record& record) {
    // Only the nodes above the one searched are corrected here. With start = 2 and delta = -1,
    // path_[0] and path_[1] each lose one.
    for (int i = 0; i < start; ++i) path_[i]->count += delta;
    // Nodes left empty go, from the deepest up; the root stays.
    for (int i = start; i > 0 && path_[i]->count == 0; --i) {
        DL_Region_Node* parent = path_[i - 1];
        DL_List_Element* before = nullptr;
        DL_List_Element* e = parent->first;
        while (e != nullptr && e != path_[i]) {
            // The chain is linked one way only, so the element before the child is remembered for
            // the unlinking.
            before = e;
            e = e->link;
        }
        if (e == nullptr) break;
        parent->delete_child(before, path_[i], *this);
        // A node without children becomes a leaf again, and the assignment clears its compacted
        // mark as well.
        if (parent->first == nullptr) parent->flags = DL_Region_Node::kLeaf;
        // The depth moves up to the parent, so that the search path does not end in the deleted
        // node.
        record.depth = i - 1;
    }
    search_depth_ = record.depth;
}

int DL_Drawable_List::erase_matching(DL_Match_Record& record) {
    if (root_.count == 0) return 0;
    const int least = least_remaining(record.kind);
    record.path = path_;
    record.remainder = nullptr;
    bool matched = false;
    for (;;) {
        // An emptied list finds nothing more: what remains of the erasing points is left over.
        bool found = false;
        record.skip = nullptr;
        // The search begins where the last erasure ended and widens towards the root, one level at
        // a time. Each round consumes one run of points: after a match of 2 vectors in a polyline
        // of 5 points, 3 points remain and another round follows.
        for (int start = search_depth_; start >= 0 && !found && root_.count != 0; --start) {
            record.depth = start;
            record.replacement = nullptr;
            if (path_[start]->remove_matching(record, *this) != 0) {
                found = true;
                settle_after_match(start, record.delta, record);
            } else {
                // The parent, searched next, need not go through this child a second time.
                record.skip = path_[start];
            }
        }
        if (!found) {
            // Erasing polylines leave polylines, polygons polygons; no other kind erasing here
            // leaves a remainder.
            if (matched && least > 0 && record.remaining() > least) {
                const auto make = record.kind == DL_KIND_POLYLINE ? DL_New_Polyline : DL_New_Polygon;
                record.remainder = make(record.erasing->colour, record.remaining(), record.cursor);
            }
            break;
        }
        matched = true;
        if (least < 0 || record.remaining() <= least) break;
    }
    return matched ? -1 : 0;
}

void DL_Drawable_List::delete_all() {
    root_.delete_all();
    // The nodes on the search path are gone, so the next search must start at the root.
    search_depth_ = 0;
}

void DL_Drawable_List::compact() {
    // The mark of an earlier pass comes off first, so that the root does not enter this one
    // flagged as compacted.
    root_.flags &= ~DL_Region_Node::kCompacted;
    root_.compact(*this);
}

void DL_Drawable_List::remove_inside(const DL_Extent& world) {
    // The search path may pass through nodes that go.
    search_depth_ = 0;
    root_.remove_inside(world, *this);
}

void DL_Drawable_List::refresh_renditions() {
    if (twin_ != nullptr) twin_->refresh_renditions();
    // This also remakes each existing colour, through apply_clip.
    make_base_rendition();
}
