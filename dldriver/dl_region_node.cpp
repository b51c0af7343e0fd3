// The region nodes of a drawable list: insertion with splitting, compaction, erasure, removal,
// counting and drawing.
#include <algorithm>
#include <cstdint>

#include "dldriver/dl_dots.h"
#include "dldriver/dl_drawable_list.h"
#include "dldriver/dl_quads.h"
#include "dldriver/dl_segments.h"

namespace {

// Keeps a list's drawables in a tree of regions: a leaf chains drawables, a parent chains child
// nodes, and count is the number of drawables below. Insertion tries only the last child, so chain
// order stays arrival order, which is also drawing order. Overfull leaves split, and a child is
// compacted when a newer one opens after it. Erasing, counting and drawing use the regions to pass
// over branches. Changes are reported upwards as a difference in count, by return value or in the
// match record, so that ancestors can correct their own.
constexpr int kLeafLimit = 32;     // a leaf splits above this many elements
constexpr int kDeepestSplit = 30;  // a leaf at this level never splits

// The extent widened outward to multiples of 2^(31 - level).
DL_Extent region_at_level(const DL_Extent& e, int level) {
    // At level 28 m is 7, so a coordinate range 13..13 becomes 8..15, while 6..9 crosses a
    // boundary and becomes 0..15.
    const std::int32_t m = 2147483647 >> level;
    return {e.min_x & ~m, e.min_y & ~m, e.max_x | m, e.max_y | m};
}

// These casts are unchecked. The leaf flag alone tells which type a chain holds, so is_leaf() must
// be consulted first.
DL_Region_Node* as_node(DL_List_Element* element) {
    return static_cast<DL_Region_Node*>(element);
}
const DL_Region_Node* as_node(const DL_List_Element* element) {
    return static_cast<const DL_Region_Node*>(element);
}
DL_Drawable* as_drawable(DL_List_Element* element) {
    return static_cast<DL_Drawable*>(element);
}
DL_Extent union_of(const DL_Extent& a, const DL_Extent& b) {
    return {std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
            std::max(a.max_y, b.max_y)};
}

// A two-point polyline or a four-point polygon (the drawables compaction groups).
bool is_vector(const DL_Drawable& d) {
    return d.kind() == DL_KIND_POLYLINE && d.count() == 2;
}
bool is_zero_vector(const DL_Drawable& d) {
    return is_vector(d) && d.points()[0] == d.points()[1];
}
bool is_quad(const DL_Drawable& d) {
    return d.kind() == DL_KIND_POLYGON && d.count() == 4;
}

// What a run of small drawables becomes: the drawables that join it, how many at most, the
// group that holds them and how many of each one's points it keeps.
struct Run_Rule {
    bool (*joins)(const DL_Drawable&);
    int limit;
    DL_Drawable* (*make_group)(int colour, int items);
    int points_kept;
};

// A dot's two points are equal, so one is enough to keep it.
constexpr Run_Rule kDotRun{is_zero_vector, kDL_Max_Run, DL_New_Dots, 1};
// This rule also takes zero vectors that follow a real one, whereas a dot run ends at the first
// real vector. Of dot, dot, vector, dot the first two become dots and the last two segments.
constexpr Run_Rule kSegmentRun{is_vector, kDL_Max_Segments, DL_New_Segments, 2};
constexpr Run_Rule kQuadRun{is_quad, kDL_Max_Quads, DL_New_Quads, 4};

const Run_Rule* run_rule_of(const DL_Drawable& d) {
    // Must come before the vector test, which a zero vector passes as well.
    if (is_zero_vector(d)) return &kDotRun;
    if (is_vector(d)) return &kSegmentRun;
    if (is_quad(d)) return &kQuadRun;
    return nullptr;
}

// How far the run grouping with `first` goes (`first` included), at most the rule's limit.
int run_length(DL_Drawable* first, const Run_Rule& rule) {
    int length = 1;
    for (DL_List_Element* e = first->link; e != nullptr && length < rule.limit; e = e->link) {
        const DL_Drawable& d = *as_drawable(e);
        // A group has a single colour, so a change of colour ends the run.
        if (d.colour != first->colour || !rule.joins(d)) break;
        ++length;
    }
    return length;
}

// The group of a run of `length` drawables from `first`; null when the pool has no block.
DL_Drawable* group_of(DL_Drawable* first, const Run_Rule& rule, int length) {
    DL_Drawable* group = rule.make_group(first->colour, length);
    if (group == nullptr) return nullptr;
    DL_Point* out = group->points();
    DL_List_Element* e = first;
    for (int i = 0; i < length; ++i, e = e->link) {
        const DL_Point* p = as_drawable(e)->points();
        out = std::copy_n(p, rule.points_kept, out);
    }
    return group;
}

}  // namespace

