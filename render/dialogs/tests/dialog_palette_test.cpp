// The dialog palette against a display double behind the host's display path: when the palette
// is settable, the requests for hold, read, set and release in order, and the rows of the colour
// table they leave; when it is not, nothing sent besides the query and the standard table.
#include <gtest/gtest.h>

#include <vector>

#include "render/dialogs/rdlg.h"
#include "render/output/tests/output_host.h"

namespace {

// The display double's description (request 75) and what it received.
struct Display {
    int capability = 0x60;  // +20
    int palette_size = 256;
    int largest = 63;
    // Each request with the fields its opcode carries: 77 its flags and the handle at +4;
    // 2008 its flags, components and sixth word; 2007 and 2016 their flags and sixth word.
    std::vector<std::vector<int>> received;
};
Display display;

void display_double(unsigned char* request, int) {
    const int opcode = drq_word(request, 0);
    const int flags = drq_word(request, 2);
    if (opcode == DRQ_PALETTE_HANDLE) {
        display.received.push_back({opcode, flags, drq_long(request, 4)});
    } else if (opcode == DRQ_PALETTE_SET) {
        display.received.push_back({opcode, flags, drq_word(request, 4), drq_word(request, 6),
                                    drq_word(request, 8), drq_word(request, 10)});
    } else if (opcode == DRQ_PALETTE_BEGIN || opcode == DRQ_PALETTE_GET) {
        display.received.push_back({opcode, flags, drq_word(request, 10)});
    } else {
        display.received.push_back({opcode});
    }
    switch (opcode) {
        case DRQ_QUERY_DISPLAY:
            drq_set_long(request, 14, 0x04);
            drq_set_word(request, 20, display.capability);
            drq_set_word(request, 30, display.palette_size);
            drq_set_word(request, 32, display.largest);
            break;
        case DRQ_PALETTE_HANDLE:
            if (flags == 1) drq_set_long(request, 4, 4711);
            break;
        case DRQ_PALETTE_GET:  // entry i: (i, 63 - i, 0) on the 0..63 scale, wrapped
            drq_set_word(request, 4, flags % 64);
            drq_set_word(request, 6, 63 - flags % 64);
            drq_set_word(request, 8, 0);
            break;
        default:
            break;
    }
}

class DialogPaletteTest : public OutputHostTest {
  protected:
    void SetUp() override {
        OutputHostTest::SetUp();
        lend_display_buffer(4000);
        display = Display{};
        output_host().display_driver = display_double;
        rst_state().capability = 0x60;  // as entry 114 gave it
    }
    void TearDown() override {
        tilepal_query(&first_, &last_);  // leaves the table as the next test finds it
        display = Display{};
        tilepal_query(&first_, &last_);
        tilepal_fill_table();
        OutputHostTest::TearDown();
    }
    std::vector<int> opcodes() const {
        std::vector<int> codes;
        for (const auto& r : display.received) codes.push_back(r[0]);
        return codes;
    }
    static std::vector<double> row(int index) {
        double red = 0, green = 0, blue = 0;
        clr_table_row(index, &red, &green, &blue);
        return {red, green, blue};
    }
    int first_ = 0, last_ = 0;
};

TEST_F(DialogPaletteTest, SettableOnlyWithBothBitsAndRoomForADialog) {
    struct Case {
        const char* display;
        int capability, palette_size, largest;
        bool settable;
        int last;
        double largest_value;
    } cases[] = {
        {"8-bit, 256 entries", 0x60, 256, 255, true, 235, 255.0},
        {"6-bit components", 0x60, 256, 63, true, 235, 63.0},
        {"30 entries: one for the dialog", 0x60, 30, 255, true, 9, 255.0},
        {"29 entries: none", 0x60, 29, 255, false, 256, 1.0},
        {"24-bit: no palette", 0x60, 0, 255, false, 256, 1.0},
        {"only bit 0x20", 0x20, 256, 255, false, 256, 1.0},
        {"only bit 0x40", 0x40, 256, 255, false, 256, 1.0},
        {"no largest value", 0x60, 256, 0, false, 256, 1.0},
    };
    for (const Case& c : cases) {
        rst_state().capability = 0x60;
        display.capability = c.capability;
        display.palette_size = c.palette_size;
        display.largest = c.largest;
        display.received.clear();
        EXPECT_EQ(tilepal_query(&first_, &last_), c.settable) << c.display;
        EXPECT_EQ(first_, 8) << c.display;
        EXPECT_EQ(last_, c.last) << c.display;
        EXPECT_EQ(tilepal_settable(), c.settable) << c.display;
        EXPECT_EQ(tilepal_largest(), c.largest_value) << c.display;
        EXPECT_EQ(opcodes(), std::vector<int>{DRQ_QUERY_DISPLAY}) << c.display;
    }
}

// A dialog reserves its entries: query, hold, fill the table, set entries from 8 on, release.
TEST_F(DialogPaletteTest, ReservationSendsItsRequestsInOrder) {
    ASSERT_TRUE(tilepal_query(&first_, &last_));
    std::int32_t handle = 0;
    tilepal_handle(&handle);
    EXPECT_EQ(handle, 4711);
    tilepal_fill_table();
    EXPECT_EQ(row(10), (std::vector<double>{10 / 63.0, 53 / 63.0, 0.0}));
    EXPECT_EQ(row(255), (std::vector<double>{1.0, 0.0, 0.0}));
    tilepal_set_one(first_, 0.5, 1.0, 0.0);
    tilepal_begin();
    tilepal_set_entry(first_ + 1, 0.25, 0.0, 1.0);
    tilepal_set_entry(last_ - 1, 1.0, 1.0, 1.0);
    tilepal_end();
    // The rows keep the components given, on the 0..1 scale the colour models read.
    EXPECT_EQ(row(first_), (std::vector<double>{0.5, 1.0, 0.0}));
    EXPECT_EQ(row(first_ + 1), (std::vector<double>{0.25, 0.0, 1.0}));
    tilepal_release(&handle);
    EXPECT_EQ(handle, 0);

    std::vector<std::vector<int>> expected = {
        {DRQ_QUERY_DISPLAY},
        {DRQ_PALETTE_HANDLE, 1, 0},
        {DRQ_PALETTE_HANDLE, 3, 0},  // the fill gives up any hold first
    };
    for (int i = 0; i < 256; ++i) expected.push_back({DRQ_PALETTE_GET, i, 2});
    const std::vector<std::vector<int>> after = {
        {DRQ_PALETTE_BEGIN, 0, 2},
        {DRQ_PALETTE_SET, 8, 32, 63, 0, 2},  // 63 x 0.5 = 31.5, nearest 32
        {DRQ_PALETTE_END},
        {DRQ_PALETTE_BEGIN, 0, 2},
        {DRQ_PALETTE_SET, 9, 16, 0, 63, 2},
        {DRQ_PALETTE_SET, 234, 63, 63, 63, 2},
        {DRQ_PALETTE_END},
        {DRQ_PALETTE_HANDLE, 2, 4711},
        {DRQ_PALETTE_HANDLE, 0, 4711},
    };
    expected.insert(expected.end(), after.begin(), after.end());
    ASSERT_EQ(display.received.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(display.received[i], expected[i]) << "request " << i;
    }
    for (const auto& request : display.received) {
        if (request[0] == DRQ_PALETTE_SET) {
            EXPECT_GE(request[1], 8);
            EXPECT_LT(request[1], 256 - 21);
        }
    }
}

TEST_F(DialogPaletteTest, NothingIsSentWhileThePaletteIsNotSettable) {
    display.capability = 0x20;
    ASSERT_FALSE(tilepal_query(&first_, &last_));
    display.received.clear();
    std::int32_t handle = 0;
    tilepal_handle(&handle);
    tilepal_fill_table();
    tilepal_set_one(first_, 1.0, 0.0, 0.0);
    double red = -1, green = -1, blue = -1;
    tilepal_read_entry(3, &red, &green, &blue);
    handle = 5;
    tilepal_release(&handle);
    tilepal_release(nullptr);
    EXPECT_TRUE(display.received.empty());
    EXPECT_EQ(handle, 5);
    EXPECT_EQ(red, -1);
    // The table is the standard colour-index table: 256 fixed rows.
    EXPECT_EQ(row(12), (std::vector<double>{165 / 255.0, 0.0, 0.0}));
    EXPECT_EQ(row(first_), (std::vector<double>{1.0, 1.0, 1.0}));
}

TEST_F(DialogPaletteTest, ReleaseWithoutAHandleResetsThePalette) {
    ASSERT_TRUE(tilepal_query(&first_, &last_));
    display.received.clear();
    std::int32_t none = 0;
    tilepal_release(&none);
    tilepal_release(nullptr);
    EXPECT_EQ(display.received, (std::vector<std::vector<int>>{{DRQ_PALETTE_HANDLE, 3, 0},
                                                               {DRQ_PALETTE_HANDLE, 3, 0}}));
}

}  // namespace
