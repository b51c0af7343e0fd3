// The render-data initialisation of a drawing: the records, lights, scenes and finishes it
// builds, the lights' data brought to the current version or read from an older light's
// attributes, older cameras as views, the icon scale of a drawing whose lights came before its
// preferences, and a second run that changes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "render/data/finishes.h"
#include "render/data/lights.h"
#include "render/data/pref_records_state.h"
#include "render/data/rdata.h"
#include "render/data/render_config.h"
#include "render/data/render_records.h"
#include "render/data/scenes.h"
#include "render/data/tests/light_fixture.h"

namespace {

// The index counts from the -3 item as 0. In the spot light's data below, 1001 is item 1, the
// inner 1002:{ is item 8 and the flag word 672 is item 9.
constexpr int kLightFlagItem = 9;

// Older data is built through the host's own INSERT of block files written to the test folder,
// then cmd_convert_old_blocks is run over it. That command refuses a second run, so each test that
// wants a conversion first calls rnd_reset_lists, directly or through forget_preferences.
class RenderDataInitTest : public LightFixture {
  protected:
    // The preference record erased and the lists emptied, as in a drawing made before it.
    static void forget_preferences() {
        HostName entity[2] = {}, set[2] = {};
        // An ASSERT in a helper leaves only the helper, not the test that called it. The search
        // also hands back a selection set, which has to be released once the entity name is known.
        ASSERT_NE(rrec_find(1, entity, set), 0);
        qel_ssrelease(set);
        ASSERT_EQ(qel_entdel(entity), RTNORM);
        // Erasing the record changes only the drawing. Without this reset the command would still
        // take the data as set up and return RTFAULT.
        rnd_reset_lists();
    }

    // A block of the older shading program beside the drawing, for INSERT to read: one
    // attribute definition a tag, in order.
    void write_attribute_block(const char* file, const std::vector<const char*>& tags) {
        // The stream closes when the function returns, so the file is complete before INSERT reads
        // it.
        std::ofstream block(dir_.path(file));
        block << R"({"format": "quill-drawing", "version": 1, "entities": [)";
        // Each definition gets its own handle, counted up from 20, so the 14 tags of the spot
        // light take 20 to 33. The comma goes before every entry but the first, which keeps the
        // list valid JSON.
        for (std::size_t n = 0; n < tags.size(); ++n) {
            block << (n > 0 ? "," : "") << R"({"handle": ")" << 20 + n
                  << R"(", "groups": [[0, "ATTDEF"], [8, "0"], [10, [0, 0, 0]], [40, 0.1], [1, ""], )"
                  << R"([2, ")" << tags[n] << R"("], [3, ")" << tags[n] << R"("], [70, 0]]})";
        }
        block << "]}\n";
    }
    // The camera: its name, target, lens, clipping offsets, twist, view mode, "aspect height".
    void write_camera_block() {
        // The order of the ten tags is a contract with insert_camera, which answers them by
        // position and not by name.
        write_attribute_block("CAMERA.qdw", {"NAME", "TX", "TY", "TZ", "LENS", "FRONT", "BACK",
                                             "TWIST", "MODE", "SHAPE"});
        dir_.leave("CAMERA.qdw");
    }
    // The spot light, replacing the fixture's: its 14 attributes.
    void write_older_spot_block() {
        // The test that inserts this block gives 14 values in this same order, so moving a tag
        // here shifts the values behind it.
        write_attribute_block("SH_SPOT.qdw",
                              {"SNAME", "GNAME", "LAX", "LAY", "LAZ", "INTENSITY", "COLOR", "ZSIZE",
                               "BIASMIN", "BIASMAX", "CONEAN", "CONEDE", "BEAMDI", "LFXYZ"});
    }
    // The shot: the object's kind and name and the shot's name.
    void write_shot_block() {
        write_attribute_block("SHOT.qdw", {"KIND", "OBJECT", "SHOT"});
        dir_.leave("SHOT.qdw");
    }

