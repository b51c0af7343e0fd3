// .bmp files opened into and saved from render window children: files of netpbm's ppmtobmp
// (Windows and older headers, 1, 4, 8 and 24 bits), ImageMagick's RLE8 and the test's own RLE4
// files decode to the pixels bmptopnm reads; the refusals of damaged headers; saved files as
// bmptopnm reads them; a corpus loop of truncated and corrupted files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/endian.h"
#include "platform/ui_script.h"
#include "render/frame/tests/fake_host.h"
#include "render/output/rwin.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

using quill::testing::run_command;
using Bytes = std::vector<std::uint8_t>;

// The pixels of a PPM or PGM file netpbm wrote (binary form, maximum 255), as red, green, blue.
struct Picture {
    // Both stay 0 when the text has no readable header, for example when the tool wrote nothing.
    // Tests that assert the width first then report a failed decode instead of differing pixels.
    int width = 0, height = 0;
    std::string rgb;
};

Picture read_pnm(const std::string& pnm) {
    Picture picture;
    char kind[3] = {};
    int maxval = 0, consumed = 0;
    // The %n stores how many characters were read but is not counted in sscanf's result, so a full
    // header answers 4. The two characters of %2s and the closing null just fill kind.
    if (std::sscanf(pnm.c_str(), "%2s %d %d %d%n", kind, &picture.width, &picture.height,
                    &maxval, &consumed) != 4) {
        return picture;
    }
    // One whitespace character separates the maximum value from the binary samples. Skipping
    // exactly one matters, because the first sample may itself have the value of a space or a
    // newline.
    const std::string body = pnm.substr(static_cast<std::size_t>(consumed) + 1);
    if (std::string(kind) == "P6") {
        picture.rgb = body;
    } else {
        // A grey file has one byte a pixel. Tripling it gives the same layout as a colour file, so
        // callers compare one form only.
        for (const char grey : body) picture.rgb += std::string(3, grey);
    }
    return picture;
}

// The tool's messages are dropped. A file it cannot read shows up as an empty picture, not as an
// error from this function.
Picture decoded_by_bmptopnm(const std::string& path) {
    return read_pnm(run_command("bmptopnm '" + path + "' 2>/dev/null").output);
}

// The child's pixels as red, green, blue from the top row down.
std::string child_rgb(const RenderChild& child) {
    std::string rgb;
    // The child keeps its rows bottom first, as a .bmp file does, while a PPM starts at the top.
    // Walking from the last row down lets the two strings be compared directly.
    for (int y = child.height - 1; y >= 0; --y) {
        const unsigned char* row = child.pixels + static_cast<std::size_t>(y) * child.bytes_per_row;
        for (int x = 0; x < child.width; ++x) {
            if (child.bits_per_pixel == 24) {
                // Stored pixels are blue, green, red, so the outer bytes change places.
                rgb += {static_cast<char>(row[3 * x + 2]), static_cast<char>(row[3 * x + 1]),
                        static_cast<char>(row[3 * x])};
                continue;
            }
            const int bits = child.bits_per_pixel;
            const int bit = x * bits;
            // Indices are packed from the high bits down. At 4 bits, pixel 1 starts at bit 4 of
            // byte 0, is shifted by 8 - 4 - 4 = 0 and masked with 15, which gives the low half. At
            // 1 bit, pixel 9 is in byte 1, shifted by 6. At 8 bits the shift is 0 and the whole
            // byte is the index.
            const int index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
            const RwinPaletteEntry& entry = child.palette.entries[index];
            rgb += {static_cast<char>(entry.red), static_cast<char>(entry.green),
                    static_cast<char>(entry.blue)};
        }
    }
    return rgb;
}

