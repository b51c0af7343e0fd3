// The built-in renderer: its entries and options, the pixels its own routines write (golden
// pictures of lines, triangle strips, rectangles, dots and images, clipped to the buffer), and
// the frame buffer's life across establish, update and deletion.
#include "graphics/buffer_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graphics/image_conversion.h"
#include "graphics/tests/image_capture.h"
#include "graphics/zt.h"

namespace zt_test {
namespace {

using Picture = std::vector<std::string>;

// The frame-buffer entry calls a test device receives.
struct BufferCalls {
    // Kept as addresses to compare with, not to read through: a buffer may be gone by the time a
    // test looks.
    std::vector<const ZT_Frame_Buffer*> destroyed;
    struct Display {
        // Copies, because the points handed to the routine need only live as long as the call.
        ZT_Point3D top_left, bottom_right;
        const ZT_Frame_Buffer* buffer;
        int column, row;
    };
    std::vector<Display> displayed;
};
// Global because action routines are plain functions and have no access to the fixture; SetUp
// empties it for each test.
BufferCalls buffer_calls;

void record_destroy(const ZT_Renderer*, ZT_Frame_Buffer* buffer) {
    // Only notes the pointer and frees nothing.
    buffer_calls.destroyed.push_back(buffer);
}
void record_display(const ZT_Renderer*, const ZT_Point3D* top_left, const ZT_Point3D* bottom_right,
                    const ZT_Frame_Buffer* buffer, int column, int row) {
    buffer_calls.displayed.push_back({*top_left, *bottom_right, buffer, column, row});
}
void create_nothing(const ZT_Renderer*, int, int, ZT_Image::Format, ZT_Frame_Buffer** result) {
    *result = nullptr;
}

// Draws into a 12 x 8 buffer whose parent is a capturing device, and compares the stored indexes
// as text. Lines use index 1 and faces index 2, so a picture shows which attribute a routine took
// its colour from.
class BufferRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        buffer_calls = {};
        ZT_Palette palette;
        // The 6 x 6 x 6 cube takes the indexes 40 to 255, which leaves the small ones used for
        // lines and faces outside it.
        palette.install(ZT_Color_Cube(40, 6, 6, 6));
        device.requested.set_palette(palette);
        establish_window(device, 0, 0, 256, 128);
        renderer.reset(ZD_Renderer(&device));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // renderer and its buffer without checking them again.
        ASSERT_NE(renderer, nullptr);
        renderer->requested.set_window_size({12, 8});
        // The buffer is made here, not in the constructor, so the window size has to be requested
        // first.
        renderer->establish();
        ASSERT_TRUE(buffer_renderer().frame_buffer);
        rendition = std::make_unique<ZT_Rendition>(renderer.get());
        rendition->set_line_color_index(1);
        rendition->set_face_color_index(2);
    }
    // Some tests leave the countdown armed to make an allocation fail; it is global, so it is put
    // back before the next test.
    void TearDown() override { ZD_Allocation_Countdown = 0; }

    ZT_Buffer_Renderer& buffer_renderer() const {
        return static_cast<ZT_Buffer_Renderer&>(*renderer);
    }
    // Valid only while the renderer has a buffer, that is, after a successful establish.
    const ZT_Frame_Buffer& buffer() const { return *buffer_renderer().frame_buffer; }

    void clear() const {
        // Clears whole rows with their padding, since padding_clear relies on it. The 8 is the
        // window height requested in SetUp and must change with it.
        std::memset(buffer().pixels, 0, static_cast<std::size_t>(buffer().row_bytes) * 8);
    }
    // The buffer, top row first: '.' for index 0, else the index as a digit.
    Picture picture() const {
        Picture rows;
        // Row 0 of the buffer is the bottom one, so the rows are walked downwards to make the text
        // read like the screen.
        for (int y = buffer().height - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < buffer().width; ++x) {
                const std::uint8_t v = buffer().y_rows[y][x];
                // Indexes above 9 give the character that many places after '0': index 70 shows as
                // 'v'.
                row += v == 0 ? '.' : static_cast<char>('0' + v);
            }
            rows.push_back(row);
        }
        return rows;
    }
    // True when nothing was written into the bytes that pad the rows beyond the last column.
    bool padding_clear() const {
        for (int y = 0; y < buffer().height; ++y) {
            // When the rows have no padding there is nothing to look at and the result is true.
            for (int x = buffer().width; x < buffer().row_bytes; ++x) {
                if (buffer().y_rows[y][x] != 0) return false;
            }
        }
        return true;
    }

    template <int Index, class... Arguments>
    void draw(Arguments... arguments) {
        // Goes through the renderer's own table, so the tests cover the installed entry as well as
        // the routine behind it.
        ZD_Draw<Index>(renderer->actions[Index], *rendition, arguments...);
    }
    void polyline(std::vector<ZT_Point3D> points) {
        draw<ZT_ACTION_DC_POLYLINE>(static_cast<int>(points.size()), points.data());
    }
    void strip(std::vector<ZT_Point3D> points) {
        draw<ZT_ACTION_DC_POLYTRIANGLE>(static_cast<int>(points.size()), points.data());
    }

    // The order of these members matters. The device refers to the recording and the renderer to
    // the device, and members are destroyed in reverse, so each goes before what it depends on.
    Recording recording;
    CaptureDevice device{recording};
    std::unique_ptr<ZT_Renderer> renderer;
    std::unique_ptr<ZT_Rendition> rendition;
};

