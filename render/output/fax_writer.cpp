// The Group 3 fax writer: one-dimensional Modified Huffman rows of ITU-T T.4.
//
// Four all-white rows, then every image row top first; each row alternates runs of white and
// black pixels starting with white (a white run of 0 where the row starts black) and ends with
// the end-of-line code; six more end-of-line codes close the page. The image's 1 pixels are
// white. Bits fill bytes most significant first, or least significant first when reversed.

#include "render/output/fax_codes.h"
#include "render/output/image_writers.h"

namespace {
constexpr int kLeadingWhiteRows = 4;
constexpr int kClosingEndOfLines = 6;
constexpr int kLargestMakeUp = 2560;

class FaxBits {
  public:
    FaxBits(ImgwOutput& out, bool reversed) : out_(out), reversed_(reversed) {}

    void put(const char* code) {
        for (const char* bit = code; *bit != '\0'; ++bit) {
            const int value = *bit == '1' ? 1 : 0;
            byte_ |= reversed_ ? value << count_ : value << (7 - count_);
            if (++count_ == 8) {
                out_.put_byte(byte_);
                byte_ = count_ = 0;
            }
        }
    }
    void finish() {
        if (count_ > 0) out_.put_byte(byte_);
        byte_ = count_ = 0;
    }

  private:
    ImgwOutput& out_;
    bool reversed_;
    int byte_ = 0, count_ = 0;
};

// The make-up code of a run of 64 x (index + 1), 64..2560.
const char* make_up_code(int index, bool white) {
    if (index >= 27) return kFaxExtendedMakeUp[index - 27];
    return white ? kFaxWhiteMakeUp[index] : kFaxBlackMakeUp[index];
}

void put_run(FaxBits& bits, int length, bool white) {
    int rest = length;
    while (rest > kLargestMakeUp) {
        bits.put(kFaxExtendedMakeUp[12]);
        rest -= kLargestMakeUp;
    }
    if (rest >= 64) bits.put(make_up_code(rest / 64 - 1, white));
    bits.put(white ? kFaxWhiteTerminating[rest % 64] : kFaxBlackTerminating[rest % 64]);
}
}  // namespace

WriterError imgw_fax(ImgwOutput& out, bool reversed_bits, const PixelFetch& fetch) {
    const WriterError refused = imgw_check_image(fetch, 1, {1}, false, {});
    if (refused != WriterError::none) return refused;
    FaxBits bits(out, reversed_bits);
    const int width = fetch.width();
    for (int row = 0; row < kLeadingWhiteRows; ++row) {
        put_run(bits, width, true);
        bits.put(kFaxEndOfLine);
    }
    for (int row = 0; row < fetch.height() && !out.failed(); ++row) {
        bool white = true;
        int col = 0;
        while (col < width) {
            const std::uint32_t wanted = white ? 1u : 0u;
            int run = 0;
            while (col + run < width && fetch.pixel(col + run, row) == wanted) ++run;
            put_run(bits, run, white);
            col += run;
            white = !white;
        }
        bits.put(kFaxEndOfLine);
    }
    for (int i = 0; i < kClosingEndOfLines; ++i) bits.put(kFaxEndOfLine);
    bits.finish();
    return imgw_finish(out);
}
