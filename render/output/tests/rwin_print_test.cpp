// Printing a bitmap child on the platform's recording printer: the pages, their counter and
// pictures (read back by pngtopnm), the copy count, brightening, cancelling in the abort
// dialog, and the printers that cannot be used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dialog_controls.h"
#include "platform/draw/device_context.h"
#include "platform/draw/printer.h"
#include "platform/timer_callbacks.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "render/output/rwin_print.h"
#include "render/output/rwin_settings.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

// Prints a small grey bitmap through rwin_print and inspects what the recording printer kept. The
// fixture names the printer in win.ini, sets the printer's model and resets the global settings,
// which the tests then adjust before they print. While the job hands messages on, a thread timer
// looks for the abort dialog, notes its counter text and can press Cancel. Afterwards the recorded
// PNG pages are converted to raw pixels and compared at single points.
constexpr int kPageWidth = 100, kPageHeight = 80;

// The counters the abort dialog showed, looked at whenever the job handed messages on (a text
// seen again at once is the same counter); with `cancel_at`, Cancel is pressed when that many
// counters were seen.
std::vector<std::string> counters;
// Zero means no cancelling, because the count is compared only after a counter was added and is
// then at least 1.
std::size_t cancel_at = 0;

// Returning true lets the enumeration go on to the next window, and false ends it once the dialog
// was found.
void watch_abort_dialog(platform::WindowHandle, std::uint32_t, std::uintptr_t, std::uint32_t) {
    platform::enum_windows([](platform::WindowHandle window) {
        const auto title = platform::window_title(window);
        if (!title.ok() || title.value() != "Impresión de modelizado") return true;
        char text[64];
        platform::get_dlg_item_text(window, 326, text, sizeof text);
        if (!counters.empty() && counters.back() == text) return false;
        counters.push_back(text);
        // This comes after the check for a repeated text, so Cancel is sent once, when the wanted
        // counter first appears, and not again at later ticks.
        if (counters.size() == cancel_at) {
            (void)platform::send_message(window, platform::message::kCommand, 2, 0);
        }
        return false;
    });
}

// The pixels of a picture netpbm reads, as red, green, blue.
std::string page_pixels(quill::testing::TempDir& dir, const std::vector<std::uint8_t>& png) {
    const std::string path = dir.write("page.png", png);
    const std::string ppm = quill::testing::run_command("pngtopnm '" + path + "'").output;
    // The pixels are the last 100 * 80 * 3 = 24000 bytes, so the header's length does not matter.
    // Shorter output, as when the tool fails, gives an empty string.
    return ppm.size() >= kPageWidth * kPageHeight * 3
               ? ppm.substr(ppm.size() - kPageWidth * kPageHeight * 3)
               : std::string();
}

// The caller has to pass a full page: on an empty string substr throws for any point but 0, 0.
std::string pixel(const std::string& pixels, int x, int y) {
    return pixels.substr(static_cast<std::size_t>((y * kPageWidth + x) * 3), 3);
}

class RwinPrintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("QUILL_PROFILE_DIR", dir_.path().c_str(), 1);
        // The entry is the printer's name, driver and port separated by commas, and the three come
        // back in the recorded document.
        dir_.write("win.ini", "[windows]\ndevice=Registradora,recorder,LPT1:\n");
        // With the fourth field false no device context is given, and with the fifth true a job
        // leaves no document; the last test uses both.
        platform::set_printer_model({kPageWidth, kPageHeight, 50, true, false});
        platform::clear_printed_documents();
        rwin_settings() = {};
        rwin_print_settings() = {};
        // The table has to be filled before a job, since printing with print_light on brightens
        // through it.
        rwin_gamma_init();
        counters.clear();
        cancel_at = 0;
        timer_ = platform::set_thread_timer(1, watch_abort_dialog).value();
        // An 8 x 6 mid-grey bitmap of 8 bits: palette entry 1 is (128, 128, 128).
        pixels_.assign(8 * 6, 1);
        child_.kind = kRwinBitmapChild;
        std::snprintf(child_.name, sizeof child_.name, "casa");
        child_.width = 8;
        child_.height = 6;
        child_.bits_per_pixel = 8;
        // Eight one-byte pixels already fill a multiple of four bytes, so the rows need no
        // padding.
        child_.bytes_per_row = 8;
        // The child only points into pixels_, so the vector must not be resized while the child is
        // in use.
        child_.pixels = pixels_.data();
        child_.palette.version = 0x300;
        child_.palette.count = 2;
        child_.palette.entries[1] = {128, 128, 128, 0};
    }
    // The timer goes first, so that the callback cannot run while the rest is reset.
    void TearDown() override {
        (void)platform::kill_thread_timer(timer_);
        platform::set_printer_model({});
        platform::clear_printed_documents();
        unsetenv("QUILL_PROFILE_DIR");
    }
    quill::testing::TempDir dir_;
    std::vector<std::uint8_t> pixels_;
    RenderChild child_;
    std::uint32_t timer_ = 0;
};

