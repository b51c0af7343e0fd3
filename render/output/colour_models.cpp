// Colour models: red-green-blue (0), hue-lightness-saturation (1) and the colour index (2), the
// colour of each index by rule, and the standard colour-index palette.
#include <cmath>

#include "render/dialogs/rdlg.h"
#include "render/output/rout.h"

namespace {
// One colour channel at angle a in degrees: it climbs from p to q over 0 to 60, holds q up to 180,
// falls back to p by 240 and stays there. With p = 0.2 and q = 0.8, both 30 and 210 give 0.5. A
// single turn is added or taken off, enough for hues of 0 to 1 shifted by 120 degrees.
double hls_value(double p, double q, double a) {
    if (a < 0) a += 360;
    if (a > 360) a -= 360;
    if (a < 60) return p + (q - p) * a / 60;
    if (a < 180) return q;
    if (a < 240) return p + (q - p) * (240 - a) / 60;
    return p;
}

// The dialog colour table row of a colour index held as a double; false (and nothing read)
// for NaN or an index outside 0..255 after rounding.
bool index_row(double index, double* red, double* green, double* blue) {
    const double rounded = index + 0.5;
    // Written as a negated range test because NaN fails every comparison. An index of 255.4
    // becomes row 255, while 255.5 rounds to 256 and is refused.
    if (!(rounded >= 0.0 && rounded < 256.0)) {
        return false;
    }
    clr_table_row(static_cast<int>(rounded), red, green, blue);
    return true;
}

using Converter = void (*)(double*, double*, double*);
// Drops the returned index so that the function fits the Converter type.
void nearest_aci(double* a, double* b, double* c) {
    clr_nearest_aci(a, b, c);
}
// The row is the model converted from, the column the one converted to. The null diagonal is never
// called, as clr_convert returns early for equal models.
constexpr Converter kConverters[3][3] = {
    {nullptr, clr_rgb_to_hls, nearest_aci},
    {clr_hls_to_rgb, nullptr, clr_hls_to_aci},
    {clr_aci_to_rgb, clr_aci_to_hls, nullptr},
};
}  // namespace

void clr_convert(int from, int to, double* colour) {
    if (from == to || from < 0 || from > 2 || to < 0 || to > 2) {
        return;
    }
    kConverters[from][to](&colour[0], &colour[1], &colour[2]);
}

// Works in place: hue, lightness and saturation, each 0 to 1 for channels of 0 to 1, replace red,
// green and blue, so the inputs are copied first.
void clr_rgb_to_hls(double* a, double* b, double* c) {
    const double red = *a, green = *b, blue = *c;
    const double max = std::fmax(red, std::fmax(green, blue));
    const double min = std::fmin(red, std::fmin(green, blue));
    const double lightness = (max + min) / 2;
    double hue = 0, saturation = 0;
    // A grey skips this block, which would divide by zero, and keeps hue and saturation 0.
    if (max != min) {
        const double delta = max - min;
        saturation = lightness > 0.5 ? delta / (2 - max - min) : delta / (max + min);
        if (red == max) {
            hue = (green - blue) / delta;
        } else if (green == max) {
            hue = 2 + (blue - red) / delta;
        } else {
            hue = 4 + (red - green) / delta;
        }
        hue /= 6;
        // Hue is negative when red is largest and blue exceeds green: (1, 0, 0.5) gives -0.083,
        // which becomes 0.917.
        if (hue < 0) hue += 1;
    }
    *a = hue;
    *b = lightness;
    *c = saturation;
}

void clr_hls_to_rgb(double* a, double* b, double* c) {
    const double hue = *a, lightness = *b, saturation = *c;
    if (saturation == 0) {
        *a = *b = *c = lightness;
        return;
    }
    // m2 is the largest channel and m1 the smallest, with the lightness halfway between. Hue 1/12,
    // lightness 0.5 and saturation 1 give m2 = 1, m1 = 0 and h = 30, hence the colour (1, 0.5, 0).
    const double m2 = lightness > 0.5 ? lightness + saturation * (1 - lightness)
                                      : lightness * (1 + saturation);
    const double m1 = 2 * lightness - m2;
    const double h = 360 * hue;
    *a = hls_value(m1, m2, h + 120);
    *b = hls_value(m1, m2, h);
    *c = hls_value(m1, m2, h - 120);
}

