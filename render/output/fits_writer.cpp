// The FITS writer: one primary array of unsigned bytes, rows top first (FITS viewers show the
// first row at the bottom).
//
//   36 cards of 80 characters (one 2880-byte block): SIMPLE, BITPIX 8, NAXIS 2, NAXIS1 width,
//   NAXIS2 height, DATAMIN 0, DATAMAX 255, BZERO 0.0, BSCALE 1.0, HISTORY with the base name,
//   END and 25 blank cards; then width x height bytes, zero-padded to a multiple of 2880.
// Every card is cut to 80 characters, so a long base name cannot break the block.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/output/image_writers.h"

namespace {
constexpr std::size_t kCardSize = 80;
constexpr std::size_t kBlockSize = 2880;
constexpr int kCardsInHeader = 36;

// The text, cut or padded with blanks to one card.
void put_card(ImgwOutput& out, const char* text) {
    char card[kCardSize];
    std::memset(card, ' ', sizeof card);
    std::memcpy(card, text, std::min(std::strlen(text), kCardSize));
    out.put_bytes(card, sizeof card);
}
}  // namespace

WriterError imgw_fits(ImgwOutput& out, const PixelFetch& fetch) {
    const WriterError refused = imgw_check_image(fetch, 8, {8}, false, {});
    if (refused != WriterError::none) return refused;
    put_card(out, "SIMPLE  =                    T");
    put_card(out, "BITPIX  =                    8");
    put_card(out, "NAXIS   =                    2");
    char text[512];
    std::snprintf(text, sizeof text, "NAXIS1  =           %10d", fetch.width());
    put_card(out, text);
    std::snprintf(text, sizeof text, "NAXIS2  =           %10d", fetch.height());
    put_card(out, text);
    put_card(out, "DATAMIN =                    0");
    put_card(out, "DATAMAX =                  255");
    put_card(out, "BZERO   =                  0.0");
    put_card(out, "BSCALE  =                  1.0");
    std::snprintf(text, sizeof text, "HISTORY Created by Velmoran Orbel PIXOUT: %s",
                  out.base_name());
    put_card(out, text);
    put_card(out, "END");
    for (int card = 11; card < kCardsInHeader; ++card) put_card(out, "");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(fetch.width()));
    for (int row = 0; row < fetch.height() && !out.failed(); ++row) {
        imgw_little_endian_row(fetch, row, 1, bytes.data());
        out.put_bytes(bytes.data(), bytes.size());
    }
    const std::size_t data = static_cast<std::size_t>(fetch.width()) * fetch.height();
    out.put_zeros((kBlockSize - data % kBlockSize) % kBlockSize);
    return imgw_finish(out);
}
