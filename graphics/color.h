// Colours and palettes: ZT_RGB32, the 256-entry palette with use counts (ZT_Palette, a
// copy-on-write handle on ZT_Palette_Data), and the regular colour cube ZT_Color_Cube with its
// plain and dithered matching. Booleans are ints: -1 true, 0 false.
//
// Several renderers install their colours into one device palette and take them out again:
// every set_color adds one to the entry's use count and every remove subtracts one; an entry
// with use count 0 is free. Install and remove check the whole palette first and change nothing
// on a contradiction (an index in use in both with another colour).
#pragma once

#include <cstdint>

#include "graphics/counted.h"

// One colour: bytes from the lowest address up blue, green, red, alpha; as a 32-bit number
// alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
struct ZT_RGB32 {
    ZT_RGB32() = default;  // not initialised
    constexpr ZT_RGB32(std::uint8_t red_, std::uint8_t green_, std::uint8_t blue_,
                       std::uint8_t alpha_ = 0)
        : blue(blue_), green(green_), red(red_), alpha(alpha_) {}

    constexpr std::uint32_t word() const {
        return static_cast<std::uint32_t>(alpha) << 24 | static_cast<std::uint32_t>(red) << 16 |
               static_cast<std::uint32_t>(green) << 8 | blue;
    }
    friend constexpr bool operator==(ZT_RGB32 a, ZT_RGB32 b) { return a.word() == b.word(); }

    std::uint8_t blue, green, red, alpha;
};

struct ZT_Palette_Entry {
    ZT_RGB32 color{0xCD, 0xCD, 0xCD, 0xCD};
    std::int32_t use_count = 0;  // 0: free
};

// A regular colour cube of red x green x blue levels at palette indexes first to
// first + count - 1; index first + r x red_stride + g x green_stride + b holds level (r, g, b).
// Example: 6 levels per channel at 40: color(40) black, color(255) white, pure red at 220.
struct ZT_Color_Cube {
    ZT_Color_Cube() = default;
    // Level counts below 1 count as 1 and above 256 as 256 (no palette holds more).
    ZT_Color_Cube(int first, int red_levels, int green_levels, int blue_levels);

    // The cube colour at palette index `index` (alpha 255).
    ZT_RGB32 color(int index) const;
    // The palette index of the cube cell that contains the colour: per channel the level is
    // (byte x levels) >> 8, equal bins, not rounded to the nearest level.
    int closest_match(ZT_RGB32 color) const;
    // The corners of the cell's tetrahedron that contains the colour, from the lower corner up,
    // for an ordered dither: n indexes (1 to 4) and n - 1 thresholds in descending order, each
    // from 4 to 252; the arrays hold at least 4 and 3. Returns n.
    //   6 levels: black -> 1 index (first); grey 128 -> 2 indexes, threshold 128.
    int dithered_match(ZT_RGB32 color, int* indexes, int* thresholds) const;
    // True when the cube lies inside the 256 palette indexes.
    bool fits_palette() const;

    std::int32_t first = 0;
    std::int32_t red_levels = 1, green_levels = 1, blue_levels = 1;
    // Derived by validate:
    std::int32_t count = 1;
    std::int32_t red_stride = 1, green_stride = 1, blue_stride = 1;
    std::int32_t red_max = 0, green_max = 0, blue_max = 0;
    std::int32_t red_step = 0, green_step = 0, blue_step = 0;  // 255 / (levels - 1), or 0

  private:
    void validate();
};

// The palette body: 256 entries and a copy of the cube last installed, owned.
class ZT_Palette_Data : public ZT_Counted {
  public:
    ZT_Palette_Data() = default;
    ZT_Palette_Data(const ZT_Palette_Data& other);  // entries with use counts; cube duplicated
    ~ZT_Palette_Data() override;

    ZT_Palette_Entry entries[256];
    ZT_Color_Cube* cube = nullptr;
};

// A palette handle: a new handle holds a new body with every entry free and no cube. Copies
// share the body; writes copy it first while it is shared. Indexes outside 0 to 255 name no
// entry: set_color ignores them and entry gives a free one.
class ZT_Palette {
  public:
    ZT_Palette();

    // Entry `index` gets the colour and one more use.
    void set_color(int index, const ZT_RGB32& color);
    ZT_Palette_Entry entry(int index) const;
    const ZT_Color_Cube* cube() const { return data_->cube; }  // the installed cube, or null

    // The entry in use nearest to the colour (sum of squared red, green and blue differences;
    // ties to the lowest index); -1 when no entry is in use.
    int closest_match(ZT_RGB32 color) const;
    // True when both hold one body, or no index is in use in both with different colours
    // (whole words compared, alpha included).
    int is_equal_to(ZT_Palette other) const;
    // The first index of `count` consecutive free entries (count 1 or less: the first free
    // entry); -1 when there is no such run.
    int first_available_block(int count) const;

    // Puts the cube's colours in (every cube entry one more use) and keeps a copy of the cube;
    // 0 when an entry in use there holds another colour, or the cube does not fit the palette.
    int install(const ZT_Color_Cube& cube);
    // Adds the other's colours in use (and its cube); 0 on a contradiction.
    int install(ZT_Palette other);
    // Takes the other's colours out (one use less each; colours stay) and drops the cube when
    // the other holds one; 0 when an entry of the other is free here or holds another colour.
    int remove(ZT_Palette other);

    const ZT_Palette_Data* data() const { return data_.get(); }

  private:
    bool shares_body_with(const ZT_Palette& other) const {
        return data_.get() == other.data_.get();
    }
    // Replaces the stored cube by `cube` (owned; may be null); false when the write failed.
    bool store_cube(ZT_Color_Cube* cube);

    ZT_Counted_Pointer<ZT_Palette_Data> data_;
};