TEST_F(BufferRendererTest, ConstructionSetsItsEntriesAndRequestsAShallowBuffer) {
    // Text, 2D images, the unused entries and the frame-buffer entries stay the device's;
    // every other entry draws with this renderer as its data.
    const std::set<int> parents = {21, 22, 41, 42, 43, 46, 47, 49, 50, 51, 52, 53};
    for (int i = 0; i < ZT_ACTION_COUNT; ++i) {
        const ZT_Action_Entry& entry = renderer->actions[i];
        if (parents.count(i) != 0) {
            // An inherited entry keeps the device as its data as well as its routine, so a call
            // through the child's table acts on the device.
            EXPECT_EQ(entry.user_data, &device) << i;
            EXPECT_TRUE(entry.same_routine(device.actions[i])) << i;
        } else {
            EXPECT_EQ(entry.user_data, renderer.get()) << i;
            EXPECT_FALSE(entry.mapper) << i;
        }
    }
    EXPECT_EQ(renderer->actions[ZT_ACTION_DC_RGB32_IMAGE].routine<ZT_ACTION_DC_RGB32_IMAGE>(),
              &ZD_Standard_Draw_DC_RGB32_Image);
    EXPECT_EQ(renderer->current.buffer_depth(), 1);
    EXPECT_EQ(renderer->current.color_system(), ZT_COLOR_SYSTEM_DEFAULT);
    // Widens the clip by just under half a pixel, so accepted coordinates still round to a pixel
    // inside: with columns 0 to 11 the limit is 11.4999, which rounds to 11.
    EXPECT_EQ(renderer->current.clipping_fudge(),
              (ZT_Float_Rectangle{-0.4999f, 0.4999f, -0.4999f, 0.4999f}));
    EXPECT_EQ(buffer().width, 12);
    EXPECT_EQ(buffer().height, 8);
    EXPECT_EQ(buffer().format, ZT_Image::FORMAT_INDEX8);
    EXPECT_EQ(buffer_renderer().current_color_buffer.color_buffer(), &buffer());

    // Makes the next counted allocation fail; creating a renderer must then give null instead of a
    // half-built object.
    ZD_Allocation_Countdown = 1;
    EXPECT_EQ(ZD_Renderer(&device), nullptr);
}

