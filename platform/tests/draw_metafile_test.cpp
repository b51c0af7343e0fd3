// Tests of metafiles and mapping modes: the records a metafile context writes byte for byte,
// playing them through a mapping, editing records during an enumeration, disk metafiles and
// copies, refused bytes; the mapping modes; temporary names; DrawText, palette-relative
// brushes and UpdateColors.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/draw/filled_shapes.h"
#include "platform/draw/mapping.h"
#include "platform/draw/metafile.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/text.h"
#include "platform/endian.h"
#include "platform/file.h"
#include "platform/temp_file_name.h"
#include "platform/tests/draw_fixture.h"

namespace platform {
namespace {

using testing::DrawTest;
using testing::kWhite;

// Checks metafiles from recording to playback, then the mapping modes, palette brushes, text
// layout and temporary file names. Most metafile tests share one recording: drawing calls on a
// metafile context become records, close_metafile turns the context into a metafile, and its bytes
// are then decoded, played, edited, copied or damaged. Decoded bytes are compared as Record
// values, so a mismatch shows up as a function and its parameter words. Playback goes into a white
// 20 x 10 surface whose viewport is set by the test, while the window comes from the recording
// itself. Each metafile made is a handle that the test deletes itself.
struct Record {
    std::uint16_t function;
    std::vector<std::uint16_t> params;
    friend bool operator==(const Record&, const Record&) = default;
};

// The records after the header, each as its function and parameters.
std::vector<Record> records_of(const std::vector<std::uint8_t>& bytes) {
    std::vector<Record> records;
    // A record takes at least 6 bytes, a 4-byte length and a 2-byte function, so fewer bytes than
    // that end the walk.
    for (std::size_t at = kMetafileHeaderSize; at + 6 <= bytes.size();) {
        const std::span<const std::uint8_t> record(bytes.data() + at, bytes.size() - at);
        const std::uint32_t words = meta_record_words(record);
        Record r{meta_record_function(record), {}};
        // The length counts the 3 words of the record's own head, so a record of 5 words has 2
        // parameters. Writing the bound as i + 3 avoids an unsigned wrap when words is below 3.
        for (std::uint32_t i = 0; i + 3 < words; ++i) r.params.push_back(meta_record_param(record, i));
        records.push_back(r);
        // Lengths are in 16-bit words, hence the factor of 2 to get bytes.
        at += words * 2;
    }
    return records;
}

// A metafile of a red triangle drawn with a brush of palette entry 1, in a window of 100 x 50
// logical units whose y axis points up.
Metafile triangle_metafile(std::string_view path = {}) {
    // An empty path records in memory; any other path records to a file on disk.
    const DeviceContext dc = create_metafile(path).value();
    // Origin (0, 50) with extent (100, -50) puts logical y = 50 at the top and y = 0 at the
    // bottom.
    EXPECT_TRUE(set_window_org(dc, {0, 50}).ok());
    EXPECT_TRUE(set_window_ext(dc, {100, -50}).ok());
    // Without an outline, the dots painted on playback come from the brush alone.
    EXPECT_TRUE(select_object(dc, stock_object(StockObject::kNullPen)).ok());
    const PaletteEntry entries[] = {{0, 0, 0, 0}, {255, 0, 0, 0}};
    const GdiObject palette = create_palette(entries).value();
    EXPECT_TRUE(select_palette(dc, palette, false).ok());
    EXPECT_TRUE(realize_palette(dc).ok());
    // The brush names entry 1 and not a colour, so playback shows red only if the palette records
    // are played as well. The enumeration test relies on this to recolour the triangle.
    const GdiObject brush = create_solid_brush(palette_index(1)).value();
    EXPECT_TRUE(select_object(dc, brush).ok());
    const Point triangle[] = {{0, 0}, {100, 0}, {0, 50}};
    EXPECT_EQ(polygon(dc, triangle), Win32Error::kSuccess);
    // Three bytes do not fill whole words, so the comment's last word is padded in the record.
    const std::uint8_t note[] = {'h', 'i', '!'};
    EXPECT_EQ(metafile_comment(dc, note), Win32Error::kSuccess);
    // Deleting the brush while the context is still recording writes a DeleteObject record. The
    // palette is deleted after the close, so it leaves none.
    EXPECT_EQ(delete_object(brush), Win32Error::kSuccess);
    const Metafile metafile = close_metafile(dc).value();
    EXPECT_EQ(delete_object(palette), Win32Error::kSuccess);
    return metafile;
}

class MetafileTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        make_surface(24, {20, 10});
        clear_white();
    }
    // Maps the triangle's window onto the whole surface.
    void map_onto_surface() {
        // Only the viewport is set here, because the recording sets the window. Text mode would
        // ignore the extents, so a stretching mode is needed; 100 x 50 units on 20 x 10 dots makes
        // one dot 5 units in each direction.
        ASSERT_TRUE(set_map_mode(dc_, map_mode::kAnisotropic).ok());
        ASSERT_TRUE(set_viewport_ext(dc_, {20, 10}).ok());
    }
};

