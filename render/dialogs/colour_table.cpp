// The dialog colour table and the standard colour-index table behind it.
//
// Standard layout: 0 black; 1..7 red, yellow, green, cyan, blue, magenta, white; 8 and 9 white;
// 10..249 24 hues of 15 degrees, ten rows each at values 255, 165, 127, 76, 38 (two rows a
// value: fully, then half saturated); 250..255 greys.
#include <cmath>

#include "render/dialogs/rdlg.h"

namespace {
using Table = unsigned char[256][3];

// The share (0..1) of channel `n` (5 red, 3 green, 1 blue) in the fully saturated hue of
// `degrees` at value 1.
double hue_share(int n, int degrees) {
    const double k = std::fmod(n + degrees / 60.0, 6.0);
    return 1.0 - std::fmax(0.0, std::fmin(std::fmin(k, 4.0 - k), 1.0));
}

// V x share, rounded down; the two products of V 165 at share 0.75 are kept rounded up, as the
// host's table has them.
unsigned char channel(double product) {
    if (product == 123.75 || product == 144.375) {
        return static_cast<unsigned char>(std::ceil(product));
    }
    return static_cast<unsigned char>(std::floor(product));
}

void build(Table& table) {
    const unsigned char primaries[10][3] = {{0, 0, 0},       {255, 0, 0},     {255, 255, 0},
                                            {0, 255, 0},     {0, 255, 255},   {0, 0, 255},
                                            {255, 0, 255},   {255, 255, 255}, {255, 255, 255},
                                            {255, 255, 255}};
    for (int row = 0; row < 10; ++row) {
        for (int c = 0; c < 3; ++c) table[row][c] = primaries[row][c];
    }
    const double values[5] = {255, 165, 127, 76, 38};
    for (int hue = 0; hue < 24; ++hue) {
        for (int j = 0; j < 10; ++j) {
            const double v = values[j / 2];
            const int channels[3] = {5, 3, 1};
            for (int c = 0; c < 3; ++c) {
                const double share = hue_share(channels[c], 15 * hue);
                table[10 + 10 * hue + j][c] =
                    channel(j % 2 == 0 ? v * share : v * (1.0 + share) / 2.0);
            }
        }
    }
    const unsigned char greys[6] = {84, 118, 152, 186, 220, 255};
    for (int i = 0; i < 6; ++i) {
        for (int c = 0; c < 3; ++c) table[250 + i][c] = greys[i];
    }
}

struct DialogColourTable {
    double rows[256][3];
    DialogColourTable() {
        const Table& standard = clr_standard_index_table();
        for (int row = 0; row < 256; ++row) {
            for (int c = 0; c < 3; ++c) rows[row][c] = standard[row][c] / 255.0;
        }
    }
};

DialogColourTable& dialog_colour_table() {
    static DialogColourTable table;
    return table;
}
}  // namespace

const unsigned char (&clr_standard_index_table())[256][3] {
    static Table table;
    static const bool built = (build(table), true);
    (void)built;
    return table;
}

void clr_table_row(int index, double* red, double* green, double* blue) {
    const double* row = dialog_colour_table().rows[index];
    *red = row[0];
    *green = row[1];
    *blue = row[2];
}

void clr_table_set_row(int index, double red, double green, double blue) {
    double* row = dialog_colour_table().rows[index];
    row[0] = red;
    row[1] = green;
    row[2] = blue;
}