TEST_F(BufferRendererTest, LinesCoverTheirRowsUpToTheUpperEnd) {
    struct Case {
        const char* what;
        std::vector<ZT_Point3D> points;
        Picture expected;
    };
    // Spans are open on the right and lines at their upper end, in either direction. "Flat leaning
    // left" from (10, 5) to (2, 7) covers columns 6 to 9 of row 5 and 2 to 5 of row 6, so neither
    // column 10 nor row 7 is written. "Steep" moves a third of a column per row: x is 2, 2.33,
    // 2.67, 3, 3.33, 3.67, which rounds to 2, 2, 3, 3, 3, 4. In "corner" the first segment stops
    // below row 3 and the second begins there, so the joint is neither missed nor drawn twice.
    const Case cases[] = {
        {"one point", {{3, 3, 0}}, Picture(8, "............")},
        {"horizontal",
         {{2, 5, 0}, {6, 5, 0}},
         {"............", "............", "..1111......", "............", "............",
          "............", "............", "............"}},
        {"horizontal backwards",
         {{6, 5, 0}, {2, 5, 0}},
         {"............", "............", "..1111......", "............", "............",
          "............", "............", "............"}},
        {"vertical",
         {{3, 1, 0}, {3, 4, 0}},
         {"............", "............", "............", "............", "...1........",
          "...1........", "...1........", "............"}},
        {"flat",
         {{0, 0, 0}, {10, 2, 0}},
         {"............", "............", "............", "............", "............",
          "............", ".....11111..", "11111......."}},
        {"flat leaning left",
         {{10, 5, 0}, {2, 7, 0}},
         {"............", "..1111......", "......1111..", "............", "............",
          "............", "............", "............"}},
        {"steep",
         {{2, 0, 0}, {4, 6, 0}},
         {"............", "............", "....1.......", "...1........", "...1........",
          "...1........", "..1.........", "..1........."}},
        {"corner",
         {{1, 1, 0}, {9, 3, 0}, {9, 6, 0}},
         {"............", "............", ".........1..", ".........1..", ".........1..",
          ".....1111...", ".1111.......", "............"}},
        {"rounded ends, halves to even",
         {{1.5f, 2.4f, 0}, {5.5f, 2.6f, 0}},  // (2, 2) to (6, 3): one row, 4 columns
         {"............", "............", "............", "............", "............",
          "..1111......", "............", "............"}},
        {"clipped on every side",
         {{-5, -3, 0}, {20, 9, 0}},
         {"............", "............", "............", "..........11", ".......111..",
          ".....11.....", "...11.......", ".11........."}},
        {"wholly outside", {{100, 100, 0}, {2e9f, -3e9f, 0}}, Picture(8, "............")},
    };
    // "Clipped on every side" climbs 12 rows over 25 columns and must keep the slope of the uncut
    // line: it meets row 0 at x 1.25 and row 4 at 9.58, so these rows start at columns 1 and 10,
    // and row 5 already starts beyond the buffer. The last case has a coordinate of -3e9, which no
    // 32-bit integer can hold.
    for (const Case& c : cases) {
        clear();
        polyline(c.points);
        EXPECT_EQ(picture(), c.expected) << c.what;
        EXPECT_TRUE(padding_clear()) << c.what;
    }
}

TEST_F(BufferRendererTest, WideAndDashedLinesFollowTheLineAttributes) {
    clear();
    ZT_Line_Rendition* line = rendition->w_line_rendition();
    line->pattern = 1;  // 8 pixels on, 8 off
    // Columns 0 to 7 fall in the "on" part of the pattern and 8 to 10 in the "off" part; column 11
    // is the open end of the line.
    polyline({{0, 1, 0}, {11, 1, 0}});
    line = rendition->w_line_rendition();
    // Back to solid, so that the second line tests the weight alone.
    line->pattern = 0;
    line->weight = 3;
    // The right end stays open for wide lines too: columns 2 to 8 are filled, not 9.
    polyline({{2, 5, 0}, {9, 5, 0}});
    // The wide line is a polygon from y 3.5 to 6.5 in the line colour, its corners rounded
    // (halves to even) to rows 4 and 6: rows 4 and 5.
    EXPECT_EQ(picture(), (Picture{"............", "............", "..1111111...", "..1111111...",
                                  "............", "............", "11111111....", "............"}));
    EXPECT_TRUE(padding_clear());
}

TEST_F(BufferRendererTest, TriangleStripsFillBetweenTheirEdges) {
    struct Case {
        const char* what;
        std::vector<ZT_Point3D> points;
        Picture expected;
    };
    // Edges are rounded per row and the right one is exclusive. In "flat bottom" row 2 runs from
    // 1.67 to 8.33, rounded to 2 and 8, which fills columns 2 to 7; row 4 runs from 3 to 7 and
    // fills 3 to 6. Row 7, the apex, stays empty. The "clipped" triangle still spans x -8.5 to
    // 18.5 at row 7, so it must fill the whole buffer without touching the padding.
    const Case cases[] = {
        {"flat bottom",
         {{1, 1, 0}, {9, 1, 0}, {5, 7, 0}},
         {"............", "....22......", "....22......", "...2222.....", "..222222....",
          "..222222....", ".22222222...", "............"}},
        {"two triangles meet without gaps",
         {{1, 1, 0}, {9, 1, 0}, {5, 7, 0}, {11, 7, 0}},
         {"............", "....2222222.", "....222222..", "...2222222..", "..22222222..",
          "..2222222...", ".22222222...", "............"}},
        {"one row", {{1, 3, 0}, {5, 3, 0}, {9, 3, 0}}, Picture(8, "............")},
        {"too few points", {{1, 1, 0}, {9, 1, 0}}, Picture(8, "............")},
        {"clipped",
         {{-20, -4, 0}, {30, -4, 0}, {5, 20, 0}},
         {"222222222222", "222222222222", "222222222222", "222222222222", "222222222222",
          "222222222222", "222222222222", "222222222222"}},
    };
    for (const Case& c : cases) {
        clear();
        strip(c.points);
        EXPECT_EQ(picture(), c.expected) << c.what;
        EXPECT_TRUE(padding_clear()) << c.what;
    }
}

