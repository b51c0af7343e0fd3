// Tests of palettes and device capabilities on an 8-bit palette display and a true-colour one:
// palette-index colours, identity palettes under static and no-static system palettes, and
// background realisation.
#include <gtest/gtest.h>

#include <vector>

#include "platform/draw/device_caps.h"
#include "platform/draw/filled_shapes.h"
#include "platform/draw/pens_brushes.h"
#include "platform/tests/draw_fixture.h"

namespace platform {
namespace {

using testing::DrawTest;

// The colour the test puts at logical entry i of its palettes.
PaletteEntry test_color(int i, std::uint8_t flags) {
    // Red equals i, so no two entries share a colour and a wrong mapping shows at once. Entry 100
    // is (100, 155, 188), as 700 & 0xFF is 188.
    return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
            static_cast<std::uint8_t>((i * 7) & 0xFF), flags};
}

// 256 entries: explicit references to the static colours at 0-9 and 246-255, colours of their
// own (PC_NOCOLLAPSE) at 10-245.
std::vector<PaletteEntry> identity_palette_entries() {
    std::vector<PaletteEntry> entries;
    for (int i = 0; i < 256; ++i) {
        if (i < 10 || i > 245) {
            // In an explicit entry the channel bytes hold a system palette index instead of a
            // colour. The index fits in the low byte, which is the red field, so the other two
            // stay 0.
            entries.push_back({static_cast<std::uint8_t>(i), 0, 0, palette_flag::kExplicit});
        } else {
            entries.push_back(test_color(i, palette_flag::kNoCollapse));
        }
    }
    return entries;
}

// The parameter is the display's depth in bits per dot. Each test body runs once per depth and
// picks its expected values, or skips, through palette_display().
class PaletteTest : public DrawTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        make_surface(GetParam());
    }
    bool palette_display() const { return GetParam() == 8; }
};

TEST_P(PaletteTest, CapabilitiesFollowTheDisplay) {
    const bool palette = palette_display();
    struct Case {
        int item;
        std::int32_t expected;
    };
    // An 8-bit display reports its 20 static colours, a 256-entry system palette and 18 bits of
    // colour resolution, six for each channel. The true-colour display reports -1 colours and a
    // palette size of 0. The last row shows that an unknown item gives 0 and not an error.
    const Case cases[] = {
        {device_cap::kHorizontalResolution, 1024},
        {device_cap::kVerticalResolution, 768},
        {device_cap::kBitsPerPixel, palette ? 8 : 24},
        {device_cap::kNumColors, palette ? 20 : -1},
        {device_cap::kRasterCaps, palette ? kRasterCapsBase | kRcPalette : kRasterCapsBase},
        {device_cap::kSizePalette, palette ? 256 : 0},
        {device_cap::kColorResolution, palette ? 18 : 24},
        {device_cap::kLogPixelsY, 96},
        {1000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device_caps(dc_, c.item).value(), c.expected) << c.item;
    }
    // A bad handle is an error, unlike an unknown item on a good one.
    EXPECT_EQ(device_caps(DeviceContext{0x7777}, device_cap::kBitsPerPixel).error(),
              Win32Error::kInvalidHandle);
}