DL_Region_Node::DL_Region_Node(std::int16_t block_offset_, const DL_Extent& region_, int level_)
    : DL_List_Element(block_offset_), region(region_), level(static_cast<std::uint8_t>(level_)) {}

DL_Region_Node::~DL_Region_Node() {
    // Destroying a node destroys its whole chain. Code that hands the chain to another node must
    // first set this one's first and last to null.
    delete_all();
}

void DL_Region_Node::delete_all() {
    for (DL_List_Element* e = first; e != nullptr;) {
        DL_List_Element* next = e->link;
        delete e;
        e = next;
    }
    first = last = nullptr;
    count = 0;
    flags = kLeaf;
}

void DL_Region_Node::append(DL_List_Element* element) {
    element->link = nullptr;
    if (last == nullptr) {
        first = element;
    } else {
        last->link = element;
    }
    last = element;
}

// Needed after chain edits that may have removed or replaced the element `last` pointed to.
void DL_Region_Node::find_last() {
    last = first;
    while (last != nullptr && last->link != nullptr) last = last->link;
}

// Returns the change in the number of drawables below this node. It need not be 1, since opening a
// new child may compact the one before it and merge several drawables into one.
int DL_Region_Node::insert(DL_List_Element* element, const DL_Extent& extent,
                           DL_Drawable_List& list) {
    // The new element may extend a run or fill a branch, so earlier compaction no longer counts.
    flags &= ~kCompacted;
    int change;
    if (first == nullptr) {
        flags |= kLeaf;
        append(element);
        change = 1;
    } else if (is_leaf()) {
        append(element);
        change = 1;
        // count does not yet include the appended element: at 32 the test is 33 > 33 and the leaf
        // keeps it, at 33 it is 34 > 33 and the leaf splits.
        if (count + 1 > kLeafLimit + 1 && level < kDeepestSplit) {
            const int before = count;
            split(list);
            change = count - before;
            // split has already brought count up to date, so the addition at the end must be
            // skipped.
            return change;
        }
    } else {
        DL_Region_Node* child = as_node(last);
        // Earlier children are not tried even if they would fit, because the element would then be
        // drawn before ones that arrived earlier.
        if (DL_Extent_Inside(extent, child->region)) {
            change = child->insert(element, extent, list);
        } else {
            DL_Region_Node* opened =
                DL_Pool_New<DL_Region_Node>(region_at_level(extent, level + 1), level + 1);
            if (opened == nullptr) {
                // No block for a new region: the last child widens to take the element (a
                // region need not be aligned to be right, only to hold its elements).
                child->region = union_of(child->region, extent);
                change = child->insert(element, extent, list);
            } else {
                // Nothing more is inserted into the former last child once a new one follows it,
                // so this is the moment to compact it.
                change = child->is_compacted() ? 0 : child->compact(list);
                append(opened);
                change += opened->insert(element, extent, list);
            }
        }
    }
    count += change;
    return change;
}

