// The file-output device driven through its requests as the output layer sends them: set-up
// and its refusals, the image buffer's rows and runs, the stores (the 1-bit one an ordered
// dither), the palette, the file name exchange, the writer at the end of the image (the file
// read back by netpbm), a refused image and a failed write that delete the file, and the
// options read from the drawing's record.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "render/output/file_output.h"
#include "render/output/file_output_state.h"
#include "render/output/tests/output_host.h"
#include "render/output/tests/picture_device.h"
#include "testing/file_size_limit.h"
#include "testing/temp_dir.h"

namespace {

// The standard 8 x 8 ordered-dither matrix, as the test knows it.
int bayer(int row, int col) {
    static const int matrix[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    return matrix[row % 8][col % 8];
}

class FileOutputTest : public OutputHostTest {
  protected:
    void SetUp() override {
        OutputHostTest::SetUp();
        fout_request(release());
        image_file_options() = ImageFileOptions{};
        host().alerts.clear();
    }
    void TearDown() override {
        fout_request(release());
        OutputHostTest::TearDown();
    }
    unsigned char* release() {
        drq_set_word(request(), 0, DRQ_RELEASE);
        return request();
    }
    // Options as c:rfileopt leaves them: format, size, depths.
    void options(int format, int width, int height, int render_depth, int file_depth, bool grey) {
        ImageFileOptions& o = image_file_options();
        o = ImageFileOptions{};
        o.format = static_cast<std::int16_t>(format);
        o.width = width, o.height = height, o.aspect = 10000;
        o.render_depth = render_depth, o.file_depth = file_depth, o.grey = grey ? 1 : 0;
        o.compression = 1;
        o.tag = kImageFileOptionsTag;
    }
    int send(int opcode, int flags = 0) {
        drq_set_word(request(), 0, opcode);
        drq_set_word(request(), 2, flags);
        fout_request(request());
        return static_cast<std::uint16_t>(drq_word(request(), 2));
    }
    // DRQ_WRITE_LINE of `pixels` (bytes as the layer sends them) at x, y, `repeat` times.
    void write_line(int x, int y, const std::vector<unsigned char>& pixels, int repeat = 1) {
        drq_set_word(request(), 4, x);
        drq_set_word(request(), 6, y);
        drq_set_word(request(), 8, repeat);
        drq_set_word(request(), 10, static_cast<int>(pixels.size()));
        std::memcpy(request() + kDeviceDataAt, pixels.data(), pixels.size());
        send(DRQ_WRITE_LINE, 2);
    }
    // The name exchange: the dialog text first, then the name.
    int name_file(const std::string& name) {
        send(DRQ_FILE_NAME, 1);
        std::memset(request() + 4, 0, 70);
        std::memcpy(request() + 4, name.data(), name.size());
        return send(DRQ_FILE_NAME, 0);
    }
    // A row of 4-byte pixels blue, green, red, 0.
    static std::vector<unsigned char> bgrx_row(int width, int row) {
        std::vector<unsigned char> bytes;
        for (int x = 0; x < width; ++x) {
            bytes.insert(bytes.end(),
                         {static_cast<unsigned char>(x * 3), static_cast<unsigned char>(row * 9),
                          static_cast<unsigned char>(255 - x), 0});
        }
        return bytes;
    }
    quill::testing::TempDir dir_;
};

TEST_F(FileOutputTest, SetupDescribesTheFileSide) {
    options(kFileFormatTga, 641, 480, 32, 32, false);
    ASSERT_EQ(fout_setup(), 1);
    EXPECT_EQ(fout_state().stride, 2564u);
    EXPECT_EQ(fout_state().size, 2564u * 484);
    const DeviceInfo* info = rdev_slot_info(DeviceSide::file);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 641);
    EXPECT_EQ(info->flags, 0x2498);
    EXPECT_EQ(info->palette_size, 0);
    EXPECT_EQ(info->aspect_y, 1);
    EXPECT_STREQ(info->name, rnd_message(79, 7));
    EXPECT_EQ(rdev_slot_entry(DeviceSide::file), fout_request);

    options(kFileFormatGif, 100, 50, 8, 8, false);
    ASSERT_EQ(fout_setup(), 1);
    EXPECT_EQ(rdev_slot_info(DeviceSide::file)->flags, 0x2218);
    EXPECT_EQ(rdev_slot_info(DeviceSide::file)->palette_size, 256);

    image_file_options() = ImageFileOptions{};  // no tag: the defaults, TGA 640 x 480 at 32
    ASSERT_EQ(fout_setup(), 1);
    EXPECT_EQ(image_file_options().format, kFileFormatTga);
    EXPECT_EQ(image_file_options().width, 640);
    EXPECT_EQ(image_file_options().stored, 3);
}

// A record read from a drawing can hold anything: such sizes and depths are a buffer that
// cannot be had, refused by the set-up and by DRQ_OPEN alike.
TEST_F(FileOutputTest, SizesAndDepthsThatCannotBeHadAreRefused) {
    struct Case {
        int width, height, render, file;
        bool grey;
    } cases[] = {{0, 10, 32, 24, false},  {10, 0, 32, 24, false},        {32768, 10, 32, 24, false},
                 {10, -5, 32, 24, false}, {32767, 32767, 32, 32, false},  // more than the host has
                 {10, 10, 8, 24, false},  {10, 10, 32, 8, false},        {10, 10, 1, 8, true},
                 {10, 10, 16, 24, false}, {10, 10, 4, 8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.render) + "/" +
                     std::to_string(c.file));
        options(kFileFormatTga, c.width, c.height, c.render, c.file, c.grey);
        EXPECT_EQ(fout_setup(), 0);
        EXPECT_EQ(send(DRQ_OPEN) & kDeviceFailed, kDeviceFailed);
    }
}

