// The LZW encoder of TIFF strips (compression 5): codes most significant bit first, 9 to 12 bits
// wide, clear 256, end 257, first string code 258.
//
// The width grows as soon as the table holds a code that no longer fits ("early change": after
// code 511 is added the next code goes out at 10 bits), where GIF's encoder waits until one
// more code has gone out at the old width; the two are kept apart for that reason. The table
// starts again (clear code) when code 4093 has been added, and whenever the compression ratio,
// checked every 10000 input bytes, did not improve since the last check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TiffLzwEncoder {
  public:
    // Appends the codes of one strip of `count` bytes (a clear code first, the end code last,
    // the last byte filled with zero bits) to `out`.
    void encode_strip(const unsigned char* bytes, std::size_t count,
                      std::vector<unsigned char>& out);

    // The most bytes a strip of `count` input bytes can take.
    static std::size_t worst_case(std::size_t count) { return count + count / 2 + 16; }

  private:
    void reset_table();
    void restart(std::vector<unsigned char>& out);
    void put_code(int code, std::vector<unsigned char>& out);

    static constexpr int kHashSize = 5003;
    std::int32_t keys_[kHashSize];
    std::uint16_t codes_[kHashSize];
    int width_ = 9;
    int max_code_ = 511;
    int next_ = 258;
    std::uint32_t bits_ = 0;
    int bit_count_ = 0;
    std::uint64_t in_count_ = 0;  // input bytes since the last start of the table
    std::uint64_t out_bits_ = 0;  // bits written since then
    std::uint64_t check_point_ = 0;
    std::uint64_t ratio_ = 0;
};