// A 13 x 7 picture of `colours` colours (a run on the left, changes on the right).
std::string ppm_of_colours(int colours) {
    std::string ppm = "P6\n13 7\n255\n";
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) {
            // The first five pixels of a row share one value and make the run; further right the
            // value changes at each pixel. It cannot pass 12 x 3 + 6 x 5 = 66 before the remainder
            // is taken, so asking for 200 or 256 colours gives far fewer, though still more than 4
            // bits can index.
            const int c = (x < 5 ? y : x * 3 + y * 5) % colours;
            // Red is spread over the full range: with 2 colours the values are 0 and 255. The max
            // keeps a request for one colour from dividing by zero.
            ppm += {static_cast<char>(c * 255 / std::max(1, colours - 1)),
                    static_cast<char>((c * 37) % 256), static_cast<char>((c * 91) % 256)};
        }
    }
    return ppm;
}

// The path of a .bmp ppmtobmp made with `options` of a picture of `colours` colours; empty
// when it failed.
std::string made_by_ppmtobmp(quill::testing::TempDir& dir, const char* options, int colours) {
    // The names are fixed, so a second call with the same directory replaces the first picture and
    // its .bmp.
    const std::string source = dir.write("in.ppm", ppm_of_colours(colours));
    const std::string bmp = dir.path("in.bmp");
    dir.leave("in.bmp");
    const int status = run_command("ppmtobmp " + std::string(options) + " '" + source + "' > '" +
                                   bmp + "' 2>/dev/null")
                           .status;
    return status == 0 ? bmp : std::string();
}

// Holds the one child that the tests load into, and owns its pixels: they are released before each
// load and once more at the end of the test. The log of shown boxes is cleared at the start, so a
// test counts only its own.
class RwinBmpTest : public FakeHostTest {
  protected:
    void SetUp() override {
        FakeHostTest::SetUp();
        platform::clear_ui_log();
    }
    void TearDown() override {
        rwin_release_pixels(child);
        FakeHostTest::TearDown();
    }
    int load(const std::string& path) {
        // The release must come before the reset, because clearing the child first would lose the
        // only pointer to its pixels. Starting from an empty child also keeps values of an earlier
        // file from passing for results of this one.
        rwin_release_pixels(child);
        child = {};
        return rwin_load_bmp(0, child, path.c_str(), false);
    }
    // The boxes shown since the last call.
    std::vector<std::string> boxes() {
        std::vector<std::string> shown;
        // Only lines that begin with "box " are kept, but the whole log is then cleared. A second
        // call straight after finds nothing, so a test that needs both the count and the text must
        // hold on to the result.
        for (const std::string& line : platform::ui_log()) {
            if (line.rfind("box ", 0) == 0) shown.push_back(line);
        }
        platform::clear_ui_log();
        return shown;
    }
    // A refusal means three things together: the result 0, no pixels left in the child, and
    // exactly one box with the message. The assertion on the count guards the access to shown[0];
    // when it fails it leaves only this helper, so a caller's loop goes on to its next file.
    void expect_refused(const std::string& path) {
        EXPECT_EQ(load(path), 0);
        EXPECT_EQ(child.pixels, nullptr);
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("no es ningún archivo CLP o BMP conocido."), std::string::npos)
            << shown[0];
    }
    RenderChild child;
};

