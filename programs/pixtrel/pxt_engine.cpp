// The conversion state, the palette mapping, the edge filter and the rectangle cutting.
#include "programs/pixtrel/pxt_engine.h"

#include <algorithm>
#include <cmath>
#include <new>

// Keeps the settings and the single image in function-local statics, and carries the image from
// palette indices to coloured rectangles. A decoder sizes the matrix, sets pixels and maps the
// palette; pxt_matrix_finish must then run before anything walks the rows. The edge filter, the
// mapping and the cutting rewrite the same bytes in place, and their meaning changes from palette
// index to grey value or host colour, so each step runs at most once per image and in that order.
PxtSettings& pxt_settings() {
    static PxtSettings settings;
    return settings;
}

PxtImage& pxt_image() {
    static PxtImage image;
    return image;
}

// Assigns into the same object, so references already taken from pxt_image() stay usable. The
// settings are held apart and are not touched.
void pxt_reset_image() {
    pxt_image() = PxtImage{};
}

int pxt_matrix_alloc(std::int64_t cols, std::int64_t rows) {
    PxtImage& image = pxt_image();
    image.pixels.clear();
    image.cols = image.rows = 0;
    // Dividing the limit avoids the overflow that cols * rows could cause. With 65536 rows at most
    // 4096 columns pass, and both sizes then fit an int. A refusal leaves the matrix empty, as the
    // old one is already cleared.
    if (cols <= 0 || rows <= 0 || cols > kPxtMaxPixels / rows) return 0;
    image.cols = static_cast<int>(cols);
    image.rows = static_cast<int>(rows);
    return 1;
}

