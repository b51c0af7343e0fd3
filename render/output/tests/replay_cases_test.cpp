// The replay readers' own cases, as tables where they share a shape: a true-colour Targa that
// leaves the palette alone, a 16-bit Targa widened before dithering, GIF aspect bytes, a local
// colour table, a missing file, TIFF refusals with their messages and the refused compression
// logged beside the file, min-is-white on a palette device, a colour map trimmed of its zero
// entries, size queries that change nothing; and libtiff's log naming.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdarg>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/output/tests/picture_device.h"
#include "render/output/tiff_handlers.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

using namespace std::string_literals;

// Makes small pictures with netpbm tools or byte by byte, replays them through the GIF, Targa and
// TIFF readers, and checks what reached a simulated device and the host. The request, the device
// and the host's records are shared objects outside the fixture, so SetUp resets the request and
// open_device() the rest; a test calls open_device() before each replay it measures. The readers
// take a path without its extension, which base() cuts off. The TIFF handlers stay installed for
// the length of a test and route libtiff's reports to the host's printed text and to a log file.
class ReplayCasesTest : public OutputHostTest {
  protected:
    void SetUp() override {
        OutputHostTest::SetUp();
        replay_request() = ReplayRequest{};
        tiff_handlers_install();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the handlers print through the host, so they go
        // before the base class tears it down.
        tiff_handlers_remove();
        OutputHostTest::TearDown();
    }
    // `bytes` is the device's bytes a pixel: 3 for true colour, 1 for palette indices. The records
    // are cleared after opening, so that later counts cover the replay alone.
    void open_device(int bytes) {
        picture_device() = PictureDevice{};
        picture_device().bytes = bytes;
        picture_device().open();
        output_host().received.clear();
        host().alerts.clear();
        host().printed.clear();
    }
    std::string made(const std::string& file, const std::string& command) {
        return tool_file(dir_, file, command);
    }
    // A copy of the TIFF file `from` with one tag changed by tiffset.
    std::string retagged(const std::string& file, const std::string& from, const char* tag) {
        const std::string path = dir_.path(file);
        // tiffset rewrites the tag in place, so it works on a copy and `from` stays usable for
        // other cases. `tag` is the tag's number and its new value, as in "258 12"; the pixel data
        // keep their old form.
        EXPECT_EQ(quill::testing::run_command("cp '" + from + "' '" + path + "' && tiffset -s " +
                                              tag + " '" + path + "'")
                      .status,
                  0);
        dir_.leave(file);
        return path;
    }
    // Cuts four characters, a dot and a three-letter extension: "in.tga" becomes "in". A longer
    // extension such as ".tiff" would leave its start behind.
    std::string base(const std::string& path) { return path.substr(0, path.size() - 4); }
    int count(int opcode) {
        int n = 0;
        for (const RecordedRequest& r : output_host().received) n += r.opcode == opcode;
        return n;
    }
    quill::testing::TempDir dir_;
};

// Samples count up from `first` and wrap to 0 after `maxval`: (4, 2, 255, 255) gives 255, 0, 1,
// ... 6. Above 255 a sample takes two bytes, high byte first, as PGM requires.
std::string grey_pgm(int width, int height, int maxval, int first) {
    std::string pgm = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
                      std::to_string(maxval) + "\n";
    for (int i = 0; i < width * height; ++i) {
        const int v = (first + i) % (maxval + 1);
        if (maxval > 255) pgm += static_cast<char>(v >> 8);
        pgm += static_cast<char>(v & 0xFF);
    }
    return pgm;
}