    // The kind is "C" for a camera or "L" for a light. Shots that share a shot name are gathered
    // into one scene.
    static void insert_shot(const char* kind, const char* object, const char* shot) {
        const double origin[3] = {0, 0, 0};
        // The arguments are pairs of type and value closed by 0. After the point come the X scale,
        // the Y scale and the rotation, then one answer for each attribute in the order of the
        // block's definitions.
        qel_command(RV_STRING, "_.INSERT", RV_STRING, "SHOT", RV_POINT3D, origin, RV_REAL, 1.0,
                    RV_REAL, 1.0, RV_REAL, 0.0, RV_STRING, kind, RV_STRING, object, RV_STRING,
                    shot, 0);
    }

    // The one target text answers TX, TY and TZ alike, so "2" means the point (2, 2, 2).
    static void insert_camera(const double* position, const char* name, const char* target) {
        qel_command(RV_STRING, "_.INSERT", RV_STRING, "CAMERA", RV_POINT3D, position, RV_REAL,
                    1.0, RV_REAL, 1.0, RV_REAL, 0.0, RV_STRING, name, RV_STRING, target,
                    RV_STRING, target, RV_STRING, target, RV_STRING, "35", RV_STRING, "0",
                    RV_STRING, "0", RV_STRING, "0", RV_STRING, "1", RV_STRING, "1.3 8.0", 0);
    }

    // The false makes xd_item_rw read the item; true would write it. EXPECT is used because
    // gtest's ASSERT macros cannot stand in a function that returns a value.
    static int light_flags(const HostName* reference) {
        QelItem* data = qel_entgetx(reference, rnd_app_names());
        PrefValue flags;
        EXPECT_EQ(xd_item_rw(data, kLightFlagItem, &flags, false), RTNORM);
        qel_freelist(data);
        return flags.int16;
    }
};

// The scene list opens with an entry whose text is empty, and the none-entry after it is empty
// too. An empty drawing therefore shows two items and not one.
TEST_F(RenderDataInitTest, AnEmptyDrawingGetsTheDefaultsNoLightTheNoneSceneAndTheGlobalFinish) {
    EXPECT_EQ(light_names(), "");
    const QelItem* scenes = scene_state().list;
    ASSERT_NE(scenes, nullptr);
    ASSERT_NE(scenes->next, nullptr);
    EXPECT_STREQ(scenes->value.string, "");
    EXPECT_STREQ(scenes->next->value.string, "");
    EXPECT_EQ(scenes->next->next, nullptr) << "the none-entry alone";
    EXPECT_NE(fin_global(), nullptr);
    HostName entity[2] = {}, set[2] = {};
    EXPECT_NE(rrec_find(1, entity, set), 0) << "the preference record";
    qel_ssrelease(set);
    EXPECT_EQ(tbl_exists("STYLE", "UMBREL"), 1);
}

TEST_F(RenderDataInitTest, ASecondRunPrintsThatTheDataIsSetUpAndChangesNothing) {
    const double position[3] = {0, 0, 5}, target[3] = {0, 0, 0};
    insert_light("OVERHEAD", "LATE", position, target);
    // A value unlike the fixture's scale of 2, so that a scale applied again from the drawing
    // would show.
    pref_settings().icon_scale = 3.0;
    const std::string before = light_names();
    // Called only to drop the text gathered so far, so that the next call returns the command's
    // message alone.
    output();
    EXPECT_EQ(cmd_convert_old_blocks(nullptr), RTFAULT);
    EXPECT_EQ(output(), std::string(rnd_message(97, 4)) + "\n");
    EXPECT_EQ(light_names(), before);
    EXPECT_EQ(pref_settings().icon_scale, 3.0) << "nothing applied again";
}

// The setting is put to 1 after the light is inserted at 2, so the 2 found afterwards can only
// come from the light's own X scale.
TEST_F(RenderDataInitTest, WithoutPreferencesTheFirstLightsXScaleBecomesTheIconScale) {
    const double position[3] = {1, 2, 5}, target[3] = {1, 2, 0};
    insert_light("OVERHEAD", "FIRST", position, target);  // at the fixture's icon scale 2
    forget_preferences();
    pref_settings().icon_scale = 1.0;
    EXPECT_EQ(cmd_convert_old_blocks(nullptr), RTEMPTY);
    EXPECT_EQ(light_names(), "FIRST");
    EXPECT_DOUBLE_EQ(pref_settings().icon_scale, 2.0);
    PrefValue scale;
    // Item 13 of the new preference record holds the icon scale, so the value has reached the
    // drawing as well as the settings in memory.
    ASSERT_EQ(pref_get(13, &scale), RTNORM);
    EXPECT_DOUBLE_EQ(scale.real, 2.0);
}

