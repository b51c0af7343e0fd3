// Loading a scene from the drawing of the host stand-in: its view (named or current) and its
// lights by light mode; the crop window in pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/data/lights.h"
#include "render/data/rdata.h"
#include "render/data/scenes.h"
#include "render/data/tests/light_fixture.h"
#include "render/pipeline/render_view.h"
#include "render/pipeline/stats.h"

namespace {

// Loads scenes through rset_load_scene and checks what it leaves in the shared light table and
// render view, and what it prints. A test sets host variables or inserts blocks, builds a scene
// with make_scene, loads it, then reads the results. A missing light or view is reported and the
// load goes on, whereas an unknown scene or a block that is no light ends in RTFAULT. The last
// test calls crop_to_pixels directly, without a scene.
class SceneSetupTest : public LightFixture {
  protected:
    // The light table, view and statistics are reached through free functions and not held by the
    // fixture, so they would outlive the test. The crop test counts every statistics item and
    // needs an empty list at its start.
    void TearDown() override {
        rset_free_tables();
        stats_reset();
        LightFixture::TearDown();
    }

    // A scene of `mode` listing the handles, with the view `view`.
    static void make_scene(const char* name, int mode, std::initializer_list<std::string> handles,
                           const char* view = "") {
        // Opens two groups, an outer one with the scene's name and view and an inner one with the
        // light mode. Both stay open so that the handles can go into the inner one.
        QelItem* data = qel_buildlist(-3, 1001, "LUC_RENDER", 1002, "{", 1070, 0, 1000, name, 1000,
                                      view, 1002, "{", 1070, mode, RTEMPTY);
        QelItem* last = data;
        while (last->next != nullptr) last = last->next;
        // `last` must stay the tail: each call builds a single item, so one step forward reaches
        // the end again.
        for (const std::string& handle : handles) {
            last = last->next = qel_buildlist(1005, handle.c_str(), RTEMPTY);
        }
        last->next = qel_buildlist(1002, "}", 1002, "}", RTEMPTY);
        scene_make(data);
    }
    // There is no range check, so assert the table's count before indexing.
    static const SceneLightRec& light(int index) { return scene_light_table().lights[index]; }
};

// GONE's handle is read while the light exists, and the light is deleted before the scene is made,
// so the scene lists a handle that leads nowhere. The load still succeeds and the entry keeps its
// place at index 1.
TEST_F(SceneSetupTest, ListedLightsAndAMissingOne) {
    const double position[3] = {0, 0, 5}, target[3] = {1, 0, 0};
    insert_light("SH_SPOT", "SPOT", position, target);
    const std::string spot = light_handle("SPOT");
    insert_light("OVERHEAD", "GONE", position, target);
    const std::string gone = light_handle("GONE");
    ASSERT_TRUE(light_select("GONE", false));
    ASSERT_EQ(light_delete_current(), RTNORM);
    make_scene("LISTED", kSceneListedLights, {spot, gone});
    output();
    ASSERT_EQ(rset_load_scene("LISTED"), RTNORM);
    EXPECT_NE(output().find("The light of handle " + gone + " is missing."), std::string::npos);
    const SceneLightTable& table = scene_light_table();
    ASSERT_EQ(table.count, 2);
    EXPECT_STREQ(table.scene, "LISTED");
    EXPECT_STREQ(light(0).name, "SPOT");
    EXPECT_STREQ(light(0).kind, "SPOT");
    EXPECT_EQ(light(0).intensity, 1.0);
    EXPECT_EQ(light(0).flags, 672);
    EXPECT_EQ(light(0).cone_angle, 22.5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(light(0).position[i], position[i], 1e-12);
        EXPECT_EQ(light(0).target[i], target[i]);
    }
    EXPECT_EQ(light(1).intensity, 0.0) << "the missing light renders without light";
    EXPECT_STREQ(light(1).kind, "Parallel");
}

// Nothing is inserted here: unlike one missing light among others, a list in a drawing with no
// light at all is a fault.
TEST_F(SceneSetupTest, ListedLightsInADrawingWithoutLightsStop) {
    make_scene("NOLIGHT", kSceneListedLights, {"4F"});
    output();
    EXPECT_EQ(rset_load_scene("NOLIGHT"), RTFAULT);
    EXPECT_NE(output().find("The scene names lights, but the drawing has none."),
              std::string::npos);
}

// A listed light whose reference carries no light data, or is no light block, stops the set-up.
TEST_F(SceneSetupTest, ReferencesThatAreNoLightsStop) {
    make_scene("ALL", kSceneAllLights, {});
    struct Case {
        const char* block;
        const char* message;
    };
    const Case cases[] = {{"DIRECT", "The light BARE at 0.0000,0.0000,0.0000 has no data."},
                          {"LUC_RENDER", "The light BARE is of an unknown kind."}};
    for (const Case& c : cases) {
        // Drops the BARE entry of the previous case, so that the load meets the current block
        // alone.
        rnd_reset_lists();
        cmd_convert_old_blocks(nullptr);
        const double origin[3] = {0, 0, 0};
        qel_command(RV_STRING, "_.INSERT", RV_STRING, c.block, RV_POINT3D, origin, RV_REAL, 1.0,
                    RV_REAL, 1.0, RV_REAL, 0.0, RV_STRING, "", 0);
        HostName reference[2] = {};
        qel_lastentity(reference);
        QelItem* data = qel_entget(reference);
        // The handle string lies in `data`, so it is used before that list is freed.
        light_list_add("BARE", gtval(5, data)->value.string);
        qel_freelist(data);
        output();
        EXPECT_EQ(rset_load_scene("ALL"), RTFAULT) << c.block;
        const std::string printed = output();
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        EXPECT_NE(printed.find("put_light_in_lightab() failed"), std::string::npos);
        qel_entdel(reference);
    }
}

TEST_F(SceneSetupTest, AllLightsOrTheViewersOne) {
    set_variable("VIEWMODE", "1");
    set_variable("TARGET", "(1 2 3)");
    set_variable("VIEWDIR", "(0 -6 0)");
    make_scene("ALL", kSceneAllLights, {});
    ASSERT_EQ(rset_load_scene("ALL"), RTNORM);
    ASSERT_EQ(scene_light_table().count, 1) << "no lights: one from the viewer";
    EXPECT_STREQ(light(0).name, "DIRECTED");
    EXPECT_STREQ(light(0).kind, "DIRECTED");
    // The eye is TARGET + VIEWDIR = (1, 2, 3) + (0, -6, 0) = (1, -4, 3), and the viewer's light
    // stands there. The eye distance checked below is the length 6 with a minus sign.
    const double eye[3] = {1, -4, 3}, target[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(light(0).position[i], eye[i], 1e-12);
        EXPECT_NEAR(light(0).target[i], target[i], 1e-12);
        EXPECT_NEAR(render_view().eye[i], eye[i], 1e-12);
    }
    EXPECT_EQ(render_view().perspective, 1);
    EXPECT_EQ(render_view().eye_distance, -6.0);

    const double position[3] = {0, 0, 5}, aim[3] = {0, 0, 0};
    insert_light("DIRECT", "SUN", position, aim);
    insert_light("OVERHEAD", "BULB", position, aim);
    // The same scene again, now with two lights: a count of 2 and not 3 shows that the table is
    // rebuilt and the viewer's light left out.
    ASSERT_EQ(rset_load_scene("ALL"), RTNORM);
    ASSERT_EQ(scene_light_table().count, 2);
    EXPECT_STREQ(light(0).name, "BULB");
    EXPECT_STREQ(light(0).kind, "");
    EXPECT_STREQ(light(1).kind, "DIRECTED");
    EXPECT_EQ(scene_light_table().order[1], 1);
}

TEST_F(SceneSetupTest, TheNamedViewOrTheCurrentOne) {
    set_variable("VIEWMODE", "0");
    set_variable("VIEWCTR", "(2 3 0)");
    set_variable("VIEWDIR", "(0 0 5)");
    set_variable("VIEWSIZE", "4.0");
    set_variable("LENSLENGTH", "35.0");
    qel_command(RV_STRING, "_.VIEW", RV_STRING, "_SAVE", RV_STRING, "TOP", 0);
    // The view was saved with centre (2, 3) and lens 35; changing both afterwards lets the checks
    // tell the saved view from the current one.
    set_variable("VIEWCTR", "(0 0 0)");
    set_variable("LENSLENGTH", "50.0");
    make_scene("NAMED", kSceneNoLights, {}, "TOP");
    make_scene("LOST", kSceneNoLights, {}, "NOVIEW");
    ASSERT_EQ(rset_load_scene("NAMED"), RTNORM);
    const RenderView& view = render_view();
    EXPECT_EQ(view.lens, 35.0);
    EXPECT_EQ(view.view_size, 4.0);
    EXPECT_NEAR(view.aspect, 640.0 / 480.0, 1e-12);
    // The view looks straight down, so its centre gives the target's x and y, and the eye is the
    // target plus (0, 0, 5).
    const double target[3] = {2, 3, 0}, eye[3] = {2, 3, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(view.target[i], target[i], 1e-12) << "moved by the view's centre";
        EXPECT_NEAR(view.eye[i], eye[i], 1e-12);
    }
    output();
    ASSERT_EQ(rset_load_scene("LOST"), RTNORM);
    EXPECT_NE(output().find("There is no view NOVIEW."), std::string::npos);
    EXPECT_EQ(render_view().lens, 50.0) << "the current view instead";
    EXPECT_EQ(render_view().target[0], 0.0);
    EXPECT_EQ(rset_load_scene("NOSUCH"), RTFAULT);
}

TEST_F(SceneSetupTest, TheCropWindowInPixels) {
    set_variable("VIEWCTR", "(5 4 0)");
    set_variable("VIEWSIZE", "8.0");
    RenderView view;
    view.view_size = 8.0;
    const CropWindow crop{{{9, 8, 0}, {1, 0, 0}}};
    int pixels[4];
    // The view is 8 units high on 80 rows and 8 × 1.25 = 10 wide on 100 columns, so 10 pixels a
    // unit; centred at (5, 4) it starts at (0, 0). The corners come in reverse order, yet the
    // result is left, top, right, bottom: x 1 and 9 give 10 and 90, and with rows counted from the
    // top, y 8 gives 0 and y 0 gives 80.
    crop_to_pixels(crop, view, 100, 80, 1.25, pixels);
    EXPECT_EQ(pixels[0], 10);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[2], 90);
    EXPECT_EQ(pixels[3], 80);
    const CropWindow centred{{{5.04, 4.04, 0}, {3, 2, 0}}};
    crop_to_pixels(centred, view, 100, 80, 1.25, pixels);
    EXPECT_EQ(pixels[0], 30);
    EXPECT_EQ(pixels[1], 40);  // 80 - (0.04 + 4) × 10 rounded
    EXPECT_EQ(pixels[2], 50);
    EXPECT_EQ(pixels[3], 60);
    // Each crop adds its two corners to the statistics, beside the image's size.
    int items = 0;
    for (const StatsItem* item = stats_state().items; item != nullptr; item = item->next) {
        EXPECT_EQ(item->key, kStatsImageKey);
        ++items;
    }
    EXPECT_EQ(items, 4);
}

}  // namespace
