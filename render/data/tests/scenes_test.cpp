// Scenes in a drawing of the host stand-in: the list with its none-entry, selection, creation and
// deletion, names, and the preferences' current scene.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/data/rdata.h"
#include "render/data/render_records.h"
#include "render/data/scenes.h"
#include "render/data/tests/light_fixture.h"

namespace {

// Runs the scene calls against a drawing and compares what they leave in scene_state(), the shared
// record of the scene list, the current pair and the selected scene's data. Scenes are made from
// result-buffer lists passed to scene_make, and small readers turn the shared state and the stored
// preference into strings for comparison. Each test depends on the order of its calls, since
// making, deleting and selecting all move the current scene. One test also rebuilds the list from
// the drawing's records, and another carries the current scene to the preferences and back.
class ScenesTest : public LightFixture {
  protected:
    // A scene named `name` whose view is `view`, taking every light.
    static QelItem* make(const char* name, const char* view = "") {
        QelItem* data = qel_buildlist(-3, 1001, "LUC_RENDER", 1002, "{", 1070, 0, 1000, name, 1000,
                                      view, 1002, "{", 1070, 1, 1002, "}", 1002, "}", RTEMPTY);
        return scene_make(data);
    }
    static std::string scene_names() {
        std::string names;
        // The list alternates name and record items, so the walk goes two at a time and stops at a
        // name without a partner. An empty list gives "", while the none-entry alone gives "[]",
        // so the two states stay distinct.
        for (const QelItem* pair = scene_state().list; pair != nullptr && pair->next != nullptr;
             pair = pair->next->next) {
            names += std::string(names.empty() ? "" : " ") + "[" + pair->value.string + "]";
        }
        return names;
    }
    static std::string current() {
        const QelItem* pair = scene_state().current;
        return pair != nullptr ? pair->value.string : "(none)";
    }
    static std::string preference_scene() {
        PrefValue value;
        return pref_get(9, &value) == RTNORM ? value.text : "(unreadable)";
    }
};

TEST_F(ScenesTest, MadeInNameOrderAfterTheNoneEntryAndDeleted) {
    EXPECT_EQ(scene_names(), "[]") << "the none-entry alone";
    make("BETA");
    make("ALPHA");
    const QelItem* gamma = make("GAMMALONGER");
    EXPECT_STREQ(gamma->value.string, "GAMMALON") << "cut to 8 characters";
    EXPECT_EQ(scene_names(), "[] [ALPHA] [BETA] [GAMMALON]");
    EXPECT_EQ(current(), "GAMMALON");

    ASSERT_EQ(scene_delete("ALPHA"), RTNORM) << "the first-sorted scene is found";
    EXPECT_EQ(scene_names(), "[] [BETA] [GAMMALON]");
    // ALPHA was not current, yet deleting it moves the current scene from GAMMALON to the
    // none-entry.
    EXPECT_EQ(current(), "");
    EXPECT_EQ(scene_delete(""), RTFAULT) << "the none-entry is no scene";
    EXPECT_EQ(scene_delete("NOSUCH"), RTFAULT);
    EXPECT_NE(output().find("There is no scene NOSUCH."), std::string::npos);

    // The list built again from the drawing holds the records left.
    rnd_reset_lists();
    // The reset takes the none-entry away too, and only scene_list_build puts it back.
    EXPECT_EQ(scene_names(), "");
    scene_list_build();
    EXPECT_EQ(scene_names(), "[] [BETA] [GAMMALON]");
}

TEST_F(ScenesTest, SelectingNamesAndTheNoneEntry) {
    const QelItem* beta = make("BETA", "TOP");
    EXPECT_EQ(scene_name_available("", nullptr), 0) << "the none-entry carries it";
    // The second argument exempts a pair from the check, so BETA may keep its own name while a
    // null pair finds it taken.
    EXPECT_EQ(scene_name_available("BETA", beta), 1);
    EXPECT_EQ(scene_name_available("BETA", nullptr), 0);
    EXPECT_EQ(scene_name_available("OTHER", nullptr), 1);

    ASSERT_EQ(scene_select(""), 1) << "an empty name always selects";
    EXPECT_EQ(current(), "");
    EXPECT_EQ(scene_light_mode(scene_state().data), kSceneAllLights);
    EXPECT_STREQ(scene_view_name(scene_state().data), "");

    ASSERT_EQ(scene_select("BETA"), 1);
    EXPECT_EQ(current(), "BETA");
    EXPECT_STREQ(scene_view_name(scene_state().data), "TOP");
    EXPECT_EQ(scene_select("NOSUCH"), 0);
    EXPECT_NE(output().find("[alert There is no scene NOSUCH.]"), std::string::npos);

    // A record the user erased is dropped when selected.
    HostName record[2] = {};
    // The item after a scene's name holds its record's handle as text. Erasing through that handle
    // leaves the list unaware, so the next select is what meets the erased record.
    qel_handletoentity(beta->next->value.string, record);
    qel_entdel(record);
    EXPECT_EQ(scene_select("BETA"), 0);
    EXPECT_NE(output().find("[alert Cannot read the scene BETA.]"), std::string::npos);
    EXPECT_EQ(scene_names(), "[]");
    EXPECT_EQ(current(), "");
}

TEST_F(ScenesTest, ThePreferencesNameTheCurrentScene) {
    make("NIGHT");
    // With 1 the current scene is written to the preferences; with 0 the preference is read back
    // and becomes current.
    ASSERT_EQ(scene_sync_current(1), RTNORM);
    EXPECT_EQ(preference_scene(), "NIGHT");
    scene_select("");
    ASSERT_EQ(scene_sync_current(0), RTNORM);
    EXPECT_EQ(current(), "NIGHT");

    PrefValue missing;
    missing.code = 1000;
    missing.text = "GONE";
    pref_set(9, missing);
    // Takes away earlier messages so that the next check sees only what the sync prints.
    output();
    EXPECT_EQ(scene_sync_current(0), RTFAULT);
    EXPECT_NE(output().find("[alert The scene GONE of the render preferences does not exist.]"),
              std::string::npos);
    EXPECT_EQ(preference_scene(), "") << "cleared";
    EXPECT_EQ(current(), "");

    rnd_flags().lisp_mode = true;
    EXPECT_EQ(cmd_scene(nullptr), RV_NIL);
    rnd_flags().lisp_mode = false;
    EXPECT_EQ(cmd_scene(nullptr), RTCANCEL);
}

}  // namespace
