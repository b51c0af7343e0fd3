// vexlist's filled polygons, texts, grids, text screen and screen-transfer requests through the
// host's display side: what they leave on the drawing window, their replies (against plainda's
// where the drivers answer alike) and the packets they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "dldriver/tests/dl_session_fixture.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"

namespace {

using dl_session_test::kBlack;
using dl_session_test::kHeight;
using dl_session_test::kWidth;
using dl_session_test::VexlistRequests;
using drivers::testing::Field;
using drivers::testing::make_packet;
using drivers::testing::palette_colour;

// The host palette's colours as the renderer's levels give them.
int shift() {
    // Finds how many bits the levels need and returns how far an 8-bit component is shifted down
    // to become a level: 64 levels need 6 bits, giving 2, and 256 levels give 0.
    int bits = 0;
    while ((1 << bits) < drivers::testing::intensity_levels()) ++bits;
    return 8 - bits;
}

// Adds to the session fixture the readings these tests share. Two vertical directions are in use:
// pixels() has its rows from the top, while pixel() and lit() count y from the bottom.
class VexlistShapes : public VexlistRequests {
  protected:
    // The screen pixels (y up) that are not black.
    std::vector<std::pair<int, int>> lit() const {
        std::vector<std::pair<int, int>> out;
        const auto all = pixels();
        // Scans from the top row down and left to right, so the first entry is the leftmost lit
        // pixel of the topmost lit row.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (all[static_cast<std::size_t>(y * kWidth + x)] != kBlack)
                    out.push_back({x, kHeight - 1 - y});
            }
        }
        return out;
    }
    // The tests treat pixels with a larger x as the text area, which may be lit whatever the
    // drawing shows.
    int right_edge() const { return session_->initialize_reply().short_at(12); }
    const OrbelDisplayState& state() const { return session_->window().state(); }
};

TEST_F(VexlistShapes, BadPacketsAreAnsweredAsUnknown) {
    make_viewport(1, 0, 0, 300, 300);
    const auto before = pixels();
    // Each case puts one field out of range. For the polygons 13 points are one too many: in the
    // wide packet a point takes 8 bytes from byte 8 on, so twelve end at byte 103, just before the
    // field at 104. Palette index 256 and x = kWidth are likewise the first values past the end,
    // and 12345 is a token that no save has returned.
    const struct {
        std::int16_t code;
        std::initializer_list<Field> fields;
    } cases[] = {
        {OREQ_FILL_POLYGON, {{'s', 2, 1}, {'s', 6, 13}, {'s', 12, 50}}},
        {OREQ_FILL_POLYGON, {{'s', 2, 1}, {'s', 6, -1}}},
        {OREQ_FILL_POLYGON, {{'s', 2, 1}, {'s', 6, 3}, {'s', 12, 50}, {'s', 56, 64}}},
        {OREQ_WIDE_FILL_POLYGON, {{'s', 2, 1}, {'s', 6, 13}, {'i', 16, 50}}},
        {OREQ_WIDE_FILL_POLYGON, {{'s', 2, 1}, {'s', 6, 3}, {'i', 16, 50}, {'s', 104, -1}}},
        {OREQ_TEXT, {{'s', 2, 3}, {'s', 4, 3}, {'s', 8, -1}, {'s', 12, 1}}},
        {OREQ_GRID, {{'i', 10, 5}, {'i', 18, 3}, {'s', 22, 64}}},
        {OREQ_RENDER_SET_PALETTE_ENTRY, {{'s', 2, 256}, {'s', 4, 10}}},
        {OREQ_RENDER_READ_SCANLINE, {{'s', 4, kWidth}, {'s', 10, 3}}},
        {OREQ_PALETTE_SAVE, {{'s', 2, 0}, {'i', 4, 12345}}},
    };
    for (const auto& c : cases) {
        auto packet = make_packet(c.code, c.fields);
        // A reply is written into the packet that was sent, so a copy is kept to compare with. A
        // refused packet still makes send return 1; only its unchanged bytes show the refusal.
        const auto sent = std::make_unique<OrbelPacket>(*packet);
        EXPECT_EQ(session_->send(*packet), 1);
        EXPECT_TRUE(*packet == *sent) << c.code;
    }
    // Flushes anything a refused packet might have stored, so the comparison also covers drawing
    // that would appear late.
    update(1);
    EXPECT_EQ(pixels(), before);
}

