// Tests of fonts and text: the faces offered, the font mapper, cell metrics and where TextOut
// puts its dots for each alignment and escapement.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/draw/pens_brushes.h"
#include "platform/draw/text.h"
#include "platform/tests/draw_fixture.h"

namespace platform {
namespace {

using testing::DrawTest;

using testing::kWhite;

// The smallest rectangle holding every dot.
Rect bounds_of(const std::vector<Point>& dots) {
    // The box starts inverted, so the first dot replaces all four sides; with no dots it comes
    // back inverted and matches none of the rectangles expected below. The right and bottom sides
    // are exclusive: a single dot at (40, 41) gives {40, 41, 41, 42}.
    Rect box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    for (const Point& p : dots) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x + 1);
        box.bottom = std::max(box.bottom, p.y + 1);
    }
    return box;
}

class TextTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        // The width of 120 is also the row stride in glyph_picture's index y * 120 + x, so the two
        // must change together.
        make_surface(24, {120, 80});
        clear_white();
    }

    // Makes a font and selects it; the old font goes back and the font is deleted at teardown.
    void use_font(const LogFont& log_font) {
        // Call this at most once in a test: a second call would overwrite both fields, and
        // teardown would then reselect the first font and delete only the second.
        font_ = create_font(log_font).value();
        old_font_ = select_object(dc_, font_).value();
    }

    void TearDown() override {
        // A test that never called use_font has the default handle here and nothing to undo.
        // Otherwise the old font is selected first, so that the font is out of the context when it
        // is deleted; both steps need dc_ and so precede the base teardown.
        if (font_ != GdiObject{}) {
            EXPECT_TRUE(select_object(dc_, old_font_).ok());
            EXPECT_EQ(delete_object(font_), Win32Error::kSuccess);
        }
        DrawTest::TearDown();
    }

    GdiObject font_{};
    GdiObject old_font_{};
};

TEST_F(TextTest, EnumerationOffersTheFacesAndTheirStyles) {
    std::vector<std::string> families;
    ASSERT_TRUE(enumerate_font_families(dc_, "", [&](const FontFaceInfo& face) {
                    families.push_back(face.log_font.face_name);
                    return true;
                }).value());
    // The vectors are compared element by element, so the order of the families is checked along
    // with their names.
    const std::vector<std::string> expected = {"Quill Sans", "Quill Mono",
                                               "\x82\x70\x82\x6b Mincho", "System"};
    EXPECT_EQ(families, expected);

    std::vector<FontFaceInfo> styles;
    // The family is asked for in lower case and must still be found as "Quill Sans": the match
    // ignores case.
    ASSERT_TRUE(enumerate_font_families(dc_, "quill sans", [&](const FontFaceInfo& face) {
                    styles.push_back(face);
                    return true;
                }).value());
    ASSERT_EQ(styles.size(), 4u);
    EXPECT_EQ(styles[1].full_name, "Quill Sans Bold");
    EXPECT_EQ(styles[1].metrics.weight, 700);
    EXPECT_EQ(styles[0].font_type, kTrueTypeFontType);
    // The low two bits hold the pitch and the higher ones the family, so the mask keeps the family
    // from disturbing the comparison.
    EXPECT_EQ(styles[0].log_font.pitch_and_family & 3, font_pitch::kVariable);

    std::vector<FontFaceInfo> other;
    enumerate_font_families(dc_, "\x82\x70\x82\x6b Mincho", [&](const FontFaceInfo& face) {
        other.push_back(face);
        return false;  // stops after the first
    }).value();
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].log_font.char_set, char_set::kShiftJis);
    enumerate_font_families(dc_, "System", [&](const FontFaceInfo& face) {
        EXPECT_EQ(face.font_type, kRasterFontType);
        EXPECT_EQ(face.metrics.height, 20);
        return true;
    }).value();
}

