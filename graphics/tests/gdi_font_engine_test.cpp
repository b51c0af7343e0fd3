// The GDI font engine: descriptors from the font enumeration (names, character sets, flags), the
// classification, and the LOGFONT each draw makes its font from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/gdi_font_engine.h"
#include "graphics/tests/gdi_fixture.h"
#include "graphics/zt.h"

namespace zt_test {
namespace {

using platform::GdiCall;

// Looks up descriptors of the device's font engine by name and checks what the enumeration stored
// in them, then draws text and compares the logged font creations with the rendition. find walks
// the engine's list; draw starts a fresh log around a single text call and returns the arguments
// of each CreateFontIndirect, leaving the TextOut calls in last_text. An empty result from draw
// therefore means that the font object reused the font it already had. The parameterized tests
// cover one rendition setting or combination at a time.
class GdiFonts : public GdiTest {
  protected:
    void SetUp() override { make_device(24); }

    // The cast relies on the device being a GDI device, whose font engine is of this type.
    GDI_Font_Engine& engine() { return static_cast<GDI_Font_Engine&>(*device->font_engine()); }

    // The descriptor whose 8-bit name is `name`.
    GDI_Font_Descriptor* find(const std::string& name) {
        ZT_Font_Position position = nullptr;
        for (ZT_Font_Descriptor* d = engine().first_descriptor(position); d != nullptr;
             d = engine().next_descriptor(position)) {
            // Descriptors with 16-bit names are passed over before narrow_name is called, because
            // their name is not stored as 8-bit characters.
            if (ZD_Font_Name_Is_Wide(d->data->character_set) == 0 &&
                name == d->data->narrow_name()) {
                return static_cast<GDI_Font_Descriptor*>(d);
            }
        }
        // Callers that use the result directly depend on the face being enumerated.
        return nullptr;
    }

    // Draws "A" with `font` and returns the CreateFontIndirect calls it made: height, width,
    // escapement, orientation, weight, italic, character set.
    std::vector<std::vector<std::int64_t>> draw(ZT_Font_Object* font,
                                                const ZT_Rendition& rendition) {
        platform::start_gdi_log();
        const ZT_Point3D at(10.5f, 20.5f, 0);
        font->draw(device.get(), &rendition, &at, "A");
        std::vector<std::vector<std::int64_t>> made;
        const auto log = platform::take_gdi_log();
        for (const GdiCall& call : calls_named(log, "CreateFontIndirect"))
            made.push_back(call.args);
        // Kept for tests that also check where the text was put.
        last_text = calls_named(log, "TextOut");
        return made;
    }

    std::vector<GdiCall> last_text;
};

TEST_F(GdiFonts, NamesAreFullOnNtAndFaceNamesElsewhere) {
    EXPECT_NE(find("Quill Sans Bold"), nullptr);
    EXPECT_EQ(find("System")->data->technology, 2);
    platform::set_os_flavour(platform::OsFlavour::kWindows95);
    // A second engine, built after the switch, so that it enumerates under Windows 95. The
    // device's own engine made its list earlier, under the default flavour.
    GDI_Font_Engine windows95(dc);
    ZT_Font_Position position = nullptr;
    int sans = 0;
    for (ZT_Font_Descriptor* d = windows95.first_descriptor(position); d != nullptr;
         d = windows95.next_descriptor(position)) {
        if (d->data->character_set == 0 && std::string(d->data->narrow_name()) == "Quill Sans") {
            ++sans;
        }
    }
    EXPECT_EQ(sans, 4);  // one per style
}

TEST_F(GdiFonts, DescriptorsHoldTheEnumeratedFace) {
    const GDI_Font_Descriptor* sans = find("Quill Sans");
    ASSERT_NE(sans, nullptr);
    // In these fields -1 stands for true and 0 for false, so a comparison with 1 would fail.
    EXPECT_EQ(sans->gdi->truetype, -1);
    EXPECT_EQ(sans->data->variable_size, -1);
    EXPECT_EQ(sans->data->technology, 0);
    EXPECT_EQ(sans->data->proportional, -1);
    EXPECT_EQ(sans->data->style_code, -1);
    EXPECT_EQ(sans->data->height, 20.0f);
    EXPECT_EQ(find("Quill Mono")->data->proportional, 0);
    // Enumerated first, so walked last.
    ZT_Font_Position position = nullptr;
    // Steps on until next_descriptor returns null and keeps the descriptor before it. New
    // descriptors go to the front of the list, which puts the first enumerated face at the end.
    ZT_Font_Descriptor* last = engine().first_descriptor(position);
    while (ZT_Font_Descriptor* next = engine().next_descriptor(position)) last = next;
    EXPECT_STREQ(last->data->narrow_name(), "Quill Sans");
}

// The Shift-JIS face enumerates an 8-bit name; its two double-byte characters become one 16-bit
// unit each, and nothing past the name's bytes is read.
TEST_F(GdiFonts, DoubleByteNamesAreReadWithinTheirBytes) {
    ZT_Font_Position position = nullptr;
    const ZT_Font_Descriptor* wide = nullptr;
    for (ZT_Font_Descriptor* d = engine().first_descriptor(position); d != nullptr;
         d = engine().next_descriptor(position)) {
        // Picks the face by its character set, since find skips names of this kind.
        if (d->data->character_set == 21) wide = d;
    }
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide->data->wide_name()), u"\x8270\x826b Mincho");
    // A lead byte with nothing after it stays a single unit and is not joined with the terminator.
    EXPECT_EQ(GDI_Wide_Font_Name("\x82", platform::char_set::kShiftJis), u"\x82");
    EXPECT_EQ(GDI_Wide_Font_Name("\xB1\x82\x70", platform::char_set::kShiftJis),
              u"\xB1\x8270");  // half-width katakana is one byte
}