TEST_F(MetafileTest, ContextWritesHeaderAndRecordsFieldByField) {
    const Metafile metafile = triangle_metafile();
    const std::vector<std::uint8_t> bytes = metafile_bits(metafile).value();
    ASSERT_GE(bytes.size(), kMetafileHeaderSize);
    EXPECT_EQ(load_le16(bytes.data()), 1);        // memory metafile
    EXPECT_EQ(load_le16(bytes.data() + 2), 9);    // header words
    EXPECT_EQ(load_le16(bytes.data() + 4), 0x300);
    // The size field counts words over the whole metafile, header included.
    EXPECT_EQ(load_le32(bytes.data() + 6), bytes.size() / 2);
    EXPECT_EQ(load_le16(bytes.data() + 10), 3);   // pen, palette, brush
    EXPECT_EQ(load_le32(bytes.data() + 12), 10u);  // the polygon: 3 + 1 + 6 words
    // Setters store their arguments last first, so origin (0, 50) is written {50, 0}, while
    // polygon points stay in x, y order after their count. Objects are numbered as they are
    // created: pen 0, palette 1, brush 2. The brush colour is split into a low word 1 and a high
    // word 0x0100, the palette-index flag.
    const std::vector<Record> expected = {
        {meta_function::kSetWindowOrg, {50, 0}},
        {meta_function::kSetWindowExt, {static_cast<std::uint16_t>(-50), 100}},
        {meta_function::kCreatePenIndirect, {5, 1, 0, 0, 0}},
        {meta_function::kSelectObject, {0}},
        {meta_function::kCreatePalette, {0x300, 2, 0, 0, 0x00FF, 0}},
        {meta_function::kSelectPalette, {1}},
        {meta_function::kRealizePalette, {}},
        {meta_function::kCreateBrushIndirect, {0, 1, 0x0100, 0}},
        {meta_function::kSelectObject, {2}},
        {meta_function::kPolygon, {3, 0, 0, 100, 0, 0, 50}},
        {meta_function::kEscape, {kMfComment, 3, 'h' | ('i' << 8), '!'}},
        {meta_function::kDeleteObject, {2}},
        {meta_function::kEof, {}},
    };
    EXPECT_EQ(records_of(bytes), expected);
    EXPECT_EQ(delete_metafile(metafile), Win32Error::kSuccess);
    EXPECT_EQ(delete_metafile(metafile), Win32Error::kInvalidHandle);
}

