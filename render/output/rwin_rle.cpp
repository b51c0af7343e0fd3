// RLE8 and RLE4 run-length rows of .bmp files expanded into a child's bottom-up rows. The
// output position runs on through a row's padding; expansion stops at the end of the input,
// at the end-of-bitmap escape, or when the position reaches the end of the pixel buffer.
#include "render/output/rwin.h"

namespace {

class RleOutput {
  public:
    RleOutput(RenderChild& child, bool nibbles)
        : pixels_(child.pixels),
          row_bytes_(static_cast<std::size_t>(child.bytes_per_row)),
          total_(row_bytes_ * static_cast<std::size_t>(child.height)),
          nibbles_(nibbles) {}

    // False once the position has left the buffer.
    bool put(unsigned value) {
        const std::size_t at = row_ * row_bytes_ + (nibbles_ ? x_ / 2 : x_);
        if (at >= total_) return false;
        if (!nibbles_) {
            pixels_[at] = static_cast<unsigned char>(value);
        } else if (x_ % 2 == 0) {
            pixels_[at] = static_cast<unsigned char>((pixels_[at] & 0x0F) | (value << 4));
        } else {
            pixels_[at] = static_cast<unsigned char>((pixels_[at] & 0xF0) | (value & 0x0F));
        }
        ++x_;
        return true;
    }
    void next_row() {
        ++row_;
        x_ = 0;
    }
    void move(unsigned right, unsigned up) {
        x_ += right;
        row_ += up;
    }
    bool inside() const { return row_ * row_bytes_ < total_; }

  private:
    unsigned char* pixels_;
    std::size_t row_bytes_, total_;
    bool nibbles_;
    std::size_t row_ = 0, x_ = 0;
};

// The pixel `i` of a run whose value byte is `value`: RLE4 alternates its two nibbles.
unsigned run_pixel(unsigned value, std::size_t i, bool nibbles) {
    if (!nibbles) return value;
    return i % 2 == 0 ? value >> 4 : value & 0x0F;
}

}  // namespace

void rwin_expand_rle(RenderChild& child, const unsigned char* bytes, std::size_t count) {
    const bool nibbles = child.header.compression == 2;
    child.header.compression = 0;
    if (child.pixels == nullptr) return;
    RleOutput out(child, nibbles);
    std::size_t at = 0;
    while (at + 2 <= count && out.inside()) {
        const unsigned first = bytes[at], second = bytes[at + 1];
        at += 2;
        if (first > 0) {
            for (std::size_t i = 0; i < first; ++i) {
                if (!out.put(run_pixel(second, i, nibbles))) return;
            }
        } else if (second == 0) {
            out.next_row();
        } else if (second == 1) {
            return;
        } else if (second == 2) {
            if (at + 2 > count) return;
            out.move(bytes[at], bytes[at + 1]);
            at += 2;
        } else {
            // An absolute run of `second` pixels, its bytes padded to 16 bits.
            const std::size_t run_bytes = nibbles ? (second + 1) / 2 : second;
            for (std::size_t i = 0; i < second; ++i) {
                const std::size_t from = at + (nibbles ? i / 2 : i);
                if (from >= count) return;
                if (!out.put(run_pixel(bytes[from], i, nibbles))) return;
            }
            at += (run_bytes + 1) / 2 * 2;
        }
    }
}