TEST_F(TextTest, CellMetricsScaleWithTheRequestedHeight) {
    struct Case {
        std::string face;
        std::int32_t height;
        std::int32_t width;
        TextMetrics expected;  // height, ascent, descent, internal leading, ext., avg, max
    };
    // A positive height is that of the whole cell; a negative one leaves out the internal leading,
    // so -18 gives 18 + 2 = 20; zero gives the default of 20. With width 0 the average width
    // follows the height (10 gives 6, 20 gives 12), while an explicit 7 replaces the 18 that a
    // height of 30 would otherwise give.
    const Case cases[] = {
        {"Quill Sans", 10, 0, {10, 8, 2, 1, 0, 6, 6}},
        {"Quill Sans", -18, 0, {20, 16, 4, 2, 0, 12, 12}},
        {"Quill Mono", 0, 0, {20, 16, 4, 2, 0, 12, 12}},
        {"Quill Mono", 30, 7, {30, 24, 6, 3, 0, 7, 7}},
        {"System", 50, 0, {20, 16, 4, 2, 0, 12, 12}},  // a raster face keeps its height
    };
    for (const Case& c : cases) {
        LogFont log_font;
        log_font.face_name = c.face;
        log_font.height = c.height;
        log_font.width = c.width;
        // Each round makes and releases its own font rather than calling use_font, whose fields
        // have room for one font only.
        const GdiObject font = create_font(log_font).value();
        const GdiObject old = select_object(dc_, font).value();
        const TextMetrics metrics = text_metrics(dc_).value();
        EXPECT_EQ(metrics.height, c.expected.height) << c.face << " " << c.height;
        EXPECT_EQ(metrics.ascent, c.expected.ascent) << c.face << " " << c.height;
        EXPECT_EQ(metrics.descent, c.expected.descent) << c.face << " " << c.height;
        EXPECT_EQ(metrics.internal_leading, c.expected.internal_leading) << c.face;
        EXPECT_EQ(metrics.average_char_width, c.expected.average_char_width) << c.face;
        // Every character advances by the average width, so "abc" at height 30 and width 7
        // measures 21 x 30.
        EXPECT_EQ(text_extent(dc_, "abc").value(),
                  (Size{3 * c.expected.average_char_width, c.expected.height}));
        EXPECT_EQ(text_face(dc_).value(), c.face);
        EXPECT_TRUE(select_object(dc_, old).ok());
        EXPECT_EQ(delete_object(font), Win32Error::kSuccess);
    }
}

TEST_F(TextTest, FontMapperFallsBackByCharacterSetAndRefusesWhatCannotBeDrawn) {
    LogFont unknown;
    unknown.face_name = "No Such Face";
    use_font(unknown);
    EXPECT_EQ(text_face(dc_).value(), "Quill Sans");
    EXPECT_EQ(font_log_font(font_).value(), unknown);  // the font keeps what it was made from
    LogFont japanese;
    // No face name is set, so the character set alone has to lead the mapper to the face.
    japanese.char_set = char_set::kShiftJis;
    // The fixture's fields already hold the first font, so this one is kept locally. font_ is
    // selected again before the delete, which leaves the context as TearDown expects it.
    const GdiObject font = create_font(japanese).value();
    EXPECT_TRUE(select_object(dc_, font).ok());
    EXPECT_EQ(text_face(dc_).value(), "\x82\x70\x82\x6b Mincho");
    EXPECT_TRUE(select_object(dc_, font_).ok());
    EXPECT_EQ(delete_object(font), Win32Error::kSuccess);

    LogFont huge;
    huge.height = 5000;
    EXPECT_EQ(create_font(huge).error(), Win32Error::kInvalidParameter);
    LogFont long_name;
    // A Win32 face name has room for 32 characters including the terminator, so 31 is the longest
    // that fits and 32 is the first length refused.
    long_name.face_name = std::string(32, 'x');
    EXPECT_EQ(create_font(long_name).error(), Win32Error::kInvalidParameter);
}

TEST_F(TextTest, OutlineMetricsOnlyForTrueTypeFaces) {
    LogFont sans;
    sans.face_name = "Quill Sans";
    use_font(sans);
    const OutlineTextMetrics outline = outline_text_metrics(dc_).value();
    EXPECT_EQ(outline.panose[0], 2);
    // The raster system font takes the place of font_ in the same context, so the error comes from
    // the kind of face selected. Teardown still works, as it selects old_font_ whatever is
    // current.
    EXPECT_TRUE(select_object(dc_, stock_object(StockObject::kSystemFont)).ok());
    EXPECT_EQ(outline_text_metrics(dc_).error(), Win32Error::kInvalidParameter);
}