TEST_F(VexlistShapes, AFilledPolygonIsDrawnAndErasedByItsBackgroundCopy) {
    // Four corners, (20, 20), (120, 20), (120, 120) and (20, 120), as 32-bit x and y pairs from
    // byte 8, with their count at byte 6. Sending the same corners in colour 0 is what erases the
    // square.
    const auto square = [this](int colour) {
        send(OREQ_WIDE_FILL_POLYGON,
             {{'s', 2, colour}, {'s', 6, 4}, {'i', 8, 20}, {'i', 12, 20}, {'i', 16, 120},
              {'i', 20, 20}, {'i', 24, 120}, {'i', 28, 120}, {'i', 32, 20}, {'i', 36, 120},
              {'s', 104, 0}});
        update();
    };
    square(3);
    EXPECT_EQ(pixel(70, 70), palette_colour(3));
    EXPECT_EQ(pixel(20, 20), palette_colour(3));  // the outline belongs to the area
    square(0);
    // Lit pixels right of right_edge() belong to the text area and may remain.
    EXPECT_TRUE(lit().empty() || lit().front().first > right_edge());
}

TEST_F(VexlistShapes, ATextCoversTheRectangleOfItsExtentInItsColourAndItsBackgroundCopyErasesIt) {
    // "HELLO" at (100, 200) in pixels from the top.
    const auto text = [this](int colour) {
        auto packet = make_packet(OREQ_TEXT, {{'s', 2, 100}, {'s', 4, 200}, {'s', 6, 8},
                                              {'s', 8, 5}, {'s', 12, colour}});
        // The characters are copied in after the packet is built, at byte 14, and their number is
        // the 5 in the field at byte 8. This is why the packet is not made through the fixture's
        // send.
        std::memcpy(packet->bytes(14, 5).data(), "HELLO", 5);
        session_->send(*packet);
        update();
    };
    const auto in_text_area = [this](const std::pair<int, int>& p) {
        return p.first > right_edge();
    };
    text(2);
    // The request counts y from the top and lit() from the bottom, so 200 becomes 480 - 1 - 200 =
    // 279. The text then reaches one cell height up from there and five cell widths to the right.
    const int x0 = 100, y0 = kHeight - 1 - 200;
    const int x1 = x0 + 5 * state().cell_width, y1 = y0 + state().cell_height;
    int inside = 0;
    // The screen read once for all its lit pixels (its rows count from the top).
    const drivers::testing::SurfacePixels screen(session_->window().window_dc(), kWidth, kHeight);
    for (const auto& p : lit()) {
        if (in_text_area(p)) continue;
        EXPECT_TRUE(p.first >= x0 && p.first <= x1 && p.second >= y0 && p.second <= y1)
            << p.first << ", " << p.second;
        // The text's own colour.
        EXPECT_EQ(screen.at(p.first, kHeight - 1 - p.second), palette_colour(2));
        ++inside;
    }
    // Without this the loop would pass on an empty screen.
    EXPECT_GT(inside, 20);
    text(0);
    const auto left = lit();
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), in_text_area));
}

TEST_F(VexlistShapes, AGridRowShowsItsDotsAndGoesWhenSentAgain) {
    const auto row = [this] {
        // Three dots, 5 apart, from (10, 10): x = 10, 15 and 20. The check at x = 25 shows that no
        // fourth one follows.
        send(OREQ_GRID, {{'i', 2, 10}, {'i', 6, 10}, {'i', 10, 5}, {'i', 14, 0}, {'i', 18, 3},
                         {'s', 22, 0}});
        update();
    };
    row();
    for (int x : {10, 15, 20}) EXPECT_NE(pixel(x, 10), kBlack) << x;
    EXPECT_EQ(pixel(25, 10), kBlack);
    // An identical second request takes the dots away again, so a row must be sent an odd number
    // of times to be visible.
    row();
    for (int x : {10, 15, 20}) EXPECT_EQ(pixel(x, 10), kBlack) << x;
}