TEST_F(MetafileTest, PlayingMapsTheWindowOntoTheViewport) {
    const Metafile metafile = triangle_metafile();
    map_onto_surface();
    ASSERT_EQ(play_metafile(dc_, metafile), Win32Error::kSuccess);
    // y up: the right angle is at the bottom left, the hypotenuse from (20, 10) to (0, 0).
    EXPECT_EQ(pixel(0, 9), 0xFF0000u);
    // In row y the hypotenuse lies at x = 2 * y and the dot on it is left out. Row 9 is therefore
    // red from 0 to 17 and white from 18; row 2 ends before x = 4, so (10, 2) is white.
    EXPECT_EQ(pixel(17, 9), 0xFF0000u);
    EXPECT_EQ(pixel(18, 9), kWhite);
    EXPECT_EQ(pixel(1, 1), 0xFF0000u);
    EXPECT_EQ(pixel(19, 0), kWhite);
    EXPECT_EQ(pixel(10, 2), kWhite);
    // The objects the records made are gone and the context's own are selected again.
    EXPECT_EQ(current_object(dc_, ObjectType::kBrush).value(),
              stock_object(StockObject::kWhiteBrush));
    EXPECT_EQ(delete_metafile(metafile), Win32Error::kSuccess);
}

TEST_F(MetafileTest, EnumerationHandsOutEditableRecords) {
    const Metafile metafile = triangle_metafile();
    map_onto_surface();
    std::vector<std::uint16_t> functions;
    // The callback gets the record as writable bytes together with the table of the 3 recorded
    // objects, and it must play the record itself for anything to be drawn.
    const auto answer = enum_metafile(
        dc_, metafile, [&](DeviceContext dc, HandleTable& table, std::span<std::uint8_t> record, int objects) {
            EXPECT_EQ(objects, 3);
            functions.push_back(meta_record_function(record));
            if (meta_record_function(record) == meta_function::kCreatePalette) {
                // The record's head takes bytes 0 to 5, the palette version and count bytes 6 to
                // 9, and entry 0 bytes 10 to 13. Entry 1 starts at 14 with red, so its blue is at
                // 16.
                record[14] = 0;    // entry 1 red 0 ...
                record[16] = 255;  // ... blue 255
            }
            // The record is played after the edit, so the palette is created with blue and the
            // brush of entry 1 paints blue.
            EXPECT_EQ(play_metafile_record(dc, table, record), Win32Error::kSuccess);
            return 1;
        });
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value(), 1);
    // The closing end record is handed out too, which makes 13.
    EXPECT_EQ(functions.size(), 13u);
    EXPECT_EQ(functions.back(), meta_function::kEof);
    EXPECT_EQ(pixel(0, 9), 0x0000FFu);
    // The edit stays in the metafile.
    const std::vector<Record> records = records_of(metafile_bits(metafile).value());
    EXPECT_EQ(records[4].params, (std::vector<std::uint16_t>{0x300, 2, 0, 0, 0, 0x00FF}));
    // An answer of 0 stops the walk.
    int calls = 0;
    // The answer of the last call is the result: the first record returns 1 and the walk goes on,
    // the second returns 0 and ends it.
    EXPECT_EQ(enum_metafile(dc_, metafile,
                            [&](DeviceContext, HandleTable&, std::span<std::uint8_t>, int) {
                                return ++calls == 2 ? 0 : 1;
                            })
                  .value(),
              0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(delete_metafile(metafile), Win32Error::kSuccess);
}