TEST_F(TextTest, AlignmentPlacesTheCellsAroundThePoint) {
    LogFont sans;
    sans.face_name = "Quill Sans";
    sans.height = 10;
    use_font(sans);
    ASSERT_TRUE(set_background_color(dc_, rgb(0, 0, 255)).ok());  // opaque cells show blue
    struct Case {
        std::uint32_t align;
        Rect cells;  // for "AB" at (40, 40): two cells of 6 x 10
    };
    // The string is 12 x 10. Right alignment starts it at 40 - 12 = 28; centring at 40 - 6 = 34,
    // with bottom alignment putting its top at 40 - 10 = 30. The ascent at this height is 8, so
    // the baseline case runs from 40 - 8 = 32 to 42.
    const Case cases[] = {
        {text_align::kLeft | text_align::kTop, {40, 40, 52, 50}},
        {text_align::kRight | text_align::kTop, {28, 40, 40, 50}},
        {text_align::kCenter | text_align::kBottom, {34, 30, 46, 40}},
        {text_align::kLeft | text_align::kBaseline, {40, 32, 52, 42}},
    };
    for (const Case& c : cases) {
        // bounds_of takes in every dot that is not white, so cells left from the previous
        // alignment would enlarge the box.
        clear_white();
        ASSERT_TRUE(set_text_align(dc_, c.align).ok());
        ASSERT_EQ(text_out(dc_, {40, 40}, "AB"), Win32Error::kSuccess);
        EXPECT_EQ(bounds_of(dots_other_than(kWhite)), c.cells) << c.align;
        // The glyph 'A' leaves its cell's top row (internal leading) blue and its stem black.
        EXPECT_EQ(pixel(c.cells.left, c.cells.top), 0x0000FFu);
        // The colours read back have blue in the low byte, the reverse of a COLORREF; black here
        // shows that the glyph is drawn over the filled cell.
        EXPECT_EQ(pixel(c.cells.left, c.cells.top + 2), 0x000000u);
    }
    // Without the background only the glyphs' own dots are left, so the same call now measures ink
    // instead of cells.
    ASSERT_TRUE(set_background_mode(dc_, kTransparent).ok());
    ASSERT_TRUE(set_text_align(dc_, text_align::kTop).ok());
    clear_white();
    ASSERT_EQ(text_out(dc_, {40, 40}, "AB"), Win32Error::kSuccess);
    const Rect glyphs = bounds_of(dots_other_than(kWhite));
    EXPECT_EQ(glyphs, (Rect{40, 41, 51, 48}));  // 'A' and 'B' rows 1-7, column 5 of 'B' clear
}

TEST_F(TextTest, EscapementTurnsTheStringAboutItsPoint) {
    LogFont up;
    up.face_name = "Quill Sans";
    up.height = 10;
    // Escapement is in tenths of a degree, so 900 is a quarter turn.
    up.escapement = 900;
    use_font(up);
    ASSERT_TRUE(set_background_color(dc_, rgb(0, 0, 255)).ok());
    // Unturned, the three cells would cover 18 x 10. The turn swaps the sides to 10 wide and 18
    // high, and the top lands at 60 - 18 = 42.
    ASSERT_EQ(text_out(dc_, {40, 60}, "ABC"), Win32Error::kSuccess);
    // Turned a quarter counter-clockwise: the cells run upward from the point, their tops left.
    EXPECT_EQ(bounds_of(dots_other_than(kWhite)), (Rect{40, 42, 50, 60}));
}

