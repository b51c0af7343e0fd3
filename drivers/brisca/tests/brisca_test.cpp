// Tests of brisca: the layout and fixed replies, the pixel rules (end pixel, colours, text rows,
// backing store), bad and unknown packets left unchanged, and the display lists recorded,
// replayed, erased and compacted.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "drivers/brisca/tests/brisca_fixture.h"
#include "drivers/common/orbel_requests.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/palettes.h"

namespace brisca::testing {
namespace {

constexpr std::uint32_t kGreen = 0x00FF00;  // host palette entry 3
constexpr std::uint32_t kTextArea = 0x303030;

// Offsets are in bytes and the request code fills bytes 0 and 1, so the first coordinate starts at
// 2. Each argument is narrowed to 16 bits, so a value outside -32768..32767 would not reach the
// driver as written.
OrbelPacket vector_packet(int x1, int y1, int x2, int y2, int colour) {
    OrbelPacket packet(OREQ_VECTOR);
    packet.set_short(2, static_cast<std::int16_t>(x1));
    packet.set_short(4, static_cast<std::int16_t>(y1));
    packet.set_short(6, static_cast<std::int16_t>(x2));
    packet.set_short(8, static_cast<std::int16_t>(y2));
    packet.set_short(10, static_cast<std::int16_t>(colour));
    return packet;
}

TEST_F(BriscaTest, LayoutReplyOfRequest57) {
    const OrbelPacket reply = send(OREQ_REINITIALIZE);
    // The stock fixed font is 12 x 20: cells of 18 x 21, the sample 96 pixels wide.
    EXPECT_EQ(reply.short_at(2), 1);
    EXPECT_EQ(reply.int_at(4), 513111);
    // Four bits of this field are under test; the mask drops the others, which may differ without
    // failing here.
    EXPECT_EQ(reply.short_at(8) & 0xe010, 0xe010);
    EXPECT_EQ(reply.short_at(12), 640 - 96 - 2);
    EXPECT_EQ(reply.short_at(14), 479);
    EXPECT_EQ(reply.short_at(16), 639);
    EXPECT_EQ(reply.short_at(18), 256);
    EXPECT_EQ(reply.short_at(20), 8);
    // Only whole cells count: 480 / 21 is 22, which covers 462 rows and leaves 18 over. In the
    // same way 640 / 18 gives the 35 columns checked below, 630 pixels wide.
    EXPECT_EQ(reply.short_at(22), 480 / 21);
    EXPECT_EQ(reply.short_at(24), 15);
    EXPECT_EQ(reply.byte_at(27), 2);
    EXPECT_EQ(reply.short_at(28), 96);
    EXPECT_EQ(reply.short_at(30), 96);
    EXPECT_EQ(reply.short_at(34), 479);
    EXPECT_EQ(reply.short_at(36), 35 * 18);
    EXPECT_EQ(reply.short_at(38), 22 * 21);
    EXPECT_EQ(reply.short_at(40), 35);
    EXPECT_EQ(reply.short_at(42), 22);
    EXPECT_EQ(reply.short_at(44), 18);
    EXPECT_EQ(reply.short_at(46), 21);
    EXPECT_EQ(state().text_area_mode, 0);
    EXPECT_EQ(state().reinit_marker, -1);
    EXPECT_NE(state().flags & kOrbelInitialised, 0);
    EXPECT_NE(state().backing_dc, platform::DeviceContext{});
}

TEST_F(BriscaTest, FixedRepliesAndDeviceInformation) {
    EXPECT_EQ(send(OREQ_VIEWPORT_LIMIT).short_at(2), 64);
    for (const std::int16_t code : {OREQ_QUERY_7, OREQ_QUERY_8, OREQ_QUERY_98, OREQ_QUERY_99}) {
        OrbelPacket packet(code);
        // The 77 is there so that the expected 0 must have been written by the driver and cannot
        // be a field that was zero from the start.
        packet.set_short(2, 77);
        EXPECT_EQ(send(packet).short_at(2), 0) << code;
    }
    const OrbelPacket info = send(OREQ_DEVICE_INFO);
    EXPECT_EQ(info.short_at(4), 640);
    EXPECT_EQ(info.short_at(6), 480);
    EXPECT_EQ(info.int_at(10), 513623);
    EXPECT_EQ(info.int_at(14), 0x20008);
    EXPECT_EQ(info.short_at(30), 0);
    EXPECT_EQ(info.short_at(32), 255);
    EXPECT_EQ(info.short_at(38), 35 * 18);
    EXPECT_EQ(info.short_at(46), 640 / 18);
    EXPECT_EQ(info.short_at(48), 480 / 21);
    EXPECT_EQ(info.int_at(70), 640);
    EXPECT_EQ(info.int_at(74), 480);

    const OrbelPacket open = send(OREQ_RENDER_OPEN);
    EXPECT_EQ(open.short_at(2), 2896);
    EXPECT_EQ(open.short_at(12), 0);
    // The view is built from a bare pointer and so ends at the first NUL. The check therefore
    // needs the driver to terminate the text as well as to write its 46 characters.
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(open.bytes(18, 66).data())),
              "Gestor WIN Orbel combinado Pantalla/Modelizado");

