// The recording printer: its capabilities, the document log with each page's picture (read
// back by netpbm's pngtopnm), the copy count, the abort procedure and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/printer.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

// The printer model and the document log are reached through free functions, not through a device
// context, so the fixture resets both around each test. A log left over from another test would
// break the checks that expect exactly one document.
class PrinterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_printed_documents();
        // The values are width and height in dots, dots per inch, whether bitmaps are taken, and
        // whether jobs are refused.
        set_printer_model({40, 30, 50, true, false});
    }
    void TearDown() override {
        set_printer_model({});
        clear_printed_documents();
    }
};

// A result of 0 asks for the job to be cancelled. It is the same on every call, whichever page is
// being printed.
int cancel_at_first_page(DeviceContext, int) {
    return 0;
}

TEST_F(PrinterTest, PagesAreKeptAsPictures) {
    const DeviceContext dc = create_printer_dc("recorder", "Printer", "LPT1:").value();
    EXPECT_EQ(device_caps(dc, device_cap::kHorizontalResolution).value(), 40);
    EXPECT_EQ(device_caps(dc, device_cap::kVerticalResolution).value(), 30);
    EXPECT_EQ(device_caps(dc, device_cap::kLogPixelsX).value(), 50);
    EXPECT_EQ(device_caps(dc, device_cap::kRasterCaps).value() & kRcBitBlt, kRcBitBlt);
    EXPECT_EQ(start_page(dc), kPrintError);  // outside a document
    // The count is set before the document starts and is recorded with it; the log below shows 3
    // copies.
    EXPECT_EQ(set_copy_count(dc, 3), 1);
    EXPECT_GT(start_doc(dc, "Render"), 0);
    // A second document is refused while one is open, and it leaves no entry in the log.
    EXPECT_EQ(start_doc(dc, "again"), kPrintError);
    ASSERT_EQ(start_page(dc), 1);
    // The colour value keeps red in its low byte, so 0x0000FF is red and comes out in the picture
    // as the bytes FF 00 00.
    const GdiObject red = create_solid_brush(0x0000FF).value();
    ASSERT_EQ(fill_rect(dc, {10, 5, 20, 15}, red), Win32Error::kSuccess);
    EXPECT_EQ(end_page(dc), 1);
    // The second page is left empty on purpose: it must come out white, with nothing carried over
    // from the first.
    ASSERT_EQ(start_page(dc), 1);
    EXPECT_EQ(end_page(dc), 1);
    EXPECT_EQ(end_doc(dc), 1);
    // fill_rect was handed the brush directly and it was never selected, so it can be deleted
    // before the device context.
    ASSERT_EQ(delete_object(red), Win32Error::kSuccess);
    ASSERT_EQ(delete_dc(dc), Win32Error::kSuccess);

    // The log is read after the device context is gone, so the finished pages do not depend on it.
    const auto documents = printed_documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].name, "Render");
    EXPECT_EQ(documents[0].device, "Printer");
    EXPECT_EQ(documents[0].copies, 3);
    EXPECT_TRUE(documents[0].ended);
    EXPECT_FALSE(documents[0].aborted);
    ASSERT_EQ(documents[0].pages.size(), 2u);
    quill::testing::TempDir dir;
    for (std::size_t page = 0; page < 2; ++page) {
        const std::string png = dir.write("page" + std::to_string(page) + ".png",
                                          documents[0].pages[page]);
        const std::string ppm = quill::testing::run_command("pngtopnm '" + png + "'").output;
        // A 40 by 30 picture has 3600 bytes of dots after its text header. Without this check a
        // shorter output would make the subtraction below wrap around.
        ASSERT_GE(ppm.size(), 40u * 30 * 3);
        // Taking the last 3600 bytes avoids parsing the header, whose length can vary.
        const std::string pixels = ppm.substr(ppm.size() - 40 * 30 * 3);
        // Rows follow one another from the top, three bytes a dot, so dot (15, 10) starts at byte
        // (10 * 40 + 15) * 3 = 1245.
        const auto at = [&](int x, int y) { return pixels.substr((y * 40 + x) * 3, 3); };
        EXPECT_EQ(at(0, 0), std::string(3, '\xFF'));
        // The length is given because the text holds zero bytes; without it the string would end
        // after the first byte.
        EXPECT_EQ(at(15, 10), page == 0 ? std::string("\xFF\0\0", 3) : std::string(3, '\xFF'));
        EXPECT_EQ(at(20, 15), std::string(3, '\xFF'));  // right and bottom edges left out
    }
}

TEST_F(PrinterTest, TheAbortProcedureCancelsAtTheEndOfAPage) {
    const DeviceContext dc = create_printer_dc("recorder", "Printer", "").value();
    EXPECT_EQ(set_abort_procedure(dc, cancel_at_first_page), 1);
    ASSERT_GT(start_doc(dc, "Render"), 0);
    ASSERT_EQ(start_page(dc), 1);
    // Starting the document and the page succeeded, so the procedure's 0 takes effect when the
    // page ends. The document stays open until abort_doc closes it.
    EXPECT_EQ(end_page(dc), kPrintError);
    EXPECT_EQ(abort_doc(dc), 1);
    // After the abort there is no open document left to end, so the log shows it as aborted and
    // not as ended.
    EXPECT_EQ(end_doc(dc), kPrintError);
    ASSERT_EQ(delete_dc(dc), Win32Error::kSuccess);
    const auto documents = printed_documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_TRUE(documents[0].aborted);
    EXPECT_FALSE(documents[0].ended);
}

TEST_F(PrinterTest, ModelsThatTakeNoBitmapsOrRefuseJobs) {
    // Only the last two values differ from the fixture's model: bitmaps are not taken and jobs are
    // refused.
    set_printer_model({40, 30, 50, false, true});
    const DeviceContext dc = create_printer_dc("recorder", "Printer", "").value();
    EXPECT_EQ(device_caps(dc, device_cap::kRasterCaps).value() & kRcBitBlt, 0);
    EXPECT_EQ(start_doc(dc, "Render"), kPrintError);
    ASSERT_EQ(delete_dc(dc), Win32Error::kSuccess);
    // The refused job is not logged, not even as an aborted document.
    EXPECT_TRUE(printed_documents().empty());
    EXPECT_FALSE(create_printer_dc("", "Printer", "").ok());
    EXPECT_EQ(set_copy_count(DeviceContext{}, 2), kPrintError);
}

}  // namespace
}  // namespace platform
