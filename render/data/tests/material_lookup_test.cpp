// Which finish applies to an object, and map files found on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "render/data/drawing_data.h"
#include "render/data/finishes.h"
#include "render/data/tests/finish_fixture.h"
#include "render/data/xdata_codec.h"

namespace {

// Sets up one finish for each way of being found. BYINDEX hangs on colour 5, OUTER on colour 3 and
// BYLAYER on the layer FLOORS, while OWN is attached to single objects by the tests. WALLS has
// colour 5 but no attachment of its own, so a by-layer line on it can reach BYINDEX only through
// the layer's colour.
class MaterialLookupTest : public FinishFixture {
  protected:
    void SetUp() override {
        FinishFixture::SetUp();
        for (const char* name : {"OWN", "BYINDEX", "BYLAYER", "OUTER"}) {
            FinishState& state = fin_state();
            // `fin_reset` takes the address of the pointer, so the name is written through
            // `state.scratch` as it stands after the call. It must be in place before
            // `fin_new_current` makes the finish.
            fin_reset(&state.scratch);
            std::strcpy(state.scratch->name, name);
            fin_new_current();
        }
        qel_command(RV_STRING, "_.LAYER", RV_STRING, "_NEW", RV_STRING, "WALLS", 0);
        qel_command(RV_STRING, "_.LAYER", RV_STRING, "_COLOR", RV_SHORT, 5, RV_STRING, "WALLS", 0);
        qel_command(RV_STRING, "_.LAYER", RV_STRING, "_NEW", RV_STRING, "FLOORS", 0);
        ASSERT_EQ(aci_attach(5, "BYINDEX"), 1);
        ASSERT_EQ(aci_attach(3, "OUTER"), 1);
        ASSERT_EQ(layer_attach("FLOORS", "BYLAYER"), 1);
        output();
    }

    // Draws a line with the given layer (group 8) and colour (group 62) and returns the first half
    // of its entity name. The callers rebuild the pair with a zero second half.
    static HostName line_on(const char* layer, int colour) {
        const double to[3] = {1.0, 1.0, 0.0};
        QelItem* line = qel_buildlist(RV_GROUP0, "LINE", 8, layer, 62, colour, 10, kGeoOrigin3d,
                                      11, to, RTEMPTY);
        qel_entmake(line);
        qel_freelist(line);
        HostName last[2] = {};
        qel_lastentity(last);
        return last[0];
    }

    static void attach_own(HostName entity, const char* name) {
        int number = 0;
        HostName full[2] = {entity, 0};
        QelItem* data = qel_buildlist(-1, full, RTEMPTY);
        // The finish reference is linked behind the entity name, so the single `qel_freelist`
        // below releases both parts.
        data->next = finish_ref_list(fin_find(name, &number, nullptr));
        ASSERT_EQ(xdata_write(data), RTNORM);
        qel_freelist(data);
    }

