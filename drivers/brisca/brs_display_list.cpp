// brisca's display list of one viewport: recording, erasing, compaction and discarding.
#include "drivers/brisca/brs_display_list.h"

#include <algorithm>
#include <new>

namespace brisca {

namespace {

// An entry must leave room for its header and two points.
constexpr int kMinimumEntryInts = 5;

// The count is shifted in unmasked, so a count above kCountMask would run into the flag bits.
// Three points in colour 5 without flags give 0x00030005.
std::int32_t make_header(int count, int color, std::uint32_t bits) {
    return static_cast<std::int32_t>(bits |
                                     (static_cast<std::uint32_t>(count) << brs_entry::kCountShift) |
                                     (static_cast<std::uint32_t>(color) & brs_entry::kColorMask));
}

// The mask drops the deleted and polygon bits, so a deleted entry still tells its length and a
// walk can step over it.
int header_count(std::int32_t header) {
    return (static_cast<std::uint32_t>(header) >> brs_entry::kCountShift) & brs_entry::kCountMask;
}

BrsBlockAllocationHook allocation_hook = nullptr;

// Only the bit is set. The count and points stay in place, because the walk over a block finds the
// next header from this one's count.
void mark_deleted(BrsBlock& block, int at) {
    block.ints[at] =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(block.ints[at]) | brs_entry::kDeleted);
}

}  // namespace

void brs_set_block_allocation_hook(BrsBlockAllocationHook hook) {
    allocation_hook = hook;
}

// An empty block starts with minima at INT_MAX and maxima at INT_MIN, so the first point sets all
// four sides. Erasing never shrinks the box; it may be larger than the live entries need, but
// never smaller.
void BrsBlock::grow_box(BrsWorldPoint point) {
    min_x = std::min(min_x, point.x);
    min_y = std::min(min_y, point.y);
    max_x = std::max(max_x, point.x);
    max_y = std::max(max_y, point.y);
}

bool BrsBlock::box_holds(BrsWorldPoint point) const {
    return point.x >= min_x && point.x <= max_x && point.y >= min_y && point.y <= max_y;
}

// The two corners may come in either order, and boxes that merely touch count as overlapping.
bool BrsBlock::box_overlaps(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                            std::int32_t y1) const {
    return min_x <= std::max(x0, x1) && max_x >= std::min(x0, x1) && min_y <= std::max(y0, y1) &&
           max_y >= std::min(y0, y1);
}

void BrsBlock::empty() {
    used = 0;
    std::fill(erased.begin(), erased.end(), 0);
    min_x = min_y = INT_MAX;
    max_x = max_y = INT_MIN;
}

// Marks belong to the point that ends a segment, so point 0 never carries one and the loop starts
// at 1.
bool BrsEntryView::any_erased() const {
    for (int i = 1; i < count(); ++i) {
        if (erased(i)) return true;
    }
    return false;
}

// The size is turned from bytes into ints: 4096 bytes give 1024 - 7 = 1017 ints for entries, while
// 40 bytes would give 3 and are raised to 5.
BrsDisplayList::BrsDisplayList(int block_size)
    : block_size_(block_size),
      entry_ints_(std::max(block_size / 4 - kBrsBlockHeaderInts, kMinimumEntryInts)) {
    if (!allocate_block()) fail();
}

// A refusal by the hook is thrown as bad_alloc so that it takes the same path as a real shortage.
// Blocks are nodes of a std::list, so adding one leaves the block pointers in open_, hint_ and
// erase_search_ valid.
bool BrsDisplayList::allocate_block() {
    try {
        if (allocation_hook != nullptr && !allocation_hook()) throw std::bad_alloc();
        blocks_.emplace_back(entry_ints_);
    } catch (const std::bad_alloc&) {
        allocation_failed_ = true;
        return false;
    }
    return true;
}

void BrsDisplayList::fail() {
    close_entry();
    failed_ = true;
}

