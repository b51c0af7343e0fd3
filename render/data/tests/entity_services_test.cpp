// The entity data services and the entity material records that follow their entities.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include "render/data/drawing_data.h"
#include "render/data/tests/host_fixture.h"
#include "render/data/xdata_codec.h"

namespace {

// Exercises the services that work on entities and selection sets: extents, plant removal, the
// unit scale, extended data and the background settings. Tests build real entities through the
// host, call one service and compare its result with values worked out by hand. EntityMaterialTest
// builds on this fixture to write a material record onto a line and read it back, after the line
// has moved or through the stack of containing references. Sets made by set_of belong to the test,
// which releases them.
class EntityServicesTest : public HostDataTest {
  protected:
    HostName line(const double* from, const double* to) {
        return entmake(qel_buildlist(RV_GROUP0, "LINE", 10, from, 11, to, RTEMPTY));
    }
    // A set of the entities, in order.
    static void set_of(std::initializer_list<HostName> entities, HostName* set) {
        set[0] = set[1] = 0;
        for (HostName entity : entities) {
            const HostName name[2] = {entity, 0};
            HostName grown[2] = {};
            // The first call passes null and so starts a new set; later ones pass the set grown so
            // far. A failed assertion leaves only this helper, not the calling test.
            ASSERT_EQ(qel_ssadd(name, set[0] != 0 ? set : nullptr, grown), RTNORM);
            set[0] = grown[0];
        }
    }
};

void expect_box(const Extents& box, std::vector<double> minimum, std::vector<double> maximum) {
    for (int axis = 0; axis < 3; ++axis) {
        // The tolerance is needed for turned blocks: the cosine of M_PI / 2 is not exactly zero in
        // doubles.
        EXPECT_NEAR(box.minimum[axis], minimum[axis], 1e-9) << "minimum " << axis;
        EXPECT_NEAR(box.maximum[axis], maximum[axis], 1e-9) << "maximum " << axis;
    }
}

TEST_F(EntityServicesTest, ExtentsOfEntitiesAndSets) {
    const double a[3] = {1, 1, 0}, b[3] = {2, 3, 1}, c[3] = {-5, -5, -1}, d[3] = {9, 9, 4};
    const HostName inner = line(a, b);
    const HostName outer = line(c, d);
    const double centre[3] = {10, 0, 2};
    const HostName circle =
        entmake(qel_buildlist(RV_GROUP0, "CIRCLE", 10, centre, 40, 2.0, RTEMPTY));
    const HostName text =
        entmake(qel_buildlist(RV_GROUP0, "TEXT", 10, a, 40, 1.0, 1, "no extents", RTEMPTY));
    const double to[3] = {2, 0, 0};
    define_line_block("STICK", to);
    const double place[3] = {100, 0, 0};
    const HostName insert = entmake(qel_buildlist(RV_GROUP0, "INSERT", 2, "STICK", 10, place, 41,
                                                  3.0, 50, M_PI / 2, RTEMPTY));

    Extents box{};
    HostName names[2] = {circle, 0};
    ASSERT_EQ(ent_extents(names, &box), 1);
    // Centre (10, 0, 2) and radius 2 give x from 8 to 12 and y from -2 to 2; the circle is flat,
    // so z stays 2.
    expect_box(box, {8, -2, 2}, {12, 2, 2});
    names[0] = insert;
    ASSERT_EQ(ent_extents(names, &box), 1);
    // The block's line is 2 long. Scaled by 3 in x it is 6 long, the quarter turn lays it along y,
    // and the insertion point moves it to x = 100.
    expect_box(box, {100, 0, 0}, {100, 6, 0});
    names[0] = text;
    // 0 means that the entity has no extents, and the box is not to be used.
    EXPECT_EQ(ent_extents(names, &box), 0);

    HostName set[2];
    set_of({inner, outer}, set);
    ASSERT_EQ(ss_extents(set, &box), 1);
    expect_box(box, {-5, -5, -1}, {9, 9, 4});  // the second encloses the first
    qel_ssrelease(set);
    set_of({text, inner, circle}, set);
    ASSERT_EQ(ss_extents(set, &box), 1);
    // The text adds nothing. The line spans (1, 1, 0) to (2, 3, 1) and the circle (8, -2, 2) to
    // (12, 2, 2); the smallest and largest values per axis give this box.
    expect_box(box, {1, -2, 0}, {12, 3, 2});  // the first has none
    qel_ssrelease(set);
    set_of({text}, set);
    // A set in which no member has extents gives 0, like a single entity without them.
    EXPECT_EQ(ss_extents(set, &box), 0);
    qel_ssrelease(set);
}

// The landscape service's plant test: the entities named here are plants.
std::set<std::int32_t>& plants() {
    // The service takes a plain function, which cannot carry data of its own, so the names it
    // tests against are kept in this shared set.
    static std::set<std::int32_t> names;
    return names;
}
int plant_test(const HostObject* entity) {
    return plants().count(dbobj_id(entity)[0]) != 0 ? 1 : 0;
}

TEST_F(EntityServicesTest, LandscapeObjectsLeaveTheSet) {
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    const HostName first = line(a, b);
    const HostName tree1 = line(a, b);
    const HostName tree2 = line(a, b);
    const HostName tree3 = line(a, b);
    const HostName last = line(a, b);
    HostName set[2];
    // The three plants stand side by side on purpose: a walk that removes a member and then steps
    // on would skip the one that moves into its place.
    set_of({first, tree1, tree2, tree3, last}, set);
    EXPECT_EQ(is_landscape_object(set), 0) << "no landscape service";
    plants() = {tree1, tree2, tree3};
    // The service slot is an untyped pointer, hence the cast. The function must have the signature
    // the service is called with, as the compiler cannot check it.
    rnd_landscape().object_is_a_plant = reinterpret_cast<void*>(plant_test);
    ss_remove_landscape(set);
    std::int32_t count = 0;
    qel_sscount(set, &count);
    ASSERT_EQ(count, 2);
    HostName member[2];
    qel_ssentity(set, 0, member);
    EXPECT_EQ(member[0], first);
    qel_ssentity(set, 1, member);
    EXPECT_EQ(member[0], last);
    // Empties the slot again, so that the state is the one this test began with: no landscape
    // service.
    rnd_landscape().object_is_a_plant = nullptr;
    qel_ssrelease(set);
}

TEST_F(EntityServicesTest, UnitScaleFromTheHostSettings) {
    // Must run before the loop, which creates the file.
    EXPECT_EQ(host_unit_scale(), 1.0) << "no qmrk.ini";
    const struct {
        const char* text;
        double scale;
    } cases[] = {{"[General]\nMeasure=1\n", 25.4},
                 {"[General]\nMeasure=0\n", 1.0},
                 {"[General]\nOther=1\n", 1.0},
                 {"[Other]\nMeasure=1\n", 1.0}};
    for (const auto& c : cases) {
        // The file is rewritten for each case and the new value expected at once, so the scale may
        // not be remembered from an earlier call. Only Measure=1 under [General] gives 25.4;
        // another value, key or section gives 1.
        dir_.write("qmrk.ini", c.text);
        EXPECT_EQ(host_unit_scale(), c.scale) << c.text;
    }
}

TEST_F(EntityServicesTest, XdataWriteNeedsTheNameAndTheMarker) {
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    const HostName entity[2] = {line(a, b), 0};
    // A complete list has the entity name (-1), the marker (-3) and then the data of a registered
    // application. Each of the four lists breaks one of these conditions: no marker, no name, an
    // unknown application, and a name without an entity.
    QelItem* without_marker = qel_buildlist(-1, entity, 1001, "LUC_RENDER", RTEMPTY);
    EXPECT_EQ(xdata_write(without_marker), RTFAULT);
    QelItem* without_name = qel_buildlist(-3, 1001, "LUC_RENDER", 1000, "X", RTEMPTY);
    EXPECT_EQ(xdata_write(without_name), RTFAULT);
    QelItem* unregistered = qel_buildlist(-1, entity, -3, 1001, "NOT_REGISTERED", RTEMPTY);
    EXPECT_EQ(xdata_write(unregistered), RTFAULT);
    const HostName missing[2] = {9999, 0};
    QelItem* no_entity = qel_buildlist(-1, missing, -3, 1001, "LUC_RENDER", RTEMPTY);
    EXPECT_EQ(xdata_write(no_entity), RTFAULT);
    EXPECT_NE(output().find("Cannot get the object id of an entity."), std::string::npos);
    // xdata_write leaves the list with its caller, after a failure too.
    for (QelItem* list : {without_marker, without_name, unregistered, no_entity}) {
        qel_freelist(list);
    }
}

TEST_F(EntityServicesTest, BackgroundRecordReadAndWrittenBack) {
    const double p1[3] = {1, 2, 3}, p2[3] = {4, 5, 6}, p3[3] = {7, 8, 9}, p4[3] = {0.5, 0, 0};
    const HostName record[2] = {
        entmake(qel_buildlist(RV_GROUP0, "POINT", 10, kGeoOrigin3d, -3, 1001, "LUC_RENDER", 1002,
                              "{", 1070, 2, 1000, "BACKGROUND", 1070, 1, 1070, 3, 1010, p1, 1010,
                              p2, 1010, p3, 1010, p4, 1040, 0.25, 1040, 0.5, 1040, 0.75, 1000,
                              "sky.tga", 1070, 4, 1000, "", 1070, 5, 1070, 6, 1040, 1.5, 1040, 2.5,
                              1040, 3.5, 1040, 4.5, 1070, 7, 1002, "}", RTEMPTY)),
        0};
    QelItem* before = qel_entgetx(record, rnd_app_names());
    // Reading fills the shared settings, and bg_settings_write stores those settings. The write
    // therefore has to follow the read directly for the record to come back unchanged.
    EXPECT_EQ(bg_settings_read(before), RTNORM);
    EXPECT_STREQ(bg_settings().text, "sky.tga");
    EXPECT_EQ(bg_settings().short_c, 7);
    // The last of the four reals 1.5, 2.5, 3.5 and 4.5; together with short_c, the last short, it
    // shows that reading stayed in step to the end of the record.
    EXPECT_EQ(bg_settings().reals_b[3], 4.5);
    EXPECT_EQ(bg_settings_write(record), RTNORM);
    QelItem* after = qel_entgetx(record, rnd_app_names());
    EXPECT_EQ(describe(after), describe(before));
    EXPECT_EQ(fog_settings_read(before), RV_NIL) << "a background record is no fog record";
    qel_freelist(before);
    qel_freelist(after);

    // A text longer than the settings keep is cut at 91 characters.
    const std::string long_text(200, 'x');
    QelItem* list = qel_entgetx(record, rnd_app_names());
    // The search has no test for the end of the list: it relies on the record made above holding
    // "sky.tga". The item type is tested first, so a string is read only from an item of type
    // 1000.
    QelItem* text = list;
    while (text->type != 1000 || std::string(text->value.string) != "sky.tga") text = text->next;
    rnd_free(text->value.string);
    // The new text comes from rnd_strdup because the list owns it from here on and qel_freelist
    // releases it with the other items.
    text->value.string = rnd_strdup(long_text.c_str());
    EXPECT_EQ(bg_settings_read(list), RTNORM);
    EXPECT_EQ(std::string(bg_settings().text), long_text.substr(0, 91));
    qel_freelist(list);
    // Truncation goes towards zero: -2.7 gives -2, where rounding down would give -3.
    EXPECT_EQ(mth_trunc(-2.7), -2.0);
    EXPECT_EQ(mth_trunc(2.7), 2.0);
}

// ---- Entity materials

class EntityMaterialTest : public EntityServicesTest {
  protected:
    // An entity material record whose first projection is a uniform scale by 2.
    static EntityMaterial* scaled_record() {
        EntityMaterial* record = entmat_new();
        record->name = rnd_strdup("BRASS");
        record->options.sides = 2;
        auto* projection = static_cast<ProjectionEntry*>(rnd_alloc(sizeof(ProjectionEntry)));
        // The memory arrives uninitialised. Clearing it sets the links, the translation column and
        // the elements off the diagonal to zero, so that only the fields below need values.
        std::memset(static_cast<void*>(projection), 0, sizeof *projection);
        projection->code = 5;
        for (int axis = 0; axis < 3; ++axis) projection->matrix[axis][axis] = 2.0f;
        projection->transform = {1, 0, 1, 1, 0, 1, 0};
        record->projections = projection;
        auto* channel = static_cast<ChannelEntry*>(rnd_alloc(sizeof(ChannelEntry)));
        *channel = {nullptr, 5, 2};
        record->channels = channel;
        return record;
    }
    HostName attach(EntityMaterial* record) {
        const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
        const HostName entity[2] = {line(a, b), 0};
        QelItem* data = xd_write_entity_material(record);
        QelItem* list = qel_buildlist(-1, entity, RTEMPTY);
        // The data is hung behind the entity name, so the single qel_freelist below releases both.
        // The record itself remains the caller's.
        list->next = data;
        EXPECT_EQ(xdata_write(list), RTNORM);
        qel_freelist(list);
        return entity[0];
    }
    static void expect_matrix(const EntityMaterial* record, const float (&expected)[3][4]) {
        // These assertions end only this helper; a test that goes on to use the record needs its
        // own check.
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->projections, nullptr);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) {
                EXPECT_NEAR(record->projections->matrix[row][column], expected[row][column], 1e-5)
                    << row << "," << column;
            }
        }
    }
};

