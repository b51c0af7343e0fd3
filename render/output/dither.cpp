// Floyd-Steinberg error diffusion onto a palette, with a lazy inverse colour map: each cell of
// 16 x 16 x 16 colours takes the palette entry nearest to the first colour seen in it, searched
// among the candidates of its coarse 64 x 64 x 64 cell and the neighbouring ones.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/frame/rnd.h"
#include "render/output/device_layer.h"

namespace {
// Maps rows of RGB pixels to palette indices and, if asked, spreads the colour error of each pixel
// to its neighbours. dith_init sets up the tables, dith_map_row is then called once per row in
// image order because errors pass from one row to the next, and dith_free ends the job. Everything
// lives in one static state, so only one image can be in progress at a time.
constexpr int kCells = 4096;
constexpr int kCoarseCells = 64;

struct DitherTables {
    // Holds -1 until a colour falls into the cell, then the palette index chosen for it.
    std::int32_t inverse[kCells];
    bool built[kCoarseCells];
    // Wider than a byte because a cell can list all 256 entries.
    std::uint16_t candidate_count[kCoarseCells];
    unsigned char candidates[kCoarseCells][256];
};

struct DitherState {
    // The palette and map pointers are borrowed, so the arrays must stay in place until dith_free.
    // The inverse map is filled from them as rows arrive, so a changed palette needs a new
    // dith_init.
    int count = 0;
    const unsigned char* red = nullptr;
    const unsigned char* green = nullptr;
    const unsigned char* blue = nullptr;
    const unsigned char* maps[3] = {};
    int order = 0;
    bool four_bytes = false;
    int width = 0;
    int clamp = 0;
    std::int16_t* rows = nullptr;  // two rows of (width + 2) x 3
    std::int16_t* current = nullptr;
    std::int16_t* next = nullptr;
    DitherTables* tables = nullptr;
};

DitherState& dither() {
    static DitherState state;
    return state;
}

// Numbers the coarse cells 0 to 63: the colour 200, 100, 50 gives 3 * 16 + 1 * 4 + 0 = 52, which
// build_candidates splits back into 3, 1 and 0.
int coarse_of(int r, int g, int b) {
    return (r / 64) * 16 + (g / 64) * 4 + b / 64;
}

// Palette entries whose coarse cell lies within one step of `cell` in each coordinate.
void build_candidates(DitherState& s, int cell) {
    const int cr = cell / 16, cg = (cell / 4) % 4, cb = cell % 4;
    std::uint16_t n = 0;
    for (int i = 0; i < s.count; ++i) {
        const int er = s.red[i] / 64, eg = s.green[i] / 64, eb = s.blue[i] / 64;
        if (std::abs(er - cr) <= 1 && std::abs(eg - cg) <= 1 && std::abs(eb - cb) <= 1) {
            s.tables->candidates[cell][n++] = static_cast<unsigned char>(i);
        }
    }
    s.tables->candidate_count[cell] = n;
    s.tables->built[cell] = true;
}

int distance_to(const DitherState& s, int i, int r, int g, int b) {
    const int dr = s.red[i] - r, dg = s.green[i] - g, db = s.blue[i] - b;
    return dr * dr + dg * dg + db * db;
}

int nearest_entry(DitherState& s, int r, int g, int b) {
    const int cell = coarse_of(r, g, b);
    if (!s.tables->built[cell]) {
        build_candidates(s, cell);
    }
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry tried always
    // replaces it.
    int best_distance = 999999;
    const int n = s.tables->candidate_count[cell];
    // A cell without candidates searches the whole palette.
    for (int k = 0; k < (n > 0 ? n : s.count); ++k) {
        const int i = n > 0 ? s.tables->candidates[cell][k] : k;
        const int distance = distance_to(s, i, r, g, b);
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
            if (distance == 0) break;
        }
    }
    return best;
}

// Order 0 is red, green, blue, after one leading byte in four-byte pixels; any other order is
// blue, green, red from the first byte. The optional maps are applied last and need 256 entries
// each.
void read_pixel(const DitherState& s, const unsigned char* p, int* rgb) {
    if (s.order == 0) {
        const unsigned char* q = s.four_bytes ? p + 1 : p;
        rgb[0] = q[0], rgb[1] = q[1], rgb[2] = q[2];
    } else {
        rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
    }
    for (int c = 0; c < 3; ++c) {
        if (s.maps[c] != nullptr) rgb[c] = s.maps[c][rgb[c]];
    }
}
}  // namespace

