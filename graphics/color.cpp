// Palettes and colour cubes.
#include "graphics/color.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

namespace {

constexpr int kEntries = 256;

bool in_palette(int index) {
    return index >= 0 && index < kEntries;
}

// Squared and unweighted, which is enough for ranking and needs no root.
int distance(ZT_RGB32 a, ZT_RGB32 b) {
    const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// Null means either no cube or a failed allocation, so a caller that must tell them apart has to
// look at the source pointer as well.
ZT_Color_Cube* copy_of(const ZT_Color_Cube* cube) {
    return cube != nullptr ? new (std::nothrow) ZT_Color_Cube(*cube) : nullptr;
}

}  // namespace

// ---- ZT_Color_Cube ---------------------------------------------------------------------------

ZT_Color_Cube::ZT_Color_Cube(int first_, int red, int green, int blue)
    : first(first_),
      red_levels(std::clamp(red, 1, kEntries)),
      green_levels(std::clamp(green, 1, kEntries)),
      blue_levels(std::clamp(blue, 1, kEntries)) {
    validate();
}

// Derives every other field from the three level counts, so it must run again after one of them
// changes. Levels 6, 6, 6 give count 216, strides 36, 6, 1 and steps of 51. Steps are truncated: 7
// levels give 42, so the top level is 252. A single level has step 0.
void ZT_Color_Cube::validate() {
    count = red_levels * green_levels * blue_levels;
    red_stride = green_levels * blue_levels;
    green_stride = blue_levels;
    blue_stride = 1;
    red_max = red_levels - 1;
    green_max = green_levels - 1;
    blue_max = blue_levels - 1;
    red_step = red_max > 0 ? 255 / red_max : 0;
    green_step = green_max > 0 ? 255 / green_max : 0;
    blue_step = blue_max > 0 ? 255 / blue_max : 0;
}

bool ZT_Color_Cube::fits_palette() const {
    // The sum is taken in 64 bits so that a large `first` cannot overflow and appear to fit.
    return first >= 0 && static_cast<std::int64_t>(first) + count <= kEntries;
}

// Splits the offset into mixed-radix digits, blue running fastest. In a 6 x 6 x 6 cube at 0, index
// 100 has digits 2, 4, 4 and the colour (102, 204, 204).
ZT_RGB32 ZT_Color_Cube::color(int index) const {
    const int offset = index - first;
    const auto level = [offset](int stride, int levels, int step) {
        return static_cast<std::uint8_t>((offset / stride) % levels * step);
    };
    return ZT_RGB32(level(red_stride, red_levels, red_step),
                    level(green_stride, green_levels, green_step),
                    level(blue_stride, blue_levels, blue_step), 255);
}

// Each channel is cut into equal buckets. The largest value, 255, gives (255 x 6) >> 8 = 5 with
// six levels, so a digit always stays below its level count and needs no clamp.
int ZT_Color_Cube::closest_match(ZT_RGB32 color) const {
    return first + ((color.red * red_levels) >> 8) * red_stride +
           ((color.green * green_levels) >> 8) * green_stride +
           ((color.blue * blue_levels) >> 8) * blue_stride;
}

// Finds the cube corners around the colour, starting at the lower one and stepping up one channel
// at a time, largest fraction first. Returns the number n of indexes, with n - 1 descending
// thresholds. In a 6 x 6 x 6 cube at 0, (255, 128, 0) gives indexes 156, 192, 198 and thresholds
// 248, 128: shares of 8, 120 and 128 out of 256.
int ZT_Color_Cube::dithered_match(ZT_RGB32 color, int* indexes, int* thresholds) const {
    struct Channel {
        int stride;
        int fraction;  // 16 bits
    };
    Channel channels[3];
    int lower = first;
    const auto split = [&](int slot, std::uint8_t value, int max, int stride) {
        // The level in 16.16, dividing by 256 and not 255: even value 255 stays below `max`, so
        // one step up from the lower corner never leaves the cube. A channel with one level has
        // fraction 0 and is never stepped.
        const int p = value * max * 256;
        lower += (p >> 16) * stride;
        channels[slot] = {stride, p & 0xFFFF};
    };
    split(0, color.red, red_max, red_stride);
    split(1, color.green, green_max, green_stride);
    split(2, color.blue, blue_max, blue_stride);
    // Largest fraction first; equal fractions keep red, green, blue.
    std::stable_sort(std::begin(channels), std::end(channels),
                     [](const Channel& a, const Channel& b) { return a.fraction > b.fraction; });
    const int q1 = channels[0].fraction >> 10, q2 = channels[1].fraction >> 10,
              q3 = channels[2].fraction >> 10;

    int n = 0;
    indexes[n++] = lower;
    if (q1 == 0) return n;
    thresholds[0] = 4 * q1;
    const int second = lower + channels[0].stride;
    if (q2 == 0) {
        indexes[n++] = second;
        return n;
    }
    // A corner whose share would be empty (equal quantised fractions) is skipped.
    if (q2 != q1) {
        indexes[n] = second;
        thresholds[n++] = 4 * q2;
    }
    // Built from `second` even when that corner was skipped, as the step in the first channel
    // still applies.
    const int third = second + channels[1].stride;
    if (q3 == 0) {
        indexes[n++] = third;
        return n;
    }
    if (q3 != q2) {
        indexes[n] = third;
        thresholds[n++] = 4 * q3;
    }
    indexes[n++] = third + channels[2].stride;
    return n;
}

// ---- ZT_Palette_Data -------------------------------------------------------------------------

ZT_Palette_Data::ZT_Palette_Data(const ZT_Palette_Data& other)
    : ZT_Counted(other), cube(copy_of(other.cube)) {
    std::copy(std::begin(other.entries), std::end(other.entries), entries);
}

// Each body owns its cube, which is why the copy constructor clones it: a shared pointer would be
// deleted twice.
ZT_Palette_Data::~ZT_Palette_Data() {
    delete cube;
}

// ---- ZT_Palette ------------------------------------------------------------------------------

ZT_Palette::ZT_Palette() : data_(new ZT_Palette_Data) {}

// Every successful call adds a use, even when the colour is unchanged, so an index set twice stays
// in use after one removal.
void ZT_Palette::set_color(int index, const ZT_RGB32& color) {
    if (!in_palette(index)) return;
    ZT_Palette_Data* data = data_.write_access();
    if (data == nullptr) return;
    data->entries[index].color = color;
    ++data->entries[index].use_count;
}

ZT_Palette_Entry ZT_Palette::entry(int index) const {
    return in_palette(index) ? data_->entries[index] : ZT_Palette_Entry{};
}

int ZT_Palette::closest_match(ZT_RGB32 color) const {
    int best = -1;
    // Above the largest possible distance, 3 x 255 x 255 = 195075, so the first used entry always
    // replaces it. On a tie the lowest index wins, and -1 remains when no entry is in use.
    int best_distance = 3 * 65536;
    for (int i = 0; i < kEntries; ++i) {
        const ZT_Palette_Entry& entry = data_->entries[i];
        if (entry.use_count == 0) continue;
        const int d = distance(entry.color, color);
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

// Tests for conflicts rather than identity: an entry unused on either side matches anything, so
// palettes using different indexes count as equal. install() relies on this.
int ZT_Palette::is_equal_to(ZT_Palette other) const {
    if (shares_body_with(other)) return -1;
    for (int i = 0; i < kEntries; ++i) {
        const ZT_Palette_Entry& mine = data_->entries[i];
        const ZT_Palette_Entry& theirs = other.data_->entries[i];
        if (mine.use_count != 0 && theirs.use_count != 0 && !(mine.color == theirs.color)) return 0;
    }
    return -1;
}

int ZT_Palette::first_available_block(int count) const {
    const int wanted = std::max(count, 1);
    int run = 0;
    for (int i = 0; i < kEntries; ++i) {
        run = data_->entries[i].use_count == 0 ? run + 1 : 0;
        // With entries 0 to 9 used and 10 to 13 free, a request for 4 succeeds at i = 13 and
        // returns 13 - 4 + 1 = 10.
        if (run == wanted) return i - run + 1;
    }
    return -1;
}

// Takes ownership of `cube` whether or not it succeeds, so the caller must not delete it
// afterwards. Null just drops the current cube.
bool ZT_Palette::store_cube(ZT_Color_Cube* cube) {
    ZT_Palette_Data* data = data_.write_access();
    if (data == nullptr) {
        delete cube;
        return false;
    }
    delete data->cube;
    data->cube = cube;
    return true;
}

// Entries already in use are accepted when they hold exactly the cube's colour, and they gain one
// more use. All of them are checked before the first change, so a conflict leaves the palette as
// it was.
int ZT_Palette::install(const ZT_Color_Cube& cube) {
    if (!cube.fits_palette()) return 0;
    const int end = cube.first + cube.count;
    for (int i = cube.first; i < end; ++i) {
        const ZT_Palette_Entry& entry = data_->entries[i];
        if (entry.use_count != 0 && !(entry.color == cube.color(i))) return 0;
    }
    // The cube's copy is made first, so an allocation failure changes nothing.
    ZT_Color_Cube* copy = copy_of(&cube);
    if (copy == nullptr || data_.write_access() == nullptr) {
        delete copy;
        return 0;
    }
    for (int i = cube.first; i < end; ++i) set_color(i, cube.color(i));
    store_cube(copy);
    return -1;
}

int ZT_Palette::install(ZT_Palette other) {
    if (is_equal_to(other) == 0) return 0;
    ZT_Color_Cube* cube = copy_of(other.cube());
    // Write access is obtained before the loop so that a refusal is reported before any entry has
    // changed.
    if ((other.cube() != nullptr && cube == nullptr) || data_.write_access() == nullptr) {
        delete cube;
        return 0;
    }
    // `other` may share this body: read its entries from its own handle, which keeps them.
    for (int i = 0; i < kEntries; ++i) {
        const ZT_Palette_Entry theirs = other.data_->entries[i];
        // Adds one use per entry, however many `other` counts, matching the single use that
        // remove() takes off.
        if (theirs.use_count != 0) set_color(i, theirs.color);
    }
    if (cube != nullptr) store_cube(cube);
    return -1;
}

// The first pass only checks that each entry `other` uses is in use here with the same colour, so
// a refusal changes nothing.
int ZT_Palette::remove(ZT_Palette other) {
    for (int i = 0; i < kEntries; ++i) {
        const ZT_Palette_Entry& theirs = other.data_->entries[i];
        if (theirs.use_count == 0) continue;
        const ZT_Palette_Entry& mine = data_->entries[i];
        if (mine.use_count == 0 || !(mine.color == theirs.color)) return 0;
    }
    ZT_Palette_Data* data = data_.write_access();
    if (data == nullptr) return 0;
    for (int i = 0; i < kEntries; ++i) {
        // The colour stays in place when the count reaches 0, but closest_match() then skips the
        // entry and first_available_block() treats it as free.
        if (other.data_->entries[i].use_count != 0) --data->entries[i].use_count;
    }
    if (other.cube() != nullptr) store_cube(nullptr);
    return -1;
}