TEST_F(RenderDataInitTest, LightDataOfVersionZeroTakesTheAttenuationModeAndVersionOne) {
    const double position[3] = {0, 0, 5}, target[3] = {0, 0, 0};
    const HostName light = insert_light("OVERHEAD", "OLD", position, target);
    HostName reference[2] = {light, 0};
    QelItem* data = qel_entgetx(reference, rnd_app_names());
    PrefValue flags;
    flags.int16 = 0x5C;  // version 0, bits 2-4 and 6 set, no attenuation
    // This writes into the list in memory only; qel_entmod is what stores the list in the drawing.
    ASSERT_EQ(xd_item_rw(data, kLightFlagItem, &flags, true), RTNORM);
    ASSERT_EQ(qel_entmod(data), RTNORM);
    qel_freelist(data);
    // The preference record stays this time, which shows that the light data is upgraded even when
    // preferences exist.
    rnd_reset_lists();
    EXPECT_EQ(cmd_convert_old_blocks(nullptr), RTEMPTY);
    // Version 1 (bit 9), bit 5, the default mode's inverse distance (bits 7-8 = 1).
    EXPECT_EQ(light_flags(reference), 0x200 | 0x20 | 0x80);
    EXPECT_EQ(light_names(), "OLD");
}

// The name is stored in capitals, and LAX, LAY and LAZ become the 1011 point (1, 2, 0), which is
// not the insertion point (4, 4, 6). ZSIZE "256.7" loses its fraction and becomes 256.
TEST_F(RenderDataInitTest, AnOlderSpotLightsAttributesBecomeItsLightData) {
    write_older_spot_block();
    const double position[3] = {4, 4, 6};
    qel_command(RV_STRING, "_.INSERT", RV_STRING, "SH_SPOT", RV_POINT3D, position, RV_REAL, 1.0,
                RV_REAL, 1.0, RV_REAL, 0.0, RV_STRING, "spot1", RV_STRING, "", RV_STRING, "1",
                RV_STRING, "2", RV_STRING, "0", RV_STRING, "3.5", RV_STRING, "1,0.5,0.25",
                RV_STRING, "256.7", RV_STRING, "", RV_STRING, "", RV_STRING, "30", RV_STRING, "5",
                RV_STRING, "0.5", RV_STRING, "4,4,6", 0);
    forget_preferences();
    EXPECT_EQ(cmd_convert_old_blocks(nullptr), RTEMPTY);
    ASSERT_EQ(light_names(), "SPOT1");
    HostName reference[2] = {};
    ASSERT_EQ(qel_handletoentity(light_handle("SPOT1").c_str(), reference), RTNORM);
    QelItem* data = qel_entgetx(reference, rnd_app_names());
    EXPECT_EQ(describe(gtval(-3, data)),
              "-3 1001:LUC_RENDER 1002:{ 1070:0 1000:SPOT1 1011:1,2,0 1041:3.5 1010:1,0.5,0.25 "
              "1002:{ 1070:672 1070:256 1040:30 1040:5 1040:0.5 1002:} 1002:}");
    qel_freelist(data);
}

// The names are matched without regard to case: the shots say "left" and "right" while the lights
// are LEFT and RIGHT.
TEST_F(RenderDataInitTest, AShotOfACameraAndTwoLightsBecomesOneSceneWithThatViewAndTwoHandles) {
    write_camera_block();
    write_shot_block();
    const double eye[3] = {0, -5, 5}, target[3] = {0, 0, 0};
    insert_camera(eye, "cam", "0");
    insert_light("OVERHEAD", "LEFT", eye, target);
    insert_light("DIRECT", "RIGHT", eye, target);
    insert_shot("C", "cam", "FRONT");
    insert_shot("L", "left", "FRONT");
    insert_shot("L", "right", "FRONT");
    rnd_reset_lists();
    EXPECT_EQ(cmd_convert_old_blocks(nullptr), RTEMPTY);
    HostName set[2] = {};
    EXPECT_EQ(blk_select_inserts("SHOT", set), 0) << "the shot references are erased";
    ASSERT_EQ(scene_select("FRONT"), 1);
    const QelItem* data = scene_state().data;
    EXPECT_STREQ(scene_view_name(data), "CAM");
    EXPECT_EQ(scene_light_mode(data), 0);
    std::string handles;
    // The light handles start at item 8 and run on as 1005 items, so the first item of another
    // type ends the list. The const_cast only satisfies rrec_item's parameter; nothing is written.
    for (const QelItem* item = rrec_item(const_cast<QelItem*>(data), 8);
         item != nullptr && item->type == 1005; item = item->next) {
        handles += std::string(item->value.string) + " ";
    }
    EXPECT_EQ(handles, light_handle("RIGHT") + " " + light_handle("LEFT") + " ")
        << "the shots read from the last";
}