TEST_F(TextTest, BoldAndItalicWidenTheGlyphs) {
    LogFont plain;
    plain.face_name = "Quill Mono";
    plain.height = 10;
    ASSERT_TRUE(set_background_mode(dc_, kTransparent).ok());
    // Measures the ink of one "H" in the given font. The dots stay on the surface after the font
    // is released, so the box can be taken last; clearing first keeps the previous glyph out of
    // it.
    const auto glyph_width = [&](const LogFont& log_font) {
        clear_white();
        const GdiObject font = create_font(log_font).value();
        const GdiObject old = select_object(dc_, font).value();
        EXPECT_EQ(text_out(dc_, {10, 10}, "H"), Win32Error::kSuccess);
        EXPECT_TRUE(select_object(dc_, old).ok());
        EXPECT_EQ(delete_object(font), Win32Error::kSuccess);
        const Rect box = bounds_of(dots_other_than(kWhite));
        return box.right - box.left;
    };
    const int width = glyph_width(plain);
    LogFont bold = plain;
    bold.weight = 700;
    EXPECT_EQ(glyph_width(bold), width + 1);
    LogFont italic = plain;
    italic.italic = 1;
    // The slant has no exact width to meet, only more than the upright glyph, whereas bold must
    // add exactly one dot.
    EXPECT_GT(glyph_width(italic), width);
}

TEST_F(TextTest, UtfEightLettersOfTheResourcesHaveGlyphsAndOtherCharactersABox) {
    LogFont sans;
    sans.face_name = "Quill Sans";
    sans.height = 10;  // cells of 6 x 10, one dot a glyph dot
    use_font(sans);
    ASSERT_TRUE(set_background_mode(dc_, kTransparent).ok());
    // The dots of the first cell of `text` drawn at (0, 0), row by row as "#" and ".".
    const auto glyph_picture = [this](const std::string& text) {
        clear_white();
        EXPECT_EQ(text_out(dc_, {0, 0}, text), Win32Error::kSuccess);
        const std::vector<std::uint32_t> colors = pixels();
        std::string picture;
        for (int y = 0; y < 10; ++y) {
            // Only columns 0-5 and rows 0-9 are read, so any later character of the text does not
            // show in the picture.
            for (int x = 0; x < 6; ++x) picture += colors[y * 120 + x] == kWhite ? '.' : '#';
            picture += '\n';
        }
        return picture;
    };
    // This control character has no glyph, so its picture serves as the reference for the box in
    // the checks below.
    const std::string box = glyph_picture("\x01");
    // Each letter differs from the box and from its base letter, and takes one cell.
    const std::vector<std::pair<std::string, std::string>> letters = {
        {"á", "a"}, {"é", "e"}, {"í", "i"}, {"ó", "o"}, {"ú", "u"}, {"ñ", "n"},
        {"ü", "u"}, {"Á", "A"}, {"É", "E"}, {"Í", "I"}, {"Ó", "O"}, {"Ú", "U"},
        {"Ñ", "N"}, {"¿", "?"}, {"¡", "!"}, {"®", "R"}};
    for (const auto& [letter, base] : letters) {
        SCOPED_TRACE(letter);
        const std::string drawn = glyph_picture(letter);
        // The box comparison catches a letter without a glyph; the next one catches a letter drawn
        // without its mark.
        EXPECT_NE(drawn, box);
        EXPECT_NE(drawn, glyph_picture(base));
        // These letters take two bytes in UTF-8, so measuring by bytes would give 12 instead of 6.
        EXPECT_EQ(text_extent(dc_, letter)->width, 6);
    }
    // ¡ is ! upside down: its dot on top, the stroke below.
    EXPECT_EQ(glyph_picture("¡"),
              "......\n......\n..#...\n......\n..#...\n..#...\n..#...\n..#...\n..#...\n......\n");
    // A character without a glyph, a lone byte of no sequence, a cut sequence and an overlong
    // form show one box each.
    struct Case {
        std::string text;
        int characters;
    };
    // "\xC3" followed by "A" counts two, since the cut sequence must not swallow the letter after
    // it; the literal is split because the hex escape would otherwise take in the A. The overlong
    // pair counts one for each byte, and "Año" is four bytes but three characters, 18 dots wide.
    for (const Case& c : std::vector<Case>{{"€", 1},
                                           {"\xF1", 1},
                                           {"\xC3", 1},
                                           {"\xC3"
                                            "A",
                                            2},
                                           {"\xC0\xAF", 2},
                                           {"Año", 3}}) {
        EXPECT_EQ(text_extent(dc_, c.text)->width, 6 * c.characters) << c.text;
    }
    // A width of 6 fits a glyph as well as a box, so the pictures are compared too.
    EXPECT_EQ(glyph_picture("€"), box);
    EXPECT_EQ(glyph_picture("\xF1"), box);
}

}  // namespace
}  // namespace platform
