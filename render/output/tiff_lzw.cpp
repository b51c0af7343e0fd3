// TIFF's LZW strip encoder: strings in an open-addressed table of 5003 entries keyed by
// (byte << 12) + prefix code, probed back by 5003 - h.
#include "render/output/tiff_lzw.h"

#include <limits>

namespace {
// Turns a strip into LZW codes by holding the longest string matched so far as a code and trying
// to extend it by the next byte. When the extension is not in the table, the held code is sent,
// the extension gets the next free code and matching begins again from that byte. encode_strip
// sets up the coding state itself, so one encoder can serve strip after strip.
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstCode = 258;
constexpr int kTableFull = 4094;
constexpr std::uint64_t kCheckGap = 10000;
constexpr int kMinWidth = 9;
constexpr int kMaxWidth = 12;
}  // namespace

// A negative key marks a free slot; real keys are at least 0. The codes need no clearing, as they
// are read only after a key has matched.
void TiffLzwEncoder::reset_table() {
    for (std::int32_t& key : keys_) key = -1;
    next_ = kFirstCode;
}

// The table starts again: the clear code at the present width, then 9 bits.
void TiffLzwEncoder::restart(std::vector<unsigned char>& out) {
    // The counts are cleared before the clear code goes out, so its bits count towards the new
    // table and out_bits_ is not zero when a ratio is taken.
    reset_table();
    ratio_ = 0;
    in_count_ = 0;
    out_bits_ = 0;
    put_code(kClearCode, out);
    width_ = kMinWidth;
    max_code_ = (1 << kMinWidth) - 1;
}

void TiffLzwEncoder::put_code(int code, std::vector<unsigned char>& out) {
    // At most 7 bits are left over from the last call, so with a 12-bit code the accumulator holds
    // no more than 19.
    bits_ = bits_ << width_ | static_cast<std::uint32_t>(code);
    bit_count_ += width_;
    out_bits_ += static_cast<std::uint64_t>(width_);
    while (bit_count_ >= 8) {
        bit_count_ -= 8;
        out.push_back(static_cast<unsigned char>(bits_ >> bit_count_));
    }
    bits_ &= (1u << bit_count_) - 1;
}

void TiffLzwEncoder::encode_strip(const unsigned char* bytes, std::size_t count,
                                  std::vector<unsigned char>& out) {
    bits_ = 0;
    bit_count_ = 0;
    width_ = kMinWidth;
    max_code_ = (1 << kMinWidth) - 1;
    check_point_ = kCheckGap;
    ratio_ = 0;
    in_count_ = 0;
    out_bits_ = 0;
    // An empty strip is the end code alone: 257 in 9 bits gives the bytes 0x80 0x80.
    if (count == 0) {
        put_code(kEndCode, out);
    } else {
        reset_table();
        put_code(kClearCode, out);
        int matched = bytes[0];
        in_count_ = 1;
        for (std::size_t i = 1; i < count; ++i) {
            const int c = bytes[i];
            ++in_count_;
            const std::int32_t key = (c << 12) + matched;
            int h = (c << 4) ^ matched;
            // The hash is below 4096 and needs no reduction. 5003 is prime, so the step reaches
            // every slot, and at most 3836 strings are stored, so the probe ends. A hash of 0
            // would give a step of 5003, back to the same slot, hence 1.
            const int step = h == 0 ? 1 : kHashSize - h;
            bool found = false;
            while (keys_[h] >= 0) {
                if (keys_[h] == key) {
                    matched = codes_[h];
                    found = true;
                    break;
                }
                if ((h -= step) < 0) h += kHashSize;
            }
            if (found) continue;
            put_code(matched, out);
            keys_[h] = key;
            codes_[h] = static_cast<std::uint16_t>(next_++);
            matched = c;
            if (next_ == kTableFull) {
                // The byte in matched survives the restart and becomes the first string under the
                // new table.
                restart(out);
                continue;
            }
            if (in_count_ >= check_point_) {
                check_point_ = in_count_ + kCheckGap;
                std::uint64_t ratio = 0;
                // The ratio is input bytes per output bit with 8 fraction bits: 10000 bytes in
                // 40000 bits give 64. For larger counts the shift moves to the divisor.
                if (in_count_ < (1u << 23)) {
                    ratio = (in_count_ << 8) / out_bits_;
                } else {
                    ratio = (out_bits_ >> 8) == 0 ? std::numeric_limits<std::int32_t>::max()
                                                  : in_count_ / (out_bits_ >> 8);
                }
                if (ratio > ratio_) {
                    ratio_ = ratio;
                } else {
                    restart(out);
                    continue;
                }
            }
            if (next_ > max_code_ && width_ < kMaxWidth) {
                ++width_;
                max_code_ = (1 << width_) - 1;
            }
        }
        // The loop sends a code only when a string fails to grow, so the last match is still held
        // here.
        put_code(matched, out);
        put_code(kEndCode, out);
    }
    if (bit_count_ > 0) out.push_back(static_cast<unsigned char>(bits_ << (8 - bit_count_)));
    bits_ = 0;
    bit_count_ = 0;
}
