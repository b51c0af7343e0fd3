// The requests that both GDI drivers answer, sent through the host's display side to each
// driver library: replies checked field by field, pixels read back from the drawing window.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "drivers/common/handle_tokens.h"
#include "drivers/common/orbel_requests.h"
#include "drivers/tests/driver_session.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"

namespace drivers::testing {
namespace {

// The size of the window that the default options open. The layout test expects kWidth - 1 and
// kTop back in the initialise reply, and pixels() reads an area of this size, so these constants
// must change together with those defaults.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Most requests count y upward from the bottom row while surface rows count from the top, so the
// tests look for a pixel at row kTop - y: y = 10 is row 469.
constexpr int kTop = kHeight - 1;
constexpr std::uint32_t kBlack = 0;

// Runs each test once per driver library, on a fresh session. The options are used when a session
// is opened, so a test that needs other options changes options_ and assigns session_ anew; the
// session from SetUp is then released after the new one has opened.
class SharedRequests : public ::testing::TestWithParam<DriverLibrary> {
  protected:
    // A failed assertion here is fatal, so a driver that cannot be opened never reaches a test
    // body with a null session_.
    void SetUp() override {
        session_ = open_session(GetParam(), options_);
        ASSERT_NE(session_, nullptr);
    }
    // Selects between the two drivers' expected values where their rules differ; every other
    // driver name takes the second value.
    bool is_plainda() const { return GetParam().name == "plainda"; }
    OrbelDisplayState& state() { return session_->window().state(); }
    // Reads the window anew at each call, so it has to be called after the requests whose drawing
    // is checked.
    SurfacePixels pixels() {
        return SurfacePixels(session_->window().window_dc(), kWidth, kHeight);
    }
    // Sends the packet and returns it.
    OrbelPacket& send(std::unique_ptr<OrbelPacket>& packet) {
        // The driver answers in the packet itself, overwriting request fields. A test that needs
        // the request as it was sent must copy it first. A result other than 1 is recorded but
        // does not stop the test.
        EXPECT_EQ(session_->send(*packet), 1);
        return *packet;
    }