TEST_F(FileOutputTest, OpenAnswersAsTheOptionsSay) {
    options(kFileFormatTga, 320, 200, 32, 24, false);
    image_file_options().aspect = 12500;
    EXPECT_EQ(send(DRQ_OPEN), 0x2498);
    EXPECT_EQ(drq_word(request(), 4), 320);
    EXPECT_EQ(drq_word(request(), 6), 200);
    EXPECT_EQ(drq_word(request(), 8), 10000);
    EXPECT_EQ(drq_word(request(), 10), 12500);
    EXPECT_EQ(drq_word(request(), 14), 255);
    EXPECT_EQ(drq_word(request(), 16), 256);
    EXPECT_STREQ(reinterpret_cast<const char*>(request() + 18), rnd_message(79, 7));
    drq_set_long(request(), 14, -1);
    send(DRQ_INFO);
    EXPECT_EQ(drq_long(request(), 14), 0);
    EXPECT_EQ(drq_word(request(), 48), 1);
}

TEST_F(FileOutputTest, RowsAndRunsLandInTheBuffer) {
    options(kFileFormatTga, 640, 480, 32, 32, false);
    ASSERT_EQ(fout_setup(), 1);
    FileOutput& out = fout_state();
    const std::vector<unsigned char> pixel = {1, 2, 3, 4};
    write_line(0, 0, pixel);
    EXPECT_EQ(std::vector<unsigned char>(out.buffer + 479 * out.stride,
                                         out.buffer + 479 * out.stride + 4),
              pixel);
    std::vector<unsigned char> before(out.buffer, out.buffer + out.size);
    write_line(0, 480, pixel);
    write_line(0, -1, pixel);
    EXPECT_EQ(std::vector<unsigned char>(out.buffer, out.buffer + out.size), before)
        << "rows outside are dropped";

    // 100 pixels at x = 500, three times: 100 at 500, 40 at 600, then the edge.
    std::vector<unsigned char> run;
    for (int i = 0; i < 100; ++i) run.insert(run.end(), {static_cast<unsigned char>(i), 9, 9, 0});
    write_line(500, 10, run, 3);
    const unsigned char* line = out.buffer + 469 * out.stride;
    EXPECT_EQ(line[4 * 499], 0);
    EXPECT_EQ(line[4 * 500], 0);
    EXPECT_EQ(line[4 * 599], 99);
    EXPECT_EQ(line[4 * 600], 0);
    EXPECT_EQ(line[4 * 639], 39);
    EXPECT_EQ(fout_fetch().pixel(639, 10), 0x090927u);

    send(DRQ_END_VIEWPORT);
    EXPECT_EQ(std::vector<unsigned char>(out.buffer, out.buffer + out.size),
              std::vector<unsigned char>(out.size, 0));
}

