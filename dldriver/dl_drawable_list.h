// A drawable list: the drawables of one of a viewport's eight lists in drawing order, with the
// world-to-screen transform, a rendition per colour and a hard clip to draw them with.
//
// The drawables sit in a tree of region nodes that keeps the order of arrival (the leaves read
// depth first): a leaf above 32 elements splits into children whose regions are its elements'
// extents widened to multiples of 2^(31 - level); an element always goes into the last child
// at each level, and the child it leaves behind is compacted: nodes of one child or under 32
// elements flatten, and runs of two-point polylines of one colour become dot or segment
// groups. Drawing skips regions outside the window; an erasing primitive cuts the drawables it
// matches, starting where the last erasure ended (the search path).
#pragma once

#include <array>
#include <memory>

#include "dldriver/dl_drawable.h"
#include "dldriver/dl_graphics.h"
#include "graphics/zt.h"

class DL_Region_Node : public DL_List_Element {
  public:
    static constexpr std::uint8_t kLeaf = 1, kCompacted = 2;

    // An empty leaf of `region` at `level`.
    DL_Region_Node(std::int16_t block_offset_, const DL_Extent& region_, int level_);
    ~DL_Region_Node() override;  // deletes the chain

    void draw_dc(const DL_Drawable_List& list) const override;
    void draw_2d(const DL_Drawable_List& list) const override;
    DL_Extent& get_extent(DL_Extent& out) const override;
    void add_to_extent(DL_Extent& extent) const override;

    // Inserts the element of extent `extent`; returns the change of the element count.
    virtual int insert(DL_List_Element* element, const DL_Extent& extent, DL_Drawable_List& list);

    // Merges nodes and groups runs of small drawables; the change of the count (never above 0).
    int compact(DL_Drawable_List& list);
    // -1 when a drawable matched (and was cut), else 0.
    int remove_matching(DL_Match_Record& record, DL_Drawable_List& list);
    // Deletes every drawable inside the world rectangle `r`; the change of the count.
    int remove_inside(const DL_Extent& r, DL_Drawable_List& list);
    int count_in(const DL_Extent& r) const;
    // Takes from `budget` the counts in `r`; true when it fell to 0 or below.
    bool exceeds(const DL_Extent& r, int& budget) const;
    // Draws the elements of the world rectangle `r`.
    void draw_range(const DL_Drawable_List& list, const DL_Extent& r) const;
    // Deletes the whole chain; the node becomes an empty leaf.
    void delete_all();
    // Unlinks the child node `child` (after `before`, null when it is first) and deletes it.
    void delete_child(DL_List_Element* before, DL_Region_Node* child, DL_Drawable_List& list);

    bool is_leaf() const { return (flags & kLeaf) != 0; }
    bool is_compacted() const { return (flags & kCompacted) != 0; }

    DL_List_Element* first = nullptr;  // the chain, in order of arrival
    DL_List_Element* last = nullptr;
    DL_Extent region;
    std::int32_t count = 0;  // drawables in the node and below it
    std::uint8_t level;
    std::uint8_t flags = kLeaf;

  private:
    void append(DL_List_Element* element);
    void split(DL_Drawable_List& list);
    // While the node has one child and no drawables, it takes the child's place.
    void absorb_only_children(DL_Drawable_List& list);
    int group_runs();
    int flatten(DL_Drawable_List& list);
    void find_last();
};

class DL_Drawable_List {
  public:
    static constexpr int kPathLength = 32;

    // Lists 0 to 4 draw with the graphics object's background rendition, 5 to 7 with its
    // erase rendition; with `twin` the list makes its twin, which carries the same transform
    // with a narrower clip and never holds drawables.
    DL_Drawable_List(int index, DL_Graphics& graphics, bool twin);
    virtual ~DL_Drawable_List();
    DL_Drawable_List(const DL_Drawable_List&) = delete;
    DL_Drawable_List& operator=(const DL_Drawable_List&) = delete;

    void set_renderer(ZT_Renderer* renderer);
    void set_window_rect(const DL_Extent& window);
    void set_screen_rect(const DL_Extent& screen);
    void set_clip_rect(const DL_Extent& clip);

    DL_Point screen_to_world(const DL_Point& screen) const;
    DL_Extent screen_to_world_rect(const DL_Extent& screen) const;
    DL_Extent world_to_screen_rect(const DL_Extent& world) const;
    // A world point on the screen, unrounded.
    ZT_Point3D to_screen(const DL_Point& world) const;

    void ensure_colour(int colour);
    // The renditions made again from the graphics object's (after a palette change).
    void refresh_renditions();
    // Stores the drawable (the list owns it from now); a null drawable is not stored.
    void add(DL_Drawable* drawable, const DL_Extent& extent);
    void draw_one(const DL_Drawable& drawable, const DL_Extent& extent) const;
    void draw_all() const;
    void draw_in_screen_rect(const DL_Extent& screen) const;
    void draw_list_through(const DL_Drawable_List& other, const DL_Extent& world);
    // -1 when at least one drawable was cut, else 0.
    int erase_matching(DL_Match_Record& record);
    void delete_all();
    void compact();
    void remove_inside(const DL_Extent& world);
    int count() const { return root_.count; }
    int count_in(const DL_Extent& world) const { return root_.count_in(world); }
    bool exceeds(const DL_Extent& world, int budget) const { return root_.exceeds(world, budget); }

    // The rendition of a colour, null when it was never made.
    const ZT_Rendition* rendition(int colour) const;
    // Cuts the search path just above `node` when it is on it (the node goes away).
    void forget_node(const DL_Region_Node* node);

    int index() const { return index_; }
    const DL_Region_Node& root() const { return root_; }
    const DL_Extent& screen_rect() const { return screen_; }
    const DL_Extent& window_rect() const { return window_; }
    const DL_Extent& clip_rect() const { return clip_; }
    const ZT_Renderer* renderer() const { return renderer_; }
    DL_Drawable_List* twin() const { return twin_.get(); }
    int search_depth() const { return search_depth_; }

  private:
    // The colour -1 of the exclusive-or lists (1, 5, 6, 7) draws with the base itself.
    bool colour_is_base(int colour) const;
    void make_base_rendition();
    void update_transform();
    void apply_clip();
    void refresh_colour_rendition(int colour);
    // After a match found by searching from path[start]: the nodes above take the delta, and
    // nodes left empty go.
    void settle_after_match(int start, int delta, DL_Match_Record& record);

    int index_;
    DL_Graphics* graphics_;
    DL_Region_Node root_;
    DL_Extent screen_ = kDL_Empty_Extent;
    DL_Extent window_ = kDL_Empty_Extent;
    DL_Extent clip_ = kDL_Empty_Extent;
    double scale_x_ = 0, scale_y_ = 0, offset_x_ = 0, offset_y_ = 0;
    ZT_Renderer* renderer_;
    std::array<std::unique_ptr<ZT_Rendition>, DL_Graphics::kColours> colours_;
    std::unique_ptr<ZT_Rendition> base_;
    std::unique_ptr<DL_Drawable_List> twin_;
    DL_Region_Node* path_[kPathLength];
    int search_depth_ = 0;

    friend class DL_Region_Node;
};