TEST_F(VexlistShapes, TheTextScreenFillsHighlightsAndSelectsItsRows) {
    const int rows = session_->initialize_reply().short_at(22);
    const int cell = state().cell_height;
    const int left = right_edge() + 2;
    // The pixels of a row of the area (rows from the top).
    const auto row_pixels = [&](int row) {
        const auto all = pixels();
        std::vector<std::uint32_t> out;
        for (int y = row * cell; y < (row + 1) * cell; ++y) {
            for (int x = left; x < kWidth; ++x)
                out.push_back(all[static_cast<std::size_t>(y * kWidth + x)]);
        }
        return out;
    };
    const auto type = [this](const char* text) {
        // Sends one request per character and then the flush, so the text is complete before
        // pixels are read.
        for (const char* c = text; *c != 0; ++c) send(OREQ_TEXT_CHAR, {{'b', 2, *c}});
        send(OREQ_TEXT_FLUSH, {});
    };
    // Taken before anything is typed, to show later that the text changed the row.
    const auto blank = row_pixels(1);
    send(OREQ_TEXT_LINE, {{'s', 2, 1}});
    type("LINE  ");
    const auto written = row_pixels(1);
    EXPECT_NE(written, blank);
    send(OREQ_TEXT_STRING_INVERSE, {{'s', 4, 0}});
    const auto highlighted = row_pixels(1);
    EXPECT_NE(highlighted, written);
    // White on more than half of the row's pixels means that the background was filled, not just
    // the letters. The size is cast because std::count returns a signed number.
    EXPECT_EQ(std::count(highlighted.begin(), highlighted.end(), 0xFFFFFFu) >
                  static_cast<long>(highlighted.size() / 2),
              true);
    // Writing the row normally must undo the highlight to the exact pixel.
    send(OREQ_TEXT_STRING, {{'s', 4, 0}});
    EXPECT_EQ(row_pixels(1), written);
    // A row number equal to the count selects none: nothing more is drawn.
    const auto before = pixels();
    // Rows run from 0 to rows - 1, so this is the first number that names none.
    send(OREQ_TEXT_LINE, {{'s', 2, rows}});
    type("XYZ");
    send(OREQ_TEXT_STRING_INVERSE, {});
    EXPECT_EQ(pixels(), before);
    // A repaint draws the rows again.
    send(OREQ_TEXT_LINE, {{'s', 2, 1}});
    // The row is highlighted again first, so the repaint has to bring back the highlight as well
    // as the characters.
    send(OREQ_TEXT_STRING_INVERSE, {});
    const auto shown = pixels();
    quillhost::send_expose(*session_);
    EXPECT_EQ(pixels(), shown);
}

TEST_F(VexlistShapes, RenderingRepliesAnswerThePixelFormatAndThePalette) {
    auto plainda = drivers::testing::open_session(drivers::testing::plainda_library());
    ASSERT_NE(plainda, nullptr);
    const bool indexed = drivers::testing::palette_display();
    const int levels = drivers::testing::intensity_levels();
    // The reference is to the fixture's packet_, which the next send replaces, so everything
    // needed from a reply must be read before then.
    const OrbelPacket& open = send(OREQ_RENDER_OPEN, {});
    EXPECT_EQ(open.short_at(2), indexed ? 2640 : 2896);
    EXPECT_EQ(open.short_at(12), indexed ? 256 : 0);
    EXPECT_EQ(open.short_at(14), levels - 1);
    EXPECT_EQ(open.short_at(16), indexed ? levels : 0);
    // Built apart from the fixture's send, which keeps `open` alive for the comparison of bytes 2
    // to 17.
    auto theirs = make_packet(OREQ_RENDER_OPEN, {});
    plainda->send(*theirs);
    for (std::size_t at = 2; at < 18; ++at) EXPECT_EQ(open.byte_at(at), theirs->byte_at(at)) << at;
    EXPECT_EQ(open.byte_at(18), 0);  // no device name

    auto capabilities = make_packet(OREQ_RENDER_CAPABILITIES, {{'i', 2, 7}, {'i', 6, 0x100}});
    // The filler makes the driver's writes visible: bytes 10 to 51 must come back zero, and byte
    // 52, still 0xAA, shows where the clearing stops.
    for (std::size_t at = 10; at < 60; ++at) capabilities->set(OrbelByteField{at}, 0xAA);
    session_->send(*capabilities);
    EXPECT_EQ(capabilities->int_at(2), 0);
    // 0x181 is the 0x100 sent together with 0x81.
    EXPECT_EQ(capabilities->int_at(6), 0x181);
    for (std::size_t at = 10; at < 52; ++at) EXPECT_EQ(capabilities->byte_at(at), 0) << at;
    EXPECT_EQ(capabilities->byte_at(52), 0xAA);

    // Index -1 is answered with 256 in each component, a value that no 8-bit component can have.
    const OrbelPacket& none = send(OREQ_RENDER_GET_PALETTE_ENTRY, {{'s', 2, -1}});
    EXPECT_EQ(none.short_at(4), 256);
    EXPECT_EQ(none.short_at(6), 256);
    EXPECT_EQ(none.short_at(8), 256);
    // An index past the palette is answered as entry 0: the index field itself comes back as 0,
    // with that entry's black.
    const OrbelPacket& outside = send(OREQ_RENDER_GET_PALETTE_ENTRY, {{'s', 2, 300}});
    EXPECT_EQ(outside.short_at(2), 0);
    EXPECT_EQ(outside.short_at(4), 0);  // the black background
    const std::uint32_t five = palette_colour(5);
    const OrbelPacket& entry = send(OREQ_RENDER_GET_PALETTE_ENTRY, {{'s', 2, 5}});
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. With 64 levels an 8-bit 200 is
    // expected as 200 >> 2 = 50.
    EXPECT_EQ(entry.short_at(4), static_cast<int>(five >> 16 & 0xFF) >> shift());
    EXPECT_EQ(entry.short_at(6), static_cast<int>(five >> 8 & 0xFF) >> shift());
    EXPECT_EQ(entry.short_at(8), static_cast<int>(five & 0xFF) >> shift());
}

