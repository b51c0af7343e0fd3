// Printing a metafile child on the platform's recording printer: its window mapped into the
// image rectangle, and brightening with "PrtLght" through palette records (with the child's
// palette object) and brush colours (without one), the child's own metafile left as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/draw/printer.h"
#include "platform/ui_script.h"
#include "render/output/rwin_print.h"
#include "render/output/tests/rwin_metafile_fixture.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

using rwin_testing::MetafileChildTest;

constexpr int kPageWidth = 100, kPageHeight = 80;

class RwinMetafilePrintTest : public MetafileChildTest {
  protected:
    void SetUp() override {
        MetafileChildTest::SetUp();
        setenv("QUILL_PROFILE_DIR", dir_.path().c_str(), 1);
        dir_.write("win.ini", "[windows]\ndevice=Registradora,recorder,LPT1:\n");
        platform::set_printer_model({kPageWidth, kPageHeight, 50, true, false});
        platform::clear_printed_documents();
        rwin_print_settings() = {};
        rwin_print_settings().image = {0, 0, 100, 25};
        rwin_gamma_init();
        child_.palette.entries[1] = {128, 128, 128, 0};  // the left half mid-grey
    }
    void TearDown() override {
        platform::set_printer_model({});
        platform::clear_printed_documents();
        unsetenv("QUILL_PROFILE_DIR");
        MetafileChildTest::TearDown();
    }
    // The one page printed, as red, green, blue bytes through pngtopnm.
    std::string printed_page() {
        const auto documents = platform::printed_documents();
        EXPECT_EQ(documents.size(), 1u);
        if (documents.size() != 1 || documents[0].pages.size() != 1) return {};
        const std::string path = dir_.write("page.png", documents[0].pages[0]);
        const std::string ppm = quill::testing::run_command("pngtopnm '" + path + "'").output;
        const std::size_t bytes = kPageWidth * kPageHeight * 3;
        return ppm.size() >= bytes ? ppm.substr(ppm.size() - bytes) : std::string();
    }
    static std::string at(const std::string& page, int x, int y) {
        return page.substr(static_cast<std::size_t>((y * kPageWidth + x) * 3), 3);
    }
    quill::testing::TempDir dir_;
};

const std::string kGrey(3, '\x80'), kBright(3, '\xBE'), kWhite(3, '\xFF');
const std::string kBluePrinted("\x00\x00\xFF", 3), kGreenPrinted("\x00\xFF\x00", 3);

TEST_F(RwinMetafilePrintTest, TheWindowFillsTheImageRectangle) {
    rwin_settings().print_light = 0;
    record_scene(2);
    rwin_print(0, child_);
    const std::string page = printed_page();
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(at(page, 25, 12), kGrey);
    EXPECT_EQ(at(page, 49, 24), kGrey);
    EXPECT_EQ(at(page, 75, 12), kBluePrinted);
    EXPECT_EQ(at(page, 1, 1), kGreenPrinted);  // the top left: the y axis points up
    EXPECT_EQ(at(page, 50, 30), kWhite);
}

TEST_F(RwinMetafilePrintTest, BrighteningTakesPaletteRecordsOrBrushesAndLeavesTheChild) {
    for (const int use_palette : {1, 0}) {
        rwin_release_metafile(child_);
        platform::clear_printed_documents();
        rwin_settings().use_palette = use_palette;
        record_scene(2);
        EXPECT_EQ(child_.palette_object != platform::GdiObject{}, use_palette == 1);
        const std::vector<std::uint8_t> before = platform::metafile_bits(child_.metafile).value();
        rwin_print(0, child_);
        const std::string page = printed_page();
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(at(page, 25, 12), kBright) << use_palette;  // 128 prints as 190
        EXPECT_EQ(at(page, 75, 12), kBluePrinted) << use_palette;
        EXPECT_EQ(platform::metafile_bits(child_.metafile).value(), before);
    }
}

TEST_F(RwinMetafilePrintTest, EveryPageBrightensOnce) {
    rwin_settings().use_palette = 0;
    record_scene(2);
    rwin_print_settings().rows = 2;
    rwin_print_settings().image = {0, 0, 100, 160};
    rwin_print(0, child_);
    const auto documents = platform::printed_documents();
    ASSERT_EQ(documents.size(), 1u);
    ASSERT_EQ(documents[0].pages.size(), 2u);
    for (const auto& png : documents[0].pages) {
        const std::string path = dir_.write("page.png", png);
        const std::string ppm = quill::testing::run_command("pngtopnm '" + path + "'").output;
        const std::string page = ppm.substr(ppm.size() - kPageWidth * kPageHeight * 3);
        EXPECT_EQ(at(page, 25, 79), kBright);
    }
}

// ---- Print dialog 404, driven by the user-interface script ----------------------------------

int run_dialog(RenderChild& child, const std::vector<std::string>& steps) {
    EXPECT_EQ(platform::install_ui_script(steps), platform::Win32Error::kSuccess);
    const int result = rwin_print_dialog(0, child);
    EXPECT_EQ(platform::take_ui_failures(), std::vector<std::string>{});
    platform::remove_ui_script();
    return result;
}