TEST_F(BufferRendererTest, RectanglesAreClampedIntoTheClip) {
    clear();
    // The order is left, right, bottom, top, all inclusive. In this renderer the rectangle's own
    // right and top are inclusive as well, so top 2 fills row 2.
    rendition->set_hard_clip(2, 5, 1, 3);
    draw<ZT_ACTION_DC_RECTANGLE>(0, 100, -5, 2);  // rows 1 and 2, columns 2 to 5
    EXPECT_EQ(picture(), (Picture{"............", "............", "............", "............",
                                  "............", "..2222......", "..2222......", "............"}));
    draw<ZT_ACTION_DC_RECTANGLE>(7, 9, 0, 7);  // beside the clip: nothing
    EXPECT_TRUE(padding_clear());

    // Without the reset the next rectangle would still be cut to columns 2 to 5 and rows 1 to 3.
    rendition->reset_hard_clip();
    rendition->set_face_color_index(0x103);     // only the low byte is stored
    draw<ZT_ACTION_DC_RECTANGLE>(0, 11, 0, 7);  // the whole buffer, as one block
    EXPECT_EQ(picture(), Picture(8, "333333333333"));
}

TEST_F(BufferRendererTest, DotsOutsideTheBufferAreDropped) {
    clear();
    // The second dot rounds to (11, 7), the last pixel. The other four lie one pixel beyond the
    // left, right, top and bottom; one written at column 12 would land in padding or in the next
    // row, which the picture alone could miss.
    for (ZT_Point3D p : {ZT_Point3D(0, 0, 0), ZT_Point3D(11.4f, 7.4f, 0), ZT_Point3D(-1, 3, 0),
                         ZT_Point3D(12, 0, 0), ZT_Point3D(0, 8, 0), ZT_Point3D(0, -1, 0)}) {
        draw<ZT_ACTION_DC_DOT>(&p);
    }
    EXPECT_EQ(picture(), (Picture{"...........1", "............", "............", "............",
                                  "............", "............", "............", "1..........."}));
    EXPECT_TRUE(padding_clear());
}

