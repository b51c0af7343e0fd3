// Save image against a picture in the host's viewport: the Targa, TIFF and GIF files read by
// netpbm, libtiff's tools and gifsicle, the Targa's header and footer, the GIF's sub-blocks and
// its distance from the picture; the argument lists with their region letters, rectangle and
// options; a failed write that deletes its file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "render/output/tests/picture_device.h"
#include "testing/file_size_limit.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

// Saves a synthetic picture from a simulated viewport with saveimg_command and checks the files
// with external decoders and by their raw bytes. A test opens a picture, which also clears the
// request and the host's messages, and then passes a Lisp argument list holding the name, the
// format and optional region, rectangle and compression. Refused arguments show up as RV_NIL with
// a printed message from group 87, while a failure during the saving itself appears among the
// host's alerts. The device, the request and the host are shared globals, so a picture has to be
// opened anew before a case.
class SaveImageTest : public OutputHostTest {
  protected:
    // A picture of smooth ramps and a few flat runs in viewport 1 of a display of `bytes`.
    void open_picture(int bytes) {
        // The device is reset first, then given its depth and size, then opened; the pixels are
        // filled in last.
        picture_device() = PictureDevice{};
        picture_device().bytes = bytes;
        picture_device().width = 150;  // rows longer than one run-length packet
        picture_device().height = 40;
        lend_display_buffer(4000);
        picture_device().open_viewport();
        PictureDevice& d = picture_device();
        for (int y = 0; y < d.height; ++y) {
            for (int x = 0; x < d.width; ++x) {
                unsigned char* p = &d.pixels[(static_cast<std::size_t>(y) * d.width + x) * bytes];
                if (bytes == 1) {
                    // The first 40 columns are flat, for the run-length packets; after them the
                    // index changes at each pixel and reaches at most 149 + 39 = 188.
                    p[0] = static_cast<unsigned char>(x < 40 ? 3 : (x + y) % 200);
                } else {
                    // True-colour pixels are stored blue, green, red. The values fit a byte
                    // without wrapping: green reaches 39 * 6 = 234 and red falls no lower than
                    // 106.
                    p[0] = static_cast<unsigned char>(x < 40 ? 200 : x);  // blue
                    p[1] = static_cast<unsigned char>(y * 6);
                    p[2] = static_cast<unsigned char>(255 - x);
                }
            }
        }
        for (int i = 0; i < 256; ++i) d.palette[i] = {i, (i * 7) % 256, 255 - i};
        saveimg_request() = SaveImageRequest{};
        // Clearing the messages here lets the tests take front() as the first message of the
        // command under test.
        host().printed.clear();
        host().alerts.clear();
    }
    int save(const std::vector<LispArg>& args) {
        LispArgs list(args);
        return saveimg_command(list.head());
    }
    std::string quoted(const std::string& name) { return "'" + dir_.path(name) + "'"; }
    quill::testing::TempDir dir_;
};

