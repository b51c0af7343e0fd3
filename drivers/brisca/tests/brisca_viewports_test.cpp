// Tests of brisca's viewport records and world-coordinate requests: windows and rectangles
// (38, 40, 66, 102, 103, 39), wide vectors (96), grid dots (73), device information of the
// current viewport (75), block allocation failures and the statistics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/brisca/tests/brisca_fixture.h"
#include "drivers/common/orbel_requests.h"
#include "platform/message_box.h"
#include "platform/ui_script.h"

namespace brisca::testing {
namespace {

// The boxes shown since the test began, as the UI log records them.
std::vector<std::string> shown_boxes() {
    return platform::ui_log();
}

// Each test starts with viewport 3, an empty UI log and a script without answers. A test that
// expects a message box must add its step before the request that shows the box.
class BriscaViewportTest : public BriscaTest {
  protected:
    void SetUp() override {
        BriscaTest::SetUp();
        platform::clear_ui_log();
        ASSERT_EQ(platform::install_ui_script({}), platform::Win32Error::kSuccess);
        create_viewport_3();
    }
    // Viewport 3 on the screen rectangle (100, 100)-(299, 199), window 0..400 by 0..100.
    void create_viewport_3() {
        // Offsets 4 to 10 hold the rectangle with both edges included, so 100..299 is 200 pixels
        // wide. Offsets 12 and 14 hold the window size. This is kept apart from SetUp because a
        // test that restarts the driver has to create the viewport again.
        OrbelPacket create(OREQ_SET_VIEWPORT);
        create.set_short(2, 3);
        create.set_short(4, 100);
        create.set_short(6, 100);
        create.set_short(8, 299);
        create.set_short(10, 199);
        create.set_short(12, 400);
        create.set_short(14, 100);
        send(create);
    }
    void TearDown() override {
        // Failures are collected while the script is still installed, so an unexpected box fails
        // the test that caused it.
        EXPECT_TRUE(platform::take_ui_failures().empty());
        platform::remove_ui_script();
        // The hook is set through a free function and not through the fixture, so it is cleared
        // here to keep a simulated failure from reaching the next test.
        brs_set_block_allocation_hook(nullptr);
        BriscaTest::TearDown();
    }

