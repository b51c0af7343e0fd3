// The render window device through the output-device layer: bitmap children of 24 and 8 bits
// whose saved .bmp files bmptopnm reads back to the rows written, their names and numbers,
// "ReUse", the palette and rows read back, and metafile mode's logical size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/frame/rnd.h"
#include "render/output/rout.h"
#include "render/output/rwin.h"
#include "render/output/rwin_frame.h"
#include "render/output/rwin_maths.h"
#include "render/output/rwin_settings.h"
#include "render/output/tests/output_host.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

// Seven pixels are chosen to need padding: a 24-bit row has 21 bytes and is stored in 24, an 8-bit
// row has 7 and is stored in 8.
constexpr int kWidth = 7, kHeight = 5;

// Sends packets straight to mdidev_request through the shared buffer request(), without creating
// the frame window; the children are inspected through rwin_frame().
class RwinDeviceTest : public OutputHostTest {
  protected:
    void SetUp() override {
        OutputHostTest::SetUp();
        rwin_settings() = {};
        rwin_settings().bitmap_choice = 2;
        rwin_settings().x_size = kWidth;
        rwin_settings().y_size = kHeight;
        // Called once the settings hold the wanted width and height, since it takes them over.
        rwin_take_bitmap_size();
        rnd_dispatch_state().current_code = 104;  // replay draws bitmaps
        host().variables["DWGNAME"] = {RV_STRING, 0, "C:\\dwg\\casa.qdw"};
        lend_display_buffer(4000);
        // Reads the members at each query, so a test can change the viewport between two requests.
        output_host().display_driver = [this](unsigned char* request, int) {
            if (drq_word(request, 0) == DRQ_QUERY_DISPLAY) {
                drq_set_word(request, 60, viewport_width_);
                drq_set_word(request, 62, viewport_height_);
            }
        };
    }
    // The children are closed before the frame is reset, because the frame holds the list of them.
    void TearDown() override {
        rwin_close_all();
        rwin_frame() = {};
        rnd_dispatch_state().current_code = 0;
        OutputHostTest::TearDown();
    }
    int send(int opcode) {
        drq_set_word(request(), 0, opcode);
        return mdidev_request(request());
    }
    // Word 4 is the first column, word 6 the row and word 10 the number of bytes, with the data at
    // kDeviceDataAt. The bytes are copied without a length check, so they must fit in the rest of
    // the request buffer.
    void write_row(int y, const std::string& bytes) {
        drq_set_word(request(), 4, 0);
        drq_set_word(request(), 6, y);
        drq_set_word(request(), 10, static_cast<int>(bytes.size()));
        std::memcpy(request() + kDeviceDataAt, bytes.data(), bytes.size());
        send(DRQ_WRITE_LINE);
    }
    // One image of 24-bit rows: row y of the device (counted from the bottom) is the top row
    // kHeight - 1 - y of `rgb`, written blue, green, red.
    void render_24(const std::string& rgb) {
        drq_set_word(request(), 2, kDeviceHardCopy);
        send(DRQ_OPEN);
        send(DRQ_BEGIN_IMAGE);
        for (int y = 0; y < kHeight; ++y) {
            std::string bgr;
            for (int x = 0; x < kWidth; ++x) {
                // Device row 0 is the bottom one, so it takes picture row 4, which starts at byte
                // 4 * 7 * 3 = 84.
                const std::size_t at = static_cast<std::size_t>(((kHeight - 1 - y) * kWidth + x) * 3);
                bgr += {rgb[at + 2], rgb[at + 1], rgb[at]};
            }
            write_row(y, bgr);
        }
        send(DRQ_END_IMAGE);
    }
    int viewport_width_ = 1, viewport_height_ = 1;
};

// The last pixel, i = 34, is (238, 153, 200), so no component overflows a byte. The three
// components follow different rules, so swapped colours, shifted columns or rows in the wrong
// order all change the picture.
std::string test_picture() {
    std::string rgb;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        rgb += {static_cast<char>(i * 7), static_cast<char>(255 - i * 3), static_cast<char>(i % 5 * 50)};
    }
    return rgb;
}