TEST_F(FileOutputTest, StoresByRenderDepth) {
    // 1 bit: the ordered dither of the pixels' mean.
    options(kFileFormatPnm, 16, 10, 1, 1, true);
    ASSERT_EQ(fout_setup(), 1);
    for (int y = 0; y < 10; ++y) {
        std::vector<unsigned char> row;
        for (int x = 0; x < 16; ++x)
            row.insert(row.end(), {static_cast<unsigned char>(x * 16),
                                   static_cast<unsigned char>(y * 25), 128, 0});
        write_line(0, y, row);
    }
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int level = (x * 16 + y * 25 + 128) / 3 * 63 / 255;
            EXPECT_EQ(fout_fetch().pixel(x, y), bayer(y, x) < level ? 1u : 0u) << x << "," << y;
        }
    }
    // 16 bits: 5-5-5 words.
    fout_request(release());
    options(kFileFormatTga, 2, 1, 16, 16, false);
    ASSERT_EQ(fout_setup(), 1);
    write_line(0, 0, {8, 16, 255, 0, 7, 0, 0, 0});
    EXPECT_EQ(fout_fetch().pixel(0, 0), (31u << 10) | (2u << 5) | 1u);
    EXPECT_EQ(fout_fetch().pixel(1, 0), 0u);
    // 8 bits: indices, the byte count the pixel count.
    fout_request(release());
    options(kFileFormatGif, 3, 1, 8, 8, false);
    ASSERT_EQ(fout_setup(), 1);
    write_line(0, 0, {5, 6, 7});
    EXPECT_EQ(fout_fetch().pixel(2, 0), 7u);
    // Grey: the luminance of the 32-bit pixel, over the grey ramp.
    fout_request(release());
    options(kFileFormatPnm, 1, 1, 32, 8, true);
    ASSERT_EQ(send(DRQ_OPEN) & kDeviceFailed, 0);
    write_line(0, 0, {28, 150, 76, 0});
    EXPECT_EQ(fout_fetch().pixel(0, 0), (150u * 150 + 76 * 76 + 28 * 28) >> 8);
    EXPECT_EQ(fout_state().red[200], 200);
    EXPECT_EQ(fout_state().blue[17], 17);
}

TEST_F(FileOutputTest, PaletteEntries) {
    options(kFileFormatGif, 4, 4, 8, 8, false);
    ASSERT_EQ(send(DRQ_OPEN) & kDeviceFailed, 0);
    EXPECT_EQ((send(DRQ_PALETTE_GET, 0xFFFF), drq_word(request(), 4)), 0);
    drq_set_word(request(), 4, 10);
    drq_set_word(request(), 6, 20);
    drq_set_word(request(), 8, 30);
    send(DRQ_PALETTE_SET, 7);
    send(DRQ_PALETTE_GET, 0xFFFF);
    EXPECT_EQ(drq_word(request(), 4), 8);
    send(DRQ_PALETTE_GET, 7);
    EXPECT_EQ(drq_word(request(), 6), 20);
    send(DRQ_BEGIN_IMAGE);
    EXPECT_EQ((send(DRQ_PALETTE_GET, 0xFFFF), drq_word(request(), 4)), 0);

    // A 1-bit file keeps black and white.
    fout_request(release());
    options(kFileFormatBmp, 4, 4, 1, 1, true);
    send(DRQ_OPEN);
    send(DRQ_PALETTE_SET, 1);
    send(DRQ_PALETTE_GET, 1);
    EXPECT_EQ(drq_word(request(), 4), 255);
}

