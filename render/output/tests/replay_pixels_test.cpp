// The replay readers' pixel conversions, gamma tables, power function and the fitting of a
// built palette behind the host's reserved entries.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "render/output/tests/output_host.h"

namespace {

using ReplayPixelsTest = OutputHostTest;
using Bytes = std::vector<int>;

// The row is sized for the wider of the two pixel forms, since the conversion works inside one
// buffer: two 1-byte pixels becoming 4-byte ones need 8 bytes, not 2. The second resize cuts the
// row to the converted pixels, so leftover input bytes don't reach the comparison.
Bytes converted(Bytes in, int count, int bytes_in, int bytes_out) {
    std::vector<unsigned char> row(in.begin(), in.end());
    row.resize(static_cast<std::size_t>(count) * std::max(bytes_in, bytes_out));
    pix_convert_row(row.data(), count, bytes_in, bytes_out);
    row.resize(static_cast<std::size_t>(count) * bytes_out);
    return Bytes(row.begin(), row.end());
}

TEST_F(ReplayPixelsTest, RowsConvertInPlace) {
    // 0x7C00 pure red, 0x03E0 pure green, 0x001F pure blue, 0x4210 (16, 16, 16) in 5 bits.
    const Bytes rgb555 = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42};
    for (auto [in, count, from, to, expected] : {
             // Three-byte pixels come out blue, green, red. A 5-bit part is multiplied by 8, so 31
             // gives 248 and 16 gives 128. Going to four bytes adds a 0, and going from four to
             // three drops the fourth byte whatever it holds, here 9.
             std::tuple{Bytes{7, 200}, 2, 1, 3, Bytes{7, 7, 7, 200, 200, 200}},
             std::tuple{Bytes{7, 200}, 2, 1, 4, Bytes{7, 7, 7, 0, 200, 200, 200, 0}},
             std::tuple{rgb555, 4, 2, 3, Bytes{0, 0, 248, 0, 248, 0, 248, 0, 0, 128, 128, 128}},
             std::tuple{rgb555, 2, 2, 4, Bytes{0, 0, 248, 0, 0, 248, 0, 0}},
             std::tuple{Bytes{1, 2, 3, 4, 5, 6}, 2, 3, 4, Bytes{1, 2, 3, 0, 4, 5, 6, 0}},
             std::tuple{Bytes{1, 2, 3, 9, 4, 5, 6, 9}, 2, 4, 3, Bytes{1, 2, 3, 4, 5, 6}},
         }) {
        EXPECT_EQ(converted(in, count, from, to), expected) << from << " to " << to;
    }
}

TEST_F(ReplayPixelsTest, IndicesExpandThroughTheTable) {
    std::vector<unsigned char> table(256 * 3);
    for (int i = 0; i < 256; ++i) {
        table[3 * i] = static_cast<unsigned char>(i);
        table[3 * i + 1] = static_cast<unsigned char>(255 - i);
        table[3 * i + 2] = 9;
    }
    // Three indices packed at the front of a row long enough for three 3-byte pixels. Writing the
    // first pixel before the second index was read would replace 250 with 253, so the expected
    // bytes also prove the order of work.
    std::vector<unsigned char> row = {2, 250, 0, 0, 0, 0, 0, 0, 0};
    pix_expand_indices(row.data(), table.data(), 3, 3);
    EXPECT_EQ(Bytes(row.begin(), row.end()), (Bytes{2, 253, 9, 250, 5, 9, 0, 255, 9}));
}

TEST_F(ReplayPixelsTest, GammaTables) {
    GammaTables tables;
    gamma_build_tables(tables);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(tables.forward[i], static_cast<int>(std::pow(i / 255.0, 1 / 1.7) * 255 + 0.5));
        // The inverse curve reaches 255 at 248 rather than at 255, and the entries from 249 up
        // stay there.
        const int inverse = i < 249 ? static_cast<int>(std::pow(i / 248.0, 1.7) * 255 + 0.5) : 255;
        EXPECT_EQ(tables.inverse[i], inverse) << i;
    }
    EXPECT_EQ(tables.forward[0], 0);
    EXPECT_EQ(tables.inverse[248], 255);
}

TEST_F(ReplayPixelsTest, PowerFunction) {
    for (auto [base, exponent, expected] :
         {std::tuple{0.0, 2.5, 0.0}, std::tuple{0.0, 0.0, 1.0}, std::tuple{-2.0, 3.0, -8.0},
          std::tuple{-2.0, 2.0, 4.0}, std::tuple{4.0, 0.5, 2.0}}) {
        EXPECT_DOUBLE_EQ(mth_pow(base, exponent), expected) << base << " " << exponent;
    }
    // A negative base is accepted with a whole exponent, as in the cases above; with a fractional
    // one the call ends in an error that rnd_guard reports as 3.
    EXPECT_EQ(rnd_guard([] { mth_pow(-2.0, 0.5); }), 3);
}

struct PaletteArrays {
    unsigned char red[256] = {}, green[256] = {}, blue[256] = {};
};

TEST_F(ReplayPixelsTest, ABuiltPaletteFitsBehindTheReservedEntries) {
    PaletteArrays p;
    // Five entries: 1 and 2 lie 1 apart, 3 and 4 lie 2 apart; the rest far from each other.
    const int entries[5][3] = {{0, 0, 0}, {100, 0, 0}, {101, 0, 0}, {0, 200, 0}, {0, 202, 0}};
    for (int i = 0; i < 5; ++i) {
        p.red[i] = static_cast<unsigned char>(entries[i][0]);
        p.green[i] = static_cast<unsigned char>(entries[i][1]);
        p.blue[i] = static_cast<unsigned char>(entries[i][2]);
    }
    // The merge rewrites the arrays it is given, so the second call needs its own unmerged
    // palette.
    PaletteArrays roomy = p;
    // Sixteen entries go in front, so 16 + 5 = 21 are in use and built entry 2 moves to 18, entry
    // 4 to 20.
    EXPECT_EQ(pal_merge_reserved(roomy.red, roomy.green, roomy.blue, 5, 256), 21);
    EXPECT_EQ(roomy.red[16 + 2], 101);
    EXPECT_EQ(roomy.green[16 + 4], 202);
    // Room for three: entry 1 (nearest to 2) goes first, then entry 3 (nearest to 4).
    EXPECT_EQ(pal_merge_reserved(p.red, p.green, p.blue, 5, 19), 19);
    EXPECT_EQ((Bytes{p.red[16], p.red[17], p.green[18]}), (Bytes{0, 101, 202}));
}

}  // namespace