// Searches rows 1 to 255, never 0, and on a tie keeps the lowest. The index replaces *a and is
// returned too, while *b and *c keep their old values.
double clr_nearest_aci(double* a, double* b, double* c) {
    int best = 1;
    double best_distance = INFINITY;
    for (int row = 1; row < 256; ++row) {
        double red, green, blue;
        clr_table_row(row, &red, &green, &blue);
        const double distance = (red - *a) * (red - *a) + (green - *b) * (green - *b) +
                                (blue - *c) * (blue - *c);
        if (distance < best_distance) {
            best_distance = distance;
            best = row;
        }
    }
    *a = best;
    return best;
}

void clr_hls_to_aci(double* a, double* b, double* c) {
    clr_hls_to_rgb(a, b, c);
    clr_nearest_aci(a, b, c);
}

void clr_aci_to_rgb(double* a, double* b, double* c) {
    // The index is passed by value, so writing red over *a does no harm. A refused index leaves
    // all three values as they were, and the caller is not told.
    index_row(*a, a, b, c);
}

void clr_aci_to_hls(double* a, double* b, double* c) {
    // Without this check a refused index would be converted as if it were a red value.
    if (index_row(*a, a, b, c)) {
        clr_rgb_to_hls(a, b, c);
    }
}

void clr_aci_to_colour(int index, IndexColour* colour) {
    *colour = IndexColour{1, 1, 1, 1, 49};
    if (index >= 1 && index <= 6) {
        const double primaries[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
        colour->red = primaries[index - 1][0];
        colour->green = primaries[index - 1][1];
        colour->blue = primaries[index - 1][2];
        colour->cell = static_cast<std::int16_t>(4 * index - 3);
    } else if (index >= 10 && index <= 249) {
        // Indices 10 to 249 are 24 hues of ten entries. The last digit picks one of five
        // brightnesses, and an odd digit halves the saturation. Index 35 has step 2 and digit 5,
        // so h = 0.5, brightness 0.5, cell 27 and colour (1, 0.75, 0.5).
        const int step = (index - 10) / 10;
        const int d = index % 10;
        const double s = d % 2 == 0 ? 1.0 : 0.5;
        colour->cell = static_cast<std::int16_t>(d % 2 == 0 ? step + 1 : step + 25);
        const double brightness[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
        colour->brightness = brightness[d / 2];
        const double h = step * 0.25;
        const int k = static_cast<int>(h);
        const double t = h - k;
        const double rising = 1 - s * (1 - t), falling = 1 - s * t, low = 1 - s;
        const double sectors[6][3] = {{1, rising, low},  {falling, 1, low}, {low, 1, rising},
                                      {low, falling, 1}, {rising, low, 1},  {1, low, falling}};
        colour->red = sectors[k][0];
        colour->green = sectors[k][1];
        colour->blue = sectors[k][2];
    } else if (index >= 250 && index <= 255) {
        colour->brightness = 0.33 + 0.134 * (index - 250);
    }
}

// Built once, with entry 0 left black. The reference is writable, so a change made through it also
// affects pal_nearest_entry. Index 35 is stored as 127, 95, 63.
StandardPalette& clr_standard_palette() {
    static StandardPalette palette = [] {
        StandardPalette made{};
        for (int i = 1; i < 256; ++i) {
            IndexColour colour;
            clr_aci_to_colour(i, &colour);
            made.red[i] = static_cast<unsigned char>(255 * colour.brightness * colour.red);
            made.green[i] = static_cast<unsigned char>(255 * colour.brightness * colour.green);
            made.blue[i] = static_cast<unsigned char>(255 * colour.brightness * colour.blue);
        }
        return made;
    }();
    return palette;
}

int pal_nearest_entry(double red, double green, double blue) {
    const StandardPalette& palette = clr_standard_palette();
    const int r = static_cast<int>(255 * red), g = static_cast<int>(255 * green),
              b = static_cast<int>(255 * blue);
    int best = 0;
    // 0x30000 is 196608, just above the largest possible distance, 3 x 255 x 255 = 195075, so for
    // channels of 0 to 1 some entry is always taken. Unlike clr_nearest_aci, this search includes
    // entry 0.
    int best_distance = 0x30000;
    for (int i = 0; i < 256; ++i) {
        const int dr = palette.red[i] - r, dg = palette.green[i] - g, db = palette.blue[i] - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
            if (distance == 0) break;
        }
    }
    return best;
}