    OrbelPacket entry(OREQ_RENDER_GET_PALETTE_ENTRY);
    // Index -1 selects no entry but asks for the size of the palette, answered as 256 at both 4
    // and 8. The packet is then used again for entry 1, so the 255 read back at 4 has to replace
    // that 256.
    entry.set_short(2, -1);
    send(entry);
    EXPECT_EQ(entry.short_at(4), 256);
    EXPECT_EQ(entry.short_at(8), 256);
    entry.set_short(2, 1);
    send(entry);
    EXPECT_EQ(entry.short_at(4), 255);  // entry 1 is red
    EXPECT_EQ(entry.short_at(6), 0);

    OrbelPacket caps(OREQ_RENDER_CAPABILITIES);
    // Offsets 2 and 30 start out nonzero, so the zeros expected there show that the reply
    // overwrites what the caller passed in.
    caps.set_int(2, 9);
    caps.set_int(6, 0x100);
    caps.set_int(30, -1);
    send(caps);
    EXPECT_EQ(caps.int_at(2), 0);
    EXPECT_EQ(caps.int_at(6), 0x181);
    EXPECT_EQ(caps.int_at(30), 0);
}

// A GDI line stops one pixel short of its end point, so x = 20 appears only if the driver adds it:
// the vector 10..20 must give 11 pixels. Colour 300 lies outside the 256 palette entries and has
// to come out as colour 1, red.
TEST_F(BriscaTest, VectorGetsItsEndPixelAndOutOfRangeColourIsColourOne) {
    OrbelPacket vector = vector_packet(10, 10, 20, 10, 300);
    send(vector);
    const auto pixels = window_pixels();
    std::vector<platform::Point> expected;
    for (int x = 10; x <= 20; ++x) expected.push_back({x, top() - 10});
    EXPECT_EQ(drawn(pixels), expected);
    EXPECT_EQ(pixels[(top() - 10) * kWidth + 15], kRed);
    // Drawing has to reach the backing store too, pixel for pixel.
    EXPECT_EQ(backing_pixels(), pixels);
}

// Colour -3 is negative but must not fall back to colour 1 as 300 does: it gives blue.
TEST_F(BriscaTest, SpecialColourAndVerticalEndPixel) {
    OrbelPacket vector = vector_packet(5, 5, 5, 8, -3);
    send(vector);
    std::vector<platform::Point> expected;
    // Packet y counts up from the bottom and pixel rows count down from the top, hence top() - y.
    // The loop begins at the far end, y = 8, because the comparison depends on order and drawn()
    // lists the smaller row first.
    for (int y = top() - 8; y <= top() - 5; ++y) expected.push_back({5, y});
    EXPECT_EQ(drawn(window_pixels()), expected);
    EXPECT_EQ(window_pixel(5, top() - 6), kBlue);
}

// With cells 21 pixels high, text row 0 covers pixel rows 21..41. The four probes sit on both
// sides of its two edges; column 600 is inside the 35 * 18 = 630 pixels that the text columns take
// up.
TEST_F(BriscaTest, TextRowZeroIsTheSecondRowOfCells) {
    OrbelPacket line(OREQ_TEXT_LINE);
    line.set_short(2, 0);
    send(line);
    EXPECT_EQ(window_pixel(600, 21), kTextArea);
    EXPECT_EQ(window_pixel(600, 20), kBlack);
    EXPECT_EQ(window_pixel(600, 41), kTextArea);
    EXPECT_EQ(window_pixel(600, 42), kBlack);
}