    quillhost::DrawingWindowOptions options_;
    std::unique_ptr<quillhost::DisplaySession> session_;
};

// Fills the packet after the code with a pattern, so that any byte a driver writes shows.
void fill_pattern(OrbelPacket& packet) {
    // Starts at 2 to keep the code in the first two bytes. The values wrap at 256: offset 36 gives
    // 255 and offset 37 gives 6. As 7 is odd, a value comes back only after 256 bytes, so shifted
    // data shows too.
    for (std::size_t offset = 2; offset < 512; ++offset) {
        packet.set_byte(offset, static_cast<std::uint8_t>(offset * 7 + 3));
    }
}

// The copy is taken after the pattern is filled in, so the comparison covers the code and the
// patterned bytes. The send must still return 1: an unknown code is ignored, not reported as a
// failure.
TEST_P(SharedRequests, UnknownCodesLeaveThePacketByteIdentical) {
    for (std::int16_t code : {0, -1, 14, 46, 59, 100, 2006, 2007, 3000}) {
        auto packet = make_packet(code, {});
        fill_pattern(*packet);
        const auto before = std::make_unique<OrbelPacket>(*packet);
        send(packet);
        EXPECT_TRUE(*packet == *before) << "code " << code;
    }
}

// The field at +2 is sent as 0x1234, which is none of the expected replies, so a driver that
// leaves it untouched fails.
TEST_P(SharedRequests, FixedReplies) {
    const struct {
        std::int16_t code;
        std::int16_t reply;
    } kCases[] = {{7, 0}, {8, 0}, {98, 0}, {99, 0}, {67, 64}};
    for (const auto& c : kCases) {
        auto packet = make_packet(c.code, {{'s', 2, 0x1234}});
        EXPECT_EQ(send(packet).short_at(2), c.reply) << "code " << c.code;
    }
}

TEST_P(SharedRequests, InitialiseRepliesTheLayout) {
    const OrbelPacket& reply = session_->initialize_reply();
    const OrbelDisplayState& s = state();
    const int cell_w = s.cell_width;
    const int cell_h = s.cell_height;
    // Fatal on purpose: the expectations below divide by the cell size.
    ASSERT_GT(cell_w, 0);
    ASSERT_GT(cell_h, 0);
    EXPECT_EQ(reply.short_at(2), 1);
    EXPECT_EQ(reply.int_at(4), is_plainda() ? 513044 : 513111);
    // Only the bits of the mask are required; the driver may set others.
    EXPECT_EQ(reply.short_at(8) & 0xe010, 0xe010);
    // The text area is shown: the graphics area ends 2 pixels left of it.
    EXPECT_LT(reply.short_at(12), kWidth - 1 - 8 * 2);
    EXPECT_EQ(reply.short_at(14), kTop);
    EXPECT_EQ(reply.short_at(16), kWidth - 1);
    EXPECT_EQ(reply.short_at(18), 256);
    EXPECT_EQ(reply.short_at(20), 8);
    EXPECT_EQ(reply.short_at(22), kHeight / cell_h);
    EXPECT_EQ(reply.short_at(24), 15);
    EXPECT_EQ(reply.byte_at(26), 0);
    EXPECT_EQ(reply.byte_at(27), 2);
    const auto dpi_x = platform::device_caps(s.window_dc, platform::device_cap::kLogPixelsX);
    ASSERT_TRUE(dpi_x);
    EXPECT_EQ(reply.short_at(28), *dpi_x);
    EXPECT_EQ(reply.short_at(34), kTop);
    // The text area measures whole cells, so it can be narrower than the window: with cells 9
    // pixels wide, 640 / 9 gives 71 columns and a width of 639.
    EXPECT_EQ(reply.short_at(36), s.text_columns * cell_w);
    EXPECT_EQ(reply.short_at(38), s.text_rows * cell_h);
    EXPECT_EQ(reply.short_at(40), kWidth / cell_w);
    EXPECT_EQ(reply.short_at(42), kHeight / cell_h);
    EXPECT_EQ(reply.short_at(44), cell_w);
    EXPECT_EQ(reply.short_at(46), cell_h);
    EXPECT_EQ(reply.int_at(50), 0);

    // Of the three masked flags, two must be set and kOrbelFlag04 must be clear.
    EXPECT_EQ(s.flags & (kOrbelInitialised | kOrbelFlag08 | kOrbelFlag04),
              kOrbelInitialised | kOrbelFlag08);
    EXPECT_EQ(s.reinit_marker, -1);
    EXPECT_EQ(s.text_area_mode, 0);
    EXPECT_EQ(s.text_columns, kWidth / cell_w);

    // Comes last because it ends the initialised state that the checks above rely on. The state
    // itself stays readable and only has to lose the flag.
    session_->send(OREQ_TERMINATE);
    EXPECT_EQ(state().flags & kOrbelInitialised, 0);
}

// SetUp has already opened a session with the text area, so a second one is opened with the option
// set. The graphics area then reaches the last column, 639, and the reply gives 0 text rows at
// +22.
TEST_P(SharedRequests, NoTextAreaWhenTheHostAsksForNone) {
    options_.no_text_area = true;
    session_ = open_session(GetParam(), options_);
    ASSERT_NE(session_, nullptr);
    EXPECT_EQ(session_->initialize_reply().short_at(12), kWidth - 1);
    EXPECT_EQ(session_->initialize_reply().short_at(22), 0);
}

TEST_P(SharedRequests, RenderOpenCapabilitiesAndPaletteEntries) {
    auto open = make_packet(OREQ_RENDER_OPEN, {});
    send(open);
    const bool palette = palette_display();
    const int levels = intensity_levels();
    EXPECT_EQ(open->short_at(2), palette ? 2640 : 2896);
    EXPECT_EQ(open->short_at(4), kWidth);
    EXPECT_EQ(open->short_at(6), kHeight);
    EXPECT_EQ(open->short_at(8), 1);
    EXPECT_EQ(open->short_at(10), 1);
    EXPECT_EQ(open->short_at(12), palette ? 256 : 0);
    EXPECT_EQ(open->short_at(14), levels - 1);
    EXPECT_EQ(open->short_at(16), palette ? levels : 0);
    const char* name = reinterpret_cast<const char*>(open->bytes(18, 66).data());
    EXPECT_STREQ(name, "Gestor WIN Orbel combinado Pantalla/Modelizado");

    auto caps = make_packet(OREQ_RENDER_CAPABILITIES, {});
    // With the pattern in place, the zeros expected at +2 and from +10 to +51 must have been
    // written by the driver. The 0x100 sent at +6 has to come back with 0x81 added, giving 0x181.
    fill_pattern(*caps);
    caps->set_int(6, 0x100);
    send(caps);
    EXPECT_EQ(caps->int_at(2), 0);
    EXPECT_EQ(caps->int_at(6), 0x181);
    for (std::size_t offset = 10; offset < 52; ++offset) {
        EXPECT_EQ(caps->byte_at(offset), 0) << "+" << offset;
    }

    // 2016 answers on the scale of the levels, the one 2008 takes: an entry set reads back
    // as it was set.
    const int shift = 8 - std::countr_zero(static_cast<unsigned>(levels));
    // The level count must be a power of two for the shift to be right. With 64 levels the shift
    // is 2, so 255 becomes 63, which equals top, and 128 becomes 32; with 256 levels the shift is
    // 0 and colours pass unchanged.
    const int top = levels - 1;
    // The three channels get different values, for 64 levels 63, 32 and 1, so that exchanged
    // channels would show.
    auto set = make_packet(OREQ_RENDER_SET_PALETTE_ENTRY,
                           {{'s', 2, 20}, {'s', 4, top}, {'s', 6, levels / 2}, {'s', 8, 1}});
    send(set);
    // Index -1 answers 256 in each channel whatever the level count; the other entries are on the
    // scale of the levels.
    const struct {
        std::int16_t index;
        int red, green, blue;
    } kEntries[] = {{-1, 256, 256, 256},
                    {2, 255 >> shift, 255 >> shift, 0},
                    {8, 128 >> shift, 128 >> shift, 128 >> shift},
                    {20, top, levels / 2, 1}};
    for (const auto& e : kEntries) {
        auto entry = make_packet(OREQ_RENDER_GET_PALETTE_ENTRY, {{'s', 2, e.index}});
        send(entry);
        EXPECT_EQ(entry->short_at(2), e.index);
        EXPECT_EQ(entry->short_at(4), e.red) << e.index;
        EXPECT_EQ(entry->short_at(6), e.green) << e.index;
        EXPECT_EQ(entry->short_at(8), e.blue) << e.index;
    }
    // Outside the palette: the background colour (black) and +2 = 0.
    auto outside =
        make_packet(OREQ_RENDER_GET_PALETTE_ENTRY, {{'s', 2, 300}, {'s', 4, 9}, {'s', 6, 9}});
    // The 9s sent at +4 and +6 must be replaced. The 0 at +2 tells this reply from a valid one,
    // which repeats the index asked for.
    send(outside);
    EXPECT_EQ(outside->short_at(2), 0);
    EXPECT_EQ(outside->short_at(4), 0);
    EXPECT_EQ(outside->short_at(6), 0);
}

// A GDI line leaves out its end point, so a driver has to extend it: x from 10 to 20 must give 11
// pixels. The black neighbours at 9 and 21 catch a line that is too long, and the vertical line is
// checked the same way past its upper end.
TEST_P(SharedRequests, VectorsAreDrawnWithTheirLastPixel) {
    auto horizontal = make_packet(
        OREQ_VECTOR, {{'s', 2, 10}, {'s', 4, 10}, {'s', 6, 20}, {'s', 8, 10}, {'s', 10, 3}});
    auto vertical = make_packet(
        OREQ_VECTOR, {{'s', 2, 30}, {'s', 4, 10}, {'s', 6, 30}, {'s', 8, 20}, {'s', 10, 3}});
    send(horizontal);
    send(vertical);
    const SurfacePixels drawn = pixels();
    const std::uint32_t green = palette_colour(3);
    for (int x = 10; x <= 20; ++x) EXPECT_EQ(drawn.at(x, kTop - 10), green) << x;
    EXPECT_EQ(drawn.at(9, kTop - 10), kBlack);
    EXPECT_EQ(drawn.at(21, kTop - 10), kBlack);
    for (int y = 10; y <= 20; ++y) EXPECT_EQ(drawn.at(30, kTop - y), green) << y;
    EXPECT_EQ(drawn.at(30, kTop - 21), kBlack);
}

TEST_P(SharedRequests, PolylinesReachingTheIntLimitsAreSafe) {
    // Request 133's int points at the limits: mapping y (top - y) and extending the last
    // segment must not leave 32 bits. Such far points draw nothing; the window stays usable.
    const std::int32_t kFar[][4] = {
        {10, INT32_MIN, 10, 10},                 // y = INT32_MIN: top - y is past INT32_MAX
        {-INT32_MAX, 10, INT32_MAX, 10},         // horizontal, last x at INT32_MAX
        {10, 10, 10, -INT32_MAX + kTop},         // vertical, last y at INT32_MAX after mapping
        {-INT32_MAX, 10, INT32_MAX, INT32_MIN},  // both at once
    };
    // The third case maps its last y to 479 - (-INT32_MAX + 479) = INT32_MAX, where extending by
    // one more pixel would overflow. The loop checks only that each request is answered.
    for (const auto& far : kFar) {
        auto polyline = make_packet(OREQ_POLYLINE, {{'s', 4, 1},
                                                    {'s', 8, 2},
                                                    {'i', 10, far[0]},
                                                    {'i', 14, far[1]},
                                                    {'i', 18, far[2]},
                                                    {'i', 22, far[3]}});
        send(polyline);
    }
    // An ordinary line sent after the extreme ones shows that the session still draws, with both
    // end pixels, in row 429.
    auto near = make_packet(
        OREQ_POLYLINE,
        {{'s', 4, 1}, {'s', 8, 2}, {'i', 10, 40}, {'i', 14, 50}, {'i', 18, 60}, {'i', 22, 50}});
    send(near);
    const SurfacePixels drawn = pixels();
    for (int x = 40; x <= 60; ++x) EXPECT_EQ(drawn.at(x, kTop - 50), palette_colour(1)) << x;
    EXPECT_EQ(drawn.at(61, kTop - 50), kBlack);
}

// Numbers above 255 fall back to 1 and those within the palette pass unchanged, but negative ones
// are not simply raised to 0: -3 gives index 5, -15 gives 9, and -7 and -19 give 1.
TEST_P(SharedRequests, ColourNumbersAreClamped) {
    const struct {
        std::int16_t number;
        int index;
    } kCases[] = {{300, 1}, {-3, 5}, {-19, 1}, {-15, 9}, {-7, 1}, {200, 200}};
    int y = 100;
    for (const auto& c : kCases) {
        auto vector = make_packet(
            OREQ_VECTOR,
            {{'s', 2, 100}, {'s', 4, y}, {'s', 6, 110}, {'s', 8, y}, {'s', 10, c.number}});
        send(vector);
        EXPECT_EQ(pixels().at(105, kTop - y), palette_colour(c.index)) << "colour " << c.number;
        // Each vector gets its own row, from y = 100 to 120, so no case can pass on the pixels of
        // an earlier one.
        y += 4;
    }
}

// Plainda counts the dot's y from the bottom, so y = 10 lands in row 469; the other driver counts
// it from the top and uses row 10.
TEST_P(SharedRequests, DotAndTextRowFollowEachDriversRule) {
    auto dot = make_packet(OREQ_DOT, {{'s', 2, 50}, {'s', 4, 10}});
    send(dot);
    // The exclusive-or colour (white) on the black background.
    const int dot_row = is_plainda() ? kTop - 10 : 10;
    EXPECT_EQ(pixels().at(50, dot_row), 0xFFFFFFu);

    auto line = make_packet(OREQ_TEXT_LINE, {{'s', 2, 0}});
    send(line);
    const int cell_h = state().cell_height;
    // Text row 0 starts at the top of the window for plainda and one cell lower for the other
    // driver. The last column is probed, so the band must reach the right edge, and the pixel one
    // cell further down shows that it is a single row high.
    const int row_top = is_plainda() ? 0 : cell_h;
    const SurfacePixels drawn = pixels();
    const std::uint32_t text_area = text_area_colour();
    EXPECT_EQ(drawn.at(kWidth - 1, row_top), text_area);
    EXPECT_NE(drawn.at(kWidth - 1, row_top + cell_h), text_area);
}

TEST_P(SharedRequests, BadCountsLeaveThePacketAndTheWindowAlone) {
    // Twelve points are filled in whatever count n claims, as x, y pairs from +8 on a grid of 3 by
    // 4: point 4 is (30, 30). A driver that accepted the bad count would therefore have real
    // points to draw.
    auto polygon = [](std::int16_t n) {
        auto packet = make_packet(OREQ_FILL_POLYGON, {{'s', 2, 2}, {'s', 6, n}});
        for (int i = 0; i < 12; ++i) {
            packet->set_short(8 + 4 * i, static_cast<std::int16_t>(10 + 20 * (i % 3)));
            packet->set_short(10 + 4 * i, static_cast<std::int16_t>(10 + 20 * (i / 3)));
        }
        return packet;
    };
    std::vector<std::unique_ptr<OrbelPacket>> bad;
    bad.push_back(polygon(13));
    bad.push_back(polygon(-1));
    bad.push_back(make_packet(OREQ_POLYLINE, {{'s', 4, 2}, {'s', 8, 32000}}));
    bad.push_back(make_packet(OREQ_RENDER_FILL_POLYGON, {{'s', 4, 2}, {'s', 8, 11}}));
    bad.push_back(make_packet(OREQ_TEXT, {{'s', 8, -1}}));
    // A refused request still returns 1 from send; what shows the refusal is the unchanged packet
    // and, below, the window without drawing.
    for (auto& packet : bad) {
        const auto before = std::make_unique<OrbelPacket>(*packet);
        send(packet);
        EXPECT_TRUE(*packet == *before) << "code " << packet->code();
    }
    const SurfacePixels drawn = pixels();
    // The default window shows the text area, so its colour is allowed beside black. The loop
    // stops at the first stray pixel to report one failure rather than one per pixel.
    for (std::uint32_t pixel : drawn.all()) {
        if (pixel != kBlack && pixel != text_area_colour()) {
            ADD_FAILURE() << "a bad packet drew";
            break;
        }
    }
}

// A scan line written with 2014 reads back with 2015 as it was written, from the window as
// from the backing store.
TEST_P(SharedRequests, ScanLinesReadBackAsWritten) {
    for (const bool backing_store : {false, true}) {
        SCOPED_TRACE(backing_store ? "backing store" : "window");
        options_.backing_store = backing_store;
        session_ = open_session(GetParam(), options_);
        ASSERT_NE(session_, nullptr);
        // A palette display takes one index byte per pixel and other displays three colour bytes,
        // so 50 pixels are 50 or 150 bytes.
        const int pixel_bytes = palette_display() ? 1 : 3;
        const int x = 20, y = 7, count = 50;
        const int length = count * pixel_bytes;
        auto write = make_packet(OREQ_RENDER_WRITE_SCANLINE,
                                 {{'s', 4, x}, {'s', 6, y}, {'s', 8, 1}, {'s', 10, length}});
        // A view into the write packet, not a copy: filling it fills the request, and it is
        // compared with the reply later, so the packet must live until then.
        const auto written = write->bytes(12, static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) {
            // The values wrap at 256 on the longer line: byte 79 is 253 and byte 80 is 0.
            written[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(16 + i * 3);
        }
        send(write);
        auto read = make_packet(OREQ_RENDER_READ_SCANLINE,
                                {{'s', 4, x}, {'s', 6, y}, {'s', 10, length}});
        send(read);
        // An 8-bit pixel reads back as the first index of its colour.
        const auto got = read->bytes(12, static_cast<std::size_t>(length));
        // Several palette indexes can hold one colour, so on a palette display the colours are
        // compared instead of the indexes.
        const auto same = [&](std::uint8_t a, std::uint8_t b) {
            return pixel_bytes == 3 ? a == b : palette_colour(a) == palette_colour(b);
        };
        EXPECT_TRUE(std::equal(got.begin(), got.end(), written.begin(), same));
    }
}

// The lines start below the surface, above it, two pixels before its right edge and 100 pixels
// left of it. Even at three bytes per pixel, 3000 bytes are 1000 pixels, so the last line crosses
// both edges. Only the answers are checked, not the pixels.
TEST_P(SharedRequests, ScanLinesOutsideTheSurfaceAreClipped) {
    const int positions[][2] = {{0, -5}, {0, kHeight + 3}, {kWidth - 2, 0}, {-100, 10}};
    for (const auto& at : positions) {
        auto write = make_packet(OREQ_RENDER_WRITE_SCANLINE,
                                 {{'s', 4, at[0]}, {'s', 6, at[1]}, {'s', 8, 1}, {'s', 10, 3000}});
        send(write);
        auto read = make_packet(OREQ_RENDER_READ_SCANLINE,
                                {{'s', 4, at[0]}, {'s', 6, at[1]}, {'s', 10, 60000}});
        send(read);
    }
}

TEST_P(SharedRequests, TheBackingStoreMirrorsTheWindow) {
    options_.backing_store = true;
    session_ = open_session(GetParam(), options_);
    ASSERT_NE(session_, nullptr);
    // Makes sure that there is a backing store to compare before its context is read.
    ASSERT_NE(state().backing_dc, platform::DeviceContext{});
    auto vector = make_packet(
        OREQ_VECTOR,
        {{'s', 2, 5}, {'s', 4, 5}, {'s', 6, 300}, {'s', 8, 200}, {'s', 10, 4}, {'s', 12, 1}});
    auto text = make_packet(
        OREQ_TEXT,
        {{'s', 2, 30}, {'s', 4, 40}, {'s', 6, 8}, {'s', 8, 4}, {'s', 10, -1}, {'s', 12, 2}});
    // The four characters go in without a terminator; the count at +8 gives their number.
    std::memcpy(text->bytes(14, 4).data(), "ABCD", 4);
    send(vector);
    send(text);
    // Kept for two comparisons: with the backing store now, and with the repainted context at the
    // end.
    const SurfacePixels window = pixels();
    EXPECT_EQ(window.all(), SurfacePixels(state().backing_dc, kWidth, kHeight).all());

    // Request 136 copies the backing store to the context it names; a bad token copies nothing.
    auto target_dc = platform::create_compatible_dc(state().window_dc);
    // Made compatible with the window, not with the new memory context: that one starts with a
    // monochrome bitmap, and a bitmap made to match it would lose the colours.
    auto bitmap = platform::create_compatible_bitmap(state().window_dc, kWidth, kHeight);
    ASSERT_TRUE(target_dc && bitmap);
    // The bitmap must be selected before the repaint, or the copy would go to the context's
    // initial one-pixel bitmap. The previous bitmap is kept to be selected back, since GDI does
    // not delete a bitmap that is still selected.
    auto previous = platform::select_object(*target_dc, *bitmap);
    auto bad_repaint = make_packet(OREQ_REPAINT, {{'i', 2, 0x7ffffff0}});
    send(bad_repaint);
    // The context travels as a 32-bit token in the packet's int field, which the driver has to
    // turn back into a handle.
    auto repaint = make_packet(OREQ_REPAINT, {{'i', 2, token_of(*target_dc)}});
    send(repaint);
    EXPECT_EQ(SurfacePixels(*target_dc, kWidth, kHeight).all(), window.all());
    (void)platform::select_object(*target_dc, *previous);
    (void)platform::delete_object(*bitmap);
    (void)platform::delete_dc(*target_dc);
}

// Puts the driver's name in the test name, as in FixedReplies/plainda. GoogleTest requires such
// names to be unique and made of letters, digits and underscores, so driver names must keep to
// that.
std::string driver_name(const ::testing::TestParamInfo<DriverLibrary>& info) {
    return info.param.name;
}

// A library added to gdi_drivers() runs through all these tests and is held to the values for
// drivers other than plainda.
INSTANTIATE_TEST_SUITE_P(GdiDrivers, SharedRequests, ::testing::ValuesIn(gdi_drivers()),
                         driver_name);

}  // namespace
}  // namespace drivers::testing
