// The server window's log (lines, columns, control characters, painting) and the window
// procedure's answers that do not end the process.
#include <gtest/gtest.h>

#include <string>

#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/window.h"
#include "sqldriver/server/server_frame.h"
#include "sqldriver/server/server_log.h"

namespace {

// Checks the log's line arithmetic through Row and Column, its drawing through the pixels of a
// memory bitmap, and the window procedure through direct calls. The tests of the log use an object
// of their own and do not depend on one another; the window test looks at the process-wide log,
// whose cell is measured when the window is created. DarkPixels turns a band of the bitmap into a
// number, so painting is checked by where there is ink, without knowing the font's shapes.
TEST(ServerLog, LongTextsBreakIntoLinesOfEightyCharacters) {
    CKuvServerLog log;
    log.Clear();
    log.Write(std::string(200, 'x'));
    EXPECT_EQ(log.Row(22), std::string(80, 'x'));
    EXPECT_EQ(log.Row(23), std::string(80, 'x'));
    EXPECT_EQ(log.Row(24), std::string(40, 'x'));
    EXPECT_EQ(log.Row(21), "");
}

TEST(ServerLog, ControlCharactersAndTheEndOfALine) {
    CKuvServerLog log;
    log.Clear();
    log.Write("\bab\tc\rA");  // a backspace at column 0 does nothing, a tab is ignored
    EXPECT_EQ(log.Row(24), "Abc");
    log.Write("\b\b");
    EXPECT_EQ(log.Column(), 0);
    // After the A the column is 1, so the first backspace clears cell 0 and the second stops at
    // the edge. The b and c are still stored behind the zero byte, at which Row ends.
    EXPECT_EQ(log.Row(24), "");
    log.Write("abc");
    log.Write(std::string(80, 'y'));  // only 77 fit on the line; the rest is dropped
    EXPECT_EQ(log.Row(24), "abc" + std::string(77, 'y'));
    log.Write("\nnext");
    EXPECT_EQ(log.Row(23), "abc" + std::string(77, 'y'));
    EXPECT_EQ(log.Row(24), "next");
    for (int i = 0; i < 30; ++i) log.Write("\nline " + std::to_string(i));
    // The last line written is 29 and 24 older ones stand above it, so the top row is 29 - 24 = 5.
    EXPECT_EQ(log.Row(0), "line 5");  // the ring keeps the newest 25
    EXPECT_EQ(log.Row(24), "line 29");
}

// Dark pixels in rows top .. top + rows - 1 of a 24-bit copy of the bitmap.
int DarkPixels(platform::DeviceContext dc, platform::GdiObject bitmap, int width, int height,
               int top, int rows) {
    platform::BitmapInfo info;
    info.width = width;
    // A negative height asks for the rows from the top down, so that row y starts at stride * y.
    info.height = -height;
    info.bit_count = 24;
    const std::size_t stride = platform::dib_row_size(width, 24);
    std::vector<std::uint8_t> bits(stride * height);
    EXPECT_TRUE(
        platform::get_dib_bits(dc, bitmap, 0, height, info, bits, platform::ColorUse::kRgbColors));
    int dark = 0;
    for (int y = top; y < top + rows; ++y) {
        // One byte of the three stands for the pixel, which is enough for the default black text
        // on white.
        for (int x = 0; x < width; ++x) dark += bits[stride * y + 3 * x] < 128 ? 1 : 0;
    }
    return dark;
}

TEST(ServerLog, PaintsTheNewestLineSecondFromTheBottom) {
    CKuvServerLog log;
    log.Clear();
    auto dc = platform::create_compatible_dc(platform::DeviceContext{});
    ASSERT_TRUE(dc);
    log.MeasureCell(*dc);
    const platform::Size cell = log.Cell();
    ASSERT_GT(cell.width, 0);
    const int width = 80 * cell.width, height = 26 * cell.height;
    auto bitmap = platform::create_compatible_bitmap(*dc, width, height);
    ASSERT_TRUE(bitmap);
    ASSERT_TRUE(platform::select_object(*dc, *bitmap));
    log.Write("KUV DBMS Server");
    log.Paint(*dc);
    EXPECT_GT(DarkPixels(*dc, *bitmap, width, height, 24 * cell.height, cell.height), 0);
    // These rows count as light because Paint fills empty rows with opaque blanks too.
    EXPECT_EQ(DarkPixels(*dc, *bitmap, width, height, 0, 24 * cell.height), 0);
    EXPECT_EQ(DarkPixels(*dc, *bitmap, width, height, 25 * cell.height, cell.height), 0);
    (void)platform::select_object(*dc,
                                  platform::stock_object(platform::StockObject::kDefaultBitmap));
    (void)platform::delete_dc(*dc);
    (void)platform::delete_object(*bitmap);
}

TEST(ServerWindow, LimitsItsSizeAndIgnoresOtherUserMessages) {
    ASSERT_EQ(platform::register_window_class({"LogTestServer", KuvServerWndProc, 0}),
              platform::Win32Error::kSuccess);
    auto window = platform::create_window("LogTestServer", "KUV DBMS Server: LogTestServer", 0);
    ASSERT_TRUE(window);
    KuvMinMaxInfo info;
    EXPECT_EQ(KuvServerWndProc(*window, platform::message::kGetMinMaxInfo, 0,
                               reinterpret_cast<std::intptr_t>(&info)),
              0);
    const platform::Size cell = KuvServerLogOf().Cell();
    // The client area plus a frame on both sides: a cell 8 wide would give 640 + 8 = 648.
    EXPECT_EQ(info.max_track_width, 80 * cell.width + 2 * kKuvFrameWidth);
    EXPECT_EQ(info.max_track_height, 26 * cell.height + 2 * kKuvFrameWidth);
    EXPECT_EQ(info.max_width, info.max_track_width);
    // The client area is the log's 80 by 26 cells.
    const platform::Rect area = platform::client_rect(*window).value();
    EXPECT_EQ(area.right - area.left, 80 * cell.width);
    EXPECT_EQ(KuvServerWndProc(*window, platform::message::kUser, 1, 5), 0);
    EXPECT_EQ(KuvServerWndProc(*window, platform::message::kUser, 0x71C3, 0), 0);
    // Without "Debug" the log takes nothing.
    EXPECT_EQ(KuvLog("%s", "nothing"), 0);
}

}  // namespace
