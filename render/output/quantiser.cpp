// Median-cut quantisation: pixels are counted into a 16 x 16 x 16 histogram, a few fixed colours
// may be reserved as single-cell boxes, and the rest of the palette comes from splitting the
// most populated box at the median of its longest axis until enough boxes exist.
#include <algorithm>
#include <cstring>

#include "render/frame/rnd.h"
#include "render/output/device_layer.h"

namespace {
// Counts pixels and turns the count into a palette of at most 256 colours. One shared state holds
// the histogram between calls, so the order is quant_init, quant_add_row for the rows, then
// quant_build, which uses up the count and frees it; quant_free drops a count that is given up. A
// new quant_init discards the count before it, so two images cannot be counted at once. Only the
// upper four bits of a channel matter, after its lookup table if it has one.
constexpr int kQuantCells = 4096;
constexpr int kSlices = 16;

struct Quantiser {
    std::uint32_t* histogram = nullptr;
    int wanted = 256;
    // Optional lookup tables for red, green and blue. Only the pointers are kept, so the tables
    // must stay valid until the last quant_add_row.
    const unsigned char* maps[3] = {};
    // 0 reads red-green-blue input, any other value blue-green-red.
    int order = 0;
    bool four_bytes = false;
};

Quantiser& quantiser() {
    static Quantiser state;
    return state;
}

// A box of cells, bounds inclusive: lo[axis], hi[axis] with axis 0 red, 1 green, 2 blue.
struct Box {
    std::uint32_t population = 0;
    int lo[3] = {};
    int hi[3] = {};
};

int cell_of(int r, int g, int b) {
    // Red is the highest base-16 digit: cell (12, 6, 2) is 12 * 256 + 6 * 16 + 2 = 3170.
    return r * 256 + g * 16 + b;
}

// The cell of a box slice: `axis` fixed at `slice`, the other two walked by the caller.
std::uint32_t slice_sum(const std::uint32_t* histogram, const Box& box, int axis, int slice) {
    std::uint32_t sum = 0;
    int at[3];
    const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    at[axis] = slice;
    for (at[a1] = box.lo[a1]; at[a1] <= box.hi[a1]; ++at[a1]) {
        for (at[a2] = box.lo[a2]; at[a2] <= box.hi[a2]; ++at[a2]) {
            sum += histogram[cell_of(at[0], at[1], at[2])];
        }
    }
    return sum;
}

// Moves each bound inwards past the slices holding no counted cell; the population stays.
void shrink(const std::uint32_t* histogram, Box& box) {
    for (int axis = 0; axis < 3; ++axis) {
        // A box keeps at least one cell per axis, so one without pixels collapses to its highest
        // cell and can't be split again. Any box still wider than one cell therefore has pixels in
        // both end slices.
        while (box.lo[axis] < box.hi[axis] && slice_sum(histogram, box, axis, box.lo[axis]) == 0) {
            ++box.lo[axis];
        }
        while (box.hi[axis] > box.lo[axis] && slice_sum(histogram, box, axis, box.hi[axis]) == 0) {
            --box.hi[axis];
        }
    }
}

bool splittable(const Box& box) {
    for (int axis = 0; axis < 3; ++axis) {
        if (box.hi[axis] > box.lo[axis]) {
            return true;
        }
    }
    return false;
}

// Splits boxes[index] at the median of its axis; the upper part becomes boxes[count].
void split(const std::uint32_t* histogram, Box* boxes, int index, int count) {
    Box& box = boxes[index];
    const int er = box.hi[0] - box.lo[0], eg = box.hi[1] - box.lo[1], eb = box.hi[2] - box.lo[2];
    int axis = 0;
    // Green wins every tie, and red wins over blue: extents 5, 5, 5 cut green, 6, 3, 6 cut red.
    if (eg >= er && eg >= eb) {
        axis = 1;
    } else if (eb > er) {
        axis = 2;
    }
    std::uint32_t sums[kSlices] = {};
    for (int slice = box.lo[axis]; slice <= box.hi[axis]; ++slice) {
        sums[slice] = slice_sum(histogram, box, axis, slice);
    }
    const std::uint32_t half = box.population / 2;
    std::uint32_t lower = sums[box.lo[axis]];
    int h = box.lo[axis] + 1;
    // Slices join the lower part while it stays within half the population. Slices 0 to 3 holding
    // 10, 20, 30, 40 give half = 50: 10 + 20 fits, adding 30 would make 60, so h = 2 and the parts
    // hold 30 and 70. The first slice is taken unconditionally and h stops at the last one, so
    // neither part is left without slices.
    while (h < box.hi[axis] && lower + sums[h] <= half) {
        lower += sums[h];
        ++h;
    }
    Box& upper = boxes[count];
    // The copy must come before the old box is cut, since the upper part inherits its upper bound.
    upper = box;
    upper.lo[axis] = h;
    upper.population = box.population - lower;
    box.hi[axis] = h - 1;
    box.population = lower;
    shrink(histogram, box);
    shrink(histogram, upper);
}

// A box of the single cell (r, g, b), its counter taken out of the histogram and the total.
void reserve_cell(std::uint32_t* histogram, Box& box, std::uint32_t& total, int r, int g, int b) {
    std::uint32_t& counter = histogram[cell_of(r, g, b)];
    box.population = counter;
    total -= counter;
    // Emptying the cell keeps its pixels from counting again in the box that covers the rest.
    counter = 0;
    box.lo[0] = box.hi[0] = r;
    box.lo[1] = box.hi[1] = g;
    box.lo[2] = box.hi[2] = b;
}

// Fills boxes from the front and returns their number, leaving in total only the pixels outside
// them. The grey and cube groups are each taken whole or skipped when too few boxes are free. A
// cell is reserved even if no pixel fell in it.
int reserve(std::uint32_t* histogram, Box* boxes, int wanted, int flags, std::uint32_t& total) {
    int count = 0;
    if ((flags & QUANT_RESERVE_BLACK) != 0) {
        reserve_cell(histogram, boxes[count++], total, 0, 0, 0);
    }
    if ((flags & QUANT_RESERVE_GREYS) != 0 && wanted - count > 8) {
        for (int d = 2; d <= 14; d += 2) {
            reserve_cell(histogram, boxes[count++], total, d, d, d);
        }
    }
    if ((flags & QUANT_RESERVE_CUBE) != 0 && wanted - count > 27) {
        for (int r = 4; r <= 12; r += 4) {
            for (int g = 4; g <= 12; g += 4) {
                for (int b = 4; b <= 12; b += 4) {
                    // The three equal triples belong to the greys above, so this group takes 27 -
                    // 3 = 24 boxes.
                    if (r != g || g != b) {
                        reserve_cell(histogram, boxes[count++], total, r, g, b);
                    }
                }
            }
        }
    }
    return count;
}
}  // namespace

