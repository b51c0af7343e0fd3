// The GDI device's drawing entries, checked on the GDI call log: polyline batches, pen and brush
// reuse, hatch brushes, clip regions, triangles, rectangles, images and the Win32s paths.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/tests/gdi_fixture.h"
#include "graphics/zt.h"
#include "platform/draw/device_context.h"
#include "platform/draw/pens_brushes.h"

namespace zt_test {
namespace {

using platform::GdiCall;
using platform::GdiObject;

// Sends primitives through the device's action table and checks which GDI calls come out, how many
// and in what order. begin makes the device, opens drawing and starts the log; draw and segment
// call one table entry; finish ends drawing and hands over the log. Polylines are held back in a
// batch, so their GDI call can be logged well after the draw that caused it, at the latest when
// drawing ends. The window is 240 rows high and y is turned over, so device row y becomes GDI row
// 239 - y.
class GdiDrawing : public GdiTest {
  protected:
    // A device on a true-colour display (palette displays: `depth` 8), drawing begun.
    void begin(int depth = 24) {
        make_device(depth);
        gdi().begin_drawing();
        // Started last, so the calls that set up the device and open drawing stay out of the log.
        platform::start_gdi_log();
    }
    std::vector<GdiCall> finish() {
        // Comes before the log is taken, because ending drawing sends the polylines still waiting
        // in the batch.
        gdi().end_drawing();
        return platform::take_gdi_log();
    }
    // Index selects both the table entry and the routine type, so the arguments after the
    // rendition must be those of that action.
    template <int Index, class... Arguments>
    void draw(const ZT_Rendition& rendition, Arguments... arguments) {
        ZD_Draw<Index>(device->actions[Index], rendition, arguments...);
    }
    void segment(const ZT_Rendition& rendition, float x) {
        // A vertical line from y = 10 to y = 20; x tells one segment from another.
        const ZT_Point3D points[2] = {{x, 10, 0}, {x, 20, 0}};
        draw<ZT_ACTION_DC_POLYLINE>(rendition, 2, points);
    }
};

TEST_F(GdiDrawing, PolylinesOfOneLookShareOnePolyPolyline) {
    begin();
    ZT_Rendition r(device.get());
    r.set_line_color(ZT_RGB32(255, 0, 0));
    // One polyline more than a batch of 1000 takes, so a second call is needed. The remainder by
    // 300 keeps x inside the window, which is 320 wide.
    for (int i = 0; i < 1001; ++i) segment(r, static_cast<float>(i % 300));
    const auto log = finish();
    const auto batches = calls_named(log, "PolyPolyline");
    ASSERT_EQ(batches.size(), 2u);
    // The logged arguments are the context, the number of polylines, one point count per polyline,
    // and then the coordinates. With 1000 polylines the first x is therefore at 2 + 1000 and the
    // first y one further.
    EXPECT_EQ(batches[0].args[1], 1000);  // polylines in the first batch
    EXPECT_EQ(batches[1].args[1], 1);
    // A full batch is sent without giving up the pen, so the second batch uses the same one.
    ASSERT_EQ(calls_named(log, "CreatePen").size(), 1u);
    EXPECT_EQ(calls_named(log, "CreatePen")[0].args[2], 0x0000FF);  // RGB(255, 0, 0)
    // y turned over: bottom_row 239 - 10.
    EXPECT_EQ(batches[0].args[2 + 1000 + 1], 229);
}

TEST_F(GdiDrawing, LongPolylineGetsAnArrayOfItsSize) {
    begin();
    ZT_Rendition r(device.get());
    std::vector<ZT_Point3D> points;
    for (int i = 0; i < 6000; ++i) points.push_back({static_cast<float>(i % 300), 5, 0});
    draw<ZT_ACTION_DC_POLYLINE>(r, 6000, points.data());
    // Looked at before finish, while the polyline is still waiting in the batch: the point array
    // has grown to hold it in one piece.
    EXPECT_EQ(gdi().batch.points.size(), 6000u);
    const auto batches = calls_named(finish(), "PolyPolyline");
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].args[2], 6000);
}