// The direction is position minus target: (2, 3, 7) - (2, 2, 2) = (0, 1, 5). The second camera
// would give a zero direction, so its target is lowered by one to (5, 5, 4), which makes the
// direction (0, 0, 1).
TEST_F(RenderDataInitTest, ACameraBecomesANamedViewAndAnUnsafeNameLeavesItUnnamed) {
    write_camera_block();
    const double first[3] = {2, 3, 7}, second[3] = {5, 5, 5};
    insert_camera(first, "cam1", "2");      // its target (2, 2, 2)
    insert_camera(second, "A;B \"C", "5");  // its target is its position
    HostName set[2] = {};
    // The 1 says that references were found and is no count, as two cameras stand in the drawing.
    ASSERT_EQ(blk_select_inserts("CAMERA", set), 1);
    qel_ssrelease(set);
    forget_preferences();
    EXPECT_EQ(cmd_convert_old_blocks(nullptr), RTEMPTY);
    const std::string printed = output();
    EXPECT_NE(printed.find(rnd_message(97, 14)), std::string::npos) << printed;
    EXPECT_EQ(blk_select_inserts("CAMERA", set), 0) << "the camera references are erased";

    struct Expected {
        const char* name;
        double target[3];
        double direction[3];
    };
    const Expected views[] = {{"CAM1", {2, 2, 2}, {0, 1, 5}}, {"NAME__ME", {5, 5, 4}, {0, 0, 1}}};
    for (const Expected& view : views) {
        QelItem* record = qel_tablefind("VIEW", view.name, 0);
        ASSERT_NE(record, nullptr) << view.name;
        // Group 12 is a view's target and group 11 its direction. Both pointers lead into the
        // record, so they are read before it is freed.
        const QelItem* target = gtval(12, record);
        const QelItem* direction = gtval(11, record);
        ASSERT_NE(target, nullptr);
        ASSERT_NE(direction, nullptr);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(target->value.point[axis], view.target[axis], 1e-9) << view.name;
            EXPECT_NEAR(direction->value.point[axis], view.direction[axis], 1e-9) << view.name;
        }
        qel_freelist(record);
    }
    // No view named TEMPVIEW may be left behind by the conversion.
    EXPECT_EQ(qel_tablefind("VIEW", "TEMPVIEW", 0), nullptr);
}

}  // namespace

namespace {

// The configuration record takes a copy of DWGNAME at the first set-up of a drawing and keeps
// the name it holds on later ones.
TEST_F(RenderDataInitTest, TheConfigurationRecordKeepsTheFirstDrawingName) {
    RenderConfigRecord record{nullptr, 0, 0};
    ASSERT_EQ(rcfg_record(), nullptr) << "no configuration is loaded in these tests";
    // The configuration is given a record on this test's stack, so the pointer has to be null
    // again before the test returns.
    rcfg_record() = &record;
    forget_preferences();
    EXPECT_EQ(cmd_convert_old_blocks(nullptr), RTEMPTY);
    ASSERT_NE(record.drawing_name, nullptr);
    const std::string first = record.drawing_name;
    EXPECT_EQ(first, sysvar_text("DWGNAME"));
    EXPECT_FALSE(first.empty());
    char* kept = record.drawing_name;
    forget_preferences();
    EXPECT_EQ(cmd_convert_old_blocks(nullptr), RTEMPTY);
    // Two char pointers are compared by address here, so a fresh copy of the same name would fail
    // the test.
    EXPECT_EQ(record.drawing_name, kept) << "a name held is kept";
    rcfg_forget_drawing();
    EXPECT_EQ(record.drawing_name, nullptr);
    rcfg_record() = nullptr;
}

}  // namespace