// Returns the palette size in effect, or 0 when the histogram can't be allocated. A size outside 1
// to 256 becomes 256.
int quant_init(int size, const unsigned char* red_map, const unsigned char* green_map,
               const unsigned char* blue_map, int order, int four_bytes) {
    Quantiser& q = quantiser();
    quant_free();
    q.histogram =
        static_cast<std::uint32_t*>(rdev_alloc_quiet(kQuantCells * sizeof(std::uint32_t)));
    if (q.histogram == nullptr) {
        return 0;
    }
    std::memset(q.histogram, 0, kQuantCells * sizeof(std::uint32_t));
    q.wanted = size >= 1 && size <= 256 ? size : 256;
    q.maps[0] = red_map;
    q.maps[1] = green_map;
    q.maps[2] = blue_map;
    q.order = order;
    q.four_bytes = four_bytes == 1;
    return q.wanted;
}

void quant_add_row(const unsigned char* pixels, int count) {
    const Quantiser& q = quantiser();
    if (q.histogram == nullptr) {
        return;
    }
    const int step = q.four_bytes ? 4 : 3;
    // Red-green-blue input has its pad byte first, blue-green-red input last.
    const int first = q.four_bytes && q.order == 0 ? 1 : 0;
    for (int i = 0; i < count; ++i) {
        const unsigned char* p = pixels + static_cast<std::ptrdiff_t>(i) * step + first;
        int rgb[3] = {p[0], p[1], p[2]};
        if (q.order != 0) {
            std::swap(rgb[0], rgb[2]);
        }
        // The tables apply after the swap, so the first one gets red in either byte order.
        for (int c = 0; c < 3; ++c) {
            if (q.maps[c] != nullptr) {
                rgb[c] = q.maps[c][rgb[c]];
            }
        }
        ++q.histogram[cell_of(rgb[0] / 16, rgb[1] / 16, rgb[2] / 16)];
    }
}

// Writes the colours to the front of the three arrays, which need room for the size quant_init
// returned, and returns how many were built; this can be fewer if no box is left to split. 0 means
// no histogram or no memory for the boxes.
int quant_build(unsigned char* red, unsigned char* green, unsigned char* blue, int flags) {
    Quantiser& q = quantiser();
    if (q.histogram == nullptr) {
        return 0;
    }
    Box* boxes =
        static_cast<Box*>(rdev_alloc_quiet(sizeof(Box) * static_cast<std::size_t>(q.wanted)));
    if (boxes == nullptr) {
        quant_free();
        return 0;
    }
    std::uint32_t total = 0;
    for (int i = 0; i < kQuantCells; ++i) {
        total += q.histogram[i];
    }
    int count = reserve(q.histogram, boxes, q.wanted, flags, total);
    if (count < q.wanted) {
        Box& whole = boxes[count++];
        // The box spans the whole cube, reserved cells included; those are empty by now and add
        // nothing.
        whole = Box{};
        whole.population = total;
        std::fill(std::begin(whole.hi), std::end(whole.hi), kSlices - 1);
        shrink(q.histogram, whole);
    }
    while (count < q.wanted) {
        int best = -1;
        for (int i = 0; i < count; ++i) {
            // Among equal populations the later box is split.
            if (splittable(boxes[i]) &&
                (best < 0 || boxes[i].population >= boxes[best].population)) {
                best = i;
            }
        }
        if (best < 0) {
            break;
        }
        split(q.histogram, boxes, best, count++);
    }
    for (int i = 0; i < count; ++i) {
        // The midpoint of the box in steps of 16: cells 4 to 7 give 11 * 8 = 88. A single cell d
        // gives 16 * d, so reserved black is exactly 0 and the highest value is 240.
        red[i] = static_cast<unsigned char>((boxes[i].lo[0] + boxes[i].hi[0]) * 8);
        green[i] = static_cast<unsigned char>((boxes[i].lo[1] + boxes[i].hi[1]) * 8);
        blue[i] = static_cast<unsigned char>((boxes[i].lo[2] + boxes[i].hi[2]) * 8);
    }
    rnd_free(boxes);
    quant_free();
    return count;
}

void quant_free() {
    rnd_free_ptr(reinterpret_cast<void**>(&quantiser().histogram));
}