TEST_F(VexlistShapes, Request77SavesRestoresAndDeletesPalettesAndReleasesTheBackingStore) {
    const int top_level = drivers::testing::intensity_levels() - 1;
    // Returns the components by value, so that a result outlives the packet it came from.
    const auto entry = [this](int index) {
        const OrbelPacket& p = send(OREQ_RENDER_GET_PALETTE_ENTRY, {{'s', 2, index}});
        return std::vector<int>{p.short_at(4), p.short_at(6), p.short_at(8)};
    };
    const auto original = entry(9);
    const OrbelPacket& saved = send(OREQ_PALETTE_SAVE, {{'s', 2, 1}, {'s', 8, 5}});
    // Copied out at once, because the sends below replace the packet that `saved` refers to.
    const std::int32_t token = saved.int_at(4);
    EXPECT_NE(token, 0);
    // The field was sent as 5, so a zero here was written by the driver.
    EXPECT_EQ(saved.short_at(8), 0);
    // Changes entry 9 after the save, so that the restore by token has something to undo.
    send(OREQ_RENDER_SET_PALETTE_ENTRY, {{'s', 2, 9}, {'s', 4, top_level}, {'s', 6, 0}, {'s', 8, 1}});
    send(OREQ_RENDER_REALIZE_PALETTE, {});
    EXPECT_EQ(entry(9), (std::vector<int>{top_level, 0, 1}));
    send(OREQ_PALETTE_SAVE, {{'s', 2, 2}, {'i', 4, token}});
    EXPECT_EQ(entry(9), original);
    // Sub-code 0 deletes the saved palette and answers with a zero token.
    EXPECT_EQ(send(OREQ_PALETTE_SAVE, {{'s', 2, 0}, {'i', 4, token}}).int_at(4), 0);
    // Deleted: the token names nothing of the driver's any more.
    auto again = make_packet(OREQ_PALETTE_SAVE, {{'s', 2, 0}, {'i', 4, token}});
    session_->send(*again);
    // The token comes back as sent, the same answer an unknown one such as 12345 gets.
    EXPECT_EQ(again->int_at(4), token);

    // Sub-code 3: the host's initial palette back, the backing store given back.
    send(OREQ_RENDER_SET_PALETTE_ENTRY, {{'s', 2, 9}, {'s', 4, 0}, {'s', 6, 0}, {'s', 8, 0}});
    OrbelDisplayState& state = session_->window().state();
    // Puts a small 8 by 8 backing store into the display state, so there is one for sub-code 3 to
    // release. The test does not free it itself: the driver does, and leaves both fields as empty
    // handles.
    const auto memory = platform::create_compatible_dc(state.window_dc);
    ASSERT_TRUE(memory.ok());
    const auto bitmap = platform::create_compatible_bitmap(state.window_dc, 8, 8);
    ASSERT_TRUE(bitmap.ok());
    (void)platform::select_object(memory.value(), bitmap.value());
    state.backing_dc = memory.value();
    state.backing_bitmap = bitmap.value();
    send(OREQ_PALETTE_SAVE, {{'s', 2, 3}});
    EXPECT_EQ(entry(9), original);
    EXPECT_EQ(state.backing_dc, platform::DeviceContext{});
    EXPECT_EQ(state.backing_bitmap, platform::GdiObject{});
}

