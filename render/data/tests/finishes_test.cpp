// Finishes in a drawing of the host stand-in: the list fin_init_drawing builds from RM_SDB
// references, a finish written back into its attributes, the global finish in the preferences
// and on its LUC_GLOBAL reference, and finishes attached to and detached from objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/data/drawing_data.h"
#include "render/data/finishes.h"
#include "render/data/pref_records_state.h"
#include "render/data/rdata.h"
#include "render/data/render_records.h"
#include "render/data/tests/finish_fixture.h"
#include "render/data/tests/material_checks.h"
#include "render/data/xdata_codec.h"

namespace {

class FinishesTest : public FinishFixture {
  protected:
    // The finish list read again from the drawing.
    void read_drawing_again() {
        // The lists in memory are emptied first, so that the names and values checked afterwards
        // come from the drawing and not from an earlier load.
        rnd_reset_lists();
        ASSERT_EQ(fin_init_drawing(), 1);
    }

    // A present finish named `name` with its own reference, made from the scratch finish.
    static Finish* new_finish(const char* name, double grey) {
        FinishState& state = fin_state();
        // The reset clears what an earlier case step left in the scratch finish; after it just the
        // name and the colour are set by hand.
        fin_reset(&state.scratch);
        std::strcpy(state.scratch->name, name);
        state.scratch->red = state.scratch->green = state.scratch->blue = grey;
        fin_new_current();
        return state.current;
    }

    static HostName point_at(double x) {
        const double at[3] = {x, 0.0, 0.0};
        QelItem* point = qel_buildlist(RV_GROUP0, "POINT", 10, at, RTEMPTY);
        qel_entmake(point);
        qel_freelist(point);
        HostName last[2] = {};
        qel_lastentity(last);
        return last[0];
    }