// Turns an overfull leaf into a parent and inserts its former elements again one by one, in order.
// The first child is cut to the first element; others open as elements fall outside. If all fall
// into one child, that child splits in turn at a finer level.
void DL_Region_Node::split(DL_Drawable_List& list) {
    DL_Extent extent;
    DL_Region_Node* child = DL_Pool_New<DL_Region_Node>(
        region_at_level(first->get_extent(extent), level + 1), level + 1);
    if (child == nullptr) {
        ++count;  // no block for a child: the leaf stays as it is, one element longer
        return;
    }
    DL_List_Element* former = first;
    first = last = nullptr;
    flags &= ~kLeaf;
    append(child);
    // The insertions below count the elements again from zero.
    count = 0;
    while (former != nullptr) {
        DL_List_Element* next = former->link;
        former->link = nullptr;
        insert(former, former->get_extent(extent), list);
        former = next;
    }
}

// Returns the change in count, zero or negative. Chains of only children are folded first, so that
// the leaf test applies to the node that really holds the contents.
int DL_Region_Node::compact(DL_Drawable_List& list) {
    if (is_compacted()) return 0;
    absorb_only_children(list);
    int change = 0;
    if (is_leaf()) {
        change += group_runs();
    } else {
        DL_Region_Node* child = as_node(last);
        if (!child->is_compacted()) change += child->compact(list);
        // count still has its old value here. With count 40 and change -10 the branch holds 30
        // drawables, below 32, and becomes one leaf.
        if (count + change < kLeafLimit) change += flatten(list);
    }
    flags |= kCompacted;
    count += change;
    return change;
}

// Takes over the chain of a sole child, repeatedly, since that child may itself have only one.
// count stays as it is because the same drawables remain below.
void DL_Region_Node::absorb_only_children(DL_Drawable_List& list) {
    while (!is_leaf() && first != nullptr && first == last) {
        DL_Region_Node* child = as_node(first);
        // The root keeps covering the whole plane: every element arrives there.
        if (this != &list.root_) {
            region = child->region;
            level = child->level;
        }
        flags = static_cast<std::uint8_t>((flags & ~kLeaf) | (child->flags & kLeaf));
        first = child->first;
        last = child->last;
        // Emptied first, or the child's destructor would delete the elements just taken over.
        child->first = child->last = nullptr;
        list.forget_node(child);
        delete child;
    }
}

// Replaces runs of small drawables by groups, in place. `place` points to the link leading to the
// current element, so the chain's head and its middle are handled alike.
int DL_Region_Node::group_runs() {
    int change = 0;
    DL_List_Element** place = &first;
    while (*place != nullptr) {
        DL_Drawable* e = as_drawable(*place);
        int length = 1;
        DL_Drawable* group = nullptr;
        if (const Run_Rule* rule = run_rule_of(*e)) {
            length = run_length(e, *rule);
            if (length >= 2) group = group_of(e, *rule, length);
        }
        if (group == nullptr) {  // no run, or no block for its group: the run stays
            place = &e->link;
            continue;
        }
        // The group has its own copy of the points, so the run can go. `after` ends on the first
        // element beyond it.
        DL_List_Element* after = e;
        for (int i = 0; i < length; ++i) {
            DL_List_Element* next = after->link;
            delete after;
            after = next;
        }
        group->link = after;
        *place = group;
        place = &group->link;
        // A run of five becomes one group, a change of -4.
        change += 1 - length;
    }
    find_last();
    return change;
}

// Makes this parent a leaf by joining its children's chains in order. The caller must have checked
// that fewer than 32 drawables lie below.
int DL_Region_Node::flatten(DL_Drawable_List& list) {
    int change = 0;
    DL_List_Element* child_element = first;
    first = last = nullptr;
    flags |= kLeaf;
    while (child_element != nullptr) {
        DL_Region_Node* child = as_node(child_element);
        child_element = child->link;
        if (!child->is_leaf()) {
            // compact returns at once for a node marked compacted. The child holds fewer than 32
            // drawables, as part of this node's total, so compacting it again flattens it to a
            // leaf; otherwise nodes would end up chained among drawables.
            child->flags &= ~kCompacted;
            change += child->compact(list);
        }
        if (child->first != nullptr) {
            if (last == nullptr) {
                first = child->first;
            } else {
                last->link = child->first;
            }
            last = child->last;
        }
        child->first = child->last = nullptr;
        list.forget_node(child);
        delete child;
    }
    return change;
}

