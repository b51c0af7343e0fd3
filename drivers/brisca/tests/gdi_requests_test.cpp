// Tests of the request handling brisca shares with plainda, through brisca: scan lines written
// with repeats and read back, saved palettes, the line buffer and strings of the text area, the
// renderer's solid polygons, window copies, re-layout after a size change, termination, the pens
// of a context the driver stops drawing into, and the replies of an 8-bit palette display.
#include <gtest/gtest.h>

#include <vector>

#include "drivers/brisca/tests/brisca_fixture.h"
#include "drivers/common/handle_tokens.h"
#include "drivers/common/orbel_requests.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/display_settings.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/pens_brushes.h"

namespace brisca::testing {
namespace {

TEST_F(BriscaTest, ScanLineWithRepeatsIsReadBack) {
    OrbelPacket write(OREQ_RENDER_WRITE_SCANLINE);
    write.set_short(4, 5);
    write.set_short(6, 10);
    write.set_ushort(8, 3);
    write.set_ushort(10, 6);  // two pixels of blue, green, red, three times
    const std::uint8_t pixels[6] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    std::copy(std::begin(pixels), std::end(pixels), write.bytes(12, 6).begin());
    send(write);
    const int row = kHeight - 10 - 1;
    const auto window = window_pixels();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(window[row * kWidth + 5 + i], i % 2 == 0 ? kRed : kBlue) << i;
    }
    EXPECT_EQ(window[row * kWidth + 11], kBlack);
    EXPECT_EQ(backing_pixels(), window);