TEST_F(MetafileTest, ADeletedSelectedBrushFreesItsIndexOnPlayback) {
    const DeviceContext recorder = create_metafile().value();
    ASSERT_TRUE(select_object(recorder, stock_object(StockObject::kNullPen)).ok());
    const GdiObject red = create_solid_brush(rgb(255, 0, 0)).value();
    ASSERT_TRUE(select_object(recorder, red).ok());
    const Point left[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ASSERT_EQ(polygon(recorder, left), Win32Error::kSuccess);
    // A recording context lets go of an object that is still selected, where an ordinary context
    // would refuse the deletion. The record frees index 1, the pen holding index 0.
    ASSERT_EQ(delete_object(red), Win32Error::kSuccess);  // still the selected brush
    const GdiObject blue = create_solid_brush(rgb(0, 0, 255)).value();
    ASSERT_TRUE(select_object(recorder, blue).ok());
    const Point right[] = {{10, 0}, {20, 0}, {20, 10}, {10, 10}};
    ASSERT_EQ(polygon(recorder, right), Win32Error::kSuccess);
    const Metafile metafile = close_metafile(recorder).value();
    EXPECT_EQ(delete_object(blue), Win32Error::kSuccess);
    const std::vector<Record> records = records_of(metafile_bits(metafile).value());
    // Record 7 is the selection of the blue brush. Playback must therefore free index 1 at the
    // deletion too, or blue would land elsewhere and this selection would pick the wrong object.
    EXPECT_EQ(records[7].params, std::vector<std::uint16_t>{1});  // blue takes red's index
    ASSERT_EQ(play_metafile(dc_, metafile), Win32Error::kSuccess);
    // dc_ is still in text mode, so logical units are dots: the red square covers x = 0 to 9 and
    // the blue one x = 10 to 19.
    EXPECT_EQ(pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(pixel(15, 5), 0x0000FFu);
    EXPECT_EQ(delete_metafile(metafile), Win32Error::kSuccess);
}

TEST_F(MetafileTest, DiskMetafilesAndCopies) {
    const std::string path = dir_.path("triangle.wmf");
    dir_.leave("triangle.wmf");
    const Metafile on_disk = triangle_metafile(path);
    const std::vector<std::uint8_t> bytes = metafile_bits(on_disk).value();
    // The first word tells the two kinds apart: 1 for a metafile in memory, 2 for one on disk.
    EXPECT_EQ(load_le16(bytes.data()), 2);
    const std::string stored = dir_.read("triangle.wmf");
    // The file holds the same bytes that metafile_bits reports, with nothing added around them.
    EXPECT_EQ(std::vector<std::uint8_t>(stored.begin(), stored.end()), bytes);

    const Metafile read = get_metafile(path).value();
    EXPECT_EQ(metafile_bits(read).value(), bytes);
    const Metafile in_memory = copy_metafile(read).value();
    std::vector<std::uint8_t> memory_bytes = metafile_bits(in_memory).value();
    EXPECT_EQ(load_le16(memory_bytes.data()), 1);
    // Copying to memory changes only the type word, so setting it back to 2 must give the disk
    // bytes again.
    memory_bytes[0] = 2;
    EXPECT_EQ(memory_bytes, bytes);

    const std::string copy_path = dir_.path("copy.wmf");
    dir_.leave("copy.wmf");
    const Metafile copy = copy_metafile(in_memory, copy_path).value();
    // Copying back to disk writes type 2 again, so the new file equals the first one.
    EXPECT_EQ(dir_.read("copy.wmf"), stored);
    for (const Metafile m : {on_disk, read, in_memory, copy}) {
        EXPECT_EQ(delete_metafile(m), Win32Error::kSuccess);
    }
    EXPECT_EQ(get_metafile(dir_.path("missing.wmf")).error(), Win32Error::kFileNotFound);
    // dc_ draws on a bitmap and records nothing, so it can neither be closed as a metafile nor
    // take a comment.
    EXPECT_EQ(close_metafile(dc_).error(), Win32Error::kInvalidHandle);
    EXPECT_EQ(metafile_comment(dc_, {}), Win32Error::kNotSupported);
}

TEST_F(MetafileTest, MalformedBytesAreRefused) {
    const Metafile metafile = triangle_metafile();
    const std::vector<std::uint8_t> good = metafile_bits(metafile).value();
    EXPECT_EQ(delete_metafile(metafile), Win32Error::kSuccess);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        std::size_t keep;
    };
    // Byte 5 is the high byte of the version, so 0x02 turns 0x0300 into 0x0200. Byte 18 starts the
    // first record's length: 0xF0 claims 240 words, more than the whole metafile, and 2 is less
    // than a record's own 3-word head. A cut at 30 falls inside the second record, which spans
    // bytes 28 to 37. The two cut cases write 1 over the 1 already there, so only their length is
    // wrong.
    const Case cases[] = {
        {"wrong type", 0, 3, good.size()},
        {"wrong header size", 2, 8, good.size()},
        {"wrong version", 5, 0x02, good.size()},
        {"a record longer than the bytes", 18, 0xF0, good.size()},
        {"a record of 2 words", 18, 2, good.size()},
        {"cut inside a record", 0, 1, 30},
        {"header only in part", 0, 1, 10},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        bytes[c.at] = c.value;
        // The cut comes after the change because the offset is meant for the full bytes.
        bytes.resize(c.keep);
        EXPECT_EQ(set_metafile_bits(bytes).error(), Win32Error::kBadFormat) << c.what;
    }
    // Every truncation and every byte changed plays without harm when it is accepted.
    for (std::size_t keep = 0; keep <= good.size(); ++keep) {
        // For each length, one byte at a time is changed, at offsets 0, 3, 6 and so on. XOR with a
        // nonzero value makes sure that the byte really differs.
        for (std::size_t at = 0; at < std::min(keep, good.size()); at += 3) {
            std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(keep));
            bytes[at] ^= 0xA5;
            const auto made = set_metafile_bits(bytes);
            // Refusal is a valid outcome here; only accepted bytes go on to be played and deleted.
            if (!made.ok()) continue;
            (void)play_metafile(dc_, made.value());
            EXPECT_EQ(delete_metafile(made.value()), Win32Error::kSuccess);
        }
    }
}