// `before` is the element ahead of the child in the chain, null for the first. Drawables still in
// the child are deleted with it, and count is left for the caller to correct.
void DL_Region_Node::delete_child(DL_List_Element* before, DL_Region_Node* child,
                                  DL_Drawable_List& list) {
    if (before == nullptr) {
        first = child->link;
    } else {
        before->link = child->link;
    }
    if (last == child) last = before;
    list.forget_node(child);
    delete child;
}

// Cuts at most one drawable and returns -1, or 0 when none matched. On success the record's path
// leads from this node to the changed one, depth is the index of its last entry, and delta is the
// change in count.
int DL_Region_Node::remove_matching(DL_Match_Record& record, DL_Drawable_List& list) {
    if (is_leaf()) {
        DL_List_Element* before = nullptr;
        for (DL_List_Element* e = first; e != nullptr; before = e, e = e->link) {
            record.replacement = nullptr;
            if (as_drawable(e)->matches(record) == 0) continue;
            int pieces = 0;
            DL_List_Element* tail = nullptr;
            for (DL_List_Element* p = record.replacement; p != nullptr; p = p->link) {
                ++pieces;
                tail = p;
            }
            // The pieces take the erased drawable's place in the chain, so drawing order is kept.
            DL_List_Element* after = e->link;
            DL_List_Element* head = pieces > 0 ? record.replacement : after;
            if (tail != nullptr) tail->link = after;
            if (before == nullptr) {
                first = head;
            } else {
                before->link = head;
            }
            if (last == e) last = tail != nullptr ? tail : before;
            record.replacement = nullptr;
            // A cut in the middle leaves two pieces and a delta of 1; a drawable erased whole
            // gives -1.
            record.delta = pieces - 1;
            count += record.delta;
            record.path[record.depth] = this;
            delete e;
            return -1;
        }
        return 0;
    }
    const int entry_depth = record.depth;
    // The path array has no room for a child's entry, so the search goes no deeper.
    if (entry_depth + 1 >= DL_Drawable_List::kPathLength) return 0;
    record.depth = entry_depth + 1;
    DL_List_Element* before = nullptr;
    for (DL_List_Element* e = first; e != nullptr; before = e, e = e->link) {
        DL_Region_Node* child = as_node(e);
        // A match starts at the cursor's point, so a child whose region does not hold that point
        // cannot contain one.
        if (child == record.skip || !DL_Extent_Contains(child->region, *record.cursor)) continue;
        if (child->remove_matching(record, list) == 0) continue;
        record.path[entry_depth] = this;
        count += record.delta;
        if (child->count == 0) {
            delete_child(before, child, list);
            if (first == nullptr) flags = kLeaf;
            // The path must end at this node now, as the child it led to has been deleted. If this
            // node became empty too, its parent finds count 0 and removes it in the same way.
            record.depth = entry_depth;
        }
        return -1;
    }
    record.depth = entry_depth;
    return 0;
}

// Removes drawables whose whole extent lies inside r and leaves those that only overlap it.
// Returns the change in count, zero or negative.
int DL_Region_Node::remove_inside(const DL_Extent& r, DL_Drawable_List& list) {
    int change = 0;
    DL_List_Element* before = nullptr;
    for (DL_List_Element* e = first; e != nullptr;) {
        DL_List_Element* next = e->link;
        bool gone = false;
        if (is_leaf()) {
            DL_Extent extent;
            if (DL_Extent_Inside(e->get_extent(extent), r)) {
                if (before == nullptr) {
                    first = next;
                } else {
                    before->link = next;
                }
                delete e;
                --change;
                gone = true;
            }
        } else {
            DL_Region_Node* child = as_node(e);
            if (DL_Extent_Inside(child->region, r)) {
                // Read before the child is deleted. Its region lies inside r, so all its drawables
                // go without being tested singly.
                change -= child->count;
                delete_child(before, child, list);
                gone = true;
            } else if (DL_Extents_Overlap(child->region, r)) {
                change += child->remove_inside(r, list);
                if (child->count == 0) {
                    delete_child(before, child, list);
                    gone = true;
                }
            }
        }
        // `before` moves on only past elements that stay, since it must not point to a deleted
        // one.
        if (!gone) before = e;
        e = next;
    }
    find_last();
    count += change;
    if (first == nullptr) flags = kLeaf;
    return change;
}

