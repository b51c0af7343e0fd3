// Lights in a drawing of the host stand-in: placed from the view, inserted from the light blocks
// of the support path, their icons turned towards their targets, rewritten and renamed, and the
// default intensity by attenuation mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "render/data/lights.h"
#include "render/data/pref_records_state.h"
#include "render/data/pref_setters.h"
#include "render/data/rdata.h"
#include "render/data/render_records.h"
#include "render/data/tests/host_fixture.h"
#include "render/data/tests/light_fixture.h"

namespace {

// A block reference's placement in world coordinates; the axes keep their scale and are not unit
// vectors.
struct Axes {
    double origin[3];
    double x[3];
    double y[3];
};

class LightsTest : public LightFixture {
  protected:
    // The reference's insertion point and block axes in the world (scaled by the icon scale).
    static Axes axes_of(HostName reference) {
        HostName name[2] = {reference, 0};
        QelItem* data = qel_entget(name);
        const QelItem* normal_item = gtval(210, data);
        // A reference without a 210 item has the default normal, straight up the Z axis.
        const double normal[3] = {normal_item ? normal_item->value.point[0] : 0.0,
                                  normal_item ? normal_item->value.point[1] : 0.0,
                                  normal_item ? normal_item->value.point[2] : 1.0};
        const double rotation = gtval(50, data)->value.real;
        const double sx = gtval(41, data)->value.real, sy = gtval(42, data)->value.real;
        Axes axes{};
        // The insertion point is stored in the reference's own coordinate system and has to be
        // converted before it can be compared with world positions.
        ref_point_to_world(name, gtval(10, data)->value.point, axes.origin);
        qel_freelist(data);
        double ocs_x[3], ocs_y[3];
        // The arbitrary axis rule gives the X axis that belongs to the normal; Y follows as the
        // cross product of normal and X.
        geo_arbitrary_x(normal, ocs_x);
        ocs_y[0] = normal[1] * ocs_x[2] - normal[2] * ocs_x[1];
        ocs_y[1] = normal[2] * ocs_x[0] - normal[0] * ocs_x[2];
        ocs_y[2] = normal[0] * ocs_x[1] - normal[1] * ocs_x[0];
        const double c = std::cos(rotation), s = std::sin(rotation);
        for (int i = 0; i < 3; ++i) {
            // Turns both axes by the rotation within the block's plane and applies the scale. With
            // a rotation of 90 degrees and a scale of 2, x becomes twice ocs_y and y becomes minus
            // twice ocs_x.
            axes.x[i] = sx * (c * ocs_x[i] + s * ocs_y[i]);
            axes.y[i] = sy * (-s * ocs_x[i] + c * ocs_y[i]);
        }
        return axes;
    }

    static void expect_point(const double* got, std::initializer_list<double> want,
                             const char* what) {
        int i = 0;
        // The index has already moved on when the message is built, hence the minus one.
        for (double value : want) EXPECT_NEAR(got[i++], value, 1e-9) << what << " " << i - 1;
    }

    // Text of one item of the selected light's data, or "none" when the data has no such item.
    static std::string item_text(int item) {
        const QelItem* found = rrec_item(light_state().data, item);
        return found != nullptr ? describe_one(found) : "none";
    }

    static std::string describe_one(const QelItem* item) {
        // Works on a copy with its link cut, so describe stops after one item and the real list
        // stays whole. Strings are still shared with the original, so the copy must not be freed.
        QelItem copy = *item;
        copy.next = nullptr;
        return describe(&copy);
    }