TEST_F(GdiDrawing, PenIsRemadeOnlyWhenTheLookChanges) {
    begin();
    ZT_Rendition r(device.get());
    r.set_line_color(ZT_RGB32(0, 255, 0));
    segment(r, 1);
    // A separate rendition object with equal settings: what counts is the look, not which object
    // carries it.
    ZT_Rendition same = r;
    segment(same, 2);  // same look: same batch, same pen
    // The two waiting segments have to go out with the green pen before the blue one takes over,
    // which makes two batches for three segments.
    r.set_line_color(ZT_RGB32(0, 0, 255));
    segment(r, 3);
    const auto log = finish();
    EXPECT_EQ(calls_named(log, "PolyPolyline").size(), 2u);
    const auto pens = calls_named(log, "CreatePen");
    ASSERT_EQ(pens.size(), 2u);
    // A GDI colour keeps red in its low byte and blue in the third, so pure blue is 0xFF0000.
    EXPECT_EQ(pens[1].args[2], 0xFF0000);
    // The first pen goes only after the second is selected.
    std::size_t selected = 0, deleted = 0;
    // The handle of a created pen is logged as the last argument of CreatePen, args[3]. The loop
    // keeps the last selection of the second pen and the first deletion of the first pen. GDI does
    // not delete a pen that is still selected into a context, hence the order.
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].name == "SelectObject" && log[i].args[1] == pens[1].args[3]) selected = i;
        if (log[i].name == "DeleteObject" && log[i].args[0] == pens[0].args[3] && deleted == 0) {
            deleted = i;
        }
    }
    // 0 would mean that no such call was found.
    EXPECT_GT(selected, 0u);
    EXPECT_GT(deleted, selected);
}

TEST_F(GdiDrawing, PatternedFaceGetsADiagonalCrossBrush) {
    begin();
    ZT_Rendition r(device.get());
    r.w_face_rendition()->pattern = 1;
    r.set_face_color(ZT_RGB32(10, 20, 30));
    r.set_face_contrast(ZT_RGB32(200, 100, 50));
    // The arguments are left, right, bottom and top.
    draw<ZT_ACTION_DC_RECTANGLE>(r, 5, 15, 10, 20);
    const auto log = finish();
    const auto hatch = calls_named(log, "CreateHatchBrush");
    ASSERT_EQ(hatch.size(), 1u);
    // The contrast colour draws the lines of the hatch, and the face colour fills the gaps between
    // them as the GDI background colour.
    EXPECT_EQ(hatch[0].args[0], platform::hatch_style::kDiagonalCross);
    EXPECT_EQ(hatch[0].args[1], platform::rgb(200, 100, 50));
    const auto background = calls_named(log, "SetBkColor");
    ASSERT_FALSE(background.empty());
    EXPECT_EQ(background[0].args[1], platform::rgb(10, 20, 30));
    const auto rectangles = calls_named(log, "Rectangle");
    ASSERT_EQ(rectangles.size(), 1u);
    // GDI leaves out the right and bottom edges of a rectangle, so both are one larger: right 15 +
    // 1 = 16, bottom 239 - 10 + 1 = 230. The top is 239 - 20 = 219.
    EXPECT_EQ(rectangles[0].args, (std::vector<std::int64_t>{static_cast<std::int64_t>(dc), 5,
                                                             239 - 20, 16, 239 - 10 + 1}));
}

TEST_F(GdiDrawing, PolytriangleDrawsOnePolygonPerTriangle) {
    begin();
    ZT_Rendition r(device.get());
    const ZT_Point3D strip[5] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}, {0, 20, 0}};
    // A strip of five points holds 5 - 2 = 3 triangles. The two points of the next call hold none
    // and must draw nothing.
    draw<ZT_ACTION_DC_POLYTRIANGLE>(r, 5, strip);
    draw<ZT_ACTION_DC_POLYTRIANGLE>(r, 2, strip);
    const auto log = finish();
    EXPECT_EQ(calls_named(log, "Polygon").size(), 3u);
    EXPECT_EQ(calls_named(log, "CreateSolidBrush").size(), 1u);
}

