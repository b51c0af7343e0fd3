// The display list of one brisca viewport: the long-term vectors and filled polygons drawn in
// it, in world coordinates of the viewport's window, in a chain of fixed-size blocks.
//
// A block holds a header (bounding box of its points) and entries of 32-bit ints:
//   header   bit 31 deleted, bit 30 filled polygon, bits 16-29 point count, bits 0-7 colour
//   points   count pairs {x, y}
// Consecutive vectors of one colour that join end to start are kept as one polyline entry.
// Erasing (colour 0) marks the matching recorded segment: a two-point entry is deleted, in a
// longer polyline the segment that ends at a point is marked erased, and an entry whose every
// segment is erased is deleted. The erased marks sit beside the points, not in a bit of y, so
// negative world coordinates stay what they are.
//
// A block has BlockSize bytes: seven header ints, the rest entries. When a block cannot be
// allocated, or an entry could never fit in one, the list gets its failure mark: nothing more
// is recorded or replayed until the list is discarded.
#pragma once

#include <climits>
#include <cstdint>
#include <list>
#include <span>
#include <vector>

namespace brisca {

struct BrsWorldPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const BrsWorldPoint&, const BrsWorldPoint&) = default;
};

// Bits of an entry's header int.
namespace brs_entry {
inline constexpr std::uint32_t kDeleted = 0x80000000u;
inline constexpr std::uint32_t kPolygon = 0x40000000u;
inline constexpr std::uint32_t kCountShift = 16;
inline constexpr std::uint32_t kCountMask = 0x3FFF;
inline constexpr std::uint32_t kColorMask = 0xFF;
}  // namespace brs_entry

// The ints of a block's header: next, previous, used, min x, min y, max x, max y.
inline constexpr int kBrsBlockHeaderInts = 7;

struct BrsBlock {
    explicit BrsBlock(int entry_ints) : ints(entry_ints, 0), erased(entry_ints, 0) {}

    std::vector<std::int32_t> ints;    // the entries
    std::vector<std::uint8_t> erased;  // at a point's x: the segment ending there is erased
    int used = 0;                      // ints of entries in use
    std::int32_t min_x = INT_MAX, min_y = INT_MAX, max_x = INT_MIN, max_y = INT_MIN;

    int room() const { return static_cast<int>(ints.size()) - used; }
    void grow_box(BrsWorldPoint point);
    bool box_holds(BrsWorldPoint point) const;
    bool box_overlaps(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) const;
    void empty();
};

// One entry as replay and the searches see it.
struct BrsEntryView {
    const BrsBlock* block = nullptr;
    int at = 0;  // index of the header int
    std::uint32_t header() const { return static_cast<std::uint32_t>(block->ints[at]); }
    bool deleted() const { return header() & brs_entry::kDeleted; }
    bool polygon() const { return header() & brs_entry::kPolygon; }
    int count() const { return (header() >> brs_entry::kCountShift) & brs_entry::kCountMask; }
    int color() const { return header() & brs_entry::kColorMask; }
    BrsWorldPoint point(int i) const {
        return {block->ints[at + 1 + 2 * i], block->ints[at + 2 + 2 * i]};
    }
    // The segment from point i - 1 to point i is erased.
    bool erased(int i) const { return block->erased[at + 1 + 2 * i] != 0; }
    bool any_erased() const;
};

// Test hook: a function asked before every block allocation; false makes the allocation fail.
// Null (the default) allocates.
using BrsBlockAllocationHook = bool (*)();
void brs_set_block_allocation_hook(BrsBlockAllocationHook hook);

class BrsDisplayList {
  public:
    // `block_size` bytes a block; the list starts with one empty block (or, when it cannot be
    // had, with the failure mark and no block).
    explicit BrsDisplayList(int block_size);

    // Ends the open polyline entry, if any.
    void close_entry();

    // Records the vector a-b in `color` (not 0), joining it to the open entry when it goes on
    // from its end in the same colour and the block has room.
    void record_vector(int color, BrsWorldPoint a, BrsWorldPoint b);

    // Erases the recorded segment a-b (the segment after the last match of this batch is tried
    // first, then the blocks from the erase-search block on, wrapping round). The batch's hint
    // is forgotten by forget_erase_hint.
    void erase_segment(BrsWorldPoint a, BrsWorldPoint b);
    void forget_erase_hint() { hint_ = {}; }

    // Records a filled polygon in `color` (not 0); erases the newest equal polygon entry,
    // searching back from the erase-search block through older blocks.
    void record_polygon(int color, std::span<const BrsWorldPoint> points);
    void erase_polygon(std::span<const BrsWorldPoint> points);

    // Frees every block whose entries are all deleted (the first block is emptied instead) and
    // clears the erase-search block. Nothing happens without an erase-search block.
    void compact();

    // Frees every block and starts again with one empty block; clears the failure mark (unless
    // the block cannot be had).
    void discard();

    // Forgets the erase-search block and the failure mark (the viewport was set up again); a
    // list without a block keeps its mark, having nowhere to record.
    void reset_marks() {
        erase_search_ = nullptr;
        failed_ = blocks_.empty();
    }

    bool failed() const { return failed_; }
    // True once after a block could not be allocated (the caller reports it).
    bool take_allocation_failure() {
        const bool failed = allocation_failed_;
        allocation_failed_ = false;
        return failed;
    }
    bool has_erase_search_block() const { return erase_search_ != nullptr; }
    const std::list<BrsBlock>& blocks() const { return blocks_; }
    int block_size() const { return block_size_; }

    // Every live entry of `block`, in order.
    static std::vector<BrsEntryView> entries(const BrsBlock& block);

  private:
    struct OpenEntry {
        BrsBlock* block = nullptr;
        int at = 0;
        int count = 0;
        int color = 0;
        BrsWorldPoint end;
    };
    struct EraseHint {
        BrsBlock* block = nullptr;
        int at = 0;       // the entry's header
        int segment = 0;  // the segment to try: from point segment - 1 to point segment
    };

    // The last block when it has `ints` free, else a new block chained after it; null (and the
    // failure mark) when none can be had.
    BrsBlock* block_with_room(int ints);
    // Chains a new empty block; false (and an allocation failure to report) when none can be had.
    bool allocate_block();
    void append_point(BrsBlock& block, BrsWorldPoint point);
    bool try_erase(BrsBlock& block, int at, int segment, BrsWorldPoint a, BrsWorldPoint b);
    bool erase_in_block(BrsBlock& block, BrsWorldPoint a, BrsWorldPoint b);
    void fail();

    int block_size_;
    int entry_ints_;
    std::list<BrsBlock> blocks_;
    BrsBlock* erase_search_ = nullptr;
    bool failed_ = false;
    bool allocation_failed_ = false;
    OpenEntry open_;
    EraseHint hint_;
};

}  // namespace brisca