    // The text of the ATTRIB after the reference.
    static std::string sname(HostName reference) {
        HostName name[2] = {reference, 0}, attribute[2] = {};
        qel_nextentity(name, attribute);
        QelItem* data = qel_entget(attribute);
        std::string text = std::string(gtval(0, data)->value.string) + ":" +
                           gtval(2, data)->value.string + "=" + gtval(1, data)->value.string;
        qel_freelist(data);
        return text;
    }
};

// Without any input a new light sits at the eye and looks at the view's target. Which variable
// supplies that target depends on VIEWMODE.
TEST_F(LightsTest, PlacedAtTheViewsTargetAndEye) {
    struct Case {
        const char* mode;
        const char* target;
        const char* centre;
        const char* direction;
        double want_target[3];
        double want_position[3];
    };
    // The eye is the target plus the view direction. In perspective (1,2,3) + (3,0,4) gives
    // (4,2,7); in parallel mode TARGET is ignored and (5,4,0) + (0,0,10) gives (5,4,10).
    const Case cases[] = {
        {"0", "(9 9 9)", "(5 4 0)", "(0 0 10)", {5, 4, 0}, {5, 4, 10}},  // parallel: VIEWCTR
        {"1", "(1 2 3)", "(5 4 0)", "(3 0 4)", {1, 2, 3}, {4, 2, 7}},    // perspective: TARGET
    };
    for (const Case& c : cases) {
        set_variable("VIEWMODE", c.mode);
        set_variable("TARGET", c.target);
        set_variable("VIEWCTR", c.centre);
        set_variable("VIEWDIR", c.direction);
        QelItem* list = nullptr;
        // The returned pointer must be the one stored through the first argument. The name is
        // longer than allowed and appears below cut to eight characters, TOOLONGN.
        EXPECT_EQ(light_place(&list, "TOOLONGNAME"), list);
        const LightState& state = light_state();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(state.target[i], c.want_target[i], 1e-12) << c.mode;
            EXPECT_NEAR(state.position[i], c.want_position[i], 1e-12) << c.mode;
            EXPECT_EQ(state.target_copy[i], state.target[i]);
        }
        // The whole list is compared as text, which fixes the order of the items as well as their
        // values. The target is cast to int because describe prints whole numbers without
        // decimals.
        EXPECT_EQ(describe(list),
                  "-3 1001:LUC_RENDER 1002:{ 1070:0 1000:TOOLONGN 1011:" +
                      std::to_string(static_cast<int>(c.want_target[0])) + "," +
                      std::to_string(static_cast<int>(c.want_target[1])) + "," +
                      std::to_string(static_cast<int>(c.want_target[2])) +
                      " 1041:1 1010:1,1,1 1002:{ 1070:672 1070:0 1040:22.5 1040:0.5 1040:3 "
                      "1002:} 1002:{ 1070:9 1070:21 1070:15 1070:0 1040:37.62 1040:122.37 "
                      "1002:} 1002:}");
        qel_freelist(list);
    }
}