TEST_F(EntityMaterialTest, TheMatrixMovesAndTurnsWithTheEntity) {
    EntityMaterial* record = scaled_record();
    QelItem* written = xd_write_entity_material(record);
    std::string points;
    for (const QelItem* item = written; item != nullptr; item = item->next) {
        // Items of type 1011 are positions that the host transforms along with the entity.
        // describe() prints the list from the item onwards, so the text is cut at the first blank
        // to keep this item alone.
        if (item->type == 1011) points += describe(item).substr(0, describe(item).find(' ')) + " ";
    }
    qel_freelist(written);
    const HostName entity[2] = {attach(record), 0};
    // The record can go now: its data has been written to the entity, and later reads build a new
    // record from there.
    entmat_free(&record);
    EXPECT_EQ(record, nullptr);

    const double base[3] = {0, 0, 0}, moved[3] = {10, 0, 0};
    ASSERT_EQ(qel_command(RV_STRING, "_.MOVE", RV_ENTITY, entity, RV_STRING, "", RV_POINT3D, base,
                          RV_POINT3D, moved, RTEMPTY),
              RTNORM);
    EntityMaterial* read = entmat_read(entity, 1);
    // The matrix is rebuilt from the four points, an origin and three axis ends. After the move
    // they are (10, 0, 0), (12, 0, 0), (10, 2, 0) and (10, 0, 2): the origin becomes the last
    // column, and each end minus the origin, such as (2, 0, 0), one of the others.
    expect_matrix(read, {{2, 0, 0, 10}, {0, 2, 0, 0}, {0, 0, 2, 0}});
    EXPECT_EQ(read->nested, 0u);
    EXPECT_STREQ(read->name, "BRASS");
    ASSERT_NE(read->channels, nullptr);
    EXPECT_EQ(read->channels->channel_key, 2u);
    entmat_free(&read);

    // A quarter turn about Z, then a move by (0, 5, 0).
    const double turn[4][4] = {{0, -1, 0, 0}, {1, 0, 0, 5}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    HostName set[2];
    set_of({entity[0]}, set);
    ASSERT_EQ(qel_sstransform(set, turn), RTNORM);
    qel_ssrelease(set);
    read = entmat_read(entity, 1);
    // The origin (10, 0, 0) turns to (0, 10, 0) and moves to (0, 15, 0). The x axis (2, 0, 0)
    // becomes (0, 2, 0), the first column, and the y axis (0, 2, 0) becomes (-2, 0, 0), the
    // second.
    expect_matrix(read, {{0, -2, 0, 0}, {2, 0, 0, 15}, {0, 0, 2, 0}});
    entmat_free(&read);
    // The points as first written: the origin and the ends of the three axes, each 2 long.
    EXPECT_EQ(points, "1011:0,0,0 1011:2,0,0 1011:0,2,0 1011:0,0,2 ");
}

TEST_F(EntityMaterialTest, FoundOnTheContainingReference) {
    EntityMaterial* record = scaled_record();
    const HostName plain[2] = {line(kGeoOrigin3d, kGeoUnitX), 0};
    const HostName carrier[2] = {attach(record), 0};
    entmat_free(&record);
    // Has to be checked while the stack is still empty, since the same call finds a record once
    // the stack holds the carrier.
    EXPECT_EQ(entmat_read(plain, 1), nullptr) << "no record and no containing reference";

    auto& stack = fcache_insert_stack();
    InsertStackEntry inner{true, {plain[0], 0}, {}};
    // The transform of this entry stays all zero, so using the matching reference's own transform
    // instead of the next one would show in the checks.
    InsertStackEntry outer{true, {carrier[0], 0}, {}};
    InsertStackEntry outermost{false, {0, 0}, {}};
    for (int i = 0; i < 4; ++i) {
        inner.transform[i][i] = 1.0;
        outermost.transform[i][i] = 3.0;
    }
    inner.transform[0][3] = 7.0;
    stack = {inner, outer, outermost};
    EntityMaterial* read = entmat_read(plain, 1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->nested, 1u);
    // The entity has no record, nor has the first entry; the second one, the carrier, matches, and
    // the matrix comes from the third, with 3 on its diagonal.
    EXPECT_EQ(read->block_matrix[0][0], 3.0) << "the transform of the reference after the match";
    // The stack entry has 3 here as well, so the bottom row of the block matrix is not taken from
    // it but is that of an ordinary transform.
    EXPECT_EQ(read->block_matrix[3][3], 1.0);
    entmat_free(&read);

    stack = {inner, outer};
    read = entmat_read(plain, 1);
    ASSERT_NE(read, nullptr);
    // With the match on the last entry there is no further transform to report, so the record
    // counts as not nested.
    EXPECT_EQ(read->nested, 0u) << "a match on the outermost reference";
    entmat_free(&read);

    stack = {outer, inner};
    // Without an entity the search starts at the stack. The first entry matches, and the one
    // behind it supplies the shift of 7 in x.
    read = entmat_read(nullptr, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->nested, 1u);
    EXPECT_EQ(read->block_matrix[0][3], 7.0);
    entmat_free(&read);
    // The stack is shared with the library; entries left in it would make later reads find this
    // test's carrier.
    stack.clear();
}

}  // namespace