    static void showmat(HostName entity) {
        HostName full[2] = {entity, 0};
        QelItem* argument = qel_buildlist(RV_ENTITY, full, RTEMPTY);
        EXPECT_EQ(cmd_showmat(argument), RV_TRUE);
        qel_freelist(argument);
    }
};

// The first two cases differ only in the object's own attachment, which shows that it outranks the
// colour index. Colour 7 has nothing attached, so the last two differ in outcome through the layer
// alone.
TEST_F(MaterialLookupTest, TheAttachmentsWinInTheirOrder) {
    struct Case {
        const char* layer;
        int colour;
        const char* own;
        const char* finish;
        int where;
    };
    const Case cases[] = {
        {"WALLS", 256, nullptr, "BYINDEX", kFoundAci},    // by layer: the layer's colour 5
        {"WALLS", 256, "OWN", "OWN", kFoundOwn},          // its own attachment wins
        {"FLOORS", 7, nullptr, "BYLAYER", kFoundLayer},   // the layer's attachment
        {"0", 7, nullptr, "*GLOBAL*", kFoundGlobal},      // nothing: the global default
    };
    for (const Case& c : cases) {
        const HostName line = line_on(c.layer, c.colour);
        if (c.own != nullptr) attach_own(line, c.own);
        HostName name[2] = {line, 0};
        int where = -1;
        QelItem* data = qel_entget(name);
        // The layer name passed here points into `data`, so the list may be freed only after the
        // lookup has returned.
        const Material* material = mat_for_entity(name, &where, gtval(62, data)->value.int16,
                                                  gtval(8, data)->value.string, 1);
        qel_freelist(data);
        EXPECT_EQ(where, c.where) << c.finish;
        int number = 0;
        // "*GLOBAL*" only marks the row of the table that expects `fin_global()`; it is not looked
        // up by name.
        const Finish* want = std::strcmp(c.finish, "*GLOBAL*") == 0
                                 ? fin_global()
                                 : fin_find(c.finish, &number, nullptr);
        // Compares addresses: the lookup has to return the finish's own material, not an equal
        // copy.
        EXPECT_EQ(material, want->material) << c.finish;
    }
}

// The object inside has colour 256 (by layer) on layer "0", where nothing is attached. The
// enclosing reference has colour 3, so the lookup has to arrive at OUTER, which `SetUp` attached
// to that index.
TEST_F(MaterialLookupTest, InsideAReferenceItsColourIndexApplies) {
    const double to[3] = {1.0, 0.0, 0.0};
    define_line_block("BOX", to);
    QelItem* insert = qel_buildlist(RV_GROUP0, "INSERT", 2, "BOX", 62, 3, 10, kGeoOrigin3d, RTEMPTY);
    const HostName reference = entmake(insert);
    InsertStackEntry entry{};
    entry.has_entity = true;
    entry.entity[0] = reference;
    fcache_insert_stack().push_back(entry);
    int where = -1;
    const Material* material = mat_for_entity(nullptr, &where, 256, "0", 0);
    // The stack is shared state, so it is emptied right after the lookup and later tests start
    // outside any reference.
    fcache_insert_stack().clear();
    int number = 0;
    EXPECT_EQ(where, kFoundAci);
    EXPECT_EQ(material, fin_find("OUTER", &number, nullptr)->material);
}

TEST_F(MaterialLookupTest, ShowmatReportsWhereTheFinishWasFound) {
    const HostName line = line_on("WALLS", 256);
    showmat(line);
    char want[200];
    // The expected text is built from the program's own message, so the test checks the name and
    // the index without repeating the wording.
    std::snprintf(want, sizeof want, rnd_message(54, 21), "BYINDEX", 5);
    EXPECT_NE(output().find(want), std::string::npos);

    // A polyline's vertex reports the polyline's finish.
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    // Group 66 announces that vertices follow, and SEQEND closes the sequence, so the four parts
    // have to be made in this order.
    QelItem* head = qel_buildlist(RV_GROUP0, "POLYLINE", 8, "FLOORS", 66, 1, RTEMPTY);
    QelItem* v1 = qel_buildlist(RV_GROUP0, "VERTEX", 10, a, RTEMPTY);
    QelItem* v2 = qel_buildlist(RV_GROUP0, "VERTEX", 10, b, RTEMPTY);
    QelItem* end = qel_buildlist(RV_GROUP0, "SEQEND", RTEMPTY);
    for (QelItem* part : {head, v1, v2, end}) {
        qel_entmake(part);
        qel_freelist(part);
    }
    HostName polyline[2] = {};
    qel_lastentity(polyline);
    HostName vertex[2] = {};
    // The entity after the polyline's head is its first vertex, which stands for a pick on part of
    // the object.
    qel_nextentity(polyline, vertex);
    // The argument is a list of entity and point here, where `showmat` passes a bare entity name;
    // the command has to accept both forms.
    QelItem* pick = qel_buildlist(RV_LISTBEGIN, RV_ENTITY, vertex, RV_POINT3D, a, RV_LISTEND,
                                  RTEMPTY);
    EXPECT_EQ(cmd_showmat(pick), RV_TRUE);
    qel_freelist(pick);
    std::snprintf(want, sizeof want, rnd_message(54, 27), "BYLAYER", "FLOORS");
    { const std::string said = output(); EXPECT_NE(said.find(want), std::string::npos) << said; }

    // A cancelled pick: where 4 and nothing printed.
    PROBE(quillhost_probe_answer_pick)(probe_, -1);
    int where = -1, colour = 0;
    char layer[kFinishLayerLength + 1];
    EXPECT_EQ(fin_pick(&where, &colour, layer), nullptr);
    EXPECT_EQ(where, kFoundCancelled);
}

// The folder "first" exists but holds no file, so finding the brick in "second" shows that the
// search goes on past a folder without a match.
TEST_F(MaterialLookupTest, MapFilesAreFoundAlongTheirFolders) {
    const std::string first = dir_.path("first"), second = dir_.path("second");
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    dir_.leave("first");
    dir_.leave("second");
    std::ofstream(second + "/brick.tga") << "x";
    std::ofstream(second + "/stone.tga") << "x";
    PROBE(quillhost_probe_set_config)(probe_, "LUCMAPS", (first + ";" + second).c_str());
    const char* found = map_find_file("brick.tga");
    ASSERT_NE(found, nullptr);
    // The result joins folder and file with a backslash, although the file was created with a
    // forward slash.
    EXPECT_EQ(std::string(found), second + "\\brick.tga");
    // A mixed-case name is found (the host's files are found case-blind, else the lower-case
    // retry finds it).
    EXPECT_NE(map_find_file("Stone.TGA"), nullptr);
    // The drawing's folder wins over LUCMAPS.
    const std::string drawing = dir_.path("drawing");
    std::filesystem::create_directories(drawing);
    dir_.leave("drawing");
    std::ofstream(drawing + "/brick.tga") << "x";
    set_variable("DWGPREFIX", ("\"" + drawing + "/\"").c_str());
    found = map_find_file("brick.tga");
    ASSERT_NE(found, nullptr);
    // `rfind` at position 0 tests for a prefix. Both "drawing" and "second" hold a brick.tga, so
    // only the start of the path tells which one was found.
    EXPECT_EQ(std::string(found).rfind(drawing, 0), 0u) << found;
    PROBE(quillhost_probe_set_config)(probe_, "LUCMAPS", "");
    EXPECT_EQ(map_find_file("nowhere.tga"), nullptr);
}

// The folder "#maps" really exists and holds the file, so a miss proves that the line was skipped
// and not that the folder was absent.
TEST_F(MaterialLookupTest, CommentLinesOfTheMapListAreNeverTried) {
    const auto folder_with = [this](const char* folder, const char* file) {
        const std::string path = dir_.path(folder);
        std::filesystem::create_directories(path);
        dir_.leave(folder);
        std::ofstream(path + "/" + file) << "x";
        return path;
    };
    folder_with("#maps", "wood.tga");
    // The path of this folder follows 127 filler characters on one line. The marble could be found
    // only if the part after the cut were taken as a line of its own; finding the granite shows
    // that reading resumes at the next real line.
    const std::string tail = folder_with("tail", "marble.tga");
    const std::string listed = folder_with("listed", "granite.tga");
    // A line longer than 127 characters is cut there; its rest is never read as a line.
    std::ofstream(dir_.path("lucmaps.pth"))
        << "#maps\n" << std::string(127, 'x') << tail << "\n" << listed << "\n";
    dir_.leave("lucmaps.pth");
    const std::string cwd = std::filesystem::current_path();
    // Both lucmaps.pth and the relative "#maps" are meant to resolve in the test's folder. The
    // working directory belongs to the whole process, so it is put back at the end; the checks
    // between are `EXPECT`, which do not leave the test early.
    std::filesystem::current_path(dir_.path());
    char result[512];
    EXPECT_EQ(map_find_on_paths("wood.tga", nullptr, result, sizeof result), 0);
    EXPECT_EQ(map_find_on_paths("marble.tga", nullptr, result, sizeof result), 0);
    EXPECT_EQ(map_find_on_paths("granite.tga", nullptr, result, sizeof result), 1);
    std::filesystem::current_path(cwd);
}

}  // namespace