// Inserts one light of each block and checks the icon's placement, its name attribute and the
// state left in light_state().
TEST_F(LightsTest, EachKindIsInsertedFromItsBlockAndFacesItsTarget) {
    struct Case {
        const char* block;
        const char* name;
        double position[3];
        double target[3];
        double want_y[3];  // the icon's Y axis, unit
        double want_x[3];
    };
    // Component of a unit vector at 45 degrees, as needed for a light looking from the origin
    // towards (3,3,0).
    const double r = 1.0 / std::sqrt(2.0);
    const Case cases[] = {
        {"DIRECT", "SUN", {0, 0, 0}, {3, 3, 0}, {r, r, 0}, {r, -r, 0}},
        {"OVERHEAD", "BULB", {1, 2, 3}, {7, -4, 0}, {0, 1, 0}, {1, 0, 0}},  // world axes
        // Straight below: (0, 1, 0) is the up vector.
        {"SH_SPOT", "LAMP", {2, 2, 10}, {2, 2, 0}, {0, 0, -1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // The three lights stay in the same drawing, so the last check sees them all in one list.
        const HostName reference = insert_light(c.block, c.name, c.position, c.target);
        ASSERT_NE(reference, 0) << c.block;
        HostName last[2] = {};
        qel_lastentity(last);
        EXPECT_EQ(last[0], reference) << "the drawing's last entity";
        const Axes axes = axes_of(reference);
        expect_point(axes.origin, {c.position[0], c.position[1], c.position[2]}, c.block);
        // The fixture's icon scale of 2 stretches both axes, so the unit vectors of the table are
        // doubled.
        expect_point(axes.y, {2 * c.want_y[0], 2 * c.want_y[1], 2 * c.want_y[2]}, c.block);
        expect_point(axes.x, {2 * c.want_x[0], 2 * c.want_x[1], 2 * c.want_x[2]}, c.block);
        EXPECT_EQ(sname(reference), std::string("ATTRIB:SNAME=") + c.name);
        ASSERT_NE(light_state().data, nullptr);
        EXPECT_EQ(item_text(5), "1011:" + std::to_string(static_cast<int>(c.target[0])) + "," +
                                    std::to_string(static_cast<int>(c.target[1])) + "," +
                                    std::to_string(static_cast<int>(c.target[2])));
        EXPECT_EQ(item_text(9), "1070:672");
        EXPECT_STREQ(light_state().current->value.string, c.name);
        // The kind is the first letter of the block name: D, O or S.
        EXPECT_EQ(light_state().kind, c.block[0]);
    }
    // Inserted as SUN, BULB, LAMP but listed alphabetically.
    EXPECT_EQ(light_names(), "BULB LAMP SUN");
}

// Writes a light back twice: first with another colour, which must leave the icon's axes as they
// were, then with a moved target, which must turn it.
TEST_F(LightsTest, RewritingTurnsTheIconOnlyWhenAPointMoved) {
    const double position[3] = {0, 0, 5}, target[3] = {4, 0, 5};
    const HostName reference = insert_light("SH_SPOT", "SPOT1", position, target);
    ASSERT_TRUE(light_select("SPOT1", true));
    // Copies the points out of the selected light's data into the state, where the target is
    // edited further down.
    light_get_points();
    expect_point(light_state().position, {0, 0, 5}, "position read back");

    QelItem* colour = rrec_item(light_state().data, 7);
    // Edits the item inside the light's data directly; position and target stay untouched, so the
    // write has no reason to turn the icon.
    colour->value.point[1] = 0.25;  // only the colour
    const Axes before = axes_of(reference);
    ASSERT_EQ(light_write_attrs(0), RTNORM);
    const Axes unchanged = axes_of(reference);
    expect_point(unchanged.y, {before.y[0], before.y[1], before.y[2]}, "colour only");
    EXPECT_EQ(item_text(7), "1010:1,0.25,1");

    // From (0,0,5) to the new target (0,4,5) the direction is (0,4,0), so the icon's Y axis
    // becomes (0,1,0) times the scale of 2.
    light_state().target[0] = 0.0;  // only the target: now straight up the Y axis
    light_state().target[1] = 4.0;
    ASSERT_EQ(light_write_attrs(0), RTNORM);
    const Axes turned = axes_of(reference);
    expect_point(turned.y, {0, 2, 0}, "target moved");
    expect_point(turned.origin, {0, 0, 5}, "the icon stays at the position");
    // The data item must have taken over the target that was changed in the state.
    EXPECT_EQ(item_text(5), "1011:0,4,5");
}

// A rename has to reach three places: the attribute on the reference, the pair in the list, and
// the current light.
TEST_F(LightsTest, RenamingRenamesThePairByHandleAndTheAttribute) {
    const double position[3] = {0, 0, 5}, target[3] = {0, 0, 0};
    insert_light("OVERHEAD", "AAA", position, target);
    const HostName renamed = insert_light("OVERHEAD", "BBB", position, target);
    // BBB was inserted last, so the state's data is its data. The handle is kept as a copy because
    // it must still be comparable after the rewrite.
    const std::string handle = gtval(5, light_state().data)->value.string;
    // A name counts as available when the light that has it is the one with the given handle; for
    // any other handle it is taken.
    EXPECT_EQ(light_name_available("BBB", handle.c_str()), 1) << "its own name";
    EXPECT_EQ(light_name_available("BBB", "FFFF"), 0);
    EXPECT_EQ(light_name_available("ZZZ", "FFFF"), 1);

    QelItem* name = rrec_item(light_state().data, 4);
    // The string belongs to the item and is released with the list, so it is swapped using the
    // host's own allocation routines.
    qel_free(name->value.string);
    name->value.string = qel_strdup("CCCCCCCCCC");
    ASSERT_EQ(light_write_attrs(1), RTNORM);
    // The attribute keeps all ten letters while the list and the current pair hold eight.
    EXPECT_EQ(sname(renamed), "ATTRIB:SNAME=CCCCCCCCCC");
    EXPECT_EQ(light_names(), "AAA CCCCCCCC") << "the pair found by its handle, cut to 8";
    EXPECT_STREQ(light_state().current->value.string, "CCCCCCCC");
    // The handle does not change with the name, which is what lets the pair be found again.
    EXPECT_EQ(light_state().current->next->value.string, handle);
}

// Goes through selection failures, deletion, and a reference that vanished without the module
// being told.
TEST_F(LightsTest, SelectingAndDeleting) {
    const double position[3] = {0, 0, 5}, target[3] = {0, 0, 0};
    insert_light("OVERHEAD", "ONE", position, target);
    const HostName two = insert_light("DIRECT", "TWO", position, target);
    output();
    // An unknown name gives an alert; in Lisp mode, tried next, the message is left in the shared
    // text instead.
    EXPECT_EQ(light_select("NONE", true), 0);
    EXPECT_NE(output().find("[alert The light NONE is not in the drawing.]"), std::string::npos);
    rnd_flags().lisp_mode = true;
    EXPECT_EQ(light_select("NONE", true), 0);
    rnd_flags().lisp_mode = false;
    EXPECT_STREQ(rnd_shared_text(), "There is no light NONE.");

    ASSERT_EQ(light_select("TWO", true), 1);
    ASSERT_EQ(light_delete_current(), RTNORM);
    // Deleting the current light moves the selection to the head of what remains.
    EXPECT_EQ(light_names(), "ONE");
    EXPECT_STREQ(light_state().current->value.string, "ONE");
    ASSERT_NE(light_state().data, nullptr) << "the head selected";
    HostName erased[2] = {two, 0};
    // The host returns no data for an erased entity, which shows that the reference itself is gone
    // and not just its list entry.
    EXPECT_EQ(qel_entget(erased), nullptr);

    // A reference erased behind the list's back is dropped when selected.
    HostName one[2] = {};
    // The name is copied out of the light's data first, because selecting the light afterwards may
    // replace that data.
    std::memcpy(one, gtval(-1, light_state().data)->value.name, sizeof one);
    qel_entdel(one);
    output();
    // The name is still in the list at this point, so the failure comes from the missing
    // reference, and the pair is removed along with it.
    EXPECT_EQ(light_select("ONE", true), 0);
    EXPECT_NE(output().find("[alert There is no light ONE.]"), std::string::npos);
    EXPECT_EQ(light_names(), "");
}

// The default intensity depends on the drawing's extent: for the line below the diagonal from
// (0,0,0) to (4,0,3) is 5. Mode '1' gives half of it, 2.5, mode '2' the square of that half, 6.25,
// and mode '0' stays at 1.
TEST_F(LightsTest, DefaultIntensityByAttenuationMode) {
    // Without entities there is no extent to measure, so each mode falls back to 1.
    for (int mode : {'0', '1', '2'}) {
        light_default_intensity(mode);
        EXPECT_EQ(light_state().default_intensity, 1.0) << "an empty drawing";
    }
    const double from[3] = {0, 0, 0}, to[3] = {4, 0, 3};
    entmake(qel_buildlist(RV_GROUP0, "LINE", 10, from, 11, to, RTEMPTY));
    const struct {
        // Modes are character codes, not numbers: '0' and 0 are different arguments. The unknown
        // 'x' gives 1.0 and prints a message.
        int mode;
        double intensity;
    } cases[] = {{'0', 1.0}, {'1', 2.5}, {'2', 6.25}, {'x', 1.0}};
    for (const auto& c : cases) {
        light_default_intensity(c.mode);
        EXPECT_DOUBLE_EQ(light_state().default_intensity, c.intensity) << c.mode;
    }
    EXPECT_NE(output().find("Unknown attenuation mode"), std::string::npos);

    EXPECT_EQ(pref_light_falloff('2', true), '2');
    // An argument of -1 asks for the current setting without changing it.
    EXPECT_EQ(pref_light_falloff(-1, false), '2');
    PrefValue stored;
    ASSERT_EQ(pref_get(21, &stored), RTNORM);
    EXPECT_EQ(stored.int16, '2');
    EXPECT_EQ(pref_light_falloff('0', false), '0');
    EXPECT_EQ(pref_light_falloff(-1, false), '0');
    // A character that is no attenuation mode is refused with -1.
    EXPECT_EQ(pref_light_falloff('7', false), -1);
    // Both ends of the range count as inside, so the two results add up to 2; one step beyond
    // either end gives 0.
    EXPECT_EQ(value_in_0_4096(4096) + value_in_0_4096(0), 2);
    EXPECT_EQ(value_in_0_4096(-1) + value_in_0_4096(4097), 0);
}

// Checks that the light list can be rebuilt from the drawing, and what the light command returns
// when called without arguments.
TEST_F(LightsTest, TheCommandAnswersThroughItsLispFormAndInitialisationListsTheLights) {
    const double position[3] = {0, 0, 5}, target[3] = {0, 0, 0};
    insert_light("OVERHEAD", "KEEP", position, target);
    // Empties the lists in memory while the reference stays in the drawing, so the next
    // initialisation has something to find.
    rnd_reset_lists();
    EXPECT_EQ(light_names(), "");
    cmd_convert_old_blocks(nullptr);
    EXPECT_EQ(light_names(), "KEEP") << "built from the drawing's references";
    rnd_flags().lisp_mode = true;
    // The same call without arguments answers nil in Lisp mode and RTCANCEL otherwise; after it no
    // light data is left selected.
    EXPECT_EQ(cmd_light(nullptr), RV_NIL);
    rnd_flags().lisp_mode = false;
    EXPECT_EQ(cmd_light(nullptr), RTCANCEL);
    EXPECT_EQ(light_state().data, nullptr);
}

}  // namespace