TEST_F(RwinDeviceTest, ItOpensAsTheHardCopyWithTheChosenSizeAndDepth) {
    rwin_settings().colours = 307;
    // The choice of hard copy must precede rdev_open; the viewport is still 1 x 1 here, so a size
    // of 7 x 5 can only come from the settings.
    rdev_select_hardcopy();
    ASSERT_EQ(rdev_open(mdidev_request), 1);
    const DeviceInfo* info = rdev_current_info();
    EXPECT_EQ(info->width, kWidth);
    EXPECT_EQ(info->height, kHeight);
    EXPECT_EQ(info->flags & kDepthMask, kDepth24);
    EXPECT_EQ(info->flags & 0x50, 0x50);
    EXPECT_EQ(info->palette_size, 0);
    EXPECT_EQ(info->max_value, 255);  // a true-colour screen: 8 bits a component
    // rfind with position 0 tests whether the name starts with this text, whatever follows it.
    EXPECT_EQ(std::string(info->name).rfind("Windows MDI Rendering driver", 0), 0u);
    // The window-size choice takes the viewport's size.
    rwin_settings().bitmap_choice = 3;
    // Word 2 is zeroed before the request, so the depth read afterwards belongs to this answer.
    viewport_width_ = 320;
    viewport_height_ = 200;
    drq_set_word(request(), 2, 0);
    send(DRQ_SIZE);
    EXPECT_EQ(drq_word(request(), 4), 320);
    EXPECT_EQ(drq_word(request(), 6), 200);
    EXPECT_EQ(drq_word(request(), 2) & kDepthMask, kDepth24);
    rdev_shutdown(0);
}

TEST_F(RwinDeviceTest, A24BitChildSavesTheRowsWritten) {
    rwin_settings().colours = 307;
    const std::string picture = test_picture();
    render_24(picture);
    ASSERT_EQ(rwin_frame().children.size(), 1u);
    const RenderChild& child = *rwin_frame().active;
    EXPECT_STREQ(child.name, "casa.qdw");
    EXPECT_EQ(child.bits_per_pixel, 24);
    quill::testing::TempDir dir;
    const std::string saved = dir.path("child.bmp");
    ASSERT_EQ(rwin_save(0, child, saved.c_str()), 1);
    dir.leave("child.bmp");
    const std::string ppm =
        quill::testing::run_command("bmptopnm '" + saved + "' 2>/dev/null").output;
    // Without this check a shorter output would make the subtraction below wrap round.
    ASSERT_GE(ppm.size(), picture.size());
    // Compares the last 105 bytes, 7 * 5 * 3, which skips the PPM header without having to parse
    // it.
    EXPECT_EQ(ppm.substr(ppm.size() - picture.size()), picture);
    // 54 bytes of headers and no palette, then five padded rows: 54 + 120 = 174.
    EXPECT_EQ(dir.read("child.bmp").size(), 54u + 24u * kHeight);  // rows of 21 + 3 bytes
}

TEST_F(RwinDeviceTest, RenderingsOfOneDrawingAreNumbered) {
    rwin_settings().colours = 307;
    render_24(test_picture());
    // A lone rendering has no number; the first child gets its " - 1" once others of the same
    // drawing exist.
    EXPECT_EQ(rwin_child_title(*rwin_frame().children[0]), "casa.qdw");
    render_24(test_picture());
    render_24(test_picture());
    ASSERT_EQ(rwin_frame().children.size(), 3u);
    EXPECT_EQ(rwin_child_title(*rwin_frame().children[0]), "casa.qdw - 1");
    EXPECT_EQ(rwin_child_title(*rwin_frame().children[1]), "casa.qdw - 2");
    EXPECT_EQ(rwin_child_title(*rwin_frame().children[2]), "casa.qdw - 3");
    EXPECT_EQ(rwin_frame().active, rwin_frame().children[2]);
}

TEST_F(RwinDeviceTest, ReUseDrawsIntoTheActiveChildUnlessItIsReplaying) {
    rwin_settings().colours = 307;
    rwin_settings().reuse = 1;
    render_24(test_picture());
    RenderChild* first = rwin_frame().active;
    render_24(test_picture());
    // The second image left one child, and the active one is still the same object.
    EXPECT_EQ(rwin_frame().children.size(), 1u);
    EXPECT_EQ(rwin_frame().active, first);
    // Set by hand to make the active child unfit for reuse.
    first->replaying = true;
    render_24(test_picture());
    ASSERT_EQ(rwin_frame().children.size(), 1u);
    // The count is still one but the child is not replaying, so the old one has given way. The
    // pointer first is not used from here on, as the child it points to may be gone.
    EXPECT_FALSE(rwin_frame().active->replaying);
    EXPECT_NE(rwin_frame().active->pixels, nullptr);
}