TEST_F(ReplayCasesTest, TrueColourTargaOnATrueColourDeviceLeavesThePaletteAlone) {
    const std::string ppm = dir_.write("in.ppm", "P6\n2 1\n255\n\x10\x20\x30\x40\x50\x60");
    const std::string tga = made("in.tga", "pamtotga -rgb '" + ppm + "'");
    open_device(3);
    EXPECT_EQ(replay_tga(base(tga).c_str(), 0, 0, 64, 48), 1);
    // Counts cannot be negative, so a sum of 0 means that none of the three requests was sent.
    EXPECT_EQ(count(DRQ_PALETTE_BEGIN) + count(DRQ_PALETTE_SET) + count(DRQ_PALETTE_END), 0);
    EXPECT_EQ(picture_device().rgb(0, 0, 2, 1),
              (std::vector<unsigned char>{0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
}

TEST_F(ReplayCasesTest, SixteenBitTargaIsWidenedBeforeDithering) {
    // Type 2, 16 bits, 8 x 8 pixels of 5-5-5 red ramps, bottom row first.
    std::string tga(18, '\0');
    // Byte 2 is the image type, bytes 12 and 14 the low halves of width and height, byte 16 the
    // bits a pixel. The zeros left elsewhere mean no identification field, no colour map and an
    // origin at the bottom left.
    tga[2] = 2;
    tga[12] = 8, tga[14] = 8, tga[16] = 16;
    for (int i = 0; i < 64; ++i) {
        // Red is in bits 10 to 14, green in 5 to 9, blue in 0 to 4. The last pixel has red 28,
        // green 28 and blue 16, which is 0x7390, stored low byte first as 0x90, 0x73.
        const int v = (i % 8 * 4) << 10 | (i / 8 * 4) << 5 | 16;
        tga += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    }
    const std::string path = dir_.write("wide.tga", tga);
    open_device(1);
    ASSERT_EQ(replay_tga(base(path).c_str(), 0, 0, 64, 48), 1);
    const std::vector<unsigned char> shown = picture_device().rgb(0, 0, 8, 8);
    double error = 0;
    for (int i = 0; i < 64; ++i) {
        const int x = i % 8, y = 7 - i / 8;  // shown top row first
        // Widening shifts a 5-bit value up by 3: red 28 becomes 224, and the constant blue 16
        // becomes 128.
        const int want[3] = {x * 4 << 3, y * 4 << 3, 128};
        for (int c = 0; c < 3; ++c) error += std::abs(shown[3 * i + c] - want[c]);
    }
    // 192 is 64 pixels of 3 components, so this bounds the mean error; dithering may put a single
    // pixel far off. Components left on the 5-bit scale would average about 14 where 112 is wanted
    // in red, well past the bound.
    EXPECT_LT(error / 192, 30.0) << "each component near its 5-bit value";
}

TEST_F(ReplayCasesTest, GifAspectLocalTableAndMissingFile) {
    // The s suffix keeps the zero bytes in the data; as a plain literal the string would end at
    // the first of them.
    const std::string ppm = dir_.write(
        "in.ppm", "P6\n3 2\n255\n\xFF\0\0\0\xFF\0\0\0\xFF\x10\x20\x30\0\0\0\xFF\xFF\xFF"s);
    const std::string gif = made("in.gif", "pamtogif '" + ppm + "'");
    std::string bytes = file_text(gif);
    const std::vector<unsigned char> want = {255,  0,    0,    0, 255, 0, 0,   0,   255,
                                             0x10, 0x20, 0x30, 0, 0,   0, 255, 255, 255};
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> alerts;
    };
    std::string square = bytes, one = bytes;
    // Byte 12 is the aspect byte, read as (value + 15) / 64: 49 gives exactly 1, square pixels,
    // and 1 gives 0.25. The second draws an alert, yet the picture is still shown unchanged.
    square[12] = 49;
    one[12] = 1;
    // The global table moved behind the image descriptor as a local one.
    const int entries = 2 << (static_cast<unsigned char>(bytes[10]) & 7);
    // The table follows the 13 bytes of header and screen descriptor. A size field of 2 means 2 <<
    // 2 = 8 entries, so 24 bytes are cut out here, and the next line clears the flag that
    // announces them.
    std::string local = bytes.substr(0, 13) + bytes.substr(13 + 3 * entries);
    local[10] = static_cast<char>(local[10] & 0x7F);
    const std::size_t descriptor = local.find(',', 13);
    ASSERT_NE(descriptor, std::string::npos);
    // The descriptor's packed byte is its tenth. It gets the local-table flag and the same size
    // field, and the table must then follow directly, ahead of the LZW code size.
    local[descriptor + 9] = static_cast<char>(0x80 | (bytes[10] & 7));
    local.insert(descriptor + 10, bytes.substr(13, 3 * entries));
    for (const Case& c :
         {Case{"aspect 49", square, {}}, Case{"aspect 1", one, {rnd_message(76, 5)}},
          Case{"local table", local, {}}}) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_.write("case.gif", c.file);
        for (int device_bytes : {3, 1}) {
            open_device(device_bytes);
            EXPECT_EQ(replay_gif(base(path).c_str(), 0, 0, 64, 48), 1);
            EXPECT_EQ(host().alerts, c.alerts);
            EXPECT_EQ(picture_device().rgb(0, 0, 3, 2), want);
        }
    }
    open_device(3);
    EXPECT_EQ(replay_gif(dir_.path("missing").c_str(), 0, 0, 64, 48), 0);
    EXPECT_TRUE(host().alerts.empty());
    // Even with no file to read, the image is ended once.
    EXPECT_EQ(count(DRQ_END_IMAGE), 1);
}

TEST_F(ReplayCasesTest, TiffRefusalsAndTheRefusedCompression) {
    const std::string pgm = dir_.write("in.pgm", grey_pgm(4, 2, 255, 0));
    const std::string pgm16 = dir_.write("in16.pgm", grey_pgm(4, 2, 65535, 0));
    const std::string plain = made("plain.tif", "pnmtotiff -minisblack '" + pgm + "'");
    // The refused files derive from this 8-bit grey one: tag 258 is the bits a sample and tag 259
    // the compression. The 16-bit file needs no retagging, since its maximum value of 65535
    // already asks for two bytes a sample.
    const std::string twelve = retagged("twelve.tif", plain, "258 12");
    const std::string sixteen = made("sixteen.tif", "pnmtotiff '" + pgm16 + "'");
    const std::string ccitt = retagged("ccitt.tif", plain, "259 2");
    struct Case {
        std::string file;
        int message;
    };
    for (const Case& c : {Case{twelve, 12}, Case{sixteen, 18}}) {
        open_device(3);
        EXPECT_LE(replay_tiff(base(c.file).c_str(), 0, 0, 64, 48), 0);
        EXPECT_EQ(host().alerts, std::vector<std::string>{rnd_message(78, c.message)});
        EXPECT_EQ(count(DRQ_WRITE_LINE), 0);
        EXPECT_EQ(count(DRQ_END_IMAGE), 1);
    }
    open_device(3);
    EXPECT_LE(replay_tiff(base(ccitt).c_str(), 0, 0, 64, 48), 0);
    char refused[200];
    // The first message is a format that takes the second as its argument.
    std::snprintf(refused, sizeof refused, rnd_message(105, 1), rnd_message(105, 2));
    ASSERT_FALSE(host().printed.empty());
    EXPECT_EQ(host().printed.front(), std::string(refused) + "\n");
    dir_.leave("ccitt.err");
    // Just the start of the log is compared: the file's path, ": " (the 2 in the length) and the
    // message. What follows, such as the closing full stop, is left out.
    EXPECT_EQ(file_text(dir_.path("ccitt.err")).substr(0, ccitt.size() + 2 + std::strlen(refused)),
              ccitt + ": " + refused);
    EXPECT_EQ(count(DRQ_WRITE_LINE), 0);
}

TEST_F(ReplayCasesTest, TiffOnAPaletteDevice) {
    // Min-is-white: sample 0 (the picture's white) shows white; a grey of 4 bits sends its
    // samples as indices 0..15.
    const std::string pgm = dir_.write("in.pgm", grey_pgm(4, 2, 255, 255));
    const std::string white = made("white.tif", "pnmtotiff -miniswhite '" + pgm + "'");
    open_device(1);
    ASSERT_EQ(replay_tiff(base(white).c_str(), 0, 0, 64, 48), 1);
    // Device rows count from the bottom, so the top row of a picture two rows high is y = 1.
    const std::vector<unsigned char> shown = picture_device().rgb(0, 1, 1, 1);  // top left
    EXPECT_GE(shown[0], 250);
    EXPECT_EQ(shown[0], shown[1]);
    const std::string pgm4 = dir_.write("in4.pgm", grey_pgm(4, 2, 15, 3));
    const std::string four = made("four.tif", "pnmtotiff -minisblack '" + pgm4 + "'");
    open_device(1);
    ASSERT_EQ(replay_tiff(base(four).c_str(), 0, 0, 64, 48), 1);
    // Row 1 of a device 64 pixels wide starts at index 64. The samples run 3, 4, ... 10, so the
    // top left one is 3, unchanged as an index.
    EXPECT_EQ(picture_device().pixels[static_cast<std::size_t>(1) * 64], 3) << "top left sample";
    // In whole numbers 15 * 255 / 16 is 239.
    EXPECT_EQ(picture_device().palette[15][0], 15 * 255 / 16);
    EXPECT_EQ(picture_device().palette[0][0], 0) << "entry 0 stays the host's";
    // A palette of 5 colours in a map of 256 entries: only entries up to the last non-zero one.
    const std::string ppm =
        dir_.write("five.ppm", "P6\n5 1\n255\n\x10\0\0\0\x20\0\0\0\x30\x40\x40\x40\x50\x50\x50"s);
    const std::string palette = made("five.tif", "pnmtotiff '" + ppm + "'");
    open_device(1);
    ASSERT_EQ(replay_tiff(base(palette).c_str(), 0, 0, 64, 48), 1);
    // None of the five colours is black, so the last non-zero entry is the fifth and the zero ones
    // behind it are not sent.
    EXPECT_EQ(picture_device().palette_sets, 5);
    EXPECT_EQ(picture_device().rgb(0, 0, 5, 1),
              (std::vector<unsigned char>{0x10, 0, 0, 0, 0x20, 0, 0, 0, 0x30, 0x40, 0x40, 0x40,
                                          0x50, 0x50, 0x50}));
}

TEST_F(ReplayCasesTest, SizeQueriesChangeNothing) {
    const std::string ppm = dir_.write("in.ppm", "P6\n3 2\n255\n" + std::string(18, '\x40'));
    const std::string quoted = "'" + ppm + "'";
    const std::string gif = made("q.gif", "pamtogif " + quoted);
    const std::string tga = made("q.tga", "pamtotga -rgb " + quoted);
    const std::string tif = made("q.tif", "pnmtotiff -truecolor " + quoted);
    using Reader = int (*)(const char*, int, int, int, int);
    for (auto [file, reader] :
         {std::pair{gif, Reader{replay_gif}}, std::pair{tga, Reader{replay_tga}},
          std::pair{tif, Reader{replay_tiff}}}) {
        open_device(1);
        replay_request().size_query = true;
        // Zeroed for each reader, or the 3 x 2 left by the one before would satisfy the checks
        // below.
        replay_request().queried_width = replay_request().queried_height = 0;
        EXPECT_EQ(reader(base(file).c_str(), 0, 0, 64, 48), 1) << file;
        EXPECT_EQ(replay_request().queried_width, 3);
        EXPECT_EQ(replay_request().queried_height, 2);
        EXPECT_TRUE(output_host().received.empty()) << file;
        replay_request().size_query = false;
    }
}

// Reports through libtiff, as its own code does.
void tiff_error(const char* module, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // `format` serves just to start the argument list. The one argument read after it must be a C
    // string, and it goes through "%s" so that percent signs in it stay text.
    TIFFErrorExt(nullptr, module, "%s", va_arg(arguments, const char*));
    va_end(arguments);
}

TEST_F(ReplayCasesTest, TiffLogNaming) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The module names below have no directory, so their logs land in the current one; moving to
    // the temporary directory keeps them there.
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    host().printed.clear();
    tiff_error("wood.tif", "%s", "bad strip");
    // A name with a second extension inside it is logged to tiff.err, and without the name in
    // front of the message.
    tiff_error("image.tga.tif", "%s", "bad tile");
    TIFFWarningExt(nullptr, "wood.tif", "%s", "unknown tag");
    ASSERT_EQ(chdir(here), 0);
    dir_.leave("wood.err");
    dir_.leave("tiff.err");
    EXPECT_EQ(file_text(dir_.path("wood.err")),
              "wood.tif: bad strip.\nwood.tif: Warning, unknown tag.\n");
    EXPECT_EQ(file_text(dir_.path("tiff.err")), "bad tile.\n");
    // The warning is missing here: it goes to the log but is not printed. Printed errors also lack
    // the module name and the full stop that the log adds.
    EXPECT_EQ(host().printed, (std::vector<std::string>{"bad strip\n", "bad tile\n"}));
}

}  // namespace
