// Renditions: sharing after setters, colours from RGB and from indexes, the hard clip, the
// screen matrix against values computed here, the marker stroke and line face, and the
// remapped rendition of a call through an entry with a mapper.
#include <gtest/gtest.h>

#include "graphics/tests/recording_device.h"
#include "graphics/zt.h"

namespace zt_test {
namespace {

// A 640 x 480 device whose palette holds red at 1, green at 2 and blue at 3.
class RenditionTest : public ::testing::Test {
  protected:
    // The palette and depth are requested before the window is established, so that they are
    // current when a test constructs its first rendition. The depth of 16 bits gives the device
    // depth range of 0 to 65535 that the matrix tests count on.
    void SetUp() override {
        ZT_Palette palette;
        palette.set_color(1, ZT_RGB32(255, 0, 0));
        palette.set_color(2, ZT_RGB32(0, 255, 0));
        palette.set_color(3, ZT_RGB32(0, 0, 255));
        device.requested.set_palette(palette);
        device.requested.set_buffer_depth(16);
        establish_window(device, 0, 0, 640, 480);
    }

    Recording recording;
    RecordingDevice device{recording};
};

TEST_F(RenditionTest, SettingACopysLineColourClonesOnlyTheNetAndLineRenditions) {
    ZT_Rendition first(&device);
    first.set_line_color_index(1);
    // Addresses are kept because equal values would not show whether an object was cloned. A copy
    // shares its sub-renditions with the original until a setter writes to one. The setter then
    // replaces the net rendition and that one sub-rendition, and the others stay shared.
    const ZT_Net_Rendition* net = &first.net();
    const int line_serial = first.line().serial;
    ZT_Rendition copy = first;
    copy.set_line_color_index(2);

    EXPECT_EQ(&first.net(), net);
    EXPECT_EQ(first.line().color.index, 1);
    EXPECT_EQ(first.line().serial, line_serial);
    EXPECT_NE(&copy.net(), net);
    EXPECT_NE(&copy.line(), &first.line());
    EXPECT_EQ(copy.line().color.index, 2);
    EXPECT_EQ(&copy.transform(), &first.transform());
    EXPECT_EQ(&copy.face(), &first.face());
    EXPECT_EQ(&copy.marker(), &first.marker());
    EXPECT_EQ(&copy.text(), &first.text());
    EXPECT_EQ(&copy.misc(), &first.misc());
}

TEST_F(RenditionTest, SettingOnASoleHolderKeepsTheObjectsAndRenewsSerials) {
    ZT_Rendition rendition(&device);
    const ZT_Net_Rendition* net = &rendition.net();
    const ZT_Face_Rendition* face = &rendition.face();
    // The serials are read out as numbers because a sole holder is changed in place, so the
    // pointers show the new serials afterwards.
    const int net_serial = net->serial, face_serial = face->serial;
    rendition.set_face_color(ZT_RGB32(0, 0, 250));
    EXPECT_EQ(&rendition.net(), net);
    EXPECT_EQ(&rendition.face(), face);
    EXPECT_GT(net->serial, net_serial);
    EXPECT_GT(face->serial, net->serial);  // outer first, then the sub-rendition
    EXPECT_GT(face_serial, 0);
}

TEST_F(RenditionTest, ColoursTakeTheirIndexOrColourFromTheCurrentPalette) {
    ZT_Rendition rendition(&device);
    rendition.set_line_color(ZT_RGB32(0, 255, 0));
    EXPECT_EQ(rendition.line().color.index, 2);
    // No palette entry holds this colour. Red at index 1 is the closest, so it supplies the index,
    // while the requested RGB value is kept.
    rendition.set_text_color(ZT_RGB32(200, 30, 20));
    EXPECT_EQ(rendition.text().color.index, 1);
    EXPECT_EQ(rendition.text().color.color, ZT_RGB32(200, 30, 20));
    rendition.set_background_color_index(3);
    EXPECT_EQ(rendition.misc().background_color.color, ZT_RGB32(0, 0, 255));
    rendition.set_face_contrast_color_index(1);
    EXPECT_EQ(rendition.face().contrast_color.color, ZT_RGB32(255, 0, 0));
    EXPECT_EQ(rendition.face().color.index, -1);  // untouched

    Recording other_recording;
    RecordingDevice bare(other_recording);  // no colour in use
    establish_window(bare, 0, 0, 10, 10);
    ZT_Rendition plain(&bare);
    // With no colour in use there is nothing to match, so the index stays -1 and the RGB value
    // alone describes the colour.
    plain.set_face_color(ZT_RGB32(1, 2, 3));
    EXPECT_EQ(plain.face().color.index, -1);
    EXPECT_EQ(plain.face().color.color, ZT_RGB32(1, 2, 3));
}

TEST_F(RenditionTest, MarkerColoursReachTheDefaultStrokeOfANewRendition) {
    ZT_Rendition rendition(&device);
    ASSERT_NE(rendition.marker().stroke.get(), nullptr);
    const ZT_Line_Rendition* stroke = rendition.marker().stroke.get();
    ZT_Rendition copy = rendition;
    // The marker's colour lives in its stroke, which the copy still shares with the original. The
    // setter therefore has to clone the stroke as well as the marker rendition, or the original's
    // stroke would change too.
    copy.set_marker_color_index(3);
    EXPECT_EQ(copy.marker().stroke->color.index, 3);
    EXPECT_EQ(rendition.marker().stroke.get(), stroke);
    EXPECT_EQ(stroke->color.index, -1);
    copy.set_marker_color(ZT_RGB32(250, 5, 5));
    EXPECT_EQ(copy.marker().stroke->color.index, 1);
}

TEST_F(RenditionTest, HardClipIsClampedRestrictedAndReset) {
    ZT_Rendition rendition(&device);
    EXPECT_EQ(rendition.transform().hard_clip, (ZT_Int_Rectangle{0, 639, 0, 479}));
    rendition.set_hard_clip(-100, 5000, -100, 5000);
    EXPECT_EQ(rendition.transform().hard_clip, (ZT_Int_Rectangle{0, 639, 0, 479}));
    rendition.restrict_hard_clip(100, 200, 100, 200);
    EXPECT_EQ(rendition.transform().hard_clip, (ZT_Int_Rectangle{100, 200, 100, 200}));
    // The x ranges 100 to 200 and 300 to 400 do not meet. The lower bound becomes max(100, 300) =
    // 300 and the upper bound is not left below it, so one column remains instead of an inverted
    // range. In y the intersection is the old 100 to 200.
    rendition.restrict_hard_clip(300, 400, 0, 479);
    EXPECT_EQ(rendition.transform().hard_clip, (ZT_Int_Rectangle{300, 300, 100, 200}));
    rendition.set_hard_clip({50, 10, 7, 8});  // order is not checked
    EXPECT_EQ(rendition.transform().hard_clip, (ZT_Int_Rectangle{50, 10, 7, 8}));
    rendition.reset_hard_clip();
    EXPECT_EQ(rendition.transform().hard_clip, (ZT_Int_Rectangle{0, 639, 0, 479}));
}

// The device position of p through the default camera and the screen transform of the given
// half sizes, centre and depth scale, computed step by step.
ZT_Point3D expected_device(const ZT_Point3D& p, float sx, float sy, float cx, float cy, float sz,
                           float tz) {
    // For p = (1, -1, 5) w is 2, so the projected point is (0.5, -0.5) with depth 0.2 * 5 / 2 =
    // 0.5. With the 640 x 480 window's half sizes of 239.5, centre (319.5, 239.5) and the 16-bit
    // depth scale this gives x = 439.25, y = 119.75 and z = 63896.625.
    const double w = 1.0 + 0.2 * p.z;  // the default perspective: distance 5
    return ZT_Point3D(static_cast<float>(p.x / w * sx + cx), static_cast<float>(p.y / w * sy + cy),
                      static_cast<float>(0.2 * p.z / w * sz + tz));
}

void expect_device_position(const ZT_Rendition& rendition, const ZT_Point3D& p,
                            const ZT_Point3D& expected) {
    ZT_Point3D q;
    rendition.transform().object_to_device.transform(p, q, nullptr);
    EXPECT_NEAR(q.x, expected.x, 1e-3);
    EXPECT_NEAR(q.y, expected.y, 1e-3);
    // Floats just below 65536 are about 0.004 apart, so the tolerance of x and y would be finer
    // than one step of z.
    EXPECT_NEAR(q.z, expected.z, 2e-2);
}

TEST_F(RenditionTest, ScreenMatrixKeepsTheCameraAspectAndMapsDepth) {
    const ZT_Rendition rendition(&device);
    // 640 x 480 window: wa = 479 / 639 < 1 = ca, so sx shrinks to keep the square field.
    const float sy = 479 * 0.5f, sx = 639 * 0.5f * (479.0f / 639.0f);
    const float zmax = 65535.0f, sz = zmax * 0.05f, tz = zmax - sz;  // 3276.75 and 62258.25
    for (const ZT_Point3D& p :
         {ZT_Point3D(0, 0, 0), ZT_Point3D(1, -1, 5), ZT_Point3D(0.5f, 0.25f, -2)}) {
        expect_device_position(rendition, p, expected_device(p, sx, sy, 319.5f, 239.5f, sz, tz));
    }
    ZT_Point3D q;
    rendition.transform().screen_matrix.transform(ZT_Point3D(0, 0, 1), q, nullptr);
    EXPECT_FLOAT_EQ(q.z, 65535.0f);
    rendition.transform().screen_matrix.transform(ZT_Point3D(0, 0, 0), q, nullptr);
    EXPECT_FLOAT_EQ(q.z, 62258.25f);
}

TEST_F(RenditionTest, ScreenDepthByBufferDepthAndProjection) {
    struct Case {
        int depth;
        bool parallel;
        float z0, z1;  // device z of normalised depth 0 and 1
    };
    const float sy = 479 * 0.5f;
    const float z24 = 16777215.0f;
    // With 1 bit the depth runs from 0 to 10 times the half height, 2395. With 24 bits and
    // perspective it takes the top thousandth of the range. With 8 bits and a parallel projection
    // it starts in the middle at 127.5 and spans an eighth of 255, ending at 159.375.
    const Case cases[] = {
        {1, false, 0.0f, sy * 10.0f},
        {24, false, z24 - z24 * 0.001f, z24},
        {8, true, 255 * 0.5f, 255 * 0.5f + 255 * 0.125f},
    };
    for (const Case& c : cases) {
        Recording r;
        RecordingDevice other(r);
        other.requested.set_buffer_depth(c.depth);
        establish_window(other, 0, 0, 640, 480);
        ZT_Rendition rendition(&other);
        if (c.parallel) {
            auto* camera = new ZT_Camera_Data;
            camera->projection_kind = ZT_Camera_Data::PROJECTION_PARALLEL;
            rendition.set_camera(ZT_Camera(camera));
            rendition.set_viewport(rendition.transform().viewport);  // recomputes the screen
        }
        ZT_Point3D q;
        rendition.transform().screen_matrix.transform(ZT_Point3D(0, 0, 0), q, nullptr);
        EXPECT_FLOAT_EQ(q.z, c.z0) << c.depth;
        rendition.transform().screen_matrix.transform(ZT_Point3D(0, 0, 1), q, nullptr);
        EXPECT_FLOAT_EQ(q.z, c.z1) << c.depth;
        EXPECT_EQ(rendition.transform().depth_enabled, c.depth > 1 ? -1 : 0);
    }
}

TEST_F(RenditionTest, WideWindowShrinksTheFieldToASquareInTheMiddle) {
    Recording r;
    RecordingDevice wide(r);
    establish_window(wide, 0, 0, 201, 101);  // extent 0..200 x 0..100: twice as wide as high
    const ZT_Rendition rendition(&wide);
    ZT_Point3D left, right;
    const ZT_Matrix& screen = rendition.transform().screen_matrix;
    // Height limits the field: the half size is 50 in both directions around the centre (100, 50).
    // So -1 and 1 land on 50 and 150 in x, leaving 50 columns free on either side, and on 0 and
    // 100 in y.
    screen.transform(ZT_Point3D(-1, -1, 0), left, nullptr);
    screen.transform(ZT_Point3D(1, 1, 0), right, nullptr);
    EXPECT_FLOAT_EQ(left.x, 50.0f);
    EXPECT_FLOAT_EQ(right.x, 150.0f);
    EXPECT_FLOAT_EQ(left.y, 0.0f);
    EXPECT_FLOAT_EQ(right.y, 100.0f);
}

TEST_F(RenditionTest, ViewportAndModellingMatrixKeepTheDeviceMatricesConsistent) {
    ZT_Rendition rendition(&device);
    rendition.set_hard_clip(10, 20, 10, 20);
    rendition.set_viewport({0, 99, 0, 99});
    EXPECT_EQ(rendition.transform().hard_clip, (ZT_Int_Rectangle{10, 20, 10, 20}));
    ZT_Matrix shift;
    shift.translate(0.5f, 0.0f, 0.0f);
    rendition.set_modelling_matrix(shift);
    // Window aspect 479/639 against the square camera: the 99 x 99 viewport's sx shrinks too.
    const float sy = 49.5f, sx = 49.5f * (479.0f / 639.0f);
    const float sz = 65535.0f * 0.05f;
    const ZT_Point3D p(0.25f, 0.5f, 1.0f);
    ZT_Point3D q;
    rendition.transform().object_to_device.transform(p, q, nullptr);
    // The modelling matrix acts before the camera, so p.x becomes 0.25 + 0.5 = 0.75 before the
    // division by w = 1.2. That gives y = 0.5 / 1.2 * 49.5 + 49.5 = 70.125 and an x of about
    // 72.69.
    const ZT_Point3D moved(0.75f, 0.5f, 1.0f);
    const ZT_Point3D expected = expected_device(moved, sx, sy, 49.5f, 49.5f, sz, 65535.0f - sz);
    EXPECT_NEAR(q.x, expected.x, 1e-3);
    EXPECT_NEAR(q.y, expected.y, 1e-3);
}

TEST_F(RenditionTest, MarkerStrokeAndLineFace) {
    ZT_Rendition rendition(&device);
    rendition.use_marker_stroke();
    EXPECT_EQ(rendition.net().line.get(), rendition.marker().stroke.get());
    const ZT_Net_Rendition* net = &rendition.net();
    ZT_Rendition holder = rendition;  // shared: a clone would show
    // The line already is the marker's stroke, so a second call has to return without asking for
    // write access, which would clone the shared net rendition.
    rendition.use_marker_stroke();
    EXPECT_EQ(&rendition.net(), net);

    rendition.set_line_color_index(1);  // red
    // use_line_face creates the line's face from its current colour with pattern 0, keeps it in
    // the line rendition and makes it the face of the net rendition too.
    rendition.use_line_face();
    const ZT_Face_Rendition* line_face = rendition.line().line_face.get();
    ASSERT_NE(line_face, nullptr);
    EXPECT_EQ(rendition.net().face.get(), line_face);
    EXPECT_EQ(line_face->color.index, 1);
    EXPECT_EQ(line_face->pattern, 0);
    rendition.set_line_color_index(2);  // green
    // An existing face is kept as it is. ensure_line_face does not follow the line's change to
    // green, so code that wants the new colour cannot rely on it.
    rendition.ensure_line_face();
    EXPECT_EQ(rendition.line().line_face.get(), line_face);
    EXPECT_EQ(line_face->color.index, 1);  // the face stays red
    EXPECT_EQ(line_face->color.color, ZT_RGB32(255, 0, 0));
    ZT_Rendition copy = rendition;
    copy.set_line_color_index(3);  // clones the line rendition, which shares the face
    EXPECT_NE(&copy.line(), &rendition.line());
    EXPECT_EQ(copy.line().line_face.get(), line_face);
}

TEST_F(RenditionTest, RemappedRenditionTranslatesFourIndexesOnACopy) {
    ZT_Rendition rendition(&device);
    rendition.set_face_color_index(7);
    rendition.set_face_contrast_color_index(8);
    rendition.set_line_color_index(7);
    rendition.set_marker_color_index(9);
    rendition.set_text_color_index(9);
    ZT_Color_Mapper mapper;
    // The map is the identity apart from three indexes with distinct targets, so a result below
    // shows which index it came from. Text has index 9 too but is not translated, while the
    // marker's 9 becomes 202.
    for (int i = 0; i < 256; ++i) mapper.map[i] = i;
    mapper.map[7] = 200, mapper.map[8] = 201, mapper.map[9] = 202;

    const ZT_Rendition remapped = ZD_Remapped_Rendition(rendition, mapper);
    EXPECT_EQ(remapped.face().color.index, 200);
    EXPECT_EQ(remapped.face().contrast_color.index, 201);
    EXPECT_EQ(remapped.line().color.index, 200);
    EXPECT_EQ(remapped.marker().stroke->color.index, 202);
    EXPECT_EQ(remapped.text().color.index, 9);
    EXPECT_EQ(rendition.face().color.index, 7);
    EXPECT_EQ(rendition.face().contrast_color.index, 8);
    EXPECT_EQ(rendition.line().color.index, 7);
    EXPECT_EQ(rendition.marker().stroke->color.index, 9);

    // Colours without an index keep their RGB value and stay without one.
    Recording r;
    RecordingDevice bare(r);
    establish_window(bare, 0, 0, 4, 4);
    ZT_Rendition unindexed(&bare);
    unindexed.set_line_color(ZT_RGB32(9, 8, 7));
    // An index of -1 has to be passed over, since it lies outside the map's entries 0 to 255.
    const ZT_Rendition kept = ZD_Remapped_Rendition(unindexed, mapper);
    EXPECT_EQ(kept.line().color.index, -1);
    EXPECT_EQ(kept.line().color.color, ZT_RGB32(9, 8, 7));
}

}  // namespace
}  // namespace zt_test
