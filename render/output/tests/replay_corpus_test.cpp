// Corpus loops under the sanitizers: every truncation and seeded byte changes of GIF image data
// and of Targa files, each decoded to its end, and of whole GIF, Targa and TIFF files replayed
// onto a 24-bit and an 8-bit device; every case ends cleanly, shown or refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "render/output/gif_lzw_decoder.h"
#include "render/output/targa_reader.h"
#include "render/output/tests/output_host.h"
#include "render/output/tests/picture_device.h"
#include "render/output/tiff_handlers.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

using ReplayCorpusTest = OutputHostTest;

// A picture of some runs and some noise, made into a file by a netpbm converter.
std::string made_by(const std::string& converter, quill::testing::TempDir& dir) {
    std::string ppm = "P6\n40 12\n255\n";
    for (int i = 0; i < 40 * 12; ++i) {
        // At most 33 x 4 colours, so that every converter can map them.
        const int c = i % 40 < 15 ? 90 : (i * 37) % 32 * 8;
        ppm += {static_cast<char>(c), static_cast<char>(c / 3), static_cast<char>(i / 40 % 4 * 60)};
    }
    const std::string source = dir.write("corpus.ppm", ppm);
    const auto made = quill::testing::run_command(converter + " '" + source + "' 2>/dev/null");
    EXPECT_EQ(made.status, 0) << converter;
    return made.output;
}

// Every truncation, then `changes` copies with a few bytes set by a fixed generator.
template <typename Decode>
void each_mutation(const std::string& original, std::size_t first, int changes, Decode decode) {
    for (std::size_t length = 0; length < original.size(); ++length) {
        decode(original.substr(0, length));
    }
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < changes; ++i) {
        std::string mutated = original;
        for (int k = 1 + static_cast<int>(next() >> 16) % 3; k > 0; --k) {
            const std::size_t at = first + (next() >> 8) % (mutated.size() - first);
            mutated[at] = static_cast<char>(next() >> 24);
        }
        decode(mutated);
    }
}

TEST_F(ReplayCorpusTest, GifImageData) {
    quill::testing::TempDir dir;
    const std::string gif = made_by("pamtogif", dir);
    ASSERT_GT(gif.size(), 13u);
    const std::size_t at = 13 + 3 * (2u << (static_cast<unsigned char>(gif[10]) & 7));
    ASSERT_EQ(gif[at], ',');
    const int min_code_size = gif[at + 10];
    const std::string data = gif.substr(at + 11);
    each_mutation(data, 0, 3000, [&](const std::string& bytes) {
        std::FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
        if (file == nullptr) return;  // the empty truncation
        GifDecoder decoder;
        ASSERT_TRUE(gif_lzw_init(decoder, file, min_code_size));
        long pixels = 0;
        while (gif_lzw_read(decoder) >= 0) ++pixels;
        EXPECT_LE(pixels, 8L * static_cast<long>(bytes.size()) * 4096L);
        std::fclose(file);
    });
}

TEST_F(ReplayCorpusTest, TargaFiles) {
    quill::testing::TempDir dir;
    for (const char* converter : {"pamtotga -rgb", "pamtotga -cmap", "pamtotga -rgb -norle"}) {
        const std::string tga = made_by(converter, dir);
        each_mutation(tga, 0, 1500, [&](const std::string& bytes) {
            std::FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
            if (file == nullptr) return;
            TgaHeader header;
            if (tga_read_header(file, header) && tga_kind_ok(header) && tga_run_length(header)) {
                const int bytes_per_pixel = tga_pixel_bytes(header);
                std::vector<unsigned char> row(static_cast<std::size_t>(header.width) *
                                               bytes_per_pixel);
                if (header.map_type == 1) {
                    std::fseek(file, header.map_length * ((header.map_entry_bits + 7) / 8),
                               SEEK_CUR);
                }
                TgaRleReader reader;
                ASSERT_TRUE(tga_rle_init(reader, file));
                for (int y = 0; y < header.height &&
                                tga_rle_read(reader, row.data(), header.width, bytes_per_pixel);
                     ++y) {
                }
                tga_rle_free(reader);
            }
            std::fclose(file);
        });
    }
}

// Whole files through the readers: headers, colour maps, run-length packets, LZW data and TIFF
// directories changed; nothing is written outside the device's picture.
TEST_F(ReplayCorpusTest, ReplayedFiles) {
    quill::testing::TempDir dir;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);  // where libtiff's reports are logged
    tiff_handlers_install();
    struct Kind {
        const char* converter;
        const char* extension;
        int (*reader)(const char*, int, int, int, int);
        int changes;
    };
    for (const Kind& kind : {Kind{"pamtogif", "gif", replay_gif, 400},
                             Kind{"pamtogif -interlace", "gif", replay_gif, 200},
                             Kind{"pamtotga -cmap", "tga", replay_tga, 300},
                             Kind{"pamtotga -rgb", "tga", replay_tga, 300},
                             Kind{"pnmtotiff -lzw", "tif", replay_tiff, 300},
                             Kind{"pnmtotiff -truecolor -packbits", "tif", replay_tiff, 300}}) {
        SCOPED_TRACE(kind.converter);
        const std::string original = made_by(kind.converter, dir);
        const std::string file = std::string("case.") + kind.extension;
        const std::string name = dir.path("case");
        std::uint32_t run = 0;
        each_mutation(original, 0, kind.changes, [&](const std::string& bytes) {
            dir.write(file, bytes);
            picture_device() = PictureDevice{};
            picture_device().bytes = ++run % 2 == 0 ? 3 : 1;
            picture_device().width = 32;
            picture_device().height = 8;
            picture_device().open();
            replay_request() = ReplayRequest{};
            kind.reader(name.c_str(), 0, 0, 32, 8);
            EXPECT_EQ(picture_device().outside, 0);
        });
    }
    tiff_handlers_remove();
    ASSERT_EQ(chdir(here), 0);
    dir.leave("case.err");
    dir.leave("tiff.err");
}

}  // namespace
