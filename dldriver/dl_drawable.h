// What every element of a display list shares. A list's region nodes chain elements through
// their link: drawables in a leaf, child nodes in an interior node. Every element lives in a
// block of the block pool, and deleting one gives its block back.
//
// DL_List_Element carries the link and the five operations of every element; DL_Drawable adds
// the colour and the five operations of a drawable (cutting, points, count, kind). A drawable
// of n points (the point-array families) is exactly sizeof its class: header, then n points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "dldriver/dl_block_pool.h"
#include "dldriver/dl_extent.h"

class DL_Drawable_List;
class DL_Region_Node;
struct DL_Match_Record;

enum DL_Drawable_Kind : int {
    DL_KIND_POLYLINE = 0,
    DL_KIND_POLYGON = 1,
    DL_KIND_DOT_ROW = 2,
    DL_KIND_DOT_GROUP = 3,
    DL_KIND_SEGMENT_GROUP = 4,
    DL_KIND_QUAD_GROUP = 5,
    DL_KIND_TEXT = 6,
    DL_KIND_IMAGE = 7,
};

class DL_List_Element {
  public:
    DL_List_Element(const DL_List_Element&) = delete;
    DL_List_Element& operator=(const DL_List_Element&) = delete;

    // Elements are made in pool blocks only (DL_Pool_New); `delete` gives the block back.
    static void* operator new(std::size_t) = delete;
    virtual ~DL_List_Element() = default;
    static void operator delete(DL_List_Element* element, std::destroying_delete_t) {
        if (element == nullptr) return;
        void* block = element;
        const std::int16_t distance = element->block_offset;
        element->~DL_List_Element();
        DL_Pool_Free(block, distance);
    }

    // Without clipping, through the renderer's device-coordinate entries.
    virtual void draw_dc(const DL_Drawable_List& list) const = 0;
    // Through the renderer's 2-D entries, which clip at the list's hard clip.
    virtual void draw_2d(const DL_Drawable_List& list) const = 0;
    virtual DL_Extent& get_extent(DL_Extent& out) const = 0;
    virtual void add_to_extent(DL_Extent& extent) const = 0;

    DL_List_Element* link = nullptr;  // the next element of the owning node's chain
    std::int16_t block_offset;        // distance of the block from the start of its pool page

  protected:
    explicit DL_List_Element(std::int16_t block_offset_) : block_offset(block_offset_) {}
};

class DL_Drawable : public DL_List_Element {
  public:
    // Nonzero when the drawable holds the record's next run of erasing points; it has then
    // advanced the cursor and left what remains of itself (0 to 2 pieces) in the record.
    virtual int matches(DL_Match_Record& record) = 0;
    virtual const DL_Point* points() const = 0;
    virtual DL_Point* points() = 0;
    virtual int count() const = 0;
    virtual DL_Drawable_Kind kind() const = 0;

    std::int16_t colour;  // -18..255, the list's rendition for it; -1 exclusive-or

  protected:
    DL_Drawable(std::int16_t block_offset_, int colour_)
        : DL_List_Element(block_offset_), colour(static_cast<std::int16_t>(colour_)) {}
};

// Built by the viewport for one erasing primitive and handed down a list.
struct DL_Match_Record {
    const DL_Drawable* erasing;  // its colour goes to the remainder
    const DL_Point* cursor;      // where the next match must start
    const DL_Point* end;         // one past the last erasing point
    int count;                   // the erasing drawable's count
    int kind;                    // the erasing drawable's kind
    DL_Extent extent;            // the erasing drawable's extent
    DL_Drawable* remainder;      // erasing points that matched nothing, after a match
    DL_Region_Node** path;       // the list's search path
    const DL_Region_Node* skip;  // a child already searched
    int depth;                   // the current depth in the path
    int delta;                   // element count change of the last cut: -1, 0 or +1
    DL_Drawable* replacement;    // the pieces replacing the drawable that matched

    // Erasing points from the cursor on.
    int remaining() const { return static_cast<int>(end - cursor); }
};

// A record for erasing with the point-array drawable `erasing`, its cursor on the first point;
// the list fills in the search fields.
DL_Match_Record DL_Match_Record_For(const DL_Drawable& erasing);

// Makes a T in a pool block: T(block offset, arguments...); null when the pool has no block.
template <class T, class... Arguments>
T* DL_Pool_New(Arguments... arguments) {
    const DL_Pool_Block block = DL_Pool_Allocate(sizeof(T));
    if (block.memory == nullptr) return nullptr;
    return ::new (block.memory) T(block.distance, arguments...);
}
