// The block reference reactor on a drawing of the host stand-in: finish references appended by
// host commands and entmake, light references erased and brought back by UNDO, blocks defined
// after the reactor was attached, events while the library's own command runs, and the scan.
#include <gtest/gtest.h>

#include <string>

#include "render/data/block_reactor.h"
#include "render/data/drawing_data.h"
#include "render/data/finishes.h"
#include "render/data/lights.h"
#include "render/data/rdata.h"
#include "render/data/tests/finish_fixture.h"
#include "render/data/xdata_codec.h"

namespace {

// Checks how the finish and light lists follow the block references of the drawing. Tests make
// references through the host, switch the reactor on with dbreactor_enable at a chosen moment,
// then erase or undo and compare the names in the lists. That moment matters: what is made before
// it prepares the drawing, what comes after it is under test. The last two tests leave the reactor
// aside and read references directly, by a scan of the drawing and by finish_from_rmsdb.
class BlockReactorTest : public FinishFixture {
  protected:
    static void erase_by_command(HostName entity) {
        HostName name[2] = {entity, 0};
        // The empty string answers the repeated selection prompt and so ends the command.
        qel_command(RV_STRING, "_.ERASE", RV_ENTITY, name, RV_STRING, "", 0);
    }
};

TEST_F(BlockReactorTest, AFinishReferenceMadeByAHostCommandBecomesAFinish) {
    dbreactor_enable(1);
    const HostName reference = make_reference({});
    EXPECT_EQ(finish_names(), "PLAIN");
    EXPECT_EQ(finish_named("PLAIN")->handle, handle_of(reference));
    // Erasing it changes nothing in the finish list.
    erase_by_command(reference);
    EXPECT_EQ(finish_names(), "PLAIN");
}

TEST_F(BlockReactorTest, TheMaterialDataOfAnAppendedReferenceIsHandedOver) {
    // The INSERT built by hand below names the block "RM_SDB", which must exist by then.
    make_reference({{1, "FIRST"}});  // the block is defined
    dbreactor_enable(1);
    Material* material = mat_init(mat_new_zeroed());
    // 0.125 has an exact float value and comes only from the material data, whereas ks comes only
    // from the SURF1 text. The two checks at the end therefore prove that both sources reach the
    // finish.
    mat_set_roughness(material, 0.125f);
    // Group 66 with 1 announces attributes: the host takes the ATTRIB items that follow as part of
    // this reference until SEQEND.
    QelItem* insert = qel_buildlist(RV_GROUP0, "INSERT", 2, "RM_SDB", 10, kGeoOrigin3d, 66, 1,
                                    RTEMPTY);
    // The material data must come after the entity's own groups, hence at the tail of the list.
    rb_last(insert)->next = xd_write_material(material);
    const char* attributes[][2] = {
        {"NAME", "WITHDATA"}, {"SURFACE", "(\"nullsurf\" \"\")"}, {"SURF1", "(11 \"Ks\" \"0.5\")"}};
    ASSERT_EQ(qel_entmake(insert), RTNORM);
    qel_freelist(insert);
    for (const auto& attribute : attributes) {
        QelItem* item = qel_buildlist(RV_GROUP0, "ATTRIB", 10, kGeoOrigin3d, 40, 0.1, 1,
                                      attribute[1], 2, attribute[0], RTEMPTY);
        ASSERT_EQ(qel_entmake(item), RTNORM);
        qel_freelist(item);
    }
    // SEQEND completes the reference, so the finish is looked up only after it.
    QelItem* end = qel_buildlist(RV_GROUP0, "SEQEND", RTEMPTY);
    ASSERT_EQ(qel_entmake(end), RTNORM);
    qel_freelist(end);
    const Finish* finish = finish_named("WITHDATA");
    ASSERT_NE(finish, nullptr);
    EXPECT_FLOAT_EQ(mat_roughness(finish->material), 0.125f);
    EXPECT_DOUBLE_EQ(finish->ks, 0.5);
    mat_free(&material);
}

TEST_F(BlockReactorTest, AnErasedLightLeavesTheListAndUndoBringsItBack) {
    const double position[3] = {1, 2, 3}, target[3] = {0, 0, 0};
    const HostName lamp = insert_light("OVERHEAD", "LAMP", position, target);
    ASSERT_NE(lamp, 0);
    dbreactor_enable(1);
    // The mark is set after the light was inserted, so going back to it undoes the erasing and not
    // the insertion.
    qel_command(RV_STRING, "_.UNDO", RV_STRING, "_MARK", 0);
    erase_by_command(lamp);
    EXPECT_EQ(light_names(), "");
    qel_command(RV_STRING, "_.UNDO", RV_STRING, "_BACK", 0);
    EXPECT_EQ(light_names(), "LAMP");
    // The light returns under its old handle, so whatever refers to it by handle still finds it.
    EXPECT_EQ(light_handle("LAMP"), handle_of(lamp));
}

TEST_F(BlockReactorTest, ABlockDefinedAfterTheReactorIsRecognised) {
    dbreactor_enable(1);
    // Makes sure the block is unknown when the reactor starts; otherwise the test would not show
    // that a later definition is noticed.
    ASSERT_EQ(tbl_exists("BLOCK", "DIRECT"), 0);
    const double position[3] = {0, 0, 5}, target[3] = {0, 0, 0};
    const HostName sun = insert_light("DIRECT", "SUN", position, target);
    erase_by_command(sun);
    EXPECT_EQ(light_names(), "");
}

TEST_F(BlockReactorTest, EventsWhileTheLibrarysCommandRunsChangeNothing) {
    const double position[3] = {1, 1, 1}, target[3] = {0, 0, 0};
    const HostName lamp = insert_light("OVERHEAD", "LAMP", position, target);
    make_reference({{1, "QUIET"}});
    erase_by_command(make_reference({{1, "GONE"}}));
    erase_by_command(lamp);
    EXPECT_EQ(finish_names(), "");
    // The erased light is still listed, since nothing has told the list about it.
    EXPECT_EQ(light_names(), "LAMP");
    // The scan reads what the reactor did not see, and walks past erased references.
    EXPECT_EQ(blkref_scan_drawing(), 1);
    // "GONE" stays out because its reference was erased before the scan.
    EXPECT_EQ(finish_names(), "QUIET");
}

TEST_F(BlockReactorTest, TheTextsOfAReferenceAreCutToTheirFields) {
    const std::string long_name(30, 'N'), long_params(300, 'p');
    const HostName reference =
        make_reference({{1, long_name}, {2, "12345"}, {3, std::string(80, '1')}, {6, long_params}});
    HostName name[2] = {reference, 0};
    HostObject* object = ent_open(name, kOpenForRead);
    ASSERT_NE(object, nullptr);
    // One byte of each buffer is for the terminator: 30 letters in text[20] leave 19, "12345" in
    // aci[4] leaves "123", 80 digits in colour[68] leave 67, and 300 letters in first[256] leave
    // 255.
    char handle[24], text[20], aci[4], colour[68], surface[68], first[256], second[256];
    finish_from_rmsdb(object, handle, text, aci, colour, surface, first, second);
    dbobj_close(object);
    EXPECT_EQ(std::string(handle), handle_of(reference));
    EXPECT_EQ(std::string(text), std::string(19, 'N'));
    EXPECT_EQ(std::string(aci), "123");
    EXPECT_EQ(std::string(colour), std::string(67, '1'));
    EXPECT_EQ(std::string(first), std::string(255, 'p'));
    // What is cut from the first parameter text does not run over into the second.
    EXPECT_EQ(std::string(second), "");
}

}  // namespace