TEST_F(BriscaTest, UnknownCodesAndBadPacketsLeaveThePacketUnchanged) {
    const auto with = [](std::int16_t code, std::size_t offset, std::int16_t value) {
        OrbelPacket packet(code);
        packet.set_short(offset, value);
        return packet;
    };
    // A driver command whose text does not end within the packet.
    OrbelPacket command(OREQ_DRIVER_COMMAND);
    // The fill runs from the start of the text to the last byte of the packet, so no NUL is left
    // for a search to find.
    const auto text = command.bytes(6, kOrbelPacketCapacity - 6);
    std::fill(text.begin(), text.end(), 'A');
    // Several values lie just past a limit: viewport 64 where 64 is the number of viewports, 13
    // points where a polygon packet has room for 12, palette entry 256 after 0..255, and row 480
    // of a window 480 high. A change to one of those limits needs a matching change here.
    const OrbelPacket cases[] = {
        OrbelPacket(9999),
        OrbelPacket(OREQ_SETTINGS),
        command,
        with(OREQ_CLEAR_VIEWPORT, 4, 64),
        with(OREQ_FILL_POLYGON, 6, 13),
        with(OREQ_TEXT_STRING, 4, -1),
        with(OREQ_TEXT_STRING_INVERSE, 4, -2),
        with(OREQ_TEXT_LINE, 2, -5),
        with(OREQ_TEXT, 8, -5),
        with(OREQ_TEXT, 2, 200),  // column 200 is past the window
        with(OREQ_POLYLINE, 8, 10000),
        with(OREQ_VECTOR_BATCH, 4, 32000),
        with(OREQ_WIDE_FILL_POLYGON, 6, 13),
        with(OREQ_REGEN_VIEWPORT, 6, 70),
        with(OREQ_VIEWPORT_EVENT, 6, -1),
        with(OREQ_RENDER_WRITE_SCANLINE, 6, 480),
        with(OREQ_RENDER_READ_SCANLINE, 4, 640),
        with(OREQ_RENDER_SET_PALETTE_ENTRY, 2, 256),
        with(OREQ_RENDER_FILL_POLYGON, 8, 11),
        with(OREQ_PALETTE_SAVE, 2, 2),  // saved palette 0 names none
        with(OREQ_SAVE_SCREEN, 2, 12345),
        with(OREQ_REPAINT, 2, 12345),
        with(OREQ_SET_VIEWPORT, 2, 64),
    };
    // The driver answers inside the packet it is given, so a copy is sent and the original is kept
    // for the comparison.
    for (const OrbelPacket& original : cases) {
        OrbelPacket packet = original;
        send(packet);
        EXPECT_TRUE(packet == original) << "code " << original.code();
    }
    // Checked once after the whole loop: a single rejected packet that drew something would fail
    // it.
    EXPECT_TRUE(drawn(window_pixels()).empty());
}

TEST_F(BriscaTest, AcceptedCodesChangeNeitherPacketNorWindow) {
    for (const std::int16_t code : {OREQ_VIEW_MARGINS, OREQ_VIEWPORT_VIEW, OREQ_NOTIFY_47,
                                    OREQ_NOTIFY_105, OREQ_VIEWPORT_3D_VIEW}) {
        OrbelPacket packet(code);
        // Each byte holds its own offset, so a reply written anywhere in 2..199 shows up unless it
        // happens to equal the pattern. The code in bytes 0 and 1 must stay intact for the request
        // to be recognised.
        for (std::size_t at = 2; at < 200; ++at) packet.set_byte(at, static_cast<std::uint8_t>(at));
        const OrbelPacket before = packet;
        send(packet);
        EXPECT_TRUE(packet == before) << code;
    }
    EXPECT_TRUE(drawn(window_pixels()).empty());
}