TEST_P(PaletteTest, SystemPaletteHoldsTheStaticColoursAtBothEnds) {
    // The entries are read at both depths, so 256 of them come back even on the true-colour
    // display, whose capabilities report a palette size of 0.
    const std::vector<PaletteEntry> system = system_palette_entries(screen_, 0, 256).value();
    ASSERT_EQ(system.size(), 256u);
    EXPECT_EQ(system[0], (PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(system[9], (PaletteEntry{166, 202, 240, 0}));
    // Index 249 is the static pure red that later tests rely on, through an explicit entry and as
    // the nearest match for a reddish colour.
    EXPECT_EQ(system[249], (PaletteEntry{255, 0, 0, 0}));
    EXPECT_EQ(system[255], (PaletteEntry{255, 255, 255, 0}));
    EXPECT_EQ(system_palette_use(screen_).value(), SystemPaletteUse::kStatic);
    const auto defaults =
        palette_entries(stock_object(StockObject::kDefaultPalette), 0, 256).value();
    ASSERT_EQ(defaults.size(), 20u);
    // The default palette packs the static colours into 20 entries without the gap between the two
    // ends. Its entry 10 is therefore the first colour of the upper end, at system index 246.
    EXPECT_EQ(defaults[10], system[246]);
}

TEST_P(PaletteTest, IdentityPaletteGivesPaletteIndicesTheirColours) {
    const auto entries = identity_palette_entries();
    const GdiObject palette = create_palette(entries).value();
    const GdiObject old = select_palette(dc_, palette, false).value();
    EXPECT_EQ(old, stock_object(StockObject::kDefaultPalette));
    // The count covers the entries given a place of their own: 256 less the 20 explicit ones is
    // 236. A true-colour display has no system palette to fill, so it reports 0.
    EXPECT_EQ(realize_palette(dc_).value(), palette_display() ? 236u : 0u);

    // The brush holds an index and no colour, so what it paints depends on the palette selected
    // into dc_ when it is used.
    const GdiObject brush = create_solid_brush(palette_index(100)).value();
    ASSERT_EQ(fill_rect(dc_, {0, 0, 4, 4}, brush), Win32Error::kSuccess);
    const PaletteEntry expected = test_color(100, 0);
    // pixel() gives red in the high byte, so entry 100 reads as 0x649BBC at both depths.
    EXPECT_EQ(pixel(1, 1), (expected.red << 16) | (expected.green << 8) | expected.blue);
    if (palette_display()) {
        EXPECT_EQ(index_at(1, 1), 100);  // identity: logical entry 100 is system index 100
        const auto system = system_palette_entries(screen_, 100, 1).value();
        EXPECT_EQ(system[0], test_color(100, palette_flag::kNoCollapse));
    }
    // An explicit entry shows its static colour; an index past the end is entry 0.
    const GdiObject explicit_brush = create_solid_brush(palette_index(249)).value();
    ASSERT_EQ(fill_rect(dc_, {0, 0, 1, 1}, explicit_brush), Win32Error::kSuccess);
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);

    // The old palette is selected back before the deletions, so the test's own palette is no
    // longer in use by dc_ when it is deleted.
    EXPECT_TRUE(select_palette(dc_, old, false).ok());
    for (const GdiObject object : {brush, explicit_brush, palette}) {
        EXPECT_EQ(delete_object(object), Win32Error::kSuccess);
    }
}

TEST_P(PaletteTest, NoStaticSystemPaletteFreesAllButBlackAndWhite) {
    if (!palette_display()) GTEST_SKIP() << "the system palette is an 8-bit display's";
    // The call returns the use it replaces, which confirms that the test began with the static
    // colours reserved.
    ASSERT_EQ(set_system_palette_use(screen_, SystemPaletteUse::kNoStatic).value(),
              SystemPaletteUse::kStatic);
    std::vector<PaletteEntry> entries;
    // Black first and white last match the two colours that stay reserved, so the 254 entries
    // between them can land on the system index equal to their own.
    entries.push_back({0, 0, 0, 0});
    for (int i = 1; i < 255; ++i) entries.push_back(test_color(i, palette_flag::kNoCollapse));
    entries.push_back({255, 255, 255, 0});
    const GdiObject palette = create_palette(entries).value();
    const GdiObject old = select_palette(dc_, palette, false).value();
    // Only indices 0 and 255 are held back now, so 254 entries are placed, against 236 when twenty
    // were reserved.
    EXPECT_EQ(realize_palette(dc_).value(), 254u);
    const auto system = system_palette_entries(screen_, 0, 256).value();
    for (int i = 1; i < 255; ++i) EXPECT_EQ(system[i], entries[i]) << i;
    EXPECT_EQ(system[0], entries[0]);
    EXPECT_EQ(system[255], entries[255]);

    // Realised again after UnrealizeObject, the palette maps the same way.
    ASSERT_EQ(unrealize_object(palette), Win32Error::kSuccess);
    EXPECT_EQ(realize_palette(dc_).value(), 254u);
    EXPECT_TRUE(select_palette(dc_, old, false).ok());
    EXPECT_EQ(delete_object(palette), Win32Error::kSuccess);
}

TEST_P(PaletteTest, BackgroundRealisationLeavesTheSystemPaletteAlone) {
    if (!palette_display()) GTEST_SKIP() << "the system palette is an 8-bit display's";
    const auto before = system_palette_entries(screen_, 0, 256).value();
    // The first colour is close to the static red without equalling it. The second asks for a
    // place of its own, which a background palette must not get.
    const PaletteEntry near_red[] = {{250, 5, 5, 0}, {1, 2, 3, palette_flag::kNoCollapse}};
    const GdiObject palette = create_palette(near_red).value();
    // The last argument asks for background use; the other tests pass false here.
    const GdiObject old = select_palette(dc_, palette, true).value();
    // Nothing is placed, and the comparison below confirms that no system entry changed.
    EXPECT_EQ(realize_palette(dc_).value(), 0u);
    EXPECT_EQ(system_palette_entries(screen_, 0, 256).value(), before);
    const GdiObject brush = create_solid_brush(palette_index(0)).value();
    // Entry 0 is (250, 5, 5), and it is drawn with the nearest colour already in the system
    // palette, (255, 0, 0) at index 249.
    ASSERT_EQ(fill_rect(dc_, {0, 0, 1, 1}, brush), Win32Error::kSuccess);
    EXPECT_EQ(index_at(0, 0), 249);  // the static red
    EXPECT_TRUE(select_palette(dc_, old, false).ok());
    EXPECT_EQ(delete_object(brush), Win32Error::kSuccess);
    EXPECT_EQ(delete_object(palette), Win32Error::kSuccess);
}

TEST_P(PaletteTest, PaletteEntriesAreReadAndWrittenWithinTheirCount) {
    const PaletteEntry three[] = {{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}};
    const GdiObject palette = create_palette(three).value();
    // Ten entries are asked for from index 1 of a three-entry palette, so the read is cut to the
    // two that exist.
    EXPECT_EQ(palette_entries(palette, 1, 10).value().size(), 2u);
    const PaletteEntry two[] = {{9, 9, 9, palette_flag::kReserved}, {8, 8, 8, 0}};
    // Writing two entries from index 2 leaves room for one. The count returned is 1, and (8, 8, 8)
    // is dropped without making the palette longer.
    EXPECT_EQ(set_palette_entries(palette, 2, two).value(), 1u);
    EXPECT_EQ(palette_entries(palette, 2, 1).value()[0], two[0]);
    // A palette needs at least one entry; an empty span is refused.
    EXPECT_EQ(create_palette(std::span<const PaletteEntry>{}).error(),
              Win32Error::kInvalidParameter);
    EXPECT_EQ(delete_object(palette), Win32Error::kSuccess);
}

INSTANTIATE_TEST_SUITE_P(Depths, PaletteTest, ::testing::Values(8, 24));

}  // namespace
}  // namespace platform