TEST_F(RwinBmpTest, NetpbmFilesOpenToTheirDecodedPixels) {
    struct Case {
        const char* options;
        int colours;
        int bits;
        // The size of the info header in the file, 40 or 12 bytes. The child remembers it in
        // header_kind, while its own header is 40 bytes in both cases.
        int header;
    };
    const Case cases[] = {
        {"-windows -bpp 1", 2, 1, 40},  {"-windows -bpp 4", 16, 4, 40},
        {"-windows -bpp 8", 200, 8, 40}, {"-windows -bpp 24", 256, 24, 40},
        {"-os2 -bpp 1", 2, 1, 12},      {"-os2 -bpp 4", 9, 4, 12},
        {"-os2 -bpp 8", 60, 8, 12},      {"-os2 -bpp 24", 256, 24, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        quill::testing::TempDir dir;
        const std::string bmp = made_by_ppmtobmp(dir, c.options, c.colours);
        ASSERT_FALSE(bmp.empty());
        ASSERT_EQ(rwin_is_bmp(bmp.c_str()), 1);
        ASSERT_EQ(load(bmp), 1);
        EXPECT_EQ(child.kind, kRwinBitmapChild);
        EXPECT_EQ(child.bits_per_pixel, c.bits);
        EXPECT_EQ(child.header_kind, c.header);
        EXPECT_EQ(child.header.size, 40u);
        // Rows of a .bmp are padded to a multiple of four bytes: 13 pixels take 4, 8, 16 and 40
        // bytes at 1, 4, 8 and 24 bits.
        EXPECT_EQ(child.bytes_per_row, rwin_bytes_per_row(13, c.bits));
        const Picture theirs = decoded_by_bmptopnm(bmp);
        // Tells a failed run of bmptopnm apart from a wrong decode before the pixels are compared.
        ASSERT_EQ(theirs.width, 13);
        EXPECT_EQ(child_rgb(child), theirs.rgb);
        if (c.bits != 24) {
            // 0x300 is the version number a Windows logical palette carries. Only indexed images
            // get entries; a 24-bit one keeps a count of 0.
            EXPECT_EQ(child.palette.version, 0x300);
            EXPECT_GT(child.palette.count, 0);
            EXPECT_EQ(child.colour_slots[1], 1);
        } else {
            EXPECT_EQ(child.palette.count, 0);
        }
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(RwinBmpTest, ImageMagickRle8OpensToItsDecodedPixels) {
    quill::testing::TempDir dir;
    // 16 pixels wide: bmptopnm refuses the runs over a row's padding ImageMagick writes at
    // other widths.
    std::string ppm = "P6\n16 7\n255\n";
    for (int i = 0; i < 16 * 7; ++i) {
        // Columns go in groups of three, which gives the encoder runs to find. Six groups by seven
        // rows make at most 42 colours, few enough for an 8-bit palette, and the largest value is
        // 5 x 40 + 6 = 206.
        const int c = (i % 16 / 3) * 40 + i / 16;
        ppm += {static_cast<char>(c), static_cast<char>(255 - c), static_cast<char>(c / 2)};
    }
    const std::string source = dir.write("in.ppm", ppm);
    const std::string bmp = dir.path("rle8.bmp");
    ASSERT_EQ(run_command("convert '" + source + "' -type Palette -compress RLE BMP3:'" + bmp +
                          "'")
                  .status,
              0);
    dir.leave("rle8.bmp");
    const std::string bytes = dir.read("rle8.bmp");
    // Offset 30 is the compression field, 16 bytes into the info header that follows the 14-byte
    // file header; 1 stands for RLE8. Without this check an uncompressed file would pass the test
    // and leave the run decoder untried.
    ASSERT_EQ(platform::load_le32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 30), 1u)
        << "ImageMagick wrote no RLE8 file";
    ASSERT_EQ(load(bmp), 1);
    // The runs are expanded while loading, so the child's header has to describe plain rows from
    // then on.
    EXPECT_EQ(child.header.compression, 0u);
    EXPECT_EQ(child_rgb(child), decoded_by_bmptopnm(bmp).rgb);
}

// A 40-byte-header file of the given fields, palette and pixel bytes.
Bytes bmp_file(int width, int height, int bits, std::uint32_t compression,
               std::uint32_t colours_used, int entries, const Bytes& pixels,
               std::uint32_t image_size = 0xFFFFFFFF) {
    // 14 bytes of file header and 40 of info header come before the table, at four bytes an entry.
    // Nothing is checked against anything else: the fields may contradict the table and the
    // pixels, which is how the damaged files below are made. The vector starts zeroed, so bytes
    // not set here are 0.
    Bytes file(54 + 4 * static_cast<std::size_t>(entries));
    file[0] = 'B';
    file[1] = 'M';
    platform::store_le32(file.data() + 2, static_cast<std::uint32_t>(file.size() + pixels.size()));
    // The pixels are not appended yet, so the present size is the offset at which they will start.
    // The total length one line up has to add them for the same reason.
    platform::store_le32(file.data() + 10, static_cast<std::uint32_t>(file.size()));
    RwinBitmapHeader header;
    header.size = 40;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bit_count = static_cast<std::uint16_t>(bits);
    header.compression = compression;
    // 0xFFFFFFFF asks for the true number of pixel bytes. Another value is stored as it is, so a
    // test can claim a size that the file doesn't have.
    header.image_size = image_size == 0xFFFFFFFF ? static_cast<std::uint32_t>(pixels.size())
                                                 : image_size;
    header.colours_used = colours_used;
    rwin_store_bitmap_header(header, file.data() + 14);
    for (int i = 0; i < entries; ++i) {
        std::uint8_t* entry = file.data() + 54 + 4 * i;
        // Blue and green wrap past 255, but red differs for each of up to 256 entries, so no two
        // are alike and a wrong index shows as a wrong colour. Entry 2 is blue 6, green 10, red
        // 253.
        entry[0] = static_cast<std::uint8_t>(i * 3);      // blue
        entry[1] = static_cast<std::uint8_t>(i * 5);      // green
        entry[2] = static_cast<std::uint8_t>(255 - i);    // red
    }
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

TEST_F(RwinBmpTest, Rle4FilesOpenToBmptopnmsPixels) {
    // 9 x 3: an encoded run across the row, an absolute run of odd length, the ends.
    const Bytes rle = {9, 0x12,             0, 0,  // row 0: 1 2 1 2 1 2 1 2 1
                       0, 5, 0x34, 0x56, 0x70, 0,  // row 1: absolute 3 4 5 6 7, padded
                       4, 0xAB, 0, 0,               // then A B A B, end of row
                       9, 0xCD, 0, 1};              // row 2: C D C D ..., end of bitmap
    quill::testing::TempDir dir;
    // Compression 2 is RLE4. The nine pixels of a row need 4.5 bytes, padded to 8 in the expanded
    // buffer.
    const std::string path = dir.write("rle4.bmp", bmp_file(9, 3, 4, 2, 16, 16, rle));
    ASSERT_EQ(load(path), 1);
    const Picture theirs = decoded_by_bmptopnm(path);
    ASSERT_EQ(theirs.width, 9);
    EXPECT_EQ(child_rgb(child), theirs.rgb);
    // The file's second row is also the second in memory, since both run from the bottom up.
    const unsigned char* row1 = child.pixels + child.bytes_per_row;
    EXPECT_EQ(row1[0], 0x34);
    // The absolute run ends after five pixels, in the middle of a byte. The next run must begin in
    // the low half of that byte and keep the 7 in the high half.
    EXPECT_EQ(row1[2], 0x7A);  // the absolute run's 7, then the encoded run's A
}

// bmptopnm reads no deltas: their expansion is checked byte by byte.
TEST_F(RwinBmpTest, DeltasMoveRightAndUpTheBuffer) {
    const struct {
        // Selects the width and the compression too: 4 pixels with RLE8 for 8 bits, 8 pixels with
        // RLE4 for 4 bits. Either way a row is 4 bytes and the buffer 8.
        int bits;
        Bytes rle;
        // In the first case the move of 2 right and 1 up leads to byte 4 + 2 = 6, where two pixels
        // of 9 follow. In the second, 3 right ends inside byte 5, so 9 goes to its low half and A
        // to the high half of byte 6. Pixels that are jumped over read as 0.
        Bytes expected;  // two rows of 4 bytes
    } cases[] = {
        {8, {0, 2, 2, 1, 2, 9, 0, 1}, {0, 0, 0, 0, 0, 0, 9, 9}},
        {4, {0, 2, 3, 1, 2, 0x9A, 0, 1}, {0, 0, 0, 0, 0, 0x09, 0xA0, 0}},
        {8, {0, 2, 0, 5, 2, 9}, {0, 0, 0, 0, 0, 0, 0, 0}},  // moved past the last row: stops
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        quill::testing::TempDir dir;
        const std::string path =
            dir.write("delta.bmp", bmp_file(c.bits == 8 ? 4 : 8, 2, c.bits, c.bits == 8 ? 1 : 2,
                                            16, 16, c.rle));
        // Even the delta that leaves the picture counts as a successful load; decoding just ends
        // there and the rows stay 0.
        ASSERT_EQ(load(path), 1);
        EXPECT_EQ(Bytes(child.pixels, child.pixels + 8), c.expected);
    }
}

TEST_F(RwinBmpTest, AnRle8FileRunningPastTheLastRowFillsTheBufferAndStops) {
    // 4 x 2 (8 bytes): runs of 200 bytes would go far past the last row.
    const Bytes rle = {200, 7, 200, 9, 0, 1};
    quill::testing::TempDir dir;
    const std::string path = dir.write("over.bmp", bmp_file(4, 2, 8, 1, 0, 256, rle));
    ASSERT_EQ(load(path), 1);
    EXPECT_EQ(child.palette.count, 256);  // colours-used 0 with 8 bits
    for (int i = 0; i < 8; ++i) EXPECT_EQ(child.pixels[i], 7) << i;
}

TEST_F(RwinBmpTest, HeadersThatWouldMisleadTheReaderAreRefusedWith501) {
    struct Case {
        const char* what;
        Bytes file;
    };
    // Two rows of four 8-bit pixels, the full amount for a 4 x 2 picture, so a case that uses it
    // at that size and depth is refused for its header and not for lack of data.
    const Bytes row(4 * 2, 0);
    Bytes truncated = bmp_file(4, 2, 8, 0, 0, 256, row);
    // Three bytes of the last row are gone while the header still describes two full rows.
    truncated.resize(truncated.size() - 3);
    Bytes short_table = bmp_file(4, 2, 8, 0, 0, 256, row);
    // The table would end at 54 + 1024 = 1078, so the cut at 600 falls inside it and no pixel
    // bytes remain.
    short_table.resize(600);
    // The limits are tried just past their edge where there is one: 17 colours where 4 bits can
    // index 16, and a width of 32768 with all its pixel bytes present, so only the width can be
    // the cause. The 30000 x 30000 case needs 90000 x 30000 = 2,700,000,000 bytes, more than a
    // signed 32-bit number holds, so a size computed in one could wrap and seem to fit.
    const Case cases[] = {
        {"colours used 300", bmp_file(4, 2, 8, 0, 300, 256, row)},
        {"colours used 17 of 4 bits", bmp_file(4, 2, 4, 0, 17, 16, row)},
        {"16 bits a pixel", bmp_file(4, 2, 16, 0, 0, 0, Bytes(16, 0))},
        {"32 bits a pixel", bmp_file(4, 2, 32, 0, 0, 0, Bytes(32, 0))},
        {"width 0", bmp_file(0, 2, 8, 0, 0, 256, row)},
        {"width 32768", bmp_file(32768, 1, 8, 0, 0, 256, Bytes(32768, 0))},
        {"negative height", bmp_file(4, -2, 8, 0, 0, 256, row)},
        {"rows beyond the file", bmp_file(30000, 30000, 24, 0, 0, 0, row)},
        {"truncated rows", truncated},
        {"a short colour table", short_table},
        {"unknown compression", bmp_file(4, 2, 8, 3, 0, 256, row)},
        {"no BM", Bytes(60, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quill::testing::TempDir dir;
        expect_refused(dir.write("bad.bmp", c.file));
    }
}

TEST_F(RwinBmpTest, ACompressedSizeBeyondTheFileIsCutToIt) {
    // Two runs of four pixels, 8 bytes in all, under a header that claims 0x7FFFFFF0. Unlike plain
    // rows that are cut short, which are refused, a compressed stream is read as far as the file
    // goes.
    const Bytes rle = {4, 3, 0, 0, 4, 5, 0, 1};
    quill::testing::TempDir dir;
    const std::string path =
        dir.write("long.bmp", bmp_file(4, 2, 8, 1, 0, 256, rle, 0x7FFFFFF0));
    ASSERT_EQ(load(path), 1);
    EXPECT_EQ(child.pixels[0], 3);
    EXPECT_EQ(child.pixels[4], 5);
}

TEST_F(RwinBmpTest, PreviewReadsTheHeaderAloneAndShowsNothing) {
    quill::testing::TempDir dir;
    const std::string path = dir.write("p.bmp", bmp_file(4, 2, 8, 0, 0, 256, Bytes(8, 1)));
    const std::string bad = dir.write("bad.bmp", Bytes(60, 'x'));
    // Called directly because load() passes false and would read the pixels. With true the child
    // gets its measures but no buffer.
    EXPECT_EQ(rwin_load_bmp(0, child, path.c_str(), true), 1);
    EXPECT_EQ(child.pixels, nullptr);
    EXPECT_EQ(child.width, 4);
    // The same content brings up a box when it is opened in full; as a preview it only answers 0.
    EXPECT_EQ(rwin_load_bmp(0, child, bad.c_str(), true), 0);
    EXPECT_EQ(rwin_is_bmp(bad.c_str()), 0);
    EXPECT_EQ(rwin_is_bmp(dir.path("missing.bmp").c_str()), 0);
    EXPECT_EQ(load(dir.path("missing.bmp")), 0);  // cannot be opened: no box
    // Checked once at the end, so it covers each call above, the failed ones included.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(RwinBmpTest, TheSavedFileHoldsItsLengthInBytes) {
    // 3 x 2 at 8 bits with 256 entries: 14 + 40 + 1024 + 2 rows of 4 bytes.
    quill::testing::TempDir dir;
    // The fourth byte of each row is padding and holds no pixel.
    const std::string path = dir.write("small.bmp", bmp_file(3, 2, 8, 0, 0, 256,
                                                             {1, 2, 3, 0, 4, 5, 6, 0}));
    ASSERT_EQ(load(path), 1);
    const std::string saved = dir.path("saved.bmp");
    ASSERT_EQ(rwin_save(0, child, saved.c_str()), 1);
    dir.leave("saved.bmp");
    const std::string bytes = dir.read("saved.bmp");
    // 14 + 40 + 1024 + 8 = 1086, with the padding counted. The length field in the file has to
    // give the same number, and the pixels start at 1078.
    ASSERT_EQ(bytes.size(), 1086u);
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EXPECT_EQ(platform::load_le32(at + 2), 1086u);
    EXPECT_EQ(platform::load_le32(at + 10), 54u + 1024u);
    EXPECT_EQ(decoded_by_bmptopnm(saved).rgb, child_rgb(child));
}

TEST_F(RwinBmpTest, SavedFilesOfEveryDepthDecodeToTheChildsPixels) {
    const struct {
        const char* options;
        int colours;
    } cases[] = {{"-bpp 1", 2}, {"-bpp 4", 16}, {"-bpp 8", 100}, {"-bpp 24", 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        quill::testing::TempDir dir;
        const std::string bmp = made_by_ppmtobmp(dir, c.options, c.colours);
        ASSERT_FALSE(bmp.empty());
        ASSERT_EQ(load(bmp), 1);
        const std::string saved = dir.path("saved.bmp");
        ASSERT_EQ(rwin_save(0, child, saved.c_str()), 1);
        dir.leave("saved.bmp");
        // The field at offset 2 must equal the file's real length. The string from the second read
        // lives until the end of the full expression, so the pointer into it is still valid when
        // the four bytes are loaded.
        EXPECT_EQ(dir.read("saved.bmp").size(),
                  platform::load_le32(reinterpret_cast<const std::uint8_t*>(
                                          dir.read("saved.bmp").data()) + 2));
        // Compared with the decode of the source file and not with the child, so an error that
        // loading and saving share cannot cancel itself out.
        EXPECT_EQ(decoded_by_bmptopnm(saved).rgb, decoded_by_bmptopnm(bmp).rgb);
    }
}

TEST_F(RwinBmpTest, AFailedSaveShows508) {
    quill::testing::TempDir dir;
    const std::string path = dir.write("p.bmp", bmp_file(4, 2, 8, 0, 0, 256, Bytes(8, 1)));
    ASSERT_EQ(load(path), 1);
    // The folder does not exist, so the file cannot be created. The failure has to reach the
    // caller as 0 and the user as a single box.
    EXPECT_EQ(rwin_save(0, child, dir.path("no/such/folder.bmp").c_str()), 0);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Imposible guardar el archivo."), std::string::npos);
}

TEST_F(RwinBmpTest, TheClipboardsDibDecodesToTheChildsPixels) {
    for (const char* options : {"-bpp 4", "-bpp 8", "-bpp 24"}) {
        SCOPED_TRACE(options);
        quill::testing::TempDir dir;
        const std::string bmp = made_by_ppmtobmp(dir, options, 16);
        ASSERT_EQ(load(bmp), 1);
        rwin_copy(0, child);
        // Only an indexed image puts a palette on the clipboard beside its bitmap; for 24 bits
        // that format must be absent.
        const bool palette_image = child.bits_per_pixel != 24;
        EXPECT_EQ(platform::is_clipboard_format_available(platform::clipboard_format::kPalette),
                  palette_image);
        // After the copy the header states the exact number of entries, where 0 in a file could
        // also mean the full table. For 24 bits both are 0.
        EXPECT_EQ(child.header.colours_used, child.palette.count);
        const std::string copied = dir.path("copied.bmp");
        // The clipboard's bitmap is written out as a .bmp file, so the independent decoder can
        // judge it like a saved one.
        ASSERT_EQ(platform::write_clipboard_data(platform::clipboard_format::kDib, copied),
                  platform::Win32Error::kSuccess);
        dir.leave("copied.bmp");
        EXPECT_EQ(decoded_by_bmptopnm(copied).rgb, child_rgb(child));
        // The clipboard is shared by the rounds of this loop. Emptying it keeps the palette of an
        // indexed round from being found in the 24-bit round, where none is expected.
        ASSERT_EQ(platform::open_clipboard(0), platform::Win32Error::kSuccess);
        (void)platform::empty_clipboard();
        (void)platform::close_clipboard();
    }
}

// Only the part after the last dot goes, so "scene.final.bmp" keeps its first dot. A dot that
// comes before a backslash or a colon belongs to the folder or drive part, and such a name stays
// whole.
TEST(RwinSaveName, TheExtensionIsCutOff) {
    EXPECT_EQ(rwin_save_name("view.bmp"), "view");
    EXPECT_EQ(rwin_save_name("scene.final.bmp"), "scene.final");
    EXPECT_EQ(rwin_save_name("plain"), "plain");
    EXPECT_EQ(rwin_save_name("dir.d\\name"), "dir.d\\name");
    EXPECT_EQ(rwin_save_name("c.d:name"), "c.d:name");
}

TEST(RwinPlaceableHeader, KeyBoxUnitsAndChecksum) {
    // Extent 32500 x -8125 from (0, 8125) shown in 400 x 300: s = 400 x 8125 / 32500 = 100,
    // units per inch = 32500 x 96 / 100.
    unsigned char header[22];
    rwin_placeable_header({0, 8125, 32500, -8125}, 400, 300, 96, header);
    EXPECT_EQ(platform::load_le32(header), 0x9AC6CDD7u);
    // The box starts at 0, 0 whatever the origin of the extent was, and holds sizes without sign:
    // the height of -8125 is stored as 8125.
    EXPECT_EQ(platform::load_le16(header + 6), 0);
    EXPECT_EQ(platform::load_le16(header + 8), 0);
    EXPECT_EQ(platform::load_le16(header + 10), 32500);
    EXPECT_EQ(platform::load_le16(header + 12), 8125);
    EXPECT_EQ(platform::load_le16(header + 14), 32500 * 96 / 100);
    std::uint16_t sum = 0;
    // The last word is the exclusive or of the ten before it, so combining all eleven gives 0. A
    // change to any single field without a new checksum would break this.
    for (int at = 0; at < 22; at += 2) sum ^= platform::load_le16(header + at);
    EXPECT_EQ(sum, 0);
    // A client too low for the width: s = w x client height / h.
    rwin_placeable_header({0, 0, 1000, 1000}, 400, 100, 96, header);
    EXPECT_EQ(platform::load_le16(header + 14), 1000 * 96 / 100);
}

// ---- Corpus: every truncation and corrupted header bytes, under the sanitizers ------------------

using RwinBmpCorpusTest = RwinBmpTest;

TEST_F(RwinBmpCorpusTest, DamagedFilesNeverReadOrWriteOutOfBounds) {
    quill::testing::TempDir dir;
    const std::string source = dir.write("in.ppm", ppm_of_colours(12));
    std::vector<Bytes> seeds;
    for (const char* command : {"ppmtobmp -windows -bpp 4", "ppmtobmp -os2 -bpp 8",
                                "ppmtobmp -windows -bpp 24"}) {
        const std::string out = run_command(std::string(command) + " '" + source + "'").output;
        seeds.emplace_back(out.begin(), out.end());
    }
    // Chosen to reach the edges of the decoder: after five pixels of row 1 the delta leads to
    // column 7 of row 2, where a run of three passes the row's width of 9.
    seeds.push_back(bmp_file(9, 3, 4, 2, 16, 16,
                             {9, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 2, 2, 1, 3, 0xCD, 0, 1}));
    // Here the first row ends one pixel short, and the absolute run of three bytes needs a padding
    // byte.
    seeds.push_back(bmp_file(4, 2, 8, 1, 0, 256, {3, 7, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}));
    const std::string path = dir.path("corpus.bmp");
    dir.leave("corpus.bmp");
    // Whether a damaged file opens is left open, since some changes do no harm. What must hold is
    // that a file reported as opened has a buffer as large as its header says, so its last byte is
    // read; a memory checker stops the test if that byte lies outside. The volatile keeps the read
    // from being optimised away.
    const auto try_file = [&](const Bytes& bytes) {
        dir.write("corpus.bmp", bytes);
        const int opened = load(path);
        if (opened == 1) {
            ASSERT_NE(child.pixels, nullptr);
            volatile unsigned char last =
                child.pixels[static_cast<std::size_t>(child.bytes_per_row) * child.height - 1];
            (void)last;
        }
    };
    for (const Bytes& seed : seeds) {
        // Tries each shorter length, from the empty file to one byte less than the whole.
        for (std::size_t size = 0; size < seed.size(); ++size) {
            try_file(Bytes(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(size)));
        }
        // The first 80 bytes take in both headers and the start of the colour table or, without a
        // table, of the pixels. One byte is changed at a time on a fresh copy of the seed, to
        // values at the edges of signed and unsigned bytes.
        for (std::size_t at = 0; at < std::min<std::size_t>(seed.size(), 80); ++at) {
            for (const int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                Bytes bytes = seed;
                bytes[at] = static_cast<std::uint8_t>(value);
                try_file(bytes);
            }
        }
    }
    // The refused files leave many boxes in the log, and none of them is a result of this test.
    platform::clear_ui_log();
}

}  // namespace