TEST_F(BufferRendererTest, ImagesAreCopiedOrDitheredIntoTheBuffer) {
    clear();
    // 3 x 2 indexes at (10, 7): the third column lies beyond the buffer.
    const std::uint8_t indexes[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    const ZT_Point3D top_left(10, 7, 0), bottom_right(12, 6, 0);
    draw<ZT_ACTION_DC_INDEX8_IMAGE>(&top_left, &bottom_right, 4, indexes);
    // Pure green through the standard RGB32 routine: cube level 5 of green, index 40 + 30.
    const ZT_RGB32 green[2] = {ZT_RGB32(0, 255, 0), ZT_RGB32(0, 255, 0)};
    // The image begins one column left of the buffer, so its first pixel has to be skipped and the
    // second lands in column 0. Its row bytes are 8, two pixels of four bytes.
    const ZT_Point3D green_left(-1, 0, 0), green_right(0, 0, 0);
    draw<ZT_ACTION_DC_RGB32_IMAGE>(&green_left, &green_right, 8, green);
    EXPECT_EQ(picture(), (Picture{"..........12", "..........45", "............", "............",
                                  "............", "............", "............",
                                  std::string(1, static_cast<char>('0' + 70)) + "..........."}));
    EXPECT_TRUE(padding_clear());
}

TEST_F(BufferRendererTest, ReadImageCopiesAnAreaIntoANewImage) {
    for (int y = 0; y < 8; ++y) {
        // Every pixel gets its own value, so a wrong row or column shows up: (8, 7) holds 16 x 7 +
        // 8 = 120.
        for (int x = 0; x < 12; ++x) buffer().y_rows[y][x] = static_cast<std::uint8_t>(16 * y + x);
    }
    ZT_Image* image = nullptr;
    // Both corners are inclusive: columns 8 to 11 and rows 7 down to 5 make 4 x 3 pixels.
    const ZT_Point3D top_left(8, 7, 0), bottom_right(11, 5, 0);
    draw<ZT_ACTION_DC_READ_IMAGE>(&top_left, &bottom_right, &image);
    ASSERT_NE(image, nullptr);
    // The image handed back belongs to the caller. The holder releases it at the end of the test,
    // even though `image` is reused below.
    const ZT_Counted_Pointer<ZT_Image> held(image);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 3);
    EXPECT_EQ(image->row_bytes, 4);
    EXPECT_EQ(image->format, ZT_Image::FORMAT_INDEX8);
    EXPECT_EQ(image->origin.x, 8.0f);
    EXPECT_EQ(image->origin.y, 7.0f);
    // Rows are stored top first: row 7 starts at 120, row 6 at 104 and row 5 at 88.
    EXPECT_EQ(std::vector<std::uint8_t>(image->pixels, image->pixels + 12),
              (std::vector<std::uint8_t>{120, 121, 122, 123, 104, 105, 106, 107, 88, 89, 90, 91}));

    // Beyond the buffer's right edge and top the image reads 0.
    const ZT_Point3D over_left(10, 8, 0), over_right(13, 7, 0);
    draw<ZT_ACTION_DC_READ_IMAGE>(&over_left, &over_right, &image);
    ASSERT_NE(image, nullptr);
    const ZT_Counted_Pointer<ZT_Image> over(image);
    EXPECT_EQ(std::vector<std::uint8_t>(image->pixels, image->pixels + 8),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 122, 123, 0, 0}));

    const ZT_Point3D empty_right(7, 7, 0);  // right of the left edge: no area
    draw<ZT_ACTION_DC_READ_IMAGE>(&top_left, &empty_right, &image);
    // `image` still pointed at the previous result, so this shows that the routine stores null
    // itself when there is no area.
    EXPECT_EQ(image, nullptr);
    ZD_Allocation_Countdown = 1;
    draw<ZT_ACTION_DC_READ_IMAGE>(&top_left, &bottom_right, &image);
    EXPECT_EQ(image, nullptr);
}

TEST_F(BufferRendererTest, UpdateShowsTheBufferOnTheDevice) {
    clear();
    // Marks the top left and bottom right pixels, which must come out first and last in the
    // captured image; a flipped picture would fail.
    buffer().y_rows[7][0] = 9;
    buffer().y_rows[0][11] = 8;
    renderer->update();
    ASSERT_EQ(device.images.size(), 1u);
    const CapturedImage& shown = device.images[0];
    EXPECT_EQ(shown.entry, ZT_ACTION_DC_INDEX8_IMAGE);
    EXPECT_EQ(corners(shown), "0 7 11 0");
    EXPECT_EQ(shown.pixels.front(), 9u);
    EXPECT_EQ(shown.pixels.back(), 8u);
}

TEST_F(BufferRendererTest, UpdateAreaPassesTheAreaInParentAndBufferTerms) {
    // Replaced before the second renderer is made, because that renderer takes this entry from its
    // parent.
    device.actions[ZT_ACTION_DISPLAY_FRAME_BUFFER].set<ZT_ACTION_DISPLAY_FRAME_BUFFER>(
        &device, &record_display);
    std::unique_ptr<ZT_Renderer> placed(ZD_Renderer(&device));
    placed->requested.set_window_origin({100, 40});
    placed->requested.set_window_size({10, 20});
    placed->establish();
    // Left, right, bottom, top in the child's own coordinates. The parent sees them shifted by the
    // origin: x 100 to 109 and y 40 to 44.
    placed->update_area({0, 9, 0, 4});
    ASSERT_EQ(buffer_calls.displayed.size(), 1u);
    const BufferCalls::Display& shown = buffer_calls.displayed[0];
    EXPECT_EQ(shown.top_left.x, 100.0f);
    EXPECT_EQ(shown.top_left.y, 44.0f);
    EXPECT_EQ(shown.bottom_right.x, 109.0f);
    EXPECT_EQ(shown.bottom_right.y, 40.0f);
    EXPECT_EQ(shown.buffer, static_cast<ZT_Buffer_Renderer&>(*placed).frame_buffer.get());
    EXPECT_EQ(shown.column, 0);
    // The buffer position counts rows from the top: with 20 rows, the area's top row 4 is row 20 -
    // 1 - 4 = 15.
    EXPECT_EQ(shown.row, 15);
}