TEST_F(FileOutputTest, FileNameExchange) {
    options(kFileFormatPnm, 30, 20, 32, 8, true);
    image_file_options().pnm_variant = 4;
    ASSERT_EQ(send(DRQ_OPEN) & kDeviceFailed, 0);
    EXPECT_EQ(send(DRQ_FILE_NAME, 1), 9);
    char dialog[100];
    std::snprintf(dialog, sizeof dialog, rnd_message(79, 8), "Portable", 30, 20, 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(request() + 154), dialog);
    EXPECT_EQ(fout_state().file_state, 0);
    send(DRQ_FILE_NAME, 2);  // declined: nothing
    EXPECT_EQ(fout_state().file_state, 0);

    // A blank is part of the name; a control character ends it.
    const std::string name = dir_.path("my render") + "\x01tail";
    EXPECT_EQ(name_file(name) & 0x10, 0);
    EXPECT_EQ(fout_state().file_state, 1);
    EXPECT_EQ(fout_state().base_name, "my render");
    EXPECT_EQ(fout_state().path, dir_.path("my render.pgm"));
    send(DRQ_END_IMAGE);
    dir_.leave("my render.pgm");
    EXPECT_EQ(ppm_of("pamtopnm '" + dir_.path("my render.pgm") + "'").width, 30);

    // A file that cannot be made: flag 0x10 and (79,9) at +74.
    EXPECT_EQ(name_file(dir_.path("missing/dir")) & 0x10, 0x10);
    char text[200];
    std::snprintf(text, sizeof text, rnd_message(79, 9), dir_.path("missing/dir.pgm").c_str());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request() + 74)),
              std::string(text).substr(0, 79));
}

// The whole cycle as the layer drives it, the file read back by netpbm equal to the rows sent.
TEST_F(FileOutputTest, EndOfImageWritesTheFile) {
    options(kFileFormatTga, 37, 23, 32, 24, false);
    image_file_options().layout = 1;
    ASSERT_EQ(send(DRQ_OPEN) & kDeviceFailed, 0);
    send(DRQ_BEGIN_IMAGE);
    ASSERT_EQ(name_file(dir_.path("scene")) & 0x10, 0);
    std::vector<unsigned char> expected;
    for (int y = 0; y < 23; ++y) {
        const std::vector<unsigned char> row = bgrx_row(37, y);
        write_line(0, y, row);
        for (int x = 0; x < 37; ++x)
            expected.insert(expected.end(), {row[4 * x + 2], row[4 * x + 1], row[4 * x]});
    }
    send(DRQ_END_IMAGE);
    dir_.leave("scene.tga");
    EXPECT_TRUE(host().alerts.empty());
    EXPECT_EQ(fout_state().file_state, -1);
    EXPECT_EQ(ppm_of("tgatoppm '" + dir_.path("scene.tga") + "'").rgb, expected);
}

TEST_F(FileOutputTest, ARefusedOrFailedWriteDeletesTheFile) {
    // PBM cannot be written from 24-bit pixels: (79,13), no file.
    options(kFileFormatPnm, 8, 8, 32, 24, false);
    image_file_options().pnm_variant = 2;
    ASSERT_EQ(send(DRQ_OPEN) & kDeviceFailed, 0);
    ASSERT_EQ(name_file(dir_.path("mono")) & 0x10, 0);
    send(DRQ_END_IMAGE);
    char text[300];
    std::snprintf(text, sizeof text, rnd_message(79, 13), dir_.path("mono.pbm").c_str());
    EXPECT_EQ(host().alerts, std::vector<std::string>{text});
    EXPECT_FALSE(std::ifstream(dir_.path("mono.pbm")).good());

    // A file that cannot grow past 1000 bytes: (79,9), the partial file deleted.
    fout_request(release());
    host().alerts.clear();
    options(kFileFormatTga, 300, 200, 32, 24, false);
    image_file_options().compression = 0;
    ASSERT_EQ(send(DRQ_OPEN) & kDeviceFailed, 0);
    ASSERT_EQ(name_file(dir_.path("big")) & 0x10, 0);
    {
        const quill::testing::FileSizeLimit limit(1000);
        send(DRQ_END_IMAGE);
    }
    std::snprintf(text, sizeof text, rnd_message(79, 9), dir_.path("big.tga").c_str());
    EXPECT_EQ(host().alerts, std::vector<std::string>{text});
    EXPECT_FALSE(std::ifstream(dir_.path("big.tga")).good());
}