TEST_F(GdiFonts, TrueTypeFacesAreClassifiedOnceAndRasterFacesNot) {
    GDI_Font_Descriptor* sans = find("Quill Sans");
    // The first call measures the face and stores the result; it is made before the log starts so
    // that only the repeat is watched.
    const ZT_Font_Classification measured = sans->classification();
    EXPECT_NE(measured.bytes[0], 0);
    platform::start_gdi_log();
    EXPECT_EQ(sans->classification().bytes[0], measured.bytes[0]);
    EXPECT_EQ(find("System")->classification().bytes[0], 0);
    // Neither the repeated request nor the raster face may cause a GDI call.
    EXPECT_TRUE(platform::take_gdi_log().empty());
}

// One rendition and the font it should lead to. A size of 0 asks for no change of height, rotation
// is in degrees, and path is the direction the text runs in.
struct DrawCase {
    const char* name;
    const char* face;
    float size, rotation, slant, weight;
    ZT_Vector3D path;
    // Height, width, escapement, orientation, weight, italic, charset of the font made; the
    // enumerated cell of 20 x 12 stays until a size is asked for.
    std::vector<std::int64_t> log_font;
};

class GdiFontDraw : public GdiFonts, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(GdiFontDraw, MakesTheFontTheRenditionAsksFor) {
    const DrawCase& c = GetParam();
    // find's result is used unchecked, so a case must name a face that the platform enumerates
    // with an 8-bit name.
    ZT_Font_Object* font = find(c.face)->load_font();
    ASSERT_NE(font, nullptr);
    ZT_Rendition r(device.get());
    ZT_Text_Rendition* text = r.w_text_rendition();
    text->size = c.size;
    text->rotation = c.rotation;
    text->slant = c.slant;
    text->weight = c.weight;
    text->path = c.path;
    const auto made = draw(font, r);
    // Exactly one font, even if several settings differ from the enumerated face at once.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], c.log_font);
    ASSERT_EQ(last_text.size(), 1u);
    EXPECT_EQ(last_text[0].args[1], 10);  // 10.5 rounds to the even 10
    // 20.5 also rounds to the even neighbour, 20. y is not turned over here, because the font
    // object is called directly with device coordinates.
    EXPECT_EQ(last_text[0].args[2], 20);
}