namespace {

// Gives the rows up to `rows` their memory; false when it runs out.
bool reach_rows(PxtImage& image, int rows) {
    // Memory grows to the lowest row touched so far: with 100 columns, a pixel in row 4 asks for 5
    // rows, 500 bytes. Rows skipped on the way are zero, and a later write to a higher row finds
    // its storage there, so rows may arrive in any order.
    const std::size_t wanted = static_cast<std::size_t>(rows) * image.cols;
    if (image.pixels.size() >= wanted) return true;
    try {
        image.pixels.resize(wanted, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

int pxt_matrix_finish() {
    PxtImage& image = pxt_image();
    if (reach_rows(image, image.rows)) return 1;
    image.pixels = {};
    // The size goes to zero with the storage, so loops over the rows do not index an empty vector.
    image.cols = image.rows = 0;
    return 0;
}

void pxt_set_pixel(int row, int col, int index) {
    PxtImage& image = pxt_image();
    if (row < 0 || row >= image.rows || col < 0 || col >= image.cols) return;
    if (!reach_rows(image, row + 1)) return;
    image.at(row, col) = static_cast<std::uint8_t>(index);
}

void pxt_set_aspect(double aspect) {
    pxt_image().aspect = aspect;
}

int pxt_luminance(int red, int green, int blue) {
    return static_cast<int>(0.30 * red + 0.59 * green + 0.11 * blue);
}

namespace {

// The host colour compared at search position j: RIBACKG and 0 exchange places.
int compared_colour(int j, int gamut, int background) {
    // With background 7, position 0 stands for colour 7 and position 7 for colour 0, so a palette
    // colour nearest to 7 gets 0, which is not drawn. A background beyond the gamut is cut to its
    // last colour: 20 with gamut 16 compares colour 15.
    if (background > 0) {
        if (j == 0) return std::min(gamut - 1, background);
        if (j == background) return 0;
    }
    return j;
}

int nearest_host_colour(int red, int green, int blue) {
    const PxtSettings& settings = pxt_settings();
    const int gamut = std::clamp(settings.gamut, 8, 256);
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first candidate is
    // always taken.
    int best_distance = 196608;
    for (int j = 0; j < gamut; ++j) {
        const PxtRgb& host = kPxtHostColours[compared_colour(j, gamut, settings.background)];
        const int dr = red - host.red, dg = green - host.green, db = blue - host.blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            // Stores the search position, not the colour compared there; that is what makes the
            // exchange take effect.
            best = j;
        }
    }
    return best;
}

}  // namespace

void pxt_map_palette(int n, const std::uint8_t* red, const std::uint8_t* green,
                     const std::uint8_t* blue) {
    const PxtSettings& settings = pxt_settings();
    PxtImage& image = pxt_image();
    n = std::clamp(n, 0, 256);
    for (int i = 0; i < n; ++i) {
        // The palette keeps the untouched colours, because the edge filter computes its greys from
        // them. Grey and threshold act on the copies only: (200, 50, 10) has luminance 90 and
        // turns black under a threshold of 100.
        image.palette[i] = {red[i], green[i], blue[i]};
        int r = red[i], g = green[i], b = blue[i];
        if (settings.grey == 1) r = g = b = pxt_luminance(r, g, b);
        if (settings.threshold > 0 && pxt_luminance(r, g, b) < settings.threshold) r = g = b = 0;
        image.mapping[i] = static_cast<std::uint8_t>(nearest_host_colour(r, g, b));
    }
}

double pxt_pixel_width() {
    const double aspect = pxt_settings().aspect;
    return aspect != 0.0 ? aspect : pxt_image().aspect;
}

void pxt_edge_filter() {
    PxtImage& image = pxt_image();
    std::array<std::uint8_t, 256> grey{};
    for (int i = 0; i < 256; ++i) {
        const PxtRgb& c = image.palette[i];
        grey[i] = static_cast<std::uint8_t>(pxt_luminance(c.red, c.green, c.blue));
    }
    for (std::uint8_t& pixel : image.pixels) pixel = grey[pixel];

    const int cols = image.cols;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(cols), 0);
    for (int i = 1; i + 1 < image.rows; ++i) {
        for (int j = 1; j + 1 < cols; ++j) {
            const int a = image.at(i - 1, j - 1), b = image.at(i - 1, j),
                      c = image.at(i - 1, j + 1);
            const int d = image.at(i, j - 1), f = image.at(i, j + 1);
            const int g = image.at(i + 1, j - 1), h = image.at(i + 1, j),
                      k = image.at(i + 1, j + 1);
            const int gy = (g + 2 * h + k) - (a + 2 * b + c);
            const int gx = (c + 2 * f + k) - (a + 2 * d + g);
            // A vertical step from 0 to 100 gives gx = 400 and gy = 0, stored as 222; a step of
            // 255 would give 566 and is held at 255.
            const double value = std::sqrt(double(gx * gx + gy * gy)) * 0.5555555555555556;
            line[j] = static_cast<std::uint8_t>(std::min(static_cast<int>(value), 255));
        }
        // Row i must stay grey, as it is the upper neighbour in the next round. Row i - 1 is no
        // longer read, so the result goes there.
        std::copy(line.begin(), line.end(), &image.at(i - 1, 0));
    }
    // Replaces the palette's mapping, since the pixels now hold magnitudes: with edge 60, a value
    // of 60 gives 0 and 61 gives 7.
    for (int v = 0; v < 256; ++v) image.mapping[v] = v > pxt_settings().edge ? 7 : 0;
}

void pxt_apply_mapping() {
    PxtImage& image = pxt_image();
    for (std::uint8_t& pixel : image.pixels) pixel = image.mapping[pixel];
}

std::vector<PxtSolid> pxt_collect_solids() {
    PxtImage& image = pxt_image();
    std::vector<PxtSolid> solids;
    for (int i = 0; i < image.rows; ++i) {
        for (int s = 0; s < image.cols;) {
            const std::uint8_t colour = image.at(i, s);
            int e = s;
            while (e + 1 < image.cols && image.at(i, e + 1) == colour) ++e;
            // Colour 0 is background or a pixel already taken by a rectangle from above.
            if (colour > 0) {
                int k = i + 1;
                for (; k < image.rows; ++k) {
                    std::uint8_t* row = &image.at(k, 0);
                    // Only the columns under the run are compared. If row 0 has the colour in
                    // columns 2 to 5 and row 1 in 0 to 9, the rectangle takes 2 to 5 of both rows,
                    // and 0 to 1 and 6 to 9 become runs of their own in row 1.
                    if (!std::all_of(row + s, row + e + 1,
                                     [colour](std::uint8_t p) { return p == colour; })) {
                        break;
                    }
                    std::fill(row + s, row + e + 1, 0);
                }
                solids.push_back({colour, s, e, i, k});
            }
            s = e + 1;
        }
    }
    return solids;
}
