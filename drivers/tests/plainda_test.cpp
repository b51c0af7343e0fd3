// What is the plain driver's own: its descriptor and configure answer, the codes it leaves
// alone, its viewport records and the replies that differ from the accelerated driver's.
#include <gtest/gtest.h>

#include <cstring>

#include "drivers/common/orbel_requests.h"
#include "drivers/tests/driver_session.h"

namespace drivers::testing {
namespace {

// Each test gets a fresh session on plainda, so viewport records and the current viewport do not
// carry over between tests. Packets are built with make_packet and passed through send, which
// checks the entry's return value and gives the same packet back, now holding the reply. Tests of
// ignored codes compare the whole packet with a copy taken before sending, because the return
// value is 1 either way.
class Plainda : public ::testing::Test {
  protected:
    void SetUp() override {
        session_ = open_session(plainda_library());
        ASSERT_NE(session_, nullptr);
    }
    OrbelPacket& send(std::unique_ptr<OrbelPacket>& packet) {
        EXPECT_EQ(session_->send(*packet), 1);
        return *packet;
    }
    OrbelDisplayState& state() { return session_->window().state(); }

    std::unique_ptr<quillhost::DisplaySession> session_;
};

TEST_F(Plainda, DescriptorFields) {
    const OrbelDriverDescriptor& descriptor = session_->driver().descriptor();
    constexpr std::string_view kText = "Gestor pantalla Windows - por Velmoran, Inc";
    // Compared by length, since blanks and not a zero follow the text in the descriptor's field.
    EXPECT_EQ(std::string_view(descriptor.description, kText.size()), kText);
    for (std::size_t i = kText.size(); i < sizeof descriptor.description - 1; ++i) {
        ASSERT_EQ(descriptor.description[i], ' ') << i;
    }
    EXPECT_EQ(descriptor.description[sizeof descriptor.description - 1], '\0');
    // The session's description has the padding blanks removed.
    EXPECT_EQ(session_->driver().description(), kText);
    EXPECT_STREQ(descriptor.version, "13");
    EXPECT_STREQ(descriptor.product_name, "$QMRKDSNAME$");
    EXPECT_STREQ(descriptor.platform_name, "Microsoft Windows Win32");
    EXPECT_EQ(descriptor.value_96, 96);
    EXPECT_EQ(descriptor.value_8, 8);
    for (std::uint8_t zero : descriptor.zeros) EXPECT_EQ(zero, 0);
}

TEST_F(Plainda, ConfigureAnswersCode60Only) {
    auto configure = make_packet(OREQ_CONFIGURE, {});
    EXPECT_EQ(session_->configure(*configure), 1);
    EXPECT_EQ(configure->short_at(2), 32);
    // 33 bytes from +4: the 32 characters counted at +2 and the closing zero.
    EXPECT_STREQ(reinterpret_cast<const char*>(configure->bytes(4, 33).data()),
                 "Fake config data for plainda.dll");
    for (std::int16_t code : {OREQ_CONFIGURE_ADVANCED, OREQ_CONFIG_REPORT}) {
        // The 77 stands where code 60 puts its length, so a reply given to these codes by mistake
        // would show.
        auto other = make_packet(code, {{'s', 2, 77}});
        const auto before = std::make_unique<OrbelPacket>(*other);
        EXPECT_EQ(session_->configure(*other), 1);
        EXPECT_TRUE(*other == *before) << code;
    }
}

TEST_F(Plainda, CodesOfTheAcceleratedDriverOnlyAreLeftAlone) {
    for (std::int16_t code : {25, 42, 44, 46, 47, 59, 66, 73, 96, 97, 100, 101, 105, 113}) {
        // Nonzero values in the leading fields make a stray reply of 0 at +2 visible in the
        // comparison.
        auto packet = make_packet(code, {{'s', 2, 3}, {'s', 4, 1}, {'s', 6, 1}, {'s', 8, 1}});
        const auto before = std::make_unique<OrbelPacket>(*packet);
        send(packet);
        EXPECT_TRUE(*packet == *before) << "code " << code;
    }
}

TEST_F(Plainda, OwnReplies) {
    for (std::int16_t code : {OREQ_QUERY_19, OREQ_REGEN_VIEWPORT}) {
        // Starts at 9 so that the 0 checked below must have been written by the driver.
        auto packet = make_packet(code, {{'s', 2, 9}});
        EXPECT_EQ(send(packet).short_at(2), 0) << code;
    }
    // The other bits must survive: 0x41 with 0x2 joined is 0x43, and below 0x10 becomes 0x12.
    auto flag_40 = make_packet(OREQ_VIEWPORT_WINDOW_SHORTS, {{'b', 14, 0x41}});
    EXPECT_EQ(send(flag_40).byte_at(14), 0x43);
    auto flag_103 = make_packet(OREQ_VIEWPORT_WINDOW, {{'b', 22, 0x10}});
    EXPECT_EQ(send(flag_103).byte_at(22), 0x12);
}

TEST_F(Plainda, ViewportEventSetsTheCurrentViewport) {
    // -99 is the lowest sub-code accepted. The viewport is taken from +6, while the 5 at +2 is
    // overwritten by the reply.
    auto event = make_packet(OREQ_VIEWPORT_EVENT, {{'s', 2, 5}, {'s', 6, 7}, {'s', 10, -99}});
    EXPECT_EQ(send(event).short_at(2), 0);
    EXPECT_EQ(state().current_viewport, 7);
    // Sub-codes of 100 and more, and viewport numbers outside 0-63, are left alone.
    for (const auto& [viewport, sub_code] : {std::pair{8, 100}, {8, -100}, {64, 0}, {-1, 0}}) {
        auto other = make_packet(OREQ_VIEWPORT_EVENT,
                                 {{'s', 2, 5}, {'s', 6, viewport}, {'s', 10, sub_code}});
        const auto before = std::make_unique<OrbelPacket>(*other);
        send(other);
        EXPECT_TRUE(*other == *before) << viewport << " " << sub_code;
        // Still 7 from the accepted event: a refused one must not touch the display state either.
        EXPECT_EQ(state().current_viewport, 7);
    }
}

TEST_F(Plainda, ViewportRecordsGiveTheDeviceInfoRectangle) {
    // Viewport 9 can be selected before it has a record, since the event checks only the number's
    // range. Request 75 then describes the current viewport.
    auto select = make_packet(OREQ_VIEWPORT_EVENT, {{'s', 6, 9}});
    send(select);
    auto create =
        make_packet(OREQ_CREATE_VIEWPORT,
                    {{'s', 2, 9}, {'s', 4, 10}, {'s', 6, 20}, {'s', 8, 110}, {'s', 10, 220}});
    send(create);
    auto info = make_packet(OREQ_DEVICE_INFO, {});
    send(info);
    EXPECT_EQ(info->short_at(58), 9);
    // The size is the plain difference of the corners: 110 - 10 = 100 wide and 220 - 20 = 200
    // high, followed by the lower left corner.
    EXPECT_EQ(info->short_at(60), 100);
    EXPECT_EQ(info->short_at(62), 200);
    EXPECT_EQ(info->short_at(64), 10);
    EXPECT_EQ(info->short_at(66), 20);

    // Request 38 overwrites the record that 102 made, giving 31 - 1 = 30 and 42 - 2 = 40.
    auto set = make_packet(OREQ_SET_VIEWPORT,
                           {{'s', 2, 9}, {'s', 4, 1}, {'s', 6, 2}, {'s', 8, 31}, {'s', 10, 42}});
    send(set);
    info = make_packet(OREQ_DEVICE_INFO, {});
    send(info);
    EXPECT_EQ(info->short_at(60), 30);
    EXPECT_EQ(info->short_at(62), 40);
}

TEST_F(Plainda, ClearingAViewportNeverCreatedMakesAnEmptyRecord) {
    auto vector = make_packet(
        OREQ_VECTOR, {{'s', 2, 0}, {'s', 4, 50}, {'s', 6, 300}, {'s', 8, 50}, {'s', 10, 7}});
    send(vector);
    // The viewport is at +4 here. Its number, 12, has no record yet, and the clear itself adds
    // one; the 5 at +2 only shows that the reply was written.
    auto clear = make_packet(OREQ_CLEAR_VIEWPORT, {{'s', 2, 5}, {'s', 4, 12}});
    EXPECT_EQ(send(clear).short_at(2), 0);
    const int top = state().screen_height - 1;
    // Each call copies the surface anew, so the later check sees the second clear. Packet y counts
    // up from the bottom and rows count down: with a screen height of 480, y 50 is row 429.
    auto line = [&] { return SurfacePixels(state().window_dc, 640, 480).at(100, top - 50); };
    EXPECT_EQ(line(), 0xFFFFFFu);  // the empty rectangle cleared nothing visible

    auto select = make_packet(OREQ_VIEWPORT_EVENT, {{'s', 6, 12}});
    send(select);
    // The fives are there to be replaced: zeros afterwards come from the empty record and not from
    // an untouched packet.
    auto info = make_packet(OREQ_DEVICE_INFO, {{'s', 60, 5}, {'s', 64, 5}});
    send(info);
    EXPECT_EQ(info->short_at(60), 0);
    EXPECT_EQ(info->short_at(64), 0);

    // With a rectangle, request 3 clears it.
    auto create =
        make_packet(OREQ_CREATE_VIEWPORT,
                    {{'s', 2, 12}, {'s', 4, 80}, {'s', 6, 40}, {'s', 8, 120}, {'s', 10, 60}});
    send(create);
    // The same packet serves again, because the first reply changed +2 and the viewport at +4 is
    // still 12. The new rectangle, x 80 to 120 and y 40 to 60, contains the tested pixel at (100,
    // 50).
    send(clear);
    EXPECT_EQ(line(), 0u);
}

TEST_F(Plainda, DeviceInfoReply) {
    const OrbelPacket& layout = session_->initialize_reply();
    // A bit set beforehand shows that the driver joins its own bits to this field: 0x40000 with
    // 0x1001 gives 0x41001.
    auto info = make_packet(OREQ_DEVICE_INFO, {{'i', 10, 0x40000}});
    send(info);
    // Request 75 must repeat at +4 and +6 what the reply to request 1 gave at +12 and +14.
    EXPECT_EQ(info->short_at(4), layout.short_at(12));
    EXPECT_EQ(info->short_at(6), layout.short_at(14));
    // Only these bits are required; others may be set without failing the test.
    EXPECT_EQ(info->short_at(8) & 0xa010, 0xa010);
    EXPECT_EQ(info->int_at(10), 0x41001);
    const bool palette = palette_display();
    const int levels = intensity_levels();
    EXPECT_EQ(info->int_at(14), (palette ? 2052 : 2056) | 0x20000);
    // Expected shorts by offset. Those that depend on the display are computed: with 64 levels on
    // a palette screen, +32 is 63 and +34 is 64, while a true-colour screen gives 255 and 0. The 0
    // at +58 is the current viewport, as no event has selected another.
    const struct {
        std::size_t offset;
        int value;
    } kFields[] = {{18, 1},
                   {20, 96},
                   {22, 0},
                   {24, 2},
                   {26, 0},
                   {28, 8},
                   {30, palette ? 256 : 0},
                   {32, levels - 1},
                   {34, palette ? levels : 0},
                   {36, 0},
                   {38, 640},
                   {40, 480},
                   {50, 640},
                   {52, 480},
                   {54, 1},
                   {56, 1},
                   {58, 0}};
    for (const auto& field : kFields) {
        EXPECT_EQ(info->short_at(field.offset), field.value) << "+" << field.offset;
    }
    EXPECT_EQ(info->short_at(42), state().cell_width);
    EXPECT_EQ(info->short_at(44), state().cell_height);
    // Whole cells only, the division dropping any remainder: cells 9 pixels wide would give 71
    // columns in 640.
    EXPECT_EQ(info->short_at(46), 640 / state().cell_width);
    EXPECT_EQ(info->short_at(48), 480 / state().cell_height);
    EXPECT_EQ(info->int_at(70), 640);
    EXPECT_EQ(info->int_at(74), 480);
    EXPECT_EQ(info->int_at(78), 0);
}

}  // namespace
}  // namespace drivers::testing