// GDI angles are in tenths of a degree: a rotation of 45 becomes orientation 450, and a vertical
// path becomes escapement 900. A requested size of 30 replaces the height and sets the width to 0,
// which leaves the width to GDI. A slant other than 0 turns italic on.
INSTANTIATE_TEST_SUITE_P(
    Cases, GdiFontDraw,
    ::testing::Values(
        DrawCase{"sized", "Quill Sans", 30, 0, 0, 400, {1, 0, 0}, {30, 0, 0, 0, 400, 0, 0}},
        DrawCase{"rotated", "Quill Sans", 0, 45, 0, 400, {1, 0, 0}, {20, 12, 0, 450, 400, 0, 0}},
        DrawCase{"upward", "Quill Sans", 0, 0, 0, 400, {0, 1, 0}, {20, 12, 900, 0, 400, 0, 0}},
        DrawCase{"downward", "Quill Sans", 0, 0, 0, 400, {0, -1, 0}, {20, 12, 900, 0, 400, 0, 0}},
        DrawCase{
            "bold_italic", "Quill Sans", 0, 0, 0.5f, 700, {1, 0, 0}, {20, 12, 0, 0, 700, 1, 0}},
        // A raster face keeps its height and angle; slant and weight still apply.
        DrawCase{"raster", "System", 30, 45, 1, 700, {1, 0, 0}, {20, 12, 0, 0, 700, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdiFonts, UnchangedLookReusesTheFontAndHorizontalTextDropsTheEscapement) {
    ZT_Font_Object* font = find("Quill Sans")->load_font();
    ZT_Rendition r(device.get());
    r.w_text_rendition()->weight = 400;
    // The upward path gives the first font an escapement of 900.
    r.w_text_rendition()->path = ZT_Vector3D(0, 1, 0);
    ASSERT_EQ(draw(font, r).size(), 1u);
    r.w_text_rendition()->path = ZT_Vector3D(1, 0, 0);
    const auto horizontal = draw(font, r);
    ASSERT_EQ(horizontal.size(), 1u);
    // Index 2 is the escapement. It must return to 0 and not keep the 900 of the previous font.
    EXPECT_EQ(horizontal[0][2], 0);
    // Nothing has changed since the last draw, so no font is made.
    EXPECT_TRUE(draw(font, r).empty());
}

TEST_F(GdiFonts, FailedCreationKeepsTheOldFont) {
    auto* font = static_cast<GDI_Font_Object*>(find("Quill Sans")->load_font());
    ZT_Rendition r(device.get());
    r.w_text_rendition()->weight = 400;
    r.w_text_rendition()->size = 25;
    // Makes a working font of height 25 for the failed request to fall back on.
    draw(font, r);
    const platform::GdiObject first = font->data->current_font;
    ASSERT_NE(first, platform::GdiObject{});
    r.w_text_rendition()->size = 5000;  // beyond what the platform makes
    platform::start_gdi_log();
    const ZT_Point3D at(0, 0, 0);
    font->draw(device.get(), &r, &at, "A");
    const auto log = platform::take_gdi_log();
    EXPECT_EQ(font->data->current_font, first);
    // The stored description still matches the font in use, so the failed size is not mistaken for
    // the current one.
    EXPECT_EQ(font->data->log_font.height, 25);
    EXPECT_TRUE(calls_named(log, "DeleteObject").empty());
    const auto selects = calls_named(log, "SelectObject");
    // The only selection is that of the old font, and the text below is still drawn with it.
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_EQ(selects[0].args[1], static_cast<std::int64_t>(first));
    EXPECT_EQ(calls_named(log, "TextOut").size(), 1u);
}

TEST_F(GdiFonts, ReplacedFontIsDeletedAfterTheNewOneIsSelected) {
    auto* font = static_cast<GDI_Font_Object*>(find("Quill Sans")->load_font());
    ZT_Rendition r(device.get());
    r.w_text_rendition()->weight = 400;
    r.w_text_rendition()->size = 25;
    draw(font, r);
    const platform::GdiObject first = font->data->current_font;
    r.w_text_rendition()->size = 30;
    // The test logs the draw itself because it needs the order of different calls, and the draw
    // helper returns only the font creations.
    platform::start_gdi_log();
    const ZT_Point3D at(0, 0, 0);
    font->draw(device.get(), &r, &at, "A");
    const auto log = platform::take_gdi_log();
    const platform::GdiObject second = font->data->current_font;
    // The handles must differ, or the loop could not tell the two fonts apart.
    ASSERT_NE(second, first);
    std::vector<std::string> order;
    for (const GdiCall& call : log) {
        if (call.name == "SelectObject" && call.args[1] == static_cast<std::int64_t>(second)) {
            order.push_back("select new");
        }
        if (call.name == "DeleteObject" && call.args[0] == static_cast<std::int64_t>(first)) {
            order.push_back("delete old");
        }
    }
    // GDI objects must not be deleted while selected, so the new font has to take the old one's
    // place first. Comparing the whole list also shows that each step happens once.
    EXPECT_EQ(order, (std::vector<std::string>{"select new", "delete old"}));
}

}  // namespace
}  // namespace zt_test