TEST_F(MetafileTest, MappingModes) {
    // viewport_after is the extent read back once everything is set; it differs from
    // viewport_extent where the mode fixes or trims it.
    struct Case {
        const char* what;
        int mode;
        Point window_origin;
        Size window_extent;
        Point viewport_origin;
        Size viewport_extent;
        Point logical;
        Point device;
        Size viewport_after;
    };
    // A device value is (logical - window origin) * viewport extent / window extent + viewport
    // origin. In text mode the extents count as 1, so (6, 7) gives 6 - 5 + 1 = 2 and 7 - 5 + 2 =
    // 4. Isotropic mode keeps the smaller scale: 400 / 100 = 4 against 100 / 50 = 2 trims the
    // width to 200. In the last case -1 * 2 / 3 rounds to -1, giving 9.
    const Case cases[] = {
        {"text: origins only", map_mode::kText, {5, 5}, {10, 10}, {1, 2}, {50, 50}, {6, 7}, {2, 4}, {1, 1}},
        {"anisotropic stretches", map_mode::kAnisotropic, {0, 0}, {100, 50}, {0, 0}, {200, 200}, {50, 25}, {100, 100}, {200, 200}},
        {"anisotropic y up", map_mode::kAnisotropic, {0, 50}, {100, -50}, {0, 0}, {20, 10}, {0, 0}, {0, 10}, {20, 10}},
        {"isotropic shrinks x", map_mode::kIsotropic, {0, 0}, {100, 50}, {0, 0}, {400, 100}, {100, 50}, {200, 100}, {200, 100}},
        {"isotropic shrinks y, keeps its sign", map_mode::kIsotropic, {0, 0}, {32500, 8125}, {0, 0}, {1000, -1000}, {32500, 8125}, {1000, -250}, {1000, -250}},
        {"rounded to the nearest dot", map_mode::kAnisotropic, {0, 0}, {3, 3}, {10, 10}, {2, 2}, {-1, 1}, {9, 11}, {2, 2}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(set_map_mode(dc_, c.mode).ok());
        ASSERT_TRUE(set_window_org(dc_, c.window_origin).ok());
        // The window extent goes in before the viewport extent, so that isotropic mode fits the
        // viewport to the new window and not to the previous one.
        ASSERT_TRUE(set_window_ext(dc_, c.window_extent).ok());
        ASSERT_TRUE(set_viewport_org(dc_, c.viewport_origin).ok());
        ASSERT_TRUE(set_viewport_ext(dc_, c.viewport_extent).ok());
        EXPECT_EQ(logical_to_device(dc_, c.logical).value(), c.device) << c.what;
        EXPECT_EQ(get_viewport_ext(dc_).value(), c.viewport_after) << c.what;
        // Returning to text mode keeps this case's extents from affecting the next one.
        ASSERT_TRUE(set_map_mode(dc_, map_mode::kText).ok());
    }
    EXPECT_EQ(set_map_mode(dc_, 2).error(), Win32Error::kInvalidParameter);
    // The window extent is the divisor of the mapping, so zero is refused, even though text mode
    // is active here.
    EXPECT_EQ(set_window_ext(dc_, {0, 4}).error(), Win32Error::kInvalidParameter);
}

TEST_F(MetafileTest, FilledShapesFollowTheMapping) {
    ASSERT_TRUE(set_map_mode(dc_, map_mode::kAnisotropic).ok());
    // Two units over 20 x 10 dots make a unit 10 dots wide and 5 high. The unit square from (1, 1)
    // to (2, 2) becomes columns 10 to 19 and rows 5 to 9, which are the 50 dots counted below.
    ASSERT_TRUE(set_window_ext(dc_, {2, 2}).ok());
    ASSERT_TRUE(set_viewport_ext(dc_, {20, 10}).ok());
    ASSERT_TRUE(select_object(dc_, stock_object(StockObject::kNullPen)).ok());
    ASSERT_TRUE(select_object(dc_, stock_object(StockObject::kBlackBrush)).ok());
    ASSERT_EQ(rectangle(dc_, {1, 1, 2, 2}), Win32Error::kSuccess);
    EXPECT_EQ(dots_other_than(kWhite).size(), 50u);
    EXPECT_EQ(pixel(10, 5), 0u);
    EXPECT_EQ(pixel(9, 5), kWhite);
}

TEST_F(MetafileTest, PaletteBrushesAndDrawText) {
    const PaletteEntry entries[] = {{0, 0, 0, 0}, {0, 200, 0, 0}};
    const GdiObject palette = create_palette(entries).value();
    // An index brush takes its colour from the palette selected in the context, so this has to
    // come before the fills.
    ASSERT_TRUE(select_palette(dc_, palette, false).ok());
    ASSERT_TRUE(select_object(dc_, stock_object(StockObject::kNullPen)).ok());
    const GdiObject by_index = create_solid_brush(palette_index(1)).value();
    const GdiObject by_rgb = create_solid_brush(palette_rgb(0, 0, 90)).value();
    ASSERT_EQ(fill_rect(dc_, {0, 0, 5, 5}, by_index), Win32Error::kSuccess);
    ASSERT_EQ(fill_rect(dc_, {5, 0, 10, 5}, by_rgb), Win32Error::kSuccess);
    EXPECT_EQ(pixel(0, 0), 0x00C800u);
    // The palette has no such blue, yet on a 24-bit surface the requested colour appears exactly:
    // 90 is 0x5A.
    EXPECT_EQ(pixel(5, 0), 0x00005Au);
    // The palette is deselected before it is deleted.
    ASSERT_TRUE(select_palette(dc_, stock_object(StockObject::kDefaultPalette), false).ok());
    EXPECT_EQ(delete_object(by_index), Win32Error::kSuccess);
    EXPECT_EQ(delete_object(by_rgb), Win32Error::kSuccess);
    EXPECT_EQ(delete_object(palette), Win32Error::kSuccess);

    clear_white();
    // An opaque background would fill the character cells; with this mode only the ink of the
    // letters changes dots.
    ASSERT_TRUE(set_background_mode(dc_, kTransparent).ok());
    Rect measured{0, 0, 0, 0};
    // The system font's cell is 12 x 20.
    EXPECT_EQ(draw_text_in(dc_, "ab", measured, draw_text_format::kCalcRect).value(), 20);
    EXPECT_EQ(measured, (Rect{0, 0, 24, 20}));
    EXPECT_TRUE(dots_other_than(kWhite).empty());
    Rect area{0, 0, 20, 10};
    const std::uint32_t centred = draw_text_format::kCenter | draw_text_format::kVCenter |
                                  draw_text_format::kSingleLine;
    // The return value is the text height, 20, although the area is only 10 high.
    EXPECT_EQ(draw_text_in(dc_, "a", area, centred).value(), 20);
    const std::vector<Point> ink = dots_other_than(kWhite);
    // Without ink the loop below would check nothing and still pass.
    ASSERT_FALSE(ink.empty());
    for (const Point& dot : ink) {
        EXPECT_GE(dot.x, 4);  // the 12-dot cell from (20 - 12) / 2
        EXPECT_LT(dot.x, 16);
    }
}

// Built on DrawTest because it needs an 8-bit surface, where the screen stores palette indices and
// a change of palette recolours dots already painted.
TEST_F(DrawTest, UpdateColorsRemapsTheScreenToTheColoursItShowed) {
    make_surface(8, {4, 4});
    const PaletteEntry red[] = {{200, 10, 10, 0}};
    const PaletteEntry green[] = {{10, 200, 10, 0}};
    const GdiObject first = create_palette(red).value();
    const GdiObject second = create_palette(green).value();
    ASSERT_TRUE(select_palette(screen_, first, false).ok());
    // The result counts the entries that were newly mapped, here the single red one.
    ASSERT_EQ(realize_palette(screen_).value(), 1u);
    const GdiObject brush = create_solid_brush(palette_index(0)).value();
    ASSERT_EQ(fill_rect(screen_, {0, 0, 4, 4}, brush), Win32Error::kSuccess);
    // Another realisation in the foreground takes the free entries over.
    ASSERT_TRUE(select_palette(dc_, second, false).ok());
    ASSERT_EQ(realize_palette(dc_).value(), 1u);
    // pixel() reads bitmap_, so the screen has to be copied into dc_ before its colour can be
    // checked.
    const auto shown = [&] {
        EXPECT_EQ(bit_blt(dc_, {0, 0}, {4, 4}, screen_, {0, 0}, raster_op::kSourceCopy),
                  Win32Error::kSuccess);
        return pixel(0, 0);
    };
    // The dot was painted red, but its stored index now belongs to the second palette, so it shows
    // that palette's (10, 200, 10).
    EXPECT_EQ(shown(), 0x0AC80Au);
    // Each dot is moved to an index whose colour is close to the one it had, without painting the
    // figure again.
    ASSERT_EQ(update_colors(screen_), Win32Error::kSuccess);
    const std::uint32_t now = shown();
    // The exact red is no longer in the display palette, so the test only asks that red outweighs
    // green.
    EXPECT_GT((now >> 16) & 0xFF, (now >> 8) & 0xFF);  // reddish again, from the static colours
    // Both palettes have to be out of their contexts before the deletions below.
    for (const DeviceContext dc : {screen_, dc_}) {
        ASSERT_TRUE(select_palette(dc, stock_object(StockObject::kDefaultPalette), false).ok());
    }
    for (const GdiObject object : {first, second, brush}) {
        EXPECT_EQ(delete_object(object), Win32Error::kSuccess);
    }
}

TEST_F(MetafileTest, TemporaryNames) {
    // Only the first three letters of the prefix are used, and a nonzero number is written in
    // hexadecimal as it stands. No file is created in this case.
    const auto named = temp_file_name(dir_.path(), "LUCX", 0x1A2B);
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(named.value(), dir_.path() + "/LUC1A2B.TMP");
    EXPECT_FALSE(file_exists(named.value()));
    // With 0 the function picks a number itself and creates the file, which reserves the name: the
    // second call must find another one, and both files have to be deleted.
    const std::string first = temp_file_name(dir_.path(), "LUC", 0).value();
    const std::string second = temp_file_name(dir_.path(), "LUC", 0).value();
    EXPECT_NE(first, second);
    EXPECT_TRUE(file_exists(first));
    // The extra 4 characters are the slash and the three-letter prefix.
    EXPECT_EQ(first.substr(0, dir_.path().size() + 4), dir_.path() + "/LUC");
    EXPECT_EQ(first.substr(first.size() - 4), ".TMP");
    EXPECT_EQ(delete_file(first), Win32Error::kSuccess);
    EXPECT_EQ(delete_file(second), Win32Error::kSuccess);
    EXPECT_EQ(temp_file_name(dir_.path("none"), "LUC", 0).error(), Win32Error::kPathNotFound);
    // The path ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(temp_path().back(), '/');
}

}  // namespace
}  // namespace platform