TEST_F(BriscaTest, ViewportVectorsPolylinesAndPolygonsInScreenPixels) {
    OrbelPacket vector = vector_packet(10, 100, 20, 100, 1);
    // This request has the same coordinate and colour offsets as the plain vector, so replacing
    // the code at offset 0 is enough to turn one into the other.
    vector.set_short(0, OREQ_VIEWPORT_VECTOR);
    vector.set_short(14, 5);  // the viewport number is not used
    send(vector);
    EXPECT_EQ(window_pixel(20, top() - 100), kRed);

    OrbelPacket polyline(OREQ_POLYLINE);
    polyline.set_short(4, 3);
    polyline.set_short(8, 3);
    const std::int32_t points[][2] = {{50, 50}, {80, 50}, {80, 70}};
    for (int i = 0; i < 3; ++i) {
        // Points are pairs of 32-bit values from offset 10, 8 bytes apart: the third has x at 26
        // and y at 30.
        polyline.set_int(10 + 8 * i, points[i][0]);
        polyline.set_int(14 + 8 * i, points[i][1]);
    }
    send(polyline);
    EXPECT_EQ(window_pixel(65, top() - 50), kGreen);
    EXPECT_EQ(window_pixel(80, top() - 70), kGreen);  // the end pixel
    EXPECT_EQ(window_pixel(80, top() - 71), kBlack);

    OrbelPacket polygon(OREQ_FILL_POLYGON);
    polygon.set_short(2, 5);
    polygon.set_short(6, 3);
    const std::int16_t corners[][2] = {{200, 200}, {260, 200}, {200, 260}};
    for (int i = 0; i < 3; ++i) {
        // Here the points are pairs of 16-bit values from offset 8, 4 bytes apart, so the third
        // has x at 16 and y at 18.
        polygon.set_short(8 + 4 * i, corners[i][0]);
        polygon.set_short(10 + 4 * i, corners[i][1]);
    }
    send(polygon);
    EXPECT_EQ(window_pixel(210, top() - 210), kBlue);
    // The slanted side runs along x + y = 460. The point (210, 210) sums to 420 and is inside;
    // (250, 250) sums to 500 and is outside, though still within the bounding box.
    EXPECT_EQ(window_pixel(250, top() - 250), kBlack);
    EXPECT_EQ(backing_pixels(), window_pixels());
}

// Works on viewport 1, where one world unit is one pixel, so world coordinates can be checked
// directly against pixel positions. Tests draw through requests, then look at the recorded list
// through viewport_, which borrows the record from context_ and does not own it.
class BriscaDisplayListTest : public BriscaTest {
  protected:
    void SetUp() override {
        BriscaTest::SetUp();
        create_square_viewport(1);
        viewport_ = context_->find_viewport(1);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use viewport_
        // without checking it.
        ASSERT_NE(viewport_, nullptr);
    }

    // A batch of `count` joined vectors through `points` in `colour`.
    void batch(std::initializer_list<BrsWorldPoint> points, std::int16_t colour) {
        // Needs at least two points: n points make n - 1 vectors, each starting where the one
        // before ended. Colour 0 draws nothing new and instead erases matching recorded segments.
        OrbelPacket packet(OREQ_VECTOR_BATCH);
        const std::vector<BrsWorldPoint> p(points);
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            put_batch_vector(packet, static_cast<int>(i), colour, p[i].x, p[i].y, p[i + 1].x,
                             p[i + 1].y, 1);
        }
        packet.set_short(4, static_cast<std::int16_t>(p.size() - 1));
        send(packet);
    }

    // The flags go at 4 and the viewport at 6. Offset 2 of the answer is 1 after a replay and 0
    // when the list was discarded.
    OrbelPacket regenerate(std::int16_t flags) {
        OrbelPacket packet(OREQ_REGEN_VIEWPORT);
        packet.set_short(4, flags);
        packet.set_short(6, 1);
        return send(packet);
    }

    // Takes away the pixels but leaves the recorded list alone, which is what lets a following
    // regenerate() bring the drawing back.
    void clear_viewport() {
        OrbelPacket clear(OREQ_CLEAR_VIEWPORT);
        clear.set_short(4, 1);
        EXPECT_EQ(send(clear).short_at(2), 0);
    }

    std::vector<BrsEntryView> entries() const {
        // Gathered afresh on each call, block by block in list order. Call it again after a
        // request that may change the list instead of keeping an earlier result.
        std::vector<BrsEntryView> all;
        for (const BrsBlock& block : viewport_->list->blocks()) {
            for (const BrsEntryView& entry : BrsDisplayList::entries(block)) all.push_back(entry);
        }
        return all;
    }

    BrsViewport* viewport_ = nullptr;
};