TEST_F(RwinPrintTest, OnePageShowsTheImageInItsRectangleBrightened) {
    rwin_print_settings().copies = 3;
    // The rectangle is 40 x 30, five times the 8 x 6 bitmap each way.
    rwin_print_settings().image = {20, 10, 60, 40};
    rwin_print(0, child_);
    const auto documents = platform::printed_documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].name, "Render");
    EXPECT_EQ(documents[0].device, "Registradora");
    EXPECT_EQ(documents[0].driver, "recorder");
    EXPECT_EQ(documents[0].port, "LPT1:");
    EXPECT_EQ(documents[0].copies, 3);
    EXPECT_TRUE(documents[0].ended);
    ASSERT_EQ(documents[0].pages.size(), 1u);
    EXPECT_EQ(counters, std::vector<std::string>{"Página 1 de 1"});
    const std::string pixels = page_pixels(dir_, documents[0].pages[0]);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixel(pixels, 20, 10), std::string(3, '\xBE'));  // 128 printed as 190
    EXPECT_EQ(pixel(pixels, 59, 39), std::string(3, '\xBE'));
    // The right and bottom edges are exclusive: 59, 39 is the last grey pixel, while x 60 and y 40
    // are paper white, like x 19.
    EXPECT_EQ(pixel(pixels, 19, 10), std::string(3, '\xFF'));
    EXPECT_EQ(pixel(pixels, 60, 39), std::string(3, '\xFF'));
    EXPECT_EQ(pixel(pixels, 30, 40), std::string(3, '\xFF'));
}

TEST_F(RwinPrintTest, WithoutBrighteningTheGreyStays) {
    rwin_settings().print_light = 0;
    rwin_print_settings().image = {0, 0, kPageWidth, kPageHeight};
    rwin_print(0, child_);
    const auto documents = platform::printed_documents();
    ASSERT_EQ(documents.size(), 1u);
    ASSERT_EQ(documents[0].pages.size(), 1u);
    EXPECT_EQ(pixel(page_pixels(dir_, documents[0].pages[0]), 50, 40), std::string(3, '\x80'));
}

// The counter's total is the grid's two pages, but the second holds no part of the image and is
// neither printed nor announced.
TEST_F(RwinPrintTest, TwoColumnsWithTheImageOnTheLeftPrintOnePage) {
    rwin_print_settings().columns = 2;
    rwin_print_settings().image = {0, 0, kPageWidth, kPageHeight};
    rwin_print(0, child_);
    const auto documents = platform::printed_documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].pages.size(), 1u);
    EXPECT_EQ(counters, std::vector<std::string>{"Página 1 de 2"});
}

TEST_F(RwinPrintTest, CancelInTheAbortDialogAbortsTheDocument) {
    cancel_at = 1;
    rwin_print_settings().rows = 3;
    // The image covers three pages, so without the cancel there would be three to print; the one
    // already begun remains in the aborted document.
    rwin_print_settings().image = {0, 0, kPageWidth, 3 * kPageHeight};
    rwin_print(0, child_);
    const auto documents = platform::printed_documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].pages.size(), 1u);
    EXPECT_TRUE(documents[0].aborted);
    EXPECT_FALSE(documents[0].ended);
}

TEST_F(RwinPrintTest, PrintersThatCannotServePrintNothing) {
    rwin_print_settings().image = {0, 0, kPageWidth, kPageHeight};
    // Name, driver and port are each required; a missing one gives an empty device context.
    for (const char* entry : {"Registradora", "Registradora,recorder", ",recorder,LPT1:", ""}) {
        SCOPED_TRACE(entry);
        dir_.write("win.ini", std::string("[windows]\ndevice=") + entry + "\n");
        EXPECT_EQ(rwin_printer_dc(), platform::DeviceContext{});
    }
    // A space between driver and port is accepted in place of the comma.
    dir_.write("win.ini", "[windows]\ndevice=Registradora,recorder LPT1:\n");
    const platform::DeviceContext dc = rwin_printer_dc();
    EXPECT_NE(dc, platform::DeviceContext{});
    // The context belongs to the caller, who has to delete it.
    ASSERT_EQ(platform::delete_dc(dc), platform::Win32Error::kSuccess);
    platform::set_printer_model({kPageWidth, kPageHeight, 50, false, false});
    EXPECT_EQ(rwin_printer_dc(), platform::DeviceContext{});
    platform::set_printer_model({kPageWidth, kPageHeight, 50, true, true});
    rwin_print(0, child_);
    EXPECT_TRUE(platform::printed_documents().empty());
    EXPECT_TRUE(counters.empty());  // no abort dialog either
}

}  // namespace