// Gives an upper estimate: a leaf that only overlaps r counts in full, so a leaf of 20 drawables
// adds 20 even if just one of them touches r.
int DL_Region_Node::count_in(const DL_Extent& r) const {
    if (DL_Extent_Inside(region, r)) return count;
    if (!DL_Extents_Overlap(region, r)) return 0;
    if (is_leaf()) return count;
    int sum = 0;
    for (const DL_List_Element* e = first; e != nullptr; e = e->link)
        sum += as_node(e)->count_in(r);
    return sum;
}

// Counts as count_in does but stops early, taking each leaf or enclosed branch off the shared
// budget. With a budget of 50, leaves of 30 and 25 leave 20 and then -5, which gives true without
// visiting the rest. Exactly reaching the budget also gives true.
bool DL_Region_Node::exceeds(const DL_Extent& r, int& budget) const {
    const bool inside = DL_Extent_Inside(region, r);
    if (!inside && !DL_Extents_Overlap(region, r)) return budget <= 0;
    if (inside || is_leaf()) {
        budget -= count;
        return budget <= 0;
    }
    for (const DL_List_Element* e = first; e != nullptr; e = e->link) {
        if (as_node(e)->exceeds(r, budget)) return true;
    }
    return budget <= 0;
}

// Only drawables that cross the edge of r take the clipped path, draw_2d; a branch or drawable
// wholly inside is drawn by draw_dc.
void DL_Region_Node::draw_range(const DL_Drawable_List& list, const DL_Extent& r) const {
    if (DL_Extent_Inside(region, r)) {
        draw_dc(list);
        return;
    }
    if (!DL_Extents_Overlap(region, r)) return;
    for (const DL_List_Element* e = first; e != nullptr; e = e->link) {
        if (!is_leaf()) {
            as_node(e)->draw_range(list, r);
            continue;
        }
        DL_Extent extent;
        e->get_extent(extent);
        if (DL_Extent_Inside(extent, r)) {
            e->draw_dc(list);
        } else if (DL_Extents_Overlap(extent, r)) {
            e->draw_2d(list);
        }
    }
}

void DL_Region_Node::draw_dc(const DL_Drawable_List& list) const {
    for (const DL_List_Element* e = first; e != nullptr; e = e->link) e->draw_dc(list);
}

// Tests whole regions against the window, not single drawables: in a leaf that crosses its edge
// every drawable goes through draw_2d.
void DL_Region_Node::draw_2d(const DL_Drawable_List& list) const {
    const DL_Extent& window = list.window_rect();
    if (DL_Extent_Inside(region, window)) {
        draw_dc(list);
    } else if (DL_Extents_Overlap(region, window)) {
        for (const DL_List_Element* e = first; e != nullptr; e = e->link) e->draw_2d(list);
    }
}

// Gives the extent the drawables really cover, which can be smaller than the node's region.
DL_Extent& DL_Region_Node::get_extent(DL_Extent& out) const {
    out = kDL_Empty_Extent;
    add_to_extent(out);
    return out;
}

void DL_Region_Node::add_to_extent(DL_Extent& extent) const {
    // Nothing in a region already covered can enlarge the extent, so the branch need not be
    // walked.
    if (!DL_Extent_Is_Empty(extent) && DL_Extent_Inside(region, extent)) return;
    for (const DL_List_Element* e = first; e != nullptr; e = e->link) e->add_to_extent(extent);
}