int dith_init(int count, const unsigned char* red, const unsigned char* green,
              const unsigned char* blue, int width, int clamp, int order,
              const unsigned char* red_map, const unsigned char* green_map,
              const unsigned char* blue_map, bool four_bytes) {
    // Drops the previous job first, so an early return leaves no tables and dith_map_row does
    // nothing.
    dith_free();
    DitherState& s = dither();
    s.four_bytes = four_bytes;
    s.width = width;
    if (width <= 0) {
        return 0;
    }
    s.clamp = clamp;
    // One spare pixel at each end lets the first pixel write to its lower left and the last one to
    // its right without a bounds test.
    const std::size_t row_values = static_cast<std::size_t>(width + 2) * 3;
    if (clamp > 0) {
        s.rows =
            static_cast<std::int16_t*>(rdev_alloc_quiet(2 * row_values * sizeof(std::int16_t)));
        if (s.rows == nullptr) {
            rnd_print(rnd_message(21, 1));
            // Without memory for the error rows the job goes on with plain nearest colours.
            s.clamp = 0;
        } else {
            std::memset(s.rows, 0, 2 * row_values * sizeof(std::int16_t));
            s.current = s.rows;
            s.next = s.rows + row_values;
        }
    }
    s.tables = static_cast<DitherTables*>(rdev_alloc_quiet(sizeof(DitherTables)));
    if (s.tables == nullptr) {
        rnd_print(rnd_message(21, 1));
        s.width = 0;
        rnd_free_ptr(reinterpret_cast<void**>(&s.rows));
        return 0;
    }
    for (std::int32_t& entry : s.tables->inverse) entry = -1;
    std::memset(s.tables->built, 0, sizeof s.tables->built);
    // Indices are stored in bytes and each candidate list has 256 places, so further palette
    // entries are ignored.
    s.count = std::min(count, 256);
    s.red = red, s.green = green, s.blue = blue;
    s.maps[0] = red_map, s.maps[1] = green_map, s.maps[2] = blue_map;
    s.order = order;
    return 1;
}

// Returns null with nothing mapped if dith_init failed or the palette is empty. It also returns
// null when diffusion is off, though the indices are then written. `count` is cut to the width
// given to dith_init.
const std::int16_t* dith_map_row(const unsigned char* pixels, unsigned char* indices, int count) {
    DitherState& s = dither();
    if (s.tables == nullptr || s.count <= 0) {
        return nullptr;
    }
    count = std::min(count, s.width);
    const int stride = s.four_bytes ? 4 : 3;
    const bool diffuse = s.clamp > 0;
    std::int16_t* here = s.current;
    std::int16_t* below = s.next;
    if (diffuse) {
        std::memset(below, 0, static_cast<std::size_t>(s.width + 2) * 3 * sizeof(std::int16_t));
    }
    for (int x = 0; x < count; ++x) {
        int rgb[3];
        read_pixel(s, pixels + x * stride, rgb);
        for (int c = 0; c < 3; ++c) {
            if (diffuse) rgb[c] += here[(x + 1) * 3 + c];
            // The carried error can push a colour out of range, and the cell index below needs 0
            // to 255.
            rgb[c] = std::clamp(rgb[c], 0, 255);
        }
        // The colour 200, 100, 50 gives 12 * 256 + 6 * 16 + 3 = 3171.
        const int cell = (rgb[0] / 16) * 256 + (rgb[1] / 16) * 16 + rgb[2] / 16;
        if (s.tables->inverse[cell] == -1) {
            s.tables->inverse[cell] = nearest_entry(s, rgb[0], rgb[1], rgb[2]);
        }
        const int entry = s.tables->inverse[cell];
        indices[x] = static_cast<unsigned char>(entry);
        if (!diffuse) continue;
        const unsigned char* chosen[3] = {s.red, s.green, s.blue};
        for (int c = 0; c < 3; ++c) {
            int e = rgb[c] - chosen[c][entry];
            // The error already lies within -255 to 255, so a limit of 255 or more needs no
            // clamping.
            if (s.clamp < 255) e = std::clamp(e, -s.clamp, s.clamp);
            const int a = (3 * e) >> 4;
            below[x * 3 + c] = static_cast<std::int16_t>(below[x * 3 + c] + a);
            e -= a;
            const int b = (5 * e) >> 4;
            below[(x + 1) * 3 + c] = static_cast<std::int16_t>(b);
            e -= b;
            const int d = e >> 4;
            below[(x + 2) * 3 + c] = static_cast<std::int16_t>(below[(x + 2) * 3 + c] + d);
            e -= d;
            // What is left after the other shares goes to the next pixel of this row, which picks
            // it up in the next pass of the loop.
            here[(x + 2) * 3 + c] = static_cast<std::int16_t>(here[(x + 2) * 3 + c] + e);
        }
    }
    if (diffuse) {
        // The rows swap roles, so the errors gathered below are read as the current ones in the
        // next call.
        s.current = below;
        s.next = here;  // zeroed when the next row starts
    }
    return here;
}

void dith_free() {
    DitherState& s = dither();
    rnd_free_ptr(reinterpret_cast<void**>(&s.rows));
    rnd_free_ptr(reinterpret_cast<void**>(&s.tables));
    // Resetting the whole state also drops the borrowed pointers and the two row pointers into the
    // freed block.
    s = DitherState{};
}