TEST_F(BriscaDisplayListTest, JoinedVectorsAreOnePolylineReplayedByRequest24) {
    batch({{10, 10}, {30, 10}, {30, 40}, {50, 40}}, 3);
    const std::vector<BrsEntryView> recorded = entries();
    // Three vectors share their end points, so they are merged into one entry of 4 points;
    // unjoined vectors would give three entries.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].count(), 4);
    EXPECT_EQ(recorded[0].color(), 3);
    const auto drawn_pixels = window_pixels();
    EXPECT_EQ(drawn_pixels[(top() - 10) * kWidth + 20], kGreen);

    clear_viewport();
    EXPECT_TRUE(drawn(window_pixels()).empty());
    EXPECT_EQ(regenerate(0).short_at(2), 1);
    // Replay leaves out the end pixel that live drawing extends the line to.
    std::vector<platform::Point> expected = drawn(drawn_pixels);
    // The removed pixel has to be present in the live drawing, because erase() needs an iterator
    // to a real element.
    expected.erase(std::find(expected.begin(), expected.end(), platform::Point{50, top() - 40}));
    EXPECT_EQ(drawn(window_pixels()), expected);
    EXPECT_EQ(backing_pixels(), window_pixels());
}

TEST_F(BriscaDisplayListTest, ErasedSegmentIsNotReplayedAndCompactionFreesEmptyBlocks) {
    batch({{10, 10}, {30, 10}, {30, 40}}, 3);
    // Erasing goes by segment: the entry has two, and only (30, 10)-(30, 40) matches. The entry
    // stays, with its second segment marked as erased.
    batch({{30, 10}, {30, 40}}, 0);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_TRUE(entries()[0].erased(2));
    clear_viewport();
    regenerate(0);
    EXPECT_EQ(window_pixel(20, top() - 10), kGreen);
    EXPECT_EQ(window_pixel(30, top() - 20), kBlack);

    batch({{30, 40}, {40, 40}}, 0);  // never recorded: nothing matches
    // This takes the last live segment, so the entry as a whole no longer appears.
    batch({{10, 10}, {30, 10}}, 0);
    EXPECT_TRUE(entries().empty());
    // The viewport event triggers the compaction. One block is kept even when nothing is left in
    // it, so the list comes out as a single block with used at 0.
    OrbelPacket event(OREQ_VIEWPORT_EVENT);
    event.set_short(6, 1);
    send(event);
    ASSERT_EQ(viewport_->list->blocks().size(), 1u);
    EXPECT_EQ(viewport_->list->blocks().front().used, 0);
    clear_viewport();
    regenerate(0);
    EXPECT_TRUE(drawn(window_pixels()).empty());
}

TEST_F(BriscaDisplayListTest, NegativeWorldCoordinatesAreReplayed) {
    // The window -50..49 by -50..49 on the square: world (x, y) is pixel (x + 50, top - y - 50).
    OrbelPacket window(OREQ_VIEWPORT_WINDOW);
    window.set_short(2, 1);
    window.set_int(4, -50);
    window.set_int(8, -50);
    window.set_int(12, 49);
    window.set_int(16, 49);
    send(window);
    batch({{-40, -40}, {-10, -40}, {-10, -20}}, 3);
    clear_viewport();
    EXPECT_EQ(regenerate(0).short_at(2), 1);
    // Taken from world (-30, -40): x is -30 + 50 = 20 and the row is top() + 40 - 50. The next
    // probe is world (-10, -30), on the second vector.
    EXPECT_EQ(window_pixel(20, top() + 40 - 50), kGreen);
    EXPECT_EQ(window_pixel(40, top() + 30 - 50), kGreen);
}