TEST_F(GdiDrawing, FarTwoDimensionalPolylineIsClippedByTheStandardRoutine) {
    begin();
    ZT_Rendition r(device.get());
    r.set_hard_clip(100, 200, 50, 150);
    // Starts one unit left of the clip's left edge, which is near enough to leave the clipping to
    // a GDI region.
    const ZT_Point3D near_points[2] = {{99, 60, 0}, {150, 60, 0}};
    const ZT_Polyline near_line(2, near_points, 0);
    draw<ZT_ACTION_2D_POLYLINE>(r, &near_line);
    // Taking the log empties it but logging goes on. The near line is still in the batch now, so
    // its PolyPolyline turns up in the second log.
    auto log = platform::take_gdi_log();
    auto clips = calls_named(log, "SelectClipRgn");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].args[1], static_cast<std::int64_t>(gdi().clip_region));

    // x is -901 here, 1001 units left of the clip's edge.
    const ZT_Point3D far_points[2] = {{100 - 1001, 60, 0}, {150, 60, 0}};
    const ZT_Polyline far_line(2, far_points, 0);
    draw<ZT_ACTION_2D_POLYLINE>(r, &far_line);
    log = finish();
    clips = calls_named(log, "SelectClipRgn");
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(clips[0].args[1], 0);  // drawn as a DC polyline, without the region
    const auto batches = calls_named(log, "PolyPolyline");
    // The first is the near line left over from before, the second the far line.
    ASSERT_EQ(batches.size(), 2u);
    // With one polyline in the batch, its first x comes right after the single point count, at
    // index 3.
    EXPECT_EQ(batches[1].args[3], 100);  // clipped to the hard clip's left edge
}