TEST_F(RwinMetafilePrintTest, TheDialogStoresCopiesGridAndImageRectangle) {
    record_scene(2);
    const std::string picture = dir_.path("dialog.png");
    dir_.leave("dialog.png");
    dir_.leave("lucenta.ini");  // OK writes the settings
    ASSERT_EQ(run_dialog(child_, {"run 404", "expect 324 1", "expect_check 314 1", "set 320 2",
                                  "scroll 322 2", "expect 324 2", "png " + picture, "click 1"}),
              1);
    const RwinPrintSettings& s = rwin_print_settings();
    EXPECT_EQ(s.copies, 2);
    EXPECT_EQ(s.columns, 2);
    EXPECT_EQ(s.rows, 1);
    // The largest rectangle of the child's 4 : 1 on a surface of two 100 x 80 pages.
    EXPECT_EQ(s.image.left, 0);
    EXPECT_EQ(s.image.top, 0);
    EXPECT_NEAR(s.image.right, 200, 4);
    EXPECT_NEAR(s.image.bottom, 50, 2);
    // The preview: red handles and the image brightened (128 as 190) in it.
    const std::string ppm = quill::testing::run_command("pngtopnm '" + picture + "'").output;
    EXPECT_NE(ppm.find(std::string("\xFF\x00\x00", 3)), std::string::npos);
    EXPECT_NE(ppm.find(kBright + kBright), std::string::npos);

    rwin_print(0, child_);
    const auto documents = platform::printed_documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].copies, 2);
    EXPECT_EQ(documents[0].pages.size(), 2u);
}

// Dragging in the preview, the handles (321/0 .. 321/7) and the image (321/8) taken at a point
// inside them; the image rectangle of one 100 x 80 page as OK stores it.
RwinBox dragged(RenderChild& child, const std::vector<std::string>& drags) {
    std::vector<std::string> steps{"run 404"};
    steps.insert(steps.end(), drags.begin(), drags.end());
    steps.push_back("click 1");
    EXPECT_EQ(run_dialog(child, steps), 1);
    return rwin_print_settings().image;
}

TEST_F(RwinMetafilePrintTest, CornerHandlesKeepTheProportionAndEdgeHandlesChangeIt) {
    record_scene(2);
    dir_.leave("lucenta.ini");
    // The bottom-right corner 60 pixels to the left: narrower, still 4 : 1 (at first the
    // rectangle is the page's width and a quarter of it high).
    const RwinBox corner = dragged(child_, {"drag 321/4 4 4 -56 4"});
    EXPECT_LT(corner.width(), 90);
    EXPECT_NEAR(corner.width(), 4 * corner.height(), 4);
    EXPECT_EQ(corner.left, 0);
    EXPECT_EQ(corner.top, 0);

    // The bottom edge down: the proportion changes and the width stays; a corner then keeps
    // the new proportion.
    const RwinBox edge = dragged(child_, {"drag 321/5 4 4 4 34"});
    EXPECT_EQ(edge.width(), 100);
    EXPECT_GT(edge.height(), 30);
    const RwinBox both = dragged(child_, {"drag 321/5 4 4 4 34", "drag 321/4 4 4 -56 4"});
    EXPECT_LT(both.width(), 90);
    EXPECT_NEAR(both.width() * edge.height(), both.height() * edge.width(), 2 * edge.width());
}

TEST_F(RwinMetafilePrintTest, TheImageRectangleKeepsItsSmallestSideAndStaysOnThePage) {
    record_scene(2);
    dir_.leave("lucenta.ini");
    // Edges dragged past the opposite ones stop 16 preview pixels from them, the same on the
    // page both ways (the preview keeps the page's proportions); a corner cannot make it
    // smaller.
    const RwinBox smallest = dragged(
        child_, {"drag 321/3 4 4 -500 4", "drag 321/5 4 4 4 -500", "drag 321/4 4 4 -500 -500"});
    EXPECT_EQ(smallest.left, 0);
    EXPECT_EQ(smallest.top, 0);
    EXPECT_GT(smallest.width(), 0);
    EXPECT_LT(smallest.width(), 25);
    EXPECT_NEAR(smallest.width(), smallest.height(), 1);
    // A corner stops at the page's edges.
    const RwinBox beyond = dragged(child_, {"drag 321/4 4 4 900 900"});
    EXPECT_LE(beyond.right, 100);
    EXPECT_LE(beyond.bottom, 80);
    EXPECT_NEAR(beyond.width(), 4 * beyond.height(), 4);
    // The image dragged far down and right stops at the page's corner, its size kept.
    const RwinBox moved = dragged(child_, {"drag 321/8 10 5 900 900"});
    EXPECT_EQ(moved.left, 0);
    EXPECT_EQ(moved.right, 100);
    EXPECT_EQ(moved.bottom, 80);
    EXPECT_NEAR(moved.top, 55, 1);
    // The left edge moved in, then the image far up and left: at the page's corner.
    const RwinBox back = dragged(child_, {"drag 321/7 4 4 24 4", "drag 321/8 5 5 -900 -900"});
    EXPECT_EQ(back.left, 0);
    EXPECT_EQ(back.top, 0);
    EXPECT_LT(back.width(), 96);
    EXPECT_EQ(back.height(), 25);
}

TEST_F(RwinMetafilePrintTest, CopiesMustBeANumberOtherThanZero) {
    record_scene(2);
    platform::clear_ui_log();
    for (const char* copies : {"0", "x"}) {
        EXPECT_EQ(run_dialog(child_, {"run 404", std::string("set 320 ") + copies, "click 1",
                                      "expect 320 " + std::string(copies), "click 2"}),
                  2);
    }
    std::size_t beeps = 0;
    for (const std::string& line : platform::ui_log()) beeps += line.rfind("beep", 0) == 0;
    EXPECT_EQ(beeps, 2u);
    EXPECT_EQ(rwin_print_settings().copies, 1);
}

TEST_F(RwinMetafilePrintTest, APrinterWithoutBitmapsClosesTheDialogAtOnce) {
    record_scene(2);
    platform::set_printer_model({kPageWidth, kPageHeight, 50, false, false});
    EXPECT_EQ(run_dialog(child_, {"run 404", "done 0"}), 0);
}

}  // namespace