TEST_F(BufferRendererTest, EstablishRenewsItsOwnBufferAndKeepsTheOwners) {
    device.actions[ZT_ACTION_DESTROY_FRAME_BUFFER].set<ZT_ACTION_DESTROY_FRAME_BUFFER>(
        &device, &record_destroy);
    std::unique_ptr<ZT_Renderer> owned(ZD_Renderer(&device));
    auto& buffered = static_cast<ZT_Buffer_Renderer&>(*owned);
    EXPECT_FALSE(buffered.frame_buffer);
    buffered.requested.set_window_size({12, 8});
    buffered.establish();
    const ZT_Frame_Buffer* first = buffered.frame_buffer.get();
    ASSERT_NE(first, nullptr);

    buffered.requested.set_window_size({20, 10});
    // A new size needs a new buffer, and the old one must go back through the destroy entry
    // exactly once.
    buffered.establish();
    ASSERT_TRUE(buffered.frame_buffer);
    EXPECT_EQ(buffered.frame_buffer->width, 20);
    EXPECT_EQ(buffered.frame_buffer->height, 10);
    EXPECT_EQ(buffer_calls.destroyed, (std::vector<const ZT_Frame_Buffer*>{first}));

    // The owner's buffer: drawn into, kept across establish, never destroyed while held.
    const ZT_Frame_Buffer* second = buffered.frame_buffer.get();
    const ZT_Counted_Pointer<ZT_Frame_Buffer> mine(
        new ZT_Frame_Buffer(20, 10, ZT_Image::FORMAT_INDEX8));
    buffered.requested_color_buffer.set_color_buffer(mine.get());
    buffered.establish();
    // The second call changes nothing that was requested, so it must neither replace the buffer
    // nor take another reference.
    buffered.establish();
    EXPECT_EQ(buffered.frame_buffer.get(), mine.get());
    // One reference is `mine`, the other belongs to the renderer.
    EXPECT_EQ(mine->refcount, 2);
    const ZT_Rendition in_mine(owned.get());
    const ZT_Point3D dot(3, 4, 0);
    ZD_Draw<ZT_ACTION_DC_DOT>(owned->actions[ZT_ACTION_DC_DOT], in_mine, &dot);
    // This rendition sets no colour, so the expected byte is the low byte of its default line
    // index.
    EXPECT_EQ(mine->y_rows[4][3], static_cast<std::uint8_t>(in_mine.line().color.index));
    owned.reset();
    EXPECT_EQ(mine->refcount, 1);
    // `second` was destroyed when the owner's buffer took its place. `mine` is missing from the
    // list because the renderer gave up its reference without calling the destroy entry.
    EXPECT_EQ(buffer_calls.destroyed, (std::vector<const ZT_Frame_Buffer*>{first, second}));
}

TEST_F(BufferRendererTest, WithoutABufferNothingIsDrawnOrShown) {
    device.actions[ZT_ACTION_DISPLAY_FRAME_BUFFER].set<ZT_ACTION_DISPLAY_FRAME_BUFFER>(
        &device, &record_display);
    // Stands for a device that cannot supply a buffer; establish must cope with the null result.
    device.actions[ZT_ACTION_CREATE_FRAME_BUFFER].set<ZT_ACTION_CREATE_FRAME_BUFFER>(
        &device, &create_nothing);
    std::unique_ptr<ZT_Renderer> bare(ZD_Renderer(&device));
    bare->requested.set_window_size({12, 8});
    bare->establish();
    EXPECT_FALSE(static_cast<ZT_Buffer_Renderer&>(*bare).frame_buffer);
    const ZT_Rendition drawing(bare.get());
    const ZT_Point3D points[3] = {{0, 0, 0}, {5, 5, 0}, {9, 0, 0}};
    // These draws have no result to compare: the test is that each returns without touching the
    // missing buffer.
    ZD_Draw<ZT_ACTION_DC_POLYLINE>(bare->actions[ZT_ACTION_DC_POLYLINE], drawing, 3, points);
    ZD_Draw<ZT_ACTION_DC_POLYTRIANGLE>(bare->actions[ZT_ACTION_DC_POLYTRIANGLE], drawing, 3,
                                       points);
    ZD_Draw<ZT_ACTION_DC_RECTANGLE>(bare->actions[ZT_ACTION_DC_RECTANGLE], drawing, 0, 11, 0, 7);
    ZD_Draw<ZT_ACTION_DC_DOT>(bare->actions[ZT_ACTION_DC_DOT], drawing, points);
    bare->update();
    // With no buffer, update must not call the display entry at all.
    EXPECT_TRUE(buffer_calls.displayed.empty());
}

}  // namespace
}  // namespace zt_test