    OrbelPacket read(OREQ_RENDER_READ_SCANLINE);
    read.set_short(4, 5);
    read.set_short(6, 10);
    read.set_ushort(10, 21);
    send(read);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(read.byte_at(12 + i), pixels[i % 6]) << i;
    for (int i = 18; i < 21; ++i) EXPECT_EQ(read.byte_at(12 + i), 0) << i;
}

TEST_F(BriscaTest, SavedPaletteComesBackAndIsDeleted) {
    OrbelPacket save(OREQ_PALETTE_SAVE);
    save.set_short(2, 1);
    save.set_short(8, 7);
    send(save);
    EXPECT_EQ(save.short_at(8), 0);
    const std::int32_t token = save.int_at(4);
    ASSERT_TRUE(drivers::palette_from_token(token).has_value());

    OrbelPacket set(OREQ_RENDER_SET_PALETTE_ENTRY);
    set.set_short(2, 1);
    set.set_short(6, 31);
    send(set);
    OrbelPacket get(OREQ_RENDER_GET_PALETTE_ENTRY);
    get.set_short(2, 1);
    send(get);
    EXPECT_EQ(get.short_at(4), 0);
    EXPECT_EQ(get.short_at(6), 31);

    OrbelPacket restore(OREQ_PALETTE_SAVE);
    restore.set_short(2, 2);
    restore.set_int(4, token);
    send(restore);
    send(get);
    EXPECT_EQ(get.short_at(4), 255);
    EXPECT_EQ(get.short_at(6), 0);

    OrbelPacket remove(OREQ_PALETTE_SAVE);
    remove.set_int(4, token);
    send(remove);
    EXPECT_EQ(remove.int_at(4), 0);
    EXPECT_FALSE(drivers::palette_from_token(token).has_value());
    OrbelPacket stale = restore;  // the deleted palette's token is refused
    send(stale);
    EXPECT_TRUE(stale == restore);

    OrbelPacket initial(OREQ_PALETTE_SAVE);
    initial.set_short(2, 3);
    send(initial);
    EXPECT_EQ(state().backing_dc, platform::DeviceContext{});
    EXPECT_EQ(state().backing_bitmap, platform::GdiObject{});
}

TEST_F(BriscaTest, OnlyPalettesItSavedAreDeleted) {
    OrbelPacket remove(OREQ_PALETTE_SAVE);
    remove.set_int(4, drivers::token_of(state().host_palette));
    const OrbelPacket sent = remove;
    send(remove);
    EXPECT_TRUE(remove == sent);  // answered as a bad packet
    EXPECT_TRUE(drivers::palette_from_token(drivers::token_of(state().host_palette)).has_value());
}

TEST_F(BriscaTest, LineBufferAndStringsDrawOnTheTextRow) {
    OrbelPacket line(OREQ_TEXT_LINE);
    line.set_short(2, 1);  // the third row of cells: y 42
    send(line);
    const auto lit_in_row = [this] {
        int lit = 0;
        const auto pixels = window_pixels();
        for (int y = 42; y < 63; ++y) {
            for (int x = 544; x < kWidth; ++x) lit += pixels[y * kWidth + x] == kWhite;
        }
        return lit;
    };
    EXPECT_EQ(lit_in_row(), 0);
    for (const char c : {'A', 'B'}) {
        OrbelPacket character(OREQ_TEXT_CHAR);
        character.set_short(2, c);
        send(character);
    }
    send(OREQ_TEXT_FLUSH);
    const int written = lit_in_row();
    EXPECT_GT(written, 0);
    EXPECT_EQ(window_pixel(544 + 2 * 12, 45), 0x303030u);  // past the two cells

    OrbelPacket inverse(OREQ_TEXT_STRING_INVERSE);
    inverse.set_short(4, 2);
    inverse.set_byte(6, 'A');
    inverse.set_byte(7, 'B');
    send(inverse);
    // White cells with the glyphs in black: more white than the plain text had.
    EXPECT_GT(lit_in_row(), written);

    line.set_short(2, 30);  // past the last row: text goes nowhere
    send(line);
    send(inverse);
    send(OREQ_TEXT_FLUSH);
    EXPECT_GT(lit_in_row(), written);
}

TEST_F(BriscaTest, RendererPolygonsAreSolidInTheirColour) {
    OrbelPacket indexed(OREQ_RENDER_FILL_POLYGON);
    indexed.set_short(4, 5);
    indexed.set_short(8, 4);
    const std::int16_t xs[] = {10, 30, 30, 10};
    const std::int16_t ys[] = {10, 10, 30, 30};
    for (int i = 0; i < 4; ++i) {
        indexed.set_short(10 + 2 * i, xs[i]);
        indexed.set_short(30 + 2 * i, ys[i]);
    }
    send(indexed);
    EXPECT_EQ(window_pixel(20, 20), kBlue);  // y as given
    EXPECT_EQ(window_pixel(30, 20), kBlack);

    OrbelPacket rgb(OREQ_RENDER_FILL_POLYGON_RGB);
    rgb.set_double(4, 1.0);
    rgb.set_double(12, 0.5);
    rgb.set_double(20, 7.0);  // beyond 1: clamped
    rgb.set_double(52, 1.0);
    rgb.set_short(60, 4);
    for (int i = 0; i < 4; ++i) {
        rgb.set_short(62 + 2 * i, static_cast<std::int16_t>(xs[i] + 50));
        rgb.set_short(82 + 2 * i, ys[i]);
    }
    send(rgb);
    EXPECT_EQ(window_pixel(70, 20), 0xFF7FFFu);
}

TEST_F(BriscaTest, SaveScreenCopiesTheWindowIntoTheBackingStore) {
    const platform::GdiObject brush =
        platform::create_solid_brush(platform::rgb(0, 0, 255)).value();
    platform::fill_rect(state().window_dc, {5, 5, 25, 25}, brush);
    EXPECT_NE(backing_pixels(), window_pixels());
    OrbelPacket save(OREQ_SAVE_SCREEN);
    save.set_int(2, drivers::token_of_window(window_->drawing_window()));
    state().no_backing_copies = 1;
    send(save);
    EXPECT_NE(backing_pixels(), window_pixels());
    state().no_backing_copies = 0;
    send(save);
    EXPECT_EQ(backing_pixels(), window_pixels());
    platform::delete_object(brush);
}

TEST_F(BriscaTest, SizeChangeLaysOutAgainAndTerminationReleases) {
    ASSERT_EQ(window_->resize(400, 300), platform::Win32Error::kSuccess);
    const OrbelPacket reply = send(OREQ_REINITIALIZE);
    EXPECT_EQ(reply.short_at(14), 299);
    EXPECT_EQ(reply.short_at(16), 399);
    const auto bitmap = platform::bitmap_description(state().backing_bitmap);
    ASSERT_TRUE(bitmap.ok());
    EXPECT_EQ(bitmap.value().width, 400);
    EXPECT_EQ(bitmap.value().height, 300);

    send(OREQ_TERMINATE);
    EXPECT_EQ(state().flags & kOrbelInitialised, 0);
    EXPECT_EQ(state().backing_dc, platform::DeviceContext{});
    send(OREQ_TERMINATE);  // not initialised: nothing
    send(OREQ_INITIALIZE);
    EXPECT_NE(state().backing_dc, platform::DeviceContext{});
}

TEST_F(BriscaTest, PensOfAContextGivenUpAreDeletedNotLeft) {
    // The host puts the backing context in the window context's field for a while, then gives
    // the window context back. Each time the driver's pen of the context it leaves is still
    // selected there; it must be let go of and deleted, not forgotten.
    const auto pen_in = [](platform::DeviceContext dc) {
        return platform::current_object(dc, platform::ObjectType::kPen).value();
    };
    const auto vector = [this](std::int16_t colour) {
        OrbelPacket packet(OREQ_VECTOR);
        packet.set_short(2, 10);
        packet.set_short(4, 10);
        packet.set_short(6, 20);
        packet.set_short(8, 10);
        packet.set_short(10, colour);
        send(packet);
    };
    const platform::DeviceContext window_dc = state().window_dc;
    const platform::GdiObject window_pen = pen_in(window_dc);
    state().window_dc = state().backing_dc;
    vector(2);
    EXPECT_EQ(platform::object_type(window_pen), platform::ObjectType::kNone);
    const platform::GdiObject substituted_pen = pen_in(state().backing_dc);
    state().window_dc = window_dc;
    vector(3);
    EXPECT_EQ(platform::object_type(substituted_pen), platform::ObjectType::kNone);
    EXPECT_EQ(platform::object_type(pen_in(window_dc)), platform::ObjectType::kPen);
}

TEST_F(BriscaTest, EightBitDisplayReplies) {
    platform::DisplaySettings display;
    display.bits_per_pixel = 8;
    platform::set_display_settings(display);
    // Colour resolution 18 bits: 6 a primary, 64 levels.
    const drivers::GdiScreenColors colors = drivers::read_screen_colors();
    EXPECT_EQ(colors.depth, 8);
    EXPECT_EQ(colors.levels, 64);
    BrsContext context(colors);
    OrbelPacket open(OREQ_RENDER_OPEN);
    brs_request(&context, &state(), &open);
    EXPECT_EQ(open.short_at(2), 2640);
    EXPECT_EQ(open.short_at(12), 256);
    EXPECT_EQ(open.short_at(14), 63);
    EXPECT_EQ(open.short_at(16), 64);
    OrbelPacket info(OREQ_DEVICE_INFO);
    brs_request(&context, &state(), &info);
    EXPECT_EQ(info.int_at(14), 0x20004);
    EXPECT_EQ(info.short_at(30), 256);
    EXPECT_EQ(info.short_at(32), 63);
    EXPECT_EQ(info.short_at(34), 64);
    OrbelPacket entry(OREQ_RENDER_SET_PALETTE_ENTRY);
    entry.set_short(2, 7);
    entry.set_short(4, 1);
    brs_request(&context, &state(), &entry);
    OrbelPacket get(OREQ_RENDER_GET_PALETTE_ENTRY);
    get.set_short(2, 7);
    brs_request(&context, &state(), &get);
    EXPECT_EQ(get.short_at(4), 1);  // stored shifted by 8 - 6, read back on the 0..63 scale
}

}  // namespace
}  // namespace brisca::testing