TEST_F(SaveImageTest, FilesReadByIndependentTools) {
    struct Case {
        const char* file;
        std::vector<LispArg> tail;  // after name and format
        const char* decoder;
    };
    // In a tail come the region letter, x, y, width, height and compression; a null width or
    // height means up to the picture's edge. Letters and options are given in both cases, as "A"
    // and "a", to show that either is taken.
    const Case cases[] = {
        {"plain.tga", {}, "tgatoppm"},
        {"packed.tga", {"A", 0, 0, nullptr, nullptr, "rle"}, "tgatoppm"},
        {"plain.tif", {}, "tifftopnm"},
        {"lzw.tif", {"A", 0, 0, nullptr, nullptr, "LZW"}, "tifftopnm"},
        {"pac.tif", {"a", 0, 0, nullptr, nullptr, "pac"}, "tifftopnm"},
        {"plain.gif", {}, "giftopnm"},
    };
    for (int bytes : {3, 4, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + " from " + std::to_string(bytes) + " bytes");
            open_picture(bytes);
            // The command is given the name without its extension and adds it from the format:
            // "plain" and "tga" give plain.tga.
            const std::string name =
                dir_.path(std::string(c.file).substr(0, std::strlen(c.file) - 4));
            std::vector<LispArg> args = {name, std::string(c.file).substr(std::strlen(c.file) - 3)};
            args.insert(args.end(), c.tail.begin(), c.tail.end());
            ASSERT_EQ(save(args), RV_TRUE) << (host().printed.empty() ? "" : host().printed.back());
            dir_.leave(c.file);
            const Picture theirs = ppm_of(std::string(c.decoder) + " " + quoted(c.file));
            const PictureDevice& d = picture_device();
            const std::vector<unsigned char> shown = d.rgb(0, 0, d.width, d.height);
            ASSERT_EQ(theirs.width, d.width);
            // A GIF holds at most 256 colours, so a true-colour picture can only come back
            // approximately and is judged by its signal-to-noise ratio; a one-byte picture has to
            // match exactly.
            const bool dithered = bytes != 1 && std::string(c.file).ends_with(".gif");
            if (dithered) {
                EXPECT_GE(picture_psnr(shown, theirs.rgb), 20.0);
            } else {
                EXPECT_TRUE(shown == theirs.rgb) << "the tool's decode differs from the picture";
            }
            const std::string file = file_text(dir_.path(c.file));
            if (std::string(c.file).ends_with(".tga")) {
                // The signature is followed by a full stop and a zero byte, so it starts 18 bytes
                // before the end.
                EXPECT_EQ(file.substr(file.size() - 18, 16), "TRUEVISION-XFILE");
                // Byte 2 is the image type, 1 for colour-mapped and 2 for true colour, plus 8 when
                // run-length packed: a packed true-colour file has 10.
                EXPECT_EQ(file[2], (bytes == 1 ? 1 : 2) + (c.tail.empty() ? 0 : 8));
                EXPECT_EQ(file[16], bytes * 8);
                // The low bits of the descriptor give the number of alpha bits, 8 for four-byte
                // pixels.
                EXPECT_EQ(file[17], bytes == 4 ? 8 : 0);
            } else if (std::string(c.file).ends_with(".tif")) {
                EXPECT_EQ(quill::testing::run_command("tiffinfo -D " + quoted(c.file) +
                                                      " >/dev/null 2>&1")
                              .status,
                          0);
            } else {
                EXPECT_EQ(
                    quill::testing::run_command("gifsicle --info " + quoted(c.file) + " >/dev/null")
                        .status,
                    0);
                // The data sub-blocks after the 256-entry table and the descriptor.
                std::size_t at = 13 + 768 + 10 + 1;
                while (at < file.size() && file[at] != 0) {
                    EXPECT_LE(static_cast<unsigned char>(file[at]), 254);
                    // A sub-block is a length byte followed by that many bytes, so the step is the
                    // length plus one.
                    at += static_cast<unsigned char>(file[at]) + 1;
                }
                // The zero block and the trailer must end the file. The explicit length 2 is
                // needed because a plain C string would stop at the zero byte.
                EXPECT_EQ(file.substr(at), std::string("\0;", 2));
            }
        }
    }
}