// Every refusal and the failed write have a text naming the file.
TEST_F(FileOutputTest, EveryWriterErrorHasItsMessage) {
    for (WriterError error :
         {WriterError::write, WriterError::size, WriterError::file_too_large, WriterError::depth,
          WriterError::fetch, WriterError::colours, WriterError::palette, WriterError::scale}) {
        const std::string text = rnd_message(kWriterMessageGroup, static_cast<int>(error));
        EXPECT_NE(text.find("%s"), std::string::npos) << static_cast<int>(error);
    }
}

TEST_F(FileOutputTest, FormatsTheirExtensionsAndLabels) {
    struct Case {
        int format, variant;
        const char* extension;
        const char* label;
    } cases[] = {
        {kFileFormatPnm, 1, ".pbm", "Portable"},       {kFileFormatPnm, 4, ".pgm", "Portable"},
        {kFileFormatPnm, 6, ".ppm", "Portable"},       {kFileFormatPnm, 9, ".pbm", "Portable"},
        {kFileFormatFits, 0, ".fit", "FITS"},          {kFileFormatFax, 0, ".fax", "Group 3 FAX"},
        {kFileFormatIff, 0, ".iff", "Amiga IFF/ILBM"}, {99, 0, ".nul", "NONE"}};
    for (const Case& c : cases) {
        image_file_options().format = static_cast<std::int16_t>(c.format);
        image_file_options().pnm_variant = static_cast<std::int16_t>(c.variant);
        EXPECT_STREQ(fout_extension(), c.extension);
        EXPECT_STREQ(fout_format_label(), c.label);
    }
    // FITS writes grey levels and fax the 1-bit image whatever the colour fields hold.
    options(kFileFormatFits, 4, 4, 32, 24, false);
    EXPECT_EQ(fout_depths(image_file_options()).file, 8);
    EXPECT_TRUE(fout_depths(image_file_options()).grey);
    options(kFileFormatFax, 4, 4, 32, 24, false);
    EXPECT_EQ(fout_depths(image_file_options()).render, 1);
}

// The "RFile Opt" record's values from item 5 on, as the drawing holds them.
TEST_F(FileOutputTest, OptionsFromTheRecord) {
    const int values[] = {10, 800, 600, 12500, 3, 32, 24, 0, 0, 7, 1, 0, 2, -1};
    std::vector<QelItem> items(5 + 14 + 1);
    items[0].type = -3;
    items[1].type = 1001;
    items[2].type = 1002;
    items[3].type = 1070;
    items[4].type = 1000;
    for (int i = 0; i < 14; ++i) {
        items[5 + i].type = 1070;
        items[5 + i].value.int16 = static_cast<std::int16_t>(values[i]);
    }
    items[19].type = 1002;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) items[i].next = &items[i + 1];
    std::strcpy(image_file_options().name, "old");
    fout_load_options(items.data());
    const ImageFileOptions& o = image_file_options();
    EXPECT_EQ(o.format, kFileFormatTiff);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.aspect, 12500);
    EXPECT_EQ(o.stored, 3);
    EXPECT_EQ(o.file_depth, 24);
    EXPECT_EQ(o.stored16, 7);
    EXPECT_EQ(o.compression, 1);
    EXPECT_EQ(o.numeric, 2);
    EXPECT_EQ(o.ps_scale, -1);
    EXPECT_STREQ(o.name, "");
    EXPECT_EQ(o.tag, kImageFileOptionsTag);
}

}  // namespace