    // The finish handle an object's "LUC_FINISH" data names, or the empty text.
    static std::string attached_handle(HostName entity) {
        HostName name[2] = {entity, 0};
        // The application list limits qel_entgetx to the data stored under "LUC_FINISH".
        QelItem* applications = qel_buildlist(RV_STRING, "LUC_FINISH", RTEMPTY);
        QelItem* data = qel_entgetx(name, applications);
        qel_freelist(applications);
        std::string handle;
        for (const QelItem* item = data; item != nullptr; item = item->next) {
            // A later 1005 item replaces an earlier one. Without such an item the text stays
            // empty, which the cases below use as "nothing attached".
            if (item->type == 1005) handle = item->value.string;
        }
        qel_freelist(data);
        return handle;
    }
};

// Nine references with equal names, odd shaders, a broken parameter text and extreme roughness
// values are read in one go. The list order runs backwards: ROUGHTINY was made last and stands
// first. Of the two WOOD references the first made is read last, so it becomes "WOOD *1*". For the
// 14-letter twin the same suffix is cut after 16 characters, which leaves "ABCDEFGHIJKLMN *".
TEST_F(FinishesTest, TheListReadFromReferencesFollowsTheirAttributes) {
    make_reference({{1, "WOOD"}, {6, "(11 \"Ka\" \"0.2\")(11 \"Kd\" \"0.5\")"}});
    make_reference({{1, "WOOD"}});
    make_reference({{1, "ABCDEFGHIJKLMN"}});
    make_reference({{1, "ABCDEFGHIJKLMN"}});
    make_reference({{1, "PLASTIC"}, {5, "(\"plastic\" \"\")"}});
    make_reference({{1, "BYOBJECT"}, {3, "-1,-1,-1"}});
    make_reference({{1, "BROKEN"}, {6, "(11 \"Ka\" 0.5"}});
    make_reference({{1, "ROUGH0"}, {6, "(11 \"roughness\" \"0\")"}});
    make_reference({{1, "ROUGHTINY"}, {6, "(11 \"roughness\" \"0.0004\")"}});
    read_drawing_again();
    // Read from the last reference to the first: the earlier twin gets the counter.
    EXPECT_EQ(finish_names(),
              "ROUGHTINY ROUGH0 BROKEN BYOBJECT PLASTIC ABCDEFGHIJKLMN ABCDEFGHIJKLMN * WOOD WOOD *1*");
    EXPECT_NE(output().find(rnd_message(46, 3)), std::string::npos);

    const Finish* plastic = finish_named("PLASTIC");
    ASSERT_NE(plastic, nullptr);
    // A "plastic" shader text leaves the present flag clear, whereas the WOOD twin below, which
    // kept its creation value for attribute 5, has the flag set.
    EXPECT_EQ(plastic->flags & kFinishPresent, 0);
    const Finish* by_object = finish_named("BYOBJECT");
    EXPECT_EQ(by_object->red, -1.0);
    // The colour -1,-1,-1 is kept as it is and gets index 0, while WOOD with its ordinary grey
    // gets an index of its own.
    EXPECT_EQ(by_object->colour_index, 0);
    EXPECT_NE(finish_named("WOOD")->colour_index, 0);
    const Finish* broken = finish_named("BROKEN");
    // The text of BROKEN has no closing parenthesis, and its 0.5 is not taken over: ka is 0.3, and
    // the other coefficients have values the text does not mention.
    EXPECT_DOUBLE_EQ(broken->ka, 0.3);
    EXPECT_DOUBLE_EQ(broken->kd, 0.7);
    EXPECT_DOUBLE_EQ(broken->ks, 0.0);
    EXPECT_DOUBLE_EQ(broken->exponent, 10.0);
    // The attribute holds a roughness, the finish its reciprocal as exponent. 0.0004 would give
    // 2500 and 0 has no reciprocal; both end at the upper limit of 1000.
    EXPECT_DOUBLE_EQ(finish_named("ROUGH0")->exponent, 1000.0);
    EXPECT_DOUBLE_EQ(finish_named("ROUGHTINY")->exponent, 1000.0);
    // The coefficients prove which twin was renamed: 0.2 and 0.5 were given to the reference made
    // first.
    const Finish* twin = finish_named("WOOD *1*");
    EXPECT_DOUBLE_EQ(twin->ka, 0.2);
    EXPECT_DOUBLE_EQ(twin->kd, 0.5);
    EXPECT_TRUE((twin->flags & kFinishPresent) != 0);
}

// Both references claim colour index 5. As the last one made is read first, RED takes the index,
// and OTHER then finds it in use and adds no finish to the list.
TEST_F(FinishesTest, AReferenceOfAColourIndexWithAFinishMakesNoNewOne) {
    make_reference({{1, "OTHER"}, {2, "5"}});
    const HostName red = make_reference({{1, "RED"}, {2, "5"}});
    read_drawing_again();
    EXPECT_EQ(finish_names(), "RED");
    // Starts at a value that is no colour index, so the 5 below must have been written by
    // fin_find.
    int number = -1;
    EXPECT_EQ(fin_find("RED", &number, nullptr), finish_named("RED"));
    EXPECT_EQ(number, 5);
    EXPECT_EQ(finish_named("RED")->handle, handle_of(red));
}

// Covers both sources of a finish's material: the data on the reference, and the finish itself
// when the reference has none.
TEST_F(FinishesTest, MaterialDataOfAReferenceIsRead) {
    Material* material = mat_init(mat_new_zeroed());
    // A roughness set by hand lets the check tell the stored material from one derived from the
    // finish.
    mat_set_roughness(material, 0.25f);
    const HostName with = make_reference({{1, "WITHDATA"}}, material);
    const HostName without = make_reference({{1, "NODATA"}});
    read_drawing_again();
    EXPECT_FLOAT_EQ(mat_roughness(finish_named("WITHDATA")->material), 0.25f);
    // Without data the material is made from the finish and stored on its reference.
    Material* stored = nullptr;
    HostName entity[2] = {};
    // Reads through the handle, so the material compared is the one in the drawing and not the
    // copy that the list's finish holds.
    EXPECT_EQ(mat_read_from_handle(handle_of(without).c_str(), entity, &stored, nullptr), 1);
    EXPECT_STREQ(stored->name, "NODATA");
    // An empty text means that material_difference found nothing that differs.
    EXPECT_EQ(material_difference(*stored, *finish_named("NODATA")->material), "");
    mat_free(&stored);
    mat_free(&material);
    (void)with;
}

// Changes a finish in memory, writes it, and compares the attribute texts one by one, then does
// the same for the colour index after attaching some.
TEST_F(FinishesTest, WritingAFinishRewritesItsAttributes) {
    Finish* finish = new_finish("STEEL", 0.25);
    finish->ka = 0.125;
    finish->kd = 0.5;
    finish->ks = 0.75;
    // Written as roughness, the reciprocal: 1 / 4.0 gives the "0.25" expected in attribute 6.
    finish->exponent = 4.0;
    ASSERT_EQ(fin_write(finish), RTNORM);
    HostName reference = finish->entity[0];
    EXPECT_EQ(attribute(reference, 1), "STEEL");
    // No colour index is attached to STEEL yet, so the index attribute is empty.
    EXPECT_EQ(attribute(reference, 2), "");
    EXPECT_EQ(attribute(reference, 3), "0.2500,0.2500,0.2500");
    EXPECT_EQ(attribute(reference, 4), "1.0,1.0,1.0");
    EXPECT_EQ(attribute(reference, 5), "(\"nullsurf\" \"\")");
    EXPECT_EQ(attribute(reference, 6),
              "(11 \"Ka\" \"0.125\")(11 \"Kd\" \"0.5\")(11 \"Ks\" \"0.75\")(11 \"roughness\" "
              "\"0.25\")");
    EXPECT_EQ(attribute(reference, 7), "");
    EXPECT_EQ(attribute(reference, 10), "-1.0");
    EXPECT_NE(output().find("[update"), std::string::npos);

    // The higher index is attached first on purpose: the attribute then shows 3, and the index
    // list further down comes out ascending, 3 before 7.
    ASSERT_EQ(aci_attach(7, "STEEL"), 1);
    ASSERT_EQ(aci_attach(3, "STEEL"), 1);
    // Attaching alone is not relied on to change the attribute; the finish is written again before
    // the text is read.
    fin_write(finish);
    EXPECT_EQ(attribute(reference, 2), "3");
    // Index 0 stands for the global finish: nothing is stored for it.
    EXPECT_EQ(aci_attach(0, "STEEL"), 1);
    EXPECT_EQ(aci_table_get(0), nullptr);
    // 255 is the last colour index, so 256 is refused with 0.
    EXPECT_EQ(aci_attach(256, "STEEL"), 0);
    QelItem* indexes = aci_list_for_finish("STEEL");
    std::string listed;
    for (const QelItem* item = indexes; item != nullptr; item = item->next) {
        listed += std::to_string(item->type) + ":" + std::to_string(item->value.int16) + " ";
    }
    EXPECT_EQ(listed, "5003:3 5003:7 ");
    qel_freelist(indexes);
}

// Writing the global finish stores its values as preferences. The coefficients and the exponent go
// to records 15 to 18 in the order of `want`, and the colour goes to record 19 as a point.
TEST_F(FinishesTest, TheGlobalFinishGoesToThePreferences) {
    Finish* global = fin_global();
    global->ka = 0.2;
    global->kd = 0.6;
    // The values all differ from one another within the coefficients, so two records stored in
    // swapped order would show.
    global->ks = 0.1;
    global->exponent = 20.0;
    global->red = 0.5;
    global->green = 0.25;
    global->blue = 1.0;
    EXPECT_EQ(fin_write(global), RTNORM);
    const double want[4] = {0.2, 0.6, 0.1, 20.0};
    for (int i = 0; i < 4; ++i) {
        PrefValue value;
        ASSERT_EQ(pref_get(15 + i, &value), RTNORM);
        EXPECT_DOUBLE_EQ(value.real, want[i]) << 15 + i;
        // The settings in memory have to follow the stored record, entry by entry. The exponent is
        // kept as 20.0 here and not turned into a roughness.
        EXPECT_DOUBLE_EQ(pref_settings().global_finish[i], want[i]);
    }
    PrefValue colour;
    ASSERT_EQ(pref_get(19, &colour), RTNORM);
    // The second coordinate is green, set to 0.25 above.
    EXPECT_DOUBLE_EQ(colour.point[1], 0.25);
}

// The case creates nothing itself: the one LUC_GLOBAL reference it finds was made while the
// fixture initialised the drawing.
TEST_F(FinishesTest, ADrawingWithoutGlobalReferenceGetsOne) {
    HostName set[2] = {};
    ASSERT_EQ(blk_select_inserts("LUC_GLOBAL", set), 1);
    HostName reference[2] = {};
    ASSERT_EQ(qel_ssentity(set, 0, reference), RTNORM);
    // The set can go at this point because the entity name has already been taken out of it.
    qel_ssrelease(set);
    QelItem* data = qel_entget(reference);
    EXPECT_STREQ(gtval(8, data)->value.string, "UMBREL");
    EXPECT_EQ(gtval(62, data)->value.int16, 1);
    EXPECT_EQ(fin_global()->handle, std::string(gtval(5, data)->value.string));
    qel_freelist(data);
    Material* read = nullptr;
    HostName entity[2] = {};
    ASSERT_EQ(mat_read_from_handle(fin_global()->handle, entity, &read, nullptr), 1);
    // The defaults, named for the global finish.
    Material* defaults = mat_init(mat_new_zeroed());
    EXPECT_STREQ(read->name, fin_global()->name);
    EXPECT_STREQ(read->description, rnd_message(54, 12));
    // Name and description are checked on their own above, so they are copied over to let the
    // comparison cover the remaining fields. They are duplicated because both materials are freed
    // separately below.
    defaults->name = rnd_strdup(read->name);
    defaults->description = rnd_strdup(read->description);
    EXPECT_EQ(material_difference(*read, *defaults), "");
    mat_free(&read);
    mat_free(&defaults);
}

// In Lisp mode the set passed in is the complete new group of holders: a and b get the finish, c
// stays without, and a null set leaves no holder at all.
TEST_F(FinishesTest, AttachingInLispModeFollowsTheSet) {
    Finish* finish = new_finish("GLASS", 0.5);
    // The scratch finish is filled from the new one before attaching, and the handle later found
    // on the points is that of the new finish.
    fin_copy(fin_state().scratch, finish);
    const HostName a = point_at(1.0), b = point_at(2.0), c = point_at(3.0);
    rnd_flags().lisp_mode = true;
    HostName set[2] = {};
    HostName first[2] = {a, 0}, second[2] = {b, 0};
    // A null second argument starts a new set; the next call passes that set back in and so
    // extends it.
    qel_ssadd(first, nullptr, set);
    qel_ssadd(second, set, set);
    EXPECT_EQ(fin_attach_select(set), 1);
    qel_ssrelease(set);
    EXPECT_EQ(attached_handle(a), finish->handle);
    EXPECT_EQ(attached_handle(b), finish->handle);
    EXPECT_EQ(attached_handle(c), "");
    HostName holders[2] = {};
    EXPECT_EQ(fin_select_holders(holders), RTNORM);
    std::int32_t count = 0;
    qel_sscount(holders, &count);
    EXPECT_EQ(count, 2);
    qel_ssrelease(holders);
    // An empty set detaches every previous holder.
    EXPECT_EQ(fin_attach_select(nullptr), 1);
    rnd_flags().lisp_mode = false;
    EXPECT_EQ(attached_handle(a), "");
    EXPECT_EQ(attached_handle(b), "");
    // With no holder left the answer is RTEMPTY, not RTNORM with a set of zero entities.
    EXPECT_EQ(fin_select_holders(holders), RTEMPTY);
}

// Outside Lisp mode the attachment goes through the host's SELECT command, which starts from the
// objects that already hold the finish. The first attach therefore runs in Lisp mode to provide
// one such holder, a.
TEST_F(FinishesTest, TheTypedAttachSelectsWithThePreviousHolders) {
    Finish* finish = new_finish("CLAY", 0.5);
    fin_copy(fin_state().scratch, finish);
    const HostName a = point_at(1.0), b = point_at(2.0);
    rnd_flags().lisp_mode = true;
    HostName set[2] = {};
    HostName first[2] = {a, 0};
    qel_ssadd(first, nullptr, set);
    fin_attach_select(set);
    qel_ssrelease(set);
    rnd_flags().lisp_mode = false;
    // Drops what was printed so far, so that `said` holds the output of the typed attach alone.
    output();
    // The user picks b at the pause: a stays, b joins.
    PROBE(quillhost_probe_answer_pick)(probe_, static_cast<int>(b));
    EXPECT_EQ(fin_attach_select(nullptr), 1);
    const std::string said = output();
    EXPECT_NE(said.find("[command \"_.SELECT\" <selection set"), std::string::npos) << said;
    EXPECT_EQ(attached_handle(a), finish->handle);
    EXPECT_EQ(attached_handle(b), finish->handle);
    // A cancel at the pause changes nothing.
    PROBE(quillhost_probe_answer_pick)(probe_, -1);
    EXPECT_EQ(fin_attach_select(nullptr), 0);
    EXPECT_EQ(attached_handle(a), finish->handle);
}

// Forty holders are attached, then a user break is staged for the moment fin_select_holders goes
// through them. It has to give up with RTCANCEL and print its message.
TEST_F(FinishesTest, ABreakWhileSelectingHoldersCancels) {
    Finish* finish = new_finish("MANY", 0.5);
    fin_copy(fin_state().scratch, finish);
    rnd_flags().lisp_mode = true;
    HostName set[2] = {};
    for (int i = 0; i < 40; ++i) {
        HostName point[2] = {point_at(i), 0};
        // In the first round set[0] is still 0, so null is passed and a set is created; the 39
        // later rounds add to it.
        qel_ssadd(point, set[0] != 0 ? set : nullptr, set);
    }
    fin_attach_select(set);
    qel_ssrelease(set);
    rnd_flags().lisp_mode = false;
    output();
    // A break remembered from earlier would stop the selection before the staged one does.
    rnd_user_break_reset();
    PROBE(quillhost_probe_break_after)(probe_, 1);
    HostName holders[2] = {};
    EXPECT_EQ(fin_select_holders(holders), RTCANCEL);
    EXPECT_NE(output().find(rnd_message(46, 18)), std::string::npos);
    // The staged break and the remembered one are both cleared, so that neither reaches the code
    // that runs after this case.
    PROBE(quillhost_probe_break_after)(probe_, -1);
    rnd_user_break_reset();
}

// The same set serves both calls: the point gets the finish, then loses it, and its "LUC_FINISH"
// data must name no handle any more.
TEST_F(FinishesTest, DetachingInLispModeRemovesTheAttachment) {
    Finish* finish = new_finish("TILE", 0.5);
    fin_copy(fin_state().scratch, finish);
    const HostName a = point_at(1.0);
    rnd_flags().lisp_mode = true;
    HostName set[2] = {};
    HostName first[2] = {a, 0};
    qel_ssadd(first, nullptr, set);
    fin_attach_select(set);
    EXPECT_EQ(fin_detach_select(set), 1);
    qel_ssrelease(set);
    rnd_flags().lisp_mode = false;
    EXPECT_EQ(attached_handle(a), "");
}

}  // namespace