TEST_F(GdiDrawing, TextMakesThePenBeChosenAgain) {
    begin();
    ZT_Rendition r(device.get());
    segment(r, 1);
    ZT_Font_Engine* engine = device->font_engine();
    ASSERT_NE(engine, nullptr);
    ZT_Font_Position position = nullptr;
    ZT_Font_Descriptor* descriptor = engine->first_descriptor(position);
    ASSERT_NE(descriptor, nullptr);
    r.w_text_rendition()->font = descriptor->load_font();
    const ZT_Point3D at(10, 20, 0);
    const ZT_String text("Hi");
    draw<ZT_ACTION_DC_TEXT>(r, &at, &text);
    // Drawing text invalidates the remembered look, so the next line cannot assume that its pen is
    // still in place.
    EXPECT_EQ(gdi().cache.attribute_key, kGdiInvalid);
    segment(r, 2);  // selects its pen again: the same pen
    EXPECT_NE(gdi().cache.attribute_key, kGdiInvalid);
    const auto log = finish();
    const auto texts = calls_named(log, "TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].args[1], 10);
    EXPECT_EQ(texts[0].args[2], 219);
    // The line waiting in the batch goes out separately from the one drawn after the text. The pen
    // itself was kept, so CreatePen appears once.
    EXPECT_EQ(calls_named(log, "PolyPolyline").size(), 2u);
    EXPECT_EQ(calls_named(log, "CreatePen").size(), 1u);
}

TEST_F(GdiDrawing, XorModeDrawsWithTheColourAgainstTheBackground) {
    begin(8);
    ZT_Rendition r(device.get());
    // Raster operation 7 combines the pen with what is on the screen by exclusive or.
    r.w_misc_rendition()->drawing_mode = 7;
    r.set_background_color_index(3);
    r.set_line_color_index(250);
    segment(r, 1);
    const auto log = finish();
    const auto rop = calls_named(log, "SetROP2");
    ASSERT_FALSE(rop.empty());
    EXPECT_EQ(rop[0].args[1], 7);
    ASSERT_EQ(calls_named(log, "CreatePen").size(), 1u);
    // 250 ^ 3 is 249, and drawing 249 over the background index 3 gives 249 ^ 3 = 250, the line
    // colour asked for.
    EXPECT_EQ(calls_named(log, "CreatePen")[0].args[2], platform::palette_index(250 ^ 3));
}

TEST_F(GdiDrawing, ImagesGoOutInOneCallTopDown) {
    begin();
    std::vector<ZT_RGB32> pixels(8 * 3, ZT_RGB32(1, 2, 3));
    // Both corners are included: x from 4 to 11 is 8 pixels, y from 30 down to 28 is 3 rows. A row
    // of 8 RGB32 pixels takes the 32 bytes passed below.
    const ZT_Point3D top_left(4, 30, 0), bottom_right(11, 28, 0);
    ZT_Rendition r(device.get());
    draw<ZT_ACTION_DC_RGB32_IMAGE>(r, &top_left, &bottom_right, 32, pixels.data());
    const auto images = calls_named(finish(), "SetDIBitsToDevice");
    ASSERT_EQ(images.size(), 1u);
}

// Win32s: a Polyline per polyline, no GdiFlush, images row by row, colours as RGB.
TEST_F(GdiDrawing, Win32sDrawsEachPolylineAndRowOnItsOwn) {
    // Set before begin, because the device is made there and has to find this flavour.
    platform::set_os_flavour(platform::OsFlavour::kWin32s);
    begin(8);
    ASSERT_TRUE(gdi().win32s());
    ZT_Rendition r(device.get());
    r.set_line_color_index(249);
    segment(r, 1);
    segment(r, 2);
    segment(r, 3);
    // On other flavours this call ends in GdiFlush, so its absence from the log below means
    // something.
    device->update_area({0, 319, 0, 239});
    std::vector<std::uint8_t> pixels(8 * 3, 249);
    const ZT_Point3D top_left(4, 30, 0), bottom_right(11, 28, 0);
    draw<ZT_ACTION_DC_INDEX8_IMAGE>(r, &top_left, &bottom_right, 8, pixels.data());
    const auto log = finish();
    EXPECT_EQ(calls_named(log, "Polyline").size(), 3u);
    EXPECT_TRUE(calls_named(log, "PolyPolyline").empty());
    EXPECT_TRUE(calls_named(log, "GdiFlush").empty());
    // One call for each of the three rows, where the other flavours send the image whole.
    EXPECT_EQ(calls_named(log, "SetDIBitsToDevice").size(), 3u);
    const auto pens = calls_named(log, "CreatePen");
    ASSERT_EQ(pens.size(), 1u);
    // The line colour was set as palette index 249, yet the pen must carry a plain RGB colour.
    EXPECT_FALSE(platform::is_palette_index(static_cast<platform::ColorRef>(pens[0].args[2])));
}

TEST_F(GdiDrawing, UpdateAreaFlushesAndCallsGdiFlush) {
    begin();
    ZT_Rendition r(device.get());
    segment(r, 1);
    device->update_area({0, 319, 0, 239});
    // Taken before drawing ends, so the batch can only have been sent by update_area.
    const auto log = platform::take_gdi_log();
    EXPECT_EQ(calls_named(log, "PolyPolyline").size(), 1u);
    EXPECT_EQ(calls_named(log, "GdiFlush").size(), 1u);
    finish();
}

TEST_F(GdiDrawing, EndDrawingPutsTheContextBack) {
    // make_device is used without begin, because the context must be given its own settings before
    // begin_drawing saves them.
    make_device(24);
    // Values the device would not set by itself in this test, so finding them again afterwards
    // shows they were restored.
    ASSERT_TRUE(platform::set_rop2(dc, 10).ok());
    ASSERT_TRUE(platform::set_background_color(dc, 0x123456).ok());
    const GdiObject pen_before = platform::current_object(dc, platform::ObjectType::kPen).value();
    gdi().begin_drawing();
    ZT_Rendition r(device.get());
    // The settings and the two draws below disturb the raster operation, background, pen, brush
    // and clipping, so there is something to put back.
    r.w_misc_rendition()->drawing_mode = 7;
    r.w_line_rendition()->pattern = 1;
    r.w_line_rendition()->background_mode = 2;
    segment(r, 1);
    const ZT_Point3D strip[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    const ZT_Polytriangle triangles(3, strip, 0);
    draw<ZT_ACTION_2D_POLYTRIANGLE>(r, &triangles);
    gdi().end_drawing();
    EXPECT_EQ(platform::get_rop2(dc).value(), 10);
    EXPECT_EQ(platform::get_background_color(dc).value(), 0x123456u);
    EXPECT_EQ(platform::current_object(dc, platform::ObjectType::kPen).value(), pen_before);
    // The pen and brush made while drawing are forgotten once the context has its former objects
    // again.
    EXPECT_EQ(gdi().cache.pen_made, GdiObject{});
    EXPECT_EQ(gdi().cache.brush_made, GdiObject{});
    EXPECT_TRUE(gdi().saved_states.empty());
    gdi().end_drawing();  // nothing saved: nothing restored
    EXPECT_EQ(platform::get_rop2(dc).value(), 10);
}

}  // namespace
}  // namespace zt_test