// An entry is never split between blocks. One larger than a whole block fails the list without an
// allocation failure to report. Callers test failed_ first, which guarantees that blocks_.back()
// exists.
BrsBlock* BrsDisplayList::block_with_room(int ints) {
    if (ints > entry_ints_) {
        fail();
        return nullptr;
    }
    if (blocks_.back().room() >= ints) return &blocks_.back();
    if (!allocate_block()) {
        fail();
        return nullptr;
    }
    return &blocks_.back();
}

// The caller must have made sure of two free ints. The mark is kept at the index of the point's x.
void BrsDisplayList::append_point(BrsBlock& block, BrsWorldPoint point) {
    block.ints[block.used] = point.x;
    block.ints[block.used + 1] = point.y;
    block.erased[block.used] = 0;
    block.used += 2;
    block.grow_box(point);
}

void BrsDisplayList::close_entry() {
    open_ = {};
}

void BrsDisplayList::record_vector(int color, BrsWorldPoint a, BrsWorldPoint b) {
    if (failed_) return;
    // The open entry is the last one in its block, since whatever else is recorded closes it
    // first; its new point therefore follows its old ones directly. (0,0)-(10,0) followed by
    // (10,0)-(10,5) becomes one entry of three points, 7 ints instead of 10. The count limit keeps
    // the header's flag bits untouched.
    if (open_.block != nullptr && open_.color == color && open_.end == a &&
        open_.block->room() >= 2 && open_.count < static_cast<int>(brs_entry::kCountMask)) {
        append_point(*open_.block, b);
        ++open_.count;
        // Rewriting the whole header loses no deleted bit, because erasing closes the open entry
        // beforehand.
        open_.block->ints[open_.at] = make_header(open_.count, color, 0);
        open_.end = b;
        return;
    }
    close_entry();
    BrsBlock* block = block_with_room(kMinimumEntryInts);
    if (block == nullptr) return;
    open_ = {block, block->used, 2, color, b};
    block->ints[block->used++] = make_header(2, color, 0);
    append_point(*block, a);
    append_point(*block, b);
    if (erase_search_ == nullptr) erase_search_ = block;
}

// The ends must match in the recorded direction, and the colour is not compared. A segment number
// past the entry's end, as a hint can hold after the last segment, is simply no match.
bool BrsDisplayList::try_erase(BrsBlock& block, int at, int segment, BrsWorldPoint a,
                               BrsWorldPoint b) {
    const BrsEntryView entry{&block, at};
    if (entry.deleted() || entry.polygon() || segment < 1 || segment >= entry.count()) {
        return false;
    }
    if (entry.erased(segment) || entry.point(segment - 1) != a || entry.point(segment) != b) {
        return false;
    }
    if (entry.count() == 2) {
        mark_deleted(block, at);
    } else {
        // The points stay, since the neighbouring segments still need them. For an entry at 0,
        // segment 2 is marked at index 5.
        block.erased[at + 1 + 2 * segment] = 1;
        bool all_erased = true;
        for (int i = 1; i < entry.count() && all_erased; ++i) all_erased = entry.erased(i);
        if (all_erased) mark_deleted(block, at);
    }
    hint_ = {&block, at, segment + 1};
    erase_search_ = &block;
    return true;
}

// Both ends of a recorded segment lie in the block's box, so one end outside rules out the block
// without a walk.
bool BrsDisplayList::erase_in_block(BrsBlock& block, BrsWorldPoint a, BrsWorldPoint b) {
    if (!block.box_holds(a) || !block.box_holds(b)) return false;
    for (int at = 0; at < block.used; at += 1 + 2 * header_count(block.ints[at])) {
        const int count = header_count(block.ints[at]);
        for (int segment = 1; segment < count; ++segment) {
            if (try_erase(block, at, segment, a, b)) return true;
        }
    }
    return false;
}

