// GIF LZW decoding: the image data of files made by netpbm's pamtogif decoded to the colours
// giftopnm reads, and bad codes refused with their message.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "render/output/gif_lzw_decoder.h"
#include "render/output/tests/output_host.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

using GifLzwTest = OutputHostTest;

struct Decoded {
    std::vector<int> indices;
    int last = 0;  // what ended it: -2 the end code, -1 bad data
};

Decoded decode(const std::string& data, int min_code_size) {
    std::FILE* file = fmemopen(const_cast<char*>(data.data()), data.size(), "rb");
    GifDecoder decoder;
    EXPECT_TRUE(gif_lzw_init(decoder, file, min_code_size));
    Decoded out;
    while ((out.last = gif_lzw_read(decoder)) >= 0 && out.indices.size() < 1000000) {
        out.indices.push_back(out.last);
    }
    std::fclose(file);
    return out;
}

TEST_F(GifLzwTest, DecodesWhatPamtogifWrote) {
    quill::testing::TempDir dir;
    // 120 x 90 pixels of 200 colours in little repetition: the codes widen to 12 bits, the
    // table fills and the encoder clears it.
    std::string ppm = "P6\n120 90\n255\n";
    for (int i = 0; i < 120 * 90; ++i) {
        const int c = (i * 7 + i / 120 * 3 + i * i % 13) % 200;
        ppm += {static_cast<char>(c), static_cast<char>(255 - c), static_cast<char>(c / 2)};
    }
    const std::string source = dir.write("in.ppm", ppm);
    ASSERT_EQ(quill::testing::run_command("pamtogif '" + source + "' > '" + dir.path("in.gif") +
                                          "' 2>/dev/null")
                  .status,
              0);
    dir.leave("in.gif");
    const auto gif = quill::testing::run_command("cat '" + dir.path("in.gif") + "'");
    const auto theirs = quill::testing::run_command("giftopnm '" + dir.path("in.gif") + "'");
    ASSERT_EQ(theirs.status, 0);
    // pamtogif writes no extension: header, screen, global table, then the image descriptor.
    const std::string& bytes = gif.output;
    const int packed = static_cast<unsigned char>(bytes[10]);
    const std::size_t at = 13 + 3 * (2u << (packed & 7));
    ASSERT_EQ(bytes[at], ',');
    const int min_code_size = bytes[at + 10];
    const Decoded ours = decode(bytes.substr(at + 11), min_code_size);
    EXPECT_EQ(ours.last, -2);
    ASSERT_EQ(ours.indices.size(), 120u * 90u);
    const std::string pixels = theirs.output.substr(theirs.output.size() - 3 * 120 * 90);
    for (std::size_t i = 0; i < ours.indices.size(); ++i) {
        const std::size_t entry = 13 + 3 * static_cast<std::size_t>(ours.indices[i]);
        ASSERT_EQ(bytes.substr(entry, 3), pixels.substr(3 * i, 3)) << "pixel " << i;
    }
}

// Codes of 3 bits packed least significant bit first, in one sub-block and the terminator.
std::string stream_of(const std::vector<int>& codes) {
    std::string data;
    unsigned bits = 0;
    int count = 0;
    for (int code : codes) {
        bits |= static_cast<unsigned>(code) << count;
        count += 3;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) data += static_cast<char>(bits);
    return std::string(1, static_cast<char>(data.size())) + data + std::string(1, '\0');
}

TEST_F(GifLzwTest, KnownAndRefusedCodes) {
    // Code size 2: clear 4, end 5, first free 6. "1, 6" repeats 1: 1 1 1.
    EXPECT_EQ(decode(stream_of({4, 1, 6, 5}), 2).indices, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(decode(stream_of({4, 2, 0, 6, 5}), 2).indices, (std::vector<int>{2, 0, 2, 0}));
    // A code above the next free one, and a first code that is no literal.
    for (const auto& codes : {std::vector<int>{4, 1, 7}, std::vector<int>{4, 6}}) {
        fake_host().alerts.clear();
        EXPECT_EQ(decode(stream_of(codes), 2).last, -1);
        ASSERT_EQ(fake_host().alerts.size(), 1u);
        EXPECT_EQ(fake_host().alerts[0], rnd_message(76, 18));
    }
    // Data that ends within a code after the terminator.
    fake_host().alerts.clear();
    EXPECT_EQ(decode(stream_of({4, 1}), 2).last, -1);
    ASSERT_FALSE(fake_host().alerts.empty());
    EXPECT_EQ(fake_host().alerts.back(), rnd_message(76, 16));
}

}  // namespace
