// Small files that declare the largest image: each decoder refuses or decodes them without an
// allocation larger than a small multiple of the file plus a few rows, as the sanitizer's
// allocation hook sees every malloc and operator new (libtiff's included).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/endian.h"
#include "programs/pixtrel/tests/image_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace pixtrel::testing {
namespace {

constexpr int kSide = 16384;  // 16384 x 16384 is the largest matrix

// The largest single allocation while `watching`.
bool watching = false;
std::size_t largest = 0;

void note_allocation(const volatile void*, std::size_t size) {
    if (watching) largest = std::max(largest, size);
}
void note_free(const volatile void*) {}

// The largest allocation `body` makes.
template <class Body>
std::size_t largest_allocation(Body&& body) {
    largest = 0;
    watching = true;
    body();
    watching = false;
    return largest;
}

// A 130-byte PCX: 8 bits, one plane, 16384 x 16384, two bytes of data.
std::string huge_pcx() {
    std::string pcx(128, '\0');
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    platform::store_le16(reinterpret_cast<std::uint8_t*>(pcx.data()) + 8, kSide - 1);
    platform::store_le16(reinterpret_cast<std::uint8_t*>(pcx.data()) + 10, kSide - 1);
    pcx[65] = 1;
    platform::store_le16(reinterpret_cast<std::uint8_t*>(pcx.data()) + 66, kSide);
    return pcx + "\xFF\x07";
}

// A 124-byte TIFF: 16384 x 16384 grey at 8 bits in one uncompressed strip, two bytes of data.
std::string huge_tiff() {
    struct Tag {
        std::uint16_t id, type;
        std::uint32_t value;
    };
    const Tag tags[] = {
        {256, 4, kSide}, {257, 4, kSide}, {258, 3, 8},
        {259, 3, 1},     {262, 3, 1},     {273, 4, 122},
        {277, 3, 1},     {278, 4, kSide}, {279, 4, kSide * kSide},
    };
    std::string tiff(122, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(tiff.data());
    bytes[0] = 'I', bytes[1] = 'I', bytes[2] = 42;
    platform::store_le32(bytes + 4, 8);
    platform::store_le16(bytes + 8, 9);
    std::uint8_t* entry = bytes + 10;
    for (const Tag& tag : tags) {
        platform::store_le16(entry, tag.id);
        platform::store_le16(entry + 2, tag.type);
        platform::store_le32(entry + 4, 1);
        if (tag.type == 3) {
            platform::store_le16(entry + 8, static_cast<std::uint16_t>(tag.value));
        } else {
            platform::store_le32(entry + 8, tag.value);
        }
        entry += 12;
    }
    return tiff + "\x01\x02";
}

// A 35-byte GIF 87a: 16384 x 16384 with a two-colour map, whose data is a clear code and the
// end code.
std::string huge_gif() {
    std::string gif = "GIF87a";
    const auto put16 = [&](int v) {
        gif += static_cast<char>(v & 0xFF);
        gif += static_cast<char>(v >> 8);
    };
    put16(kSide);
    put16(kSide);
    gif += '\x80';  // a global map of two entries
    gif += '\0';
    gif += '\0';
    gif += std::string("\0\0\0\xFF\xFF\xFF", 6);
    gif += ',';
    put16(0);
    put16(0);
    put16(kSide);
    put16(kSide);
    gif += '\0';
    gif += '\x02';      // minimum code size 2: clear 4, end 5, codes of 3 bits
    gif += "\x01\x2C";  // one byte: 100 101 (clear, end), least significant bits first
    gif += '\0';        // no more data
    gif += ';';
    return gif;
}

class AllocationTest : public ImageTest {
  protected:
    void SetUp() override {
#if !defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the allocation hook needs AddressSanitizer";
#else
        static const int installed =
            __sanitizer_install_malloc_and_free_hooks(note_allocation, note_free);
        ASSERT_NE(installed, 0);
        ImageTest::SetUp();
#endif
    }
};

TEST_F(AllocationTest, SmallFilesDeclaringTheLargestImageAllocateLittle) {
    struct Case {
        const char* name;
        std::string bytes;
        std::function<int(const std::string&)> decode;
    };
    const Case cases[] = {
        {"huge.pcx", huge_pcx(), [this](const std::string& n) { return decode_pcx(n); }},
        {"huge.tif", huge_tiff(), [this](const std::string& n) { return decode_tiff(n); }},
        {"huge.gif", huge_gif(), [this](const std::string& n) { return decode_gif(n); }},
    };
    for (const Case& c : cases) {
        dir_.write(c.name, c.bytes);
        pxt_reset_image();
        // What a decoder may take: a small multiple of the file, a row of the matrix and the
        // line and read buffers of the formats, a few rows wide.
        const std::size_t limit = 64 * c.bytes.size() + 8 * kSide;
        const std::size_t used = largest_allocation([&] { c.decode(c.name); });
        EXPECT_LE(used, limit) << c.name << " (" << c.bytes.size() << " bytes)";
    }
}

}  // namespace
}  // namespace pixtrel::testing