    // Colour 1 is fixed, so what gets drawn is red. The coordinates are 32-bit world values,
    // unlike the 16-bit pixels of the plain vector.
    void wide_vector(std::int16_t flags, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                     std::int32_t y2, std::int16_t viewport) {
        OrbelPacket packet(OREQ_WIDE_VECTOR);
        packet.set_short(4, 1);
        packet.set_short(6, flags);
        packet.set_int(8, x1);
        packet.set_int(12, y1);
        packet.set_int(16, x2);
        packet.set_int(20, y2);
        packet.set_short(24, viewport);
        send(packet);
    }
};

TEST_F(BriscaViewportTest, RecordsMapTheirWindowOntoTheirRectangle) {
    const BrsViewport* viewport = context_->find_viewport(3);
    ASSERT_NE(viewport, nullptr);
    // A reference, so the checks below see the changes made by the later requests. It must not be
    // used once the viewport has been freed.
    const BrsViewportGeometry& g = viewport->geometry;
    EXPECT_EQ(g.width, 200);
    EXPECT_EQ(g.height, 100);
    EXPECT_EQ(g.window_width, 400);
    // World (200, 50): x 200 * 200 / 400 + 100, y top - 50 * 100 / 100 - 100.
    EXPECT_EQ(brs_map_point(g, top(), {200, 50}), (platform::Point{200, top() - 150}));

    OrbelPacket window(OREQ_VIEWPORT_WINDOW);
    window.set_short(2, 3);
    window.set_int(4, -100);
    window.set_int(8, 0);
    window.set_int(12, 99);
    window.set_int(16, 99);
    send(window);
    // Both limits of the window request count: 99 - (-100) + 1 = 200. World x -100 is then the
    // left edge and maps to pixel 100.
    EXPECT_EQ(g.window_width, 200);
    EXPECT_EQ(brs_map_point(g, top(), {-100, 0}), (platform::Point{100, top() - 100}));

    OrbelPacket move(OREQ_MOVE_VIEWPORT);
    move.set_short(2, 3);
    // Only the right and top edges are set; the other two stay 0, giving the columns 0..9 and a
    // width of 10.
    move.set_short(8, 9);
    move.set_short(10, 9);
    send(move);
    EXPECT_EQ(g.x0, 0);
    EXPECT_EQ(g.width, 10);

    OrbelPacket free(OREQ_FREE_VIEWPORT);
    free.set_short(2, 3);
    send(free);
    EXPECT_EQ(context_->find_viewport(3), nullptr);
}

TEST_F(BriscaViewportTest, WideVectorsNeedFlagBitOneAndARecord) {
    // Each of the first two calls lacks one condition: this one has the record but not the flag,
    // the next has the flag but no record.
    wide_vector(0, 0, 50, 400, 50, 3);
    wide_vector(2, 0, 50, 400, 50, 9);  // no record for viewport 9
    EXPECT_TRUE(drawn(window_pixels()).empty());
    wide_vector(2, 0, 50, 400, 50, 3);
    // Clipped to the window 0..400 and mapped: pixels 100..300 of row top - 150.
    const auto pixels = window_pixels();
    EXPECT_EQ(pixels[(top() - 150) * kWidth + 100], kRed);
    EXPECT_EQ(pixels[(top() - 150) * kWidth + 300], kRed);
    EXPECT_EQ(pixels[(top() - 150) * kWidth + 301], kBlack);
    // World x 400 maps to 400 * 200 / 400 + 100 = 300, so the line covers 100..300 with both ends,
    // 201 pixels.
    EXPECT_EQ(drawn(pixels).size(), 201u);
}

TEST_F(BriscaViewportTest, GridDotsInTheExclusiveOrColour) {
    OrbelPacket grid(OREQ_GRID);
    grid.set_int(2, 0);
    grid.set_int(6, 20 << 16);  // y in 16.16 fixed point
    grid.set_int(10, 100);
    grid.set_int(14, 0);
    // Three dots, 100 world units apart in x and 0 in y. On screen the step is 100 * 200 / 400 =
    // 50 pixels, which gives 100, 150 and 200.
    grid.set_int(18, 3);
    grid.set_short(22, 3);
    // The flag bits select the fixed-point axis: 0x2 marks the y values as 16.16 and leaves x in
    // whole units, while 0x1 in the next test does this for x.
    grid.set_short(24, 0x2);
    send(grid);
    const std::vector<platform::Point> expected = {
        {100, top() - 120}, {150, top() - 120}, {200, top() - 120}};
    const auto pixels = window_pixels();
    EXPECT_EQ(drawn(pixels), expected);
    EXPECT_EQ(pixels[(top() - 120) * kWidth + 150], kWhite);
    send(grid);  // exclusive-or: a second grid takes the dots away
    EXPECT_TRUE(drawn(window_pixels()).empty());
}

TEST_F(BriscaViewportTest, GridStepsAtTheIntLimitsStayInRange) {
    // Viewport 4: the screen columns -32768..32767 show the world -32768..32767, one pixel a
    // unit. A grid of 16.16 x values whose steps run to 2^47 multiplies past 64 bits when it
    // is mapped; only its first dot is on the window.
    OrbelPacket create(OREQ_SET_VIEWPORT);
    create.set_short(2, 4);
    create.set_short(4, -32768);
    create.set_short(8, 32767);
    create.set_short(10, 99);
    create.set_short(12, 100);
    create.set_short(14, 100);
    send(create);
    OrbelPacket window(OREQ_VIEWPORT_WINDOW);
    window.set_short(2, 4);
    window.set_int(4, -32768);
    window.set_int(12, 32767);
    window.set_int(16, 99);
    send(window);
    OrbelPacket grid(OREQ_GRID);
    grid.set_int(2, 50 << 16);
    // INT32_MAX in 16.16 is just under 32768 units, so the second dot is already near world x
    // 32818, beyond the window's edge at 32767.
    grid.set_int(10, INT32_MAX);
    grid.set_int(18, 65536);
    grid.set_short(22, 4);
    grid.set_short(24, 0x1);
    send(grid);
    EXPECT_EQ(drawn(window_pixels()), (std::vector<platform::Point>{{50, top()}}));
}

TEST_F(BriscaViewportTest, DeviceInformationOfTheCurrentViewport) {
    state().current_viewport = 3;
    const OrbelPacket info = send(OREQ_DEVICE_INFO);
    // The sizes at 60 and 62 are one less than the 200 x 100 pixels of the viewport; 64 and 66 are
    // its lower left corner.
    EXPECT_EQ(info.short_at(58), 3);
    EXPECT_EQ(info.short_at(60), 199);
    EXPECT_EQ(info.short_at(62), 99);
    EXPECT_EQ(info.short_at(64), 100);
    EXPECT_EQ(info.short_at(66), 100);
    // The 597 bytes of 199 pixels are rounded up to a multiple of 4.
    EXPECT_EQ(context_->find_viewport(3)->scan_line_width, 600);  // 199 pixels of 3 bytes
    state().current_viewport = 5;                                 // no record: zeros
    const OrbelPacket none = send(OREQ_DEVICE_INFO);
    EXPECT_EQ(none.short_at(60), 0);
    EXPECT_EQ(none.short_at(64), 0);
    // Request 23 makes a viewport current unless its sub-code is 100 or more either way.
    const struct {
        std::int16_t viewport, sub_code, current;
    } events[] = {{3, 0, 3}, {5, 100, 3}, {5, -100, 3}, {5, -99, 5}, {3, 2, 3}};
    // The rows depend on each other: the state is carried from one event to the next, so the
    // second and third expect the 3 left by the first. The fourth shows that a viewport without a
    // record can become current too.
    for (const auto& e : events) {
        OrbelPacket event(OREQ_VIEWPORT_EVENT);
        event.set_short(6, e.viewport);
        event.set_short(10, e.sub_code);
        send(event);
        EXPECT_EQ(state().current_viewport, e.current) << e.viewport << " " << e.sub_code;
    }
    EXPECT_EQ(send(OREQ_DEVICE_INFO).short_at(60), 199);
}

TEST_F(BriscaViewportTest, AFailedBlockIsReportedAndTheNextReplayDiscardsTheList) {
    // Viewport 3 got its first block in SetUp, before the hook, so recording begins normally. 101
    // entries of 5 ints fill the 505; the 102nd needs a new block and fails.
    brs_set_block_allocation_hook([] { return false; });
    OrbelPacket batch(OREQ_VECTOR_BATCH);
    // More two-point entries than one 2048-byte block holds (505 ints, 5 each).
    constexpr int kCount = 110;
    batch.set_short(4, kCount);
    for (int i = 0; i < kCount; ++i) put_batch_vector(batch, i, 1, i * 3, 0, i * 3, 90, 3);
    ASSERT_EQ(
        platform::add_ui_step("answer IDOK Imposible atribuir memoria\\nDLLMAIN.AllocBlock\\n"),
        platform::Win32Error::kSuccess);
    send(batch);
    // The remaining vectors do not fit either, yet the log holds one box: the failure is reported
    // once and not for each vector.
    EXPECT_EQ(shown_boxes(),
              (std::vector<std::string>{
                  "box \"Error\" \"Imposible atribuir memoria\\nDLLMAIN.AllocBlock\\n\" "
                  "0x10 -> IDOK"}));
    BrsDisplayList& list = *context_->find_viewport(3)->list;
    EXPECT_TRUE(list.failed());
    // Drawing went on for every vector.
    EXPECT_EQ(window_pixels()[(top() - 150) * kWidth + 100 + (kCount - 1) * 3 / 2], kRed);

    brs_set_block_allocation_hook(nullptr);
    OrbelPacket regenerate(OREQ_REGEN_VIEWPORT);
    // The 9 makes sure that the 0 in the answer was written. The flags at 4 are unset, so it is
    // the failed state that discards the list here, not a request to discard.
    regenerate.set_short(2, 9);
    regenerate.set_short(6, 3);
    EXPECT_EQ(send(regenerate).short_at(2), 0);
    EXPECT_FALSE(list.failed());
    EXPECT_EQ(list.blocks().size(), 1u);
    send(batch);
    EXPECT_FALSE(list.failed());
    // With allocation working again the same batch fits: 101 entries in the first block and 9 in
    // the second.
    EXPECT_EQ(list.blocks().size(), 2u);
}

TEST_F(BriscaViewportTest, AViewportWhoseFirstBlockCannotBeHadRecordsNothing) {
    brs_set_block_allocation_hook([] { return false; });
    ASSERT_EQ(
        platform::add_ui_step("answer IDOK Imposible atribuir memoria\\nDLLMAIN.AllocBlock\\n"),
        platform::Win32Error::kSuccess);
    // The record is created even though its block is not, so the viewport can be found and drawn
    // in. Its list starts out failed and empty.
    create_square_viewport(1);
    BrsDisplayList& list = *context_->find_viewport(1)->list;
    EXPECT_TRUE(list.failed());
    EXPECT_TRUE(list.blocks().empty());
    EXPECT_EQ(shown_boxes().size(), 1u);
    OrbelPacket batch(OREQ_VECTOR_BATCH);
    batch.set_short(4, 1);
    put_batch_vector(batch, 0, 1, 10, 10, 50, 10, 1);
    send(batch);
    EXPECT_EQ(window_pixel(30, top() - 10), kRed);  // drawn, not recorded
    brs_set_block_allocation_hook(nullptr);
    OrbelPacket regenerate(OREQ_REGEN_VIEWPORT);
    regenerate.set_short(6, 1);
    // Nothing can be replayed, hence 0, but the request also resets the list: the failed mark goes
    // and a first block is obtained.
    EXPECT_EQ(send(regenerate).short_at(2), 0);
    EXPECT_FALSE(list.failed());
    EXPECT_EQ(list.blocks().size(), 1u);
}

TEST_F(BriscaViewportTest, APolygonLargerThanABlockMarksTheListFailed) {
    BrsSettings settings;
    settings.block_size = 64;
    restart(settings);
    create_square_viewport(1);
    OrbelPacket polygon(OREQ_WIDE_FILL_POLYGON);
    polygon.set_short(2, 1);
    // An entry takes 1 + 2 * points ints, so even an empty block is too small and adding a block
    // would not help.
    polygon.set_short(6, 12);  // 25 ints, a block holds 9
    for (int i = 0; i < 12; ++i) {
        polygon.set_int(8 + 8 * i, 10 + (i % 2) * 40);
        polygon.set_int(12 + 8 * i, 10 + i * 3);
    }
    polygon.set_short(104, 1);
    send(polygon);
    EXPECT_TRUE(context_->find_viewport(1)->list->failed());
    // Unlike a failed allocation, this case marks the list without showing a box.
    EXPECT_TRUE(shown_boxes().empty());
}

TEST_F(BriscaViewportTest, StatisticsNameEveryRecordAndMarkTheCurrentOne) {
    EXPECT_EQ(context_->can_draw(3), 1);
    create_square_viewport(4);
    state().current_viewport = 4;
    ASSERT_EQ(platform::add_ui_step("answer IDOK"), platform::Win32Error::kSuccess);
    EXPECT_EQ(context_->show_statistics(0), platform::answer::kOk);
    EXPECT_EQ(shown_boxes(),
              (std::vector<std::string>{
                  "box \"Mostrar datos sobre el gestor\" "
                  "\"Ventana gráfica 3 : 2 KB utilizados por la lista de presentación\\n"
                  "Ventana gráfica 4 : 2 KB utilizados por la lista de presentación *\\n\" "
                  "0x40 -> IDOK"}));
}

TEST_F(BriscaViewportTest, ListsOffRecordNothingAndReplayAnswersZero) {
    BrsSettings settings;
    settings.display_list = 0;
    restart(settings);
    // The restart drops the viewport made in SetUp, so it is created again under the new settings.
    create_viewport_3();
    EXPECT_EQ(context_->can_draw(0), 0);
    OrbelPacket batch(OREQ_VECTOR_BATCH);
    batch.set_short(4, 1);
    put_batch_vector(batch, 0, 1, 0, 50, 400, 50, 3);
    send(batch);
    // Turning the lists off affects recording only; the vector still appears on the window.
    EXPECT_EQ(window_pixels()[(top() - 150) * kWidth + 200], kRed);
    EXPECT_TRUE(
        BrsDisplayList::entries(context_->find_viewport(3)->list->blocks().front()).empty());
    OrbelPacket regenerate(OREQ_REGEN_VIEWPORT);
    regenerate.set_short(2, 9);
    EXPECT_EQ(send(regenerate).short_at(2), 0);
}

}  // namespace
}  // namespace brisca::testing