TEST_F(BriscaDisplayListTest, ErasingPolygonAndDiscardingTheList) {
    OrbelPacket polygon(OREQ_WIDE_FILL_POLYGON);
    polygon.set_short(2, 5);
    polygon.set_short(6, 4);
    const std::int32_t corners[][2] = {{20, 20}, {60, 20}, {60, 60}, {20, 60}};
    for (int i = 0; i < 4; ++i) {
        polygon.set_int(8 + 8 * i, corners[i][0]);
        polygon.set_int(12 + 8 * i, corners[i][1]);
    }
    // The viewport number follows the point area, which has a fixed size: 8 + 12 * 8 = 104,
    // whatever the number of points used.
    polygon.set_short(104, 1);
    send(polygon);
    EXPECT_EQ(window_pixel(40, top() - 40), kBlue);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_TRUE(entries()[0].polygon());

    OrbelPacket erase = polygon;
    // The same corners with colour 0 remove the recorded polygon and paint its area black.
    erase.set_short(2, 0);
    send(erase);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(window_pixel(40, top() - 40), kBlack);

    send(polygon);
    EXPECT_EQ(regenerate(1).short_at(2), 0);  // flag bit 0 discards
    EXPECT_TRUE(entries().empty());
}

TEST_F(BriscaDisplayListTest, AerialViewReplaysTheListIntoAnotherContext) {
    // Argument 0 asks about display lists in general; another number asks about that viewport, and
    // 7 has no record.
    EXPECT_EQ(context_->can_draw(0), 1);
    EXPECT_EQ(context_->can_draw(1), 1);
    EXPECT_EQ(context_->can_draw(7), 0);
    batch({{0, 50}, {100, 50}}, 3);
    // The window 0..100 shown on a 50 x 50 target: world (60, 50) is pixel (30, 25).
    const platform::DeviceContext dc = platform::create_compatible_dc(state().window_dc).value();
    const platform::GdiObject bitmap =
        platform::create_compatible_bitmap(state().window_dc, 60, 60).value();
    const platform::GdiObject old = platform::select_object(dc, bitmap).value();
    (void)platform::select_palette(dc, state().host_palette, false);
    const std::int32_t source[4] = {0, 0, 100, 100};
    const std::int32_t target[4] = {0, 0, 50, 50};
    int calls = 0;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the counter
    // travels through the data argument. One recorded entry leads to one call.
    const auto count_calls = [](void* data) {
        ++*static_cast<int*>(data);
        return 1;
    };
    EXPECT_EQ(context_->draw_aerial(1, {}, dc, source, target, count_calls, &calls), 1);
    EXPECT_EQ(calls, 1);
    // Without a target context the call answers 0.
    EXPECT_EQ(context_->draw_aerial(1, {}, {}, source, target, nullptr, nullptr), 0);
    const std::vector<std::uint32_t> aerial = read_pixels(dc, 60, 60);
    // World x 60 becomes 60 * 50 / 100 = 30 and y 50 becomes 25. The index uses the bitmap's own
    // width of 60, not the window's.
    EXPECT_EQ(aerial[25 * 60 + 30], kGreen);
    (void)platform::select_object(dc, old);
    (void)platform::select_palette(
        dc, platform::stock_object(platform::StockObject::kDefaultPalette), false);
    // The bitmap can go only after the old one has been selected back, since GDI does not delete a
    // bitmap that is still selected into a context.
    platform::delete_object(bitmap);
    platform::delete_dc(dc);
}

TEST_F(BriscaTest, SmallBlocksChain) {
    BrsSettings settings;
    settings.block_size = 64;  // nine entry ints a block: one two-point entry each
    restart(settings);
    create_square_viewport(2);
    OrbelPacket packet(OREQ_VECTOR_BATCH);
    packet.set_short(4, 10);
    // Each vector ends at y = 50 and the next starts at y = 0, so none are joined. Every one
    // becomes its own entry of 5 ints; a second would need 10 of the 9 available, so ten vectors
    // take ten blocks.
    for (int i = 0; i < 10; ++i) put_batch_vector(packet, i, 1, i * 5, 0, i * 5, 50, 2);
    send(packet);
    const BrsViewport* viewport = context_->find_viewport(2);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->list->blocks().size(), 10u);
}

}  // namespace
}  // namespace brisca::testing