TEST_F(VexlistShapes, ScanLinesEnterTheCurrentViewportAndReadBack) {
    make_viewport(1, 100, 100, 199, 149);
    // The write request carries a position but no viewport number, so viewport 1 has to be current
    // before it is sent.
    send(OREQ_VIEWPORT_EVENT, {{'s', 6, 1}, {'s', 10, 0}});
    const bool indexed = drivers::testing::palette_display();
    send(OREQ_RENDER_OPEN, {});
    // Repeat 3 of 4 bytes: one line of 12 bytes, 12 pixels on an 8-bit screen, else 4.
    auto line = make_packet(OREQ_RENDER_WRITE_SCANLINE, {{'s', 4, 110}, {'s', 6, 120},
                                                         {'s', 8, 3}, {'s', 10, 4}});
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    std::memcpy(line->bytes(12, 4).data(), bytes, 4);
    session_->send(*line);
    update(1);
    // The 12 bytes: host colours on an 8-bit screen, blue, green, red triples otherwise.
    std::uint8_t sent[12];
    // Repeats the four bytes as the driver should: 1 2 3 4 1 2 3 4 1 2 3 4. Taken as triples, the
    // first pixel is blue 1, green 2, red 3, or 0x030201, and the second, from 4 1 2, is 0x020104.
    for (int k = 0; k < 12; ++k) sent[k] = bytes[k % 4];
    const int pixels_written = indexed ? 12 : 4;
    for (int i = 0; i < pixels_written; ++i) {
        const std::uint32_t expected =
            indexed ? palette_colour(sent[i])
                    : static_cast<std::uint32_t>(sent[3 * i + 2] << 16 | sent[3 * i + 1] << 8 |
                                                 sent[3 * i]);
        EXPECT_EQ(pixel(110 + i, 120), expected) << i;
    }
    EXPECT_EQ(pixel(110 + pixels_written, 120), kBlack);  // the image's background
    // One line was sent, so the row above it must stay black.
    EXPECT_EQ(pixel(110, 121), kBlack);

    // 2015 reads the row back from pixel x on, zero past the screen's end.
    const int bytes_per_pixel = indexed ? 1 : 3;
    auto read = make_packet(OREQ_RENDER_READ_SCANLINE,
                            {{'s', 4, 110}, {'s', 6, 120}, {'s', 10, 3 * bytes_per_pixel}});
    session_->send(*read);
    // On an 8-bit screen the bytes are palette indexes of the colours shown.
    for (int i = 0; i < 3; ++i) {
        if (indexed) {
            // Compares colours instead of indexes, since two palette entries can hold the same
            // colour and either index would then be right.
            EXPECT_EQ(palette_colour(read->byte_at(12 + i)), pixel(110 + i, 120)) << i;
        } else {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(read->byte_at(12 + 3 * i + k), sent[3 * i + k]);
        }
    }
    // Starts at the last column and asks for 9 bytes, so a single pixel is on the screen. At 3
    // bytes a pixel, bytes 12 to 14 hold it and 15 to 20 must be zero; the 0xAA filler proves that
    // those zeros were written.
    auto edge = make_packet(OREQ_RENDER_READ_SCANLINE, {{'s', 4, kWidth - 1}, {'s', 6, 0},
                                                        {'s', 10, 9}});
    for (std::size_t at = 12; at < 21; ++at) edge->set(OrbelByteField{at}, 0xAA);
    session_->send(*edge);
    for (std::size_t at = 12 + bytes_per_pixel; at < 21; ++at) EXPECT_EQ(edge->byte_at(at), 0) << at;
}

}  // namespace