TEST_F(SaveImageTest, ArgumentLists) {
    char cut[200];
    struct Case {
        std::vector<LispArg> tail;  // after the name
        int result;
        int message;  // of group 87, the first printed; 0 none
        std::vector<int> rectangle;
    };
    // Message 44 has two numbers to fill in: the region starts at x 10, so a width of 200 is cut
    // to 150 - 10 = 140.
    std::snprintf(cut, sizeof cut, rnd_message(87, 44), 10, 140);
    // An unknown or null region letter prints message 38 and still saves the whole picture, but a
    // number there is refused. Counting the name, lists of 4 or 8 items are refused with message
    // 20. Each compression fits its own format: "rle" is refused for tif and "lzw" for tga.
    const Case cases[] = {
        {{"tga"}, RV_TRUE, 7, {0, 0, 150, 40}},
        {{"tga", "A"}, RV_TRUE, 7, {0, 0, 150, 40}},
        {{"tga", "D"}, RV_TRUE, 7, {0, 0, 150, 40}},
        {{"tga", "F"}, RV_TRUE, 7, {0, 0, 150, 40}},
        {{"tga", "Q"}, RV_TRUE, 38, {0, 0, 150, 40}},
        {{"tga", nullptr}, RV_TRUE, 38, {0, 0, 150, 40}},
        {{"tga", 5}, RV_NIL, 28, {}},
        {{"tga", "A", 10, 5, nullptr, nullptr}, RV_TRUE, 7, {10, 5, 140, 35}},
        {{"tga", "A", 10, 5, 200, 20}, RV_TRUE, 44, {10, 5, 140, 20}},
        {{"tga", "A", 151, 0, nullptr, nullptr}, RV_NIL, 39, {}},
        {{"tga", "A", 0, 41, nullptr, nullptr}, RV_NIL, 41, {}},
        {{"tga", "A", "x", 0, nullptr, nullptr}, RV_NIL, 29, {}},
        {{"tga", "A", 0, 0, 0, nullptr}, RV_NIL, 43, {}},
        {{"tga", "A", 0, 0, nullptr, -2}, RV_NIL, 45, {}},
        {{"tif", "A", 0, 0, nullptr, nullptr, "rle"}, RV_NIL, 48, {}},
        {{"tga", "A", 0, 0, nullptr, nullptr, "lzw"}, RV_NIL, 47, {}},
        {{"tga", "A", 0, 0, nullptr, nullptr, "none"}, RV_TRUE, 7, {0, 0, 150, 40}},
        {{"tga", "A", 0, 0, nullptr, nullptr, "nope"}, RV_NIL, 49, {}},
        {{"tga", "A", 0, 0, nullptr, nullptr, 3}, RV_NIL, 33, {}},
        {{"tga", "A", 0}, RV_NIL, 20, {}},
        {{"tga", "A", 0, 0, nullptr, nullptr, "rle", "x"}, RV_NIL, 20, {}},
        {{"bmp"}, RV_NIL, 26, {}},
        {{4}, RV_NIL, 27, {}},
    };
    for (const Case& c : cases) {
        open_picture(3);
        std::vector<LispArg> args = {dir_.path("out")};
        args.insert(args.end(), c.tail.begin(), c.tail.end());
        const int result = save(args);
        EXPECT_EQ(result, c.result) << args.size() << " items";
        if (c.message != 0) {
            ASSERT_FALSE(host().printed.empty());
            // The first message is compared, because a warning such as 38 or 44 comes before
            // whatever a successful save prints.
            EXPECT_EQ(host().printed.front(),
                      std::string(c.message == 44 ? cut : rnd_message(87, c.message)) + "\n");
        }
        if (!c.rectangle.empty()) {
            const SaveImageRequest& r = saveimg_request();
            EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), c.rectangle);
            // The request keeps its rectangle after the command, but the name is cleared.
            EXPECT_EQ(r.name, nullptr);
            // Removing the file keeps one case's output from being taken for that of the next.
            std::remove(dir_.path("out.tga").c_str());
        }
    }
    open_picture(3);
    // A name that is nothing but the extension leaves no file name and is refused with message 68.
    EXPECT_EQ(save({std::string(".tga"), std::string("tga")}), RV_NIL);
    EXPECT_EQ(host().printed.front(), std::string(rnd_message(87, 68)) + "\n");
}

TEST_F(SaveImageTest, OtherDevicesAndAFailedWrite) {
    // Without viewport output the counts are 2, 6 and 7, and a device that cannot read its
    // lines back is refused.
    picture_device() = PictureDevice{};
    picture_device().open();
    host().printed.clear();
    LispArgs three({dir_.path("out"), std::string("tga"), std::string("A")});
    EXPECT_EQ(saveimg_command(three.head()), RV_NIL);
    EXPECT_EQ(host().printed.front(), std::string(rnd_message(87, 22)) + "\n");
    LispArgs two({dir_.path("out"), std::string("tga")});
    // RV_TRUE means only that the arguments were accepted; that this device cannot be read is
    // reported by the alert.
    EXPECT_EQ(saveimg_command(two.head()), RV_TRUE);
    EXPECT_EQ(host().alerts, std::vector<std::string>{rnd_message(87, 1)});
    // A file that cannot grow past 1000 bytes: the write fails and the file is deleted.
    open_picture(3);
    int result = 0;
    {
        // The limit ends with this block, before the results are checked. The picture needs 150 *
        // 40 * 3 = 18000 bytes, far more than the 1000 allowed.
        const quill::testing::FileSizeLimit limit(1000);
        result = save({dir_.path("big"), std::string("tga")});
    }
    EXPECT_EQ(result, RV_TRUE);
    EXPECT_EQ(host().alerts, std::vector<std::string>{rnd_message(87, 52)});
    EXPECT_FALSE(std::ifstream(dir_.path("big.tga")).good()) << "the partial file is deleted";
}

}  // namespace