void BrsDisplayList::erase_segment(BrsWorldPoint a, BrsWorldPoint b) {
    if (failed_) return;
    close_entry();
    // Erasing a polyline in the order it was drawn hits the hint each time and needs no search.
    if (hint_.block != nullptr && try_erase(*hint_.block, hint_.at, hint_.segment, a, b)) return;
    if (erase_search_ == nullptr) erase_search_ = &blocks_.back();
    auto start = std::find_if(blocks_.begin(), blocks_.end(),
                              [this](const BrsBlock& block) { return &block == erase_search_; });
    // The loop visits every block once, starting with the search block, and ends when it comes
    // round to it again.
    auto it = start;
    do {
        if (erase_in_block(*it, a, b)) return;
        if (++it == blocks_.end()) it = blocks_.begin();
    } while (it != start);
}

void BrsDisplayList::record_polygon(int color, std::span<const BrsWorldPoint> points) {
    if (failed_) return;
    close_entry();
    const int count = static_cast<int>(points.size());
    // The polygon needs its header and all points in one block: four points take 9 ints.
    BrsBlock* block = block_with_room(1 + 2 * count);
    if (block == nullptr) return;
    block->ints[block->used++] = make_header(count, color, brs_entry::kPolygon);
    for (const BrsWorldPoint& point : points) append_point(*block, point);
    if (erase_search_ == nullptr) erase_search_ = block;
}

void BrsDisplayList::erase_polygon(std::span<const BrsWorldPoint> points) {
    if (failed_) return;
    close_entry();
    const int count = static_cast<int>(points.size());
    BrsBlock* from = erase_search_ != nullptr ? erase_search_ : &blocks_.back();
    auto it = std::find_if(blocks_.rbegin(), blocks_.rend(),
                           [from](const BrsBlock& block) { return &block == from; });
    for (; it != blocks_.rend(); ++it) {
        BrsBlock& block = *it;
        // An equal polygon would have all its points in the box, so a block that holds none of
        // them is passed over. An empty point list matches nothing.
        if (std::none_of(points.begin(), points.end(),
                         [&block](BrsWorldPoint p) { return block.box_holds(p); })) {
            continue;
        }
        for (const BrsEntryView& entry : entries(block)) {
            if (!entry.polygon() || entry.count() != count) continue;
            bool same = true;
            // Points are compared in order from the first, so the same outline begun at another
            // corner is not equal.
            for (int i = 0; i < count && same; ++i) same = entry.point(i) == points[i];
            if (same) {
                mark_deleted(block, entry.at);
                return;
            }
        }
    }
}

void BrsDisplayList::compact() {
    if (erase_search_ == nullptr) return;
    close_entry();
    // The hint may point into a block that is about to be freed or emptied.
    hint_ = {};
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        const std::vector<BrsEntryView> live = entries(*it);
        if (!live.empty() || it->used == 0) {
            ++it;
        } else if (it == blocks_.begin()) {
            // Keeping the first block means the list never runs empty, which blocks_.back() relies
            // on. With live entries only in the second of three blocks, the first is emptied, the
            // second kept whole and the third freed.
            it->empty();
            ++it;
        } else {
            it = blocks_.erase(it);
        }
    }
    erase_search_ = nullptr;
}

// The open entry, hint and search block all point into the freed blocks, so they are cleared along
// with them.
void BrsDisplayList::discard() {
    blocks_.clear();
    erase_search_ = nullptr;
    open_ = {};
    hint_ = {};
    failed_ = !allocate_block();
}

// The views point into the block and hold only while it exists and is not emptied. Marking an
// entry deleted does not disturb the returned vector.
std::vector<BrsEntryView> BrsDisplayList::entries(const BrsBlock& block) {
    std::vector<BrsEntryView> live;
    for (int at = 0; at < block.used; at += 1 + 2 * header_count(block.ints[at])) {
        BrsEntryView entry{&block, at};
        if (!entry.deleted()) live.push_back(entry);
    }
    return live;
}

}  // namespace brisca
