// The test scene: lines, wide dashed lines, polygons with holes, Gouraud triangles, markers and
// ellipses drawn through the built-in renderer's entries into its 8-bit buffer. The picture is
// written as a PNG under the build tree (TEST_SCENE_OUTPUT) and compared, pixel by pixel, with
// the checked-in golden picture (TEST_SCENE_GOLDEN); graphics/README.md tells how to look at it
// and how to make a new golden picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/buffer_renderer.h"
#include "graphics/tests/image_capture.h"
#include "graphics/tests/png_file.h"
#include "graphics/tests/test_scene.h"
#include "graphics/zt.h"

namespace zt_test {
namespace {

class TestScene : public ::testing::Test {
  protected:
    void SetUp() override {
        device.requested.set_palette(scene_palette());
        establish_window(device, 0, 0, kSceneWidth, kSceneHeight);
        renderer.reset(ZD_Renderer(&device));
        ASSERT_NE(renderer, nullptr);
        renderer->requested.set_window_size({kSceneWidth, kSceneHeight});
        renderer->establish();
        ASSERT_TRUE(buffer_renderer().frame_buffer);
    }

    ZT_Buffer_Renderer& buffer_renderer() const {
        return static_cast<ZT_Buffer_Renderer&>(*renderer);
    }
    void draw_scene() const { draw_test_scene(renderer.get()); }

    Recording recording;
    CaptureDevice device{recording};
    std::unique_ptr<ZT_Renderer> renderer;
};

TEST_F(TestScene, MatchesTheGoldenPicture) {
    draw_scene();
    const ZT_Frame_Buffer& buffer = *buffer_renderer().frame_buffer;
    const ZT_Palette& palette = renderer->current.palette();
    ASSERT_EQ(write_palette_png(TEST_SCENE_OUTPUT, buffer, palette), "");

    // What was written decodes to what was drawn.
    const RgbPicture drawn = rgb_of(buffer, palette);
    RgbPicture written;
    ASSERT_EQ(read_png(TEST_SCENE_OUTPUT, written), "");
    EXPECT_EQ(written.rgb, drawn.rgb);

    RgbPicture golden;
    ASSERT_EQ(read_png(TEST_SCENE_GOLDEN, golden), "")
        << "no golden picture: look at " << TEST_SCENE_OUTPUT << " and copy it to "
        << TEST_SCENE_GOLDEN;
    ASSERT_EQ(golden.width, kSceneWidth);
    ASSERT_EQ(golden.height, kSceneHeight);
    int differing = 0;
    for (std::size_t i = 0; i < drawn.rgb.size(); i += 3) {
        if (drawn.rgb[i] != golden.rgb[i] || drawn.rgb[i + 1] != golden.rgb[i + 1] ||
            drawn.rgb[i + 2] != golden.rgb[i + 2]) {
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels differ from the golden picture; see " << TEST_SCENE_OUTPUT;
}

}  // namespace
}  // namespace zt_test