TEST_F(RwinDeviceTest, EightBitChildrenKeepThePaletteAndGiveRowsBack) {
    rwin_settings().colours = 306;
    drq_set_word(request(), 2, kDeviceHardCopy);
    send(DRQ_OPEN);
    EXPECT_EQ(drq_word(request(), 2) & kDepthMask, kDepth8);
    EXPECT_EQ(drq_word(request(), 12), 256);
    send(DRQ_BEGIN_IMAGE);
    send(DRQ_PALETTE_BEGIN);
    const int entries[][4] = {{0, 0, 0, 0}, {1, 255, 128, 7}, {2, 10, 20, 30}};
    for (const auto& e : entries) {
        // Index, red, green and blue go to words 2, 4, 6 and 8.
        for (int i = 0; i < 4; ++i) drq_set_word(request(), static_cast<std::size_t>(2 + 2 * i), e[i]);
        send(DRQ_PALETTE_SET);
    }
    send(DRQ_PALETTE_END);
    // The length is given because the row contains a zero byte, which would otherwise end the
    // string after three pixels.
    write_row(2, std::string("\x01\x02\x01\x00\x02\x02\x01", 7));
    drq_set_word(request(), 2, 1);
    send(DRQ_PALETTE_GET);
    EXPECT_EQ(drq_word(request(), 4), 255);
    EXPECT_EQ(drq_word(request(), 6), 128);
    EXPECT_EQ(drq_word(request(), 8), 7);
    // Index -1 asks for the size of the palette instead of an entry; the answer is 256 although
    // just three entries were set.
    drq_set_word(request(), 2, -1);
    send(DRQ_PALETTE_GET);
    EXPECT_EQ(drq_word(request(), 4), 256);
    // Column 1 of row 2, three pixels: from the row 1 2 1 0 2 2 1 written above this gives 2 1 0.
    drq_set_word(request(), 4, 1);
    drq_set_word(request(), 6, 2);
    drq_set_word(request(), 10, 3);
    send(DRQ_READ_LINE);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request() + kDeviceDataAt), 3),
              std::string("\x02\x01\x00", 3));
    // A piece past the buffer is not written.
    write_row(kHeight, "\x01");
    send(DRQ_END_IMAGE);
    const RenderChild& child = *rwin_frame().active;
    // Entries 0 to 2 were set, so the child keeps three and not the 256 the device reports.
    EXPECT_EQ(child.palette.count, 3);
    EXPECT_EQ(child.palette.version, 0x300);
    // Seven bytes rounded up to a multiple of four.
    EXPECT_EQ(child.bytes_per_row, 8);
    EXPECT_EQ(rwin_status_line(&child, false),
              "casa.qdw - Archivo BMP de tamaño 7 x 5, bits por píxel: 8");
}

TEST_F(RwinDeviceTest, MetafileModeReportsTheLogicalSizeAndMakesNoChildYet) {
    // With 1004 in place of the 104 from SetUp, the same requests are answered in metafile mode.
    rnd_dispatch_state().current_code = 1004;
    const struct {
        int width, height, logical_width, logical_height;
    } cases[] = {{1000, 250, 32500, 8125}, {250, 1000, 8125, 32500}};
    // The longer side becomes 32500 and the other follows in proportion: 32500 * 250 / 1000 =
    // 8125.
    for (const auto& c : cases) {
        viewport_width_ = c.width;
        viewport_height_ = c.height;
        drq_set_word(request(), 2, kDeviceHardCopy);
        send(DRQ_OPEN);
        EXPECT_EQ(drq_word(request(), 4), c.logical_width);
        EXPECT_EQ(drq_word(request(), 6), c.logical_height);
    }
    send(DRQ_BEGIN_IMAGE);
    // The child exists while the image is open; ending it without a metafile takes the child out
    // of the list again.
    EXPECT_EQ(rwin_frame().children.size(), 1u);
    send(DRQ_END_IMAGE);
    EXPECT_TRUE(rwin_frame().children.empty());  // no metafile: string 504, the child closed
}

}  // namespace
